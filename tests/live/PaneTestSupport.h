// Shared parts of the video pane and main view tests: a session that renders
// a known picture instead of decoding, and picture checks.
#pragma once

#include "dvrlib/CDvrSession.h"
#include "services/CVideoPane.h"

#include <QImage>
#include <QRect>

#include <atomic>

// Renders without a decoder: every call fills the whole target with one
// value that no other call used (uniform pictures), or with a pattern made
// from the channel and the pixel position. It also notices two render calls
// running at once, which the pane lock must prevent.
class CPatternSession : public CDvrSession {
public:
    enum class Fill { Pattern, Uniform };

    explicit CPatternSession(Fill fill = Fill::Pattern) : m_fill(fill) {}

    // The pattern's pixel at (x, y) of a channel (0xFFRRGGBB).
    static QRgb PatternPixel(int channel, int x, int y)
    {
        return 0xFF000000u | (QRgb(channel & 0xFF) << 16) | (QRgb(x & 0xFF) << 8) | QRgb(y & 0xFF);
    }

    int RenderChannel(int channel, int width, int height, BYTE* buffer, int, int, const PictureOptions*) override
    {
        if (m_inside.fetch_add(1) != 0)
            m_overlaps.fetch_add(1);
        auto* pixels = reinterpret_cast<QRgb*>(buffer);
        const QRgb value = 0xFF000000u | (m_next.fetch_add(1) & 0xFFFFFFu);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[y * width + x] = m_fill == Fill::Uniform ? value : PatternPixel(channel, x, y);
        m_renders.fetch_add(1);
        m_inside.fetch_sub(1);
        return 0;
    }

    int Renders() const { return m_renders.load(); }
    int Overlaps() const { return m_overlaps.load(); }

private:
    const Fill m_fill;
    std::atomic<QRgb> m_next{0x102030};
    std::atomic<int> m_renders{0};
    std::atomic<int> m_inside{0};
    std::atomic<int> m_overlaps{0};
};

// Whether every pixel of the rectangle of the picture has one colour.
inline bool IsUniform(const QImage& picture, const QRect& rect)
{
    if (picture.isNull() || !picture.rect().contains(rect))
        return false;
    const QRgb first = picture.pixel(rect.topLeft());
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (picture.pixel(x, y) != first)
                return false;
    return true;
}

// A picture header of the given size, as the view fills its own.
inline BITMAPINFOHEADER PaneHeader(int width, int height)
{
    BITMAPINFOHEADER header;
    header.biWidth = width;
    header.biHeight = height;
    header.biSizeImage = DWORD(width * height * 4);
    return header;
}
