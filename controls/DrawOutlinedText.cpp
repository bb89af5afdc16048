#include "controls/DrawOutlinedText.h"

#include "dvrlib/CGlyphPathDC.h"
#include "dvrlib/CTextPath.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// Glyph outlines are captured at 64 times the pixel size: 1/64 pixel per unit.
constexpr int kPathScale = 64;
// Blend positions are in 1/8 pixel.
constexpr int kSubpixel = 8;

// A COLORREF (0x00BBGGRR) as a blend colour of the picture's pixel order
// (0xAARRGGBB) with the opacity in the top byte.
DWORD BlendColour(COLORREF colour, int opacity)
{
    return (static_cast<DWORD>(opacity) << 24) | (static_cast<DWORD>(GetRValue(colour)) << 16) |
           (static_cast<DWORD>(GetGValue(colour)) << 8) | static_cast<DWORD>(GetBValue(colour));
}

// The blend leaves in the fourth byte how much of the picture still shows;
// an RGB32 picture keeps that byte at 0xFF.
void MakeOpaque(QImage& target, const BlendRect& area)
{
    for (int y = area.top; y < area.bottom; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(target.scanLine(y));
        for (int x = area.left; x < area.right; ++x)
            line[x] |= 0xFF000000u;
    }
}

}  // namespace

int OutlinedTextOpacity(int transparency)
{
    if (transparency >= 255)
        return -1;
    if (transparency <= 0)
        return 255;
    const int t = transparency + static_cast<int>(std::lround(transparency * (255.0 - transparency) / 255.0));
    return std::max(0, 255 - t);
}

void DrawOutlinedText(QImage& target, int x, int y, COLORREF fillColor, COLORREF outlineColor, COLORREF shadowColor,
                      const QString& text, const QString& face, int size, int charSet, bool vertical, int extent,
                      int fillTransparency, int outlineTransparency, int shadowTransparency, int outlineRadius,
                      int shadowOffset)
{
    if (text.isEmpty() || target.isNull() || size <= 0)
        return;
    if (target.format() != QImage::Format_RGB32)
        target = target.convertToFormat(QImage::Format_RGB32);

    // Bold glyph outlines, one line under the other from (0, 0).
    CGlyphPathDC dc;
    dc.SelectFont(face, -(size * kPathScale), FW_BOLD, charSet);
    CTextPath path;
    if (!path.BeginGlyph(dc, true))
        return;
    int lineTop = 0;
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        dc.TextOut(0, lineTop, line);
        const QSize lineExtent = dc.GetTextExtent(line);
        widest = std::max(widest, lineExtent.width());
        lineTop += lineExtent.height();
    }
    if (!path.EndGlyph(dc))
        return;

    // Horizontal text is centred across the extent; vertical text is turned a
    // quarter to the left (it reads upwards) and centred along the extent.
    int left = x;
    int top = y;
    if (vertical) {
        path.SetTransform(0, 0, 100, 100, 0, 0, 90);
        top += (extent + widest / kPathScale) / 2;
    } else {
        left += (extent - widest / kPathScale) / 2;
    }
    const int posX = left * kSubpixel;
    const int posY = top * kSubpixel;

    if (!path.BuildEdges())
        return;  // nothing but blanks
    path.SetOutlineWidth(outlineRadius);
    if (!path.Rasterize(posX, posY, true, false))
        return;

    const TextBitmap bitmap{target.width(), target.height(), static_cast<int>(target.bytesPerLine()), target.bits()};
    auto blend = [&](COLORREF colour, int transparency, int dx, int dy, bool body, bool border) {
        const int opacity = OutlinedTextOpacity(transparency);
        if (opacity < 0)
            return;
        const TextColourStop stop{BlendColour(colour, opacity), -1};
        MakeOpaque(target, path.BlendToBitmap(bitmap, nullptr, nullptr, posX + dx, posY + dy, &stop, 1, body, border));
    };
    // Shadow (the whole outlined shape, moved right and down), outline ring,
    // glyph bodies.
    blend(shadowColor, shadowTransparency, shadowOffset * kSubpixel, shadowOffset * kSubpixel, true, true);
    blend(outlineColor, outlineTransparency, 0, 0, false, true);
    blend(fillColor, fillTransparency, 0, 0, true, false);
}
