// The operations of CFrameImageProcessor on rectangles of the YV12 source
// planes: texts blended in, rectangles, noise reduction, hue and
// saturation, brightness and contrast.
#include "dvrlib/CFrameImageProcessor.h"

#include "dvrlib/CTextPath.h"
#include "dvrlib/OsdText.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

BYTE Clamp255(int value)
{
    return static_cast<BYTE>(std::clamp(value, 0, 255));
}

struct Yuv
{
    BYTE y, u, v;
};

Yuv ToYuv(int r, int g, int b)
{
    // Studio-range BT.601 conversion: white (255, 255, 255) gives Y 235 and U and V 128. Each
    // result is rounded and clamped to 0-255.
    return {Clamp255(int(std::lround(0.257 * r + 0.504 * g + 0.098 * b + 16))),
            Clamp255(int(std::lround(128 - 0.148 * r - 0.291 * g + 0.439 * b))),
            Clamp255(int(std::lround(128 + 0.439 * r - 0.368 * g - 0.071 * b)))};
}

Yuv ToYuv(COLORREF colour)
{
    // A COLORREF keeps red in the low byte, then green, then blue.
    return ToYuv(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// The colour the text pictures are cleared to: any pixel that differs from
// it belongs to the text.
constexpr QRgb kKeyColour = 0xFF010203;

// The 20 places of the shadow around the text's origin.
constexpr int kShadow[20][2] = {{-1, -2}, {0, -2}, {1, -2}, {-2, -1}, {-1, -1}, {0, -1}, {1, -1}, {2, -1}, {-2, 0}, {-1, 0},
                                {1, 0},   {2, 0},  {-2, 1}, {-1, 1},  {0, 1},   {1, 1},  {2, 1},  {-1, 2}, {0, 2},   {1, 2}};

// table[d + 256] for d = -256..255: d x (1 - |d| / 255)^gamma, which
// reduces a difference of strength to a quarter; all 0 for no strength.
void BuildDenoiseTable(std::array<int, 512>& table, double strength)
{
    if (strength <= 0) {
        table.fill(0);
        return;
    }
    // gamma solves (1 - strength / 255)^gamma = 0.25, so the entry at d = strength is a quarter of
    // d. Example: strength 4 gives gamma of about 87.7 and entry 1 at d = 4. Strength 255 or more
    // gives gamma 0, so every entry equals d.
    const double gamma = strength >= 255 ? 0.0 : std::log(0.25) / std::log(1.0 - strength / 255.0);
    for (int d = -256; d < 256; ++d) {
        const double base = std::max(0.0, 1.0 - std::abs(d) / 255.0);
        // Denoise3D adds the entry to the pixel: an entry equal to d takes over the whole
        // difference, and an entry near 0 keeps the pixel. Larger differences shrink toward 0 as
        // base falls toward 0.
        table[std::size_t(d + 256)] = int(std::lround(d * std::pow(base, gamma)));
    }
}

int Table(const std::array<int, 512>& table, int difference)
{
    // Differences beyond the table are clamped, so 300 reads the entry for 255.
    return table[std::size_t(std::clamp(difference, -256, 255) + 256)];
}

} // namespace

int GetLibraryVersion(char* buffer, int size)
{
    static constexpr char kVersion[] = "2.7, build date Jul  7 2004 14:26:08";
    constexpr int kLength = int(sizeof(kVersion)) - 1;
    // A null buffer or a size of 0 or less writes nothing but still returns the full length, so a
    // caller can ask for the length first; size 5 copies 4 characters and the terminator.
    if (buffer && size > 0) {
        const int n = std::min(kLength, size - 1);
        std::memcpy(buffer, kVersion, std::size_t(n));
        buffer[n] = 0;
    }
    return kLength;
}

bool CFrameImageProcessor::ClipToPlanes(int x, int y, int width, int height, Rect* rect) const
{
    if (!m_y || !m_u || !m_v || m_stride <= 0 || m_height <= 0 || width <= 0 || height <= 0)
        return false;
    rect->left = std::max(x, 0);
    rect->top = std::max(y, 0);
    // The sums use long long so that x + width cannot overflow int; the stride serves as the plane
    // width.
    rect->right = int(std::min<long long>(static_cast<long long>(x) + width, m_stride));
    rect->bottom = int(std::min<long long>(static_cast<long long>(y) + height, m_height));
    return rect->right > rect->left && rect->bottom > rect->top;
}

bool CFrameImageProcessor::PostprocessInPlace(int x, int y, int width, int height, int slot, int level)
{
    if (!m_y || !m_u || !m_v || m_stride <= 0 || m_height <= 0)
        return false;
    // libpostproc reads the planes it writes: it works from a copy.
    const std::size_t luma = static_cast<std::size_t>(m_stride) * m_height;
    const std::size_t chroma = static_cast<std::size_t>(m_stride / 2) * (m_height / 2);
    m_inPlaceCopy.resize(luma + 2 * chroma);
    std::memcpy(m_inPlaceCopy.data(), m_y, luma);
    std::memcpy(m_inPlaceCopy.data() + luma, m_u, chroma);
    std::memcpy(m_inPlaceCopy.data() + luma + chroma, m_v, chroma);
    BYTE* planes[3] = {const_cast<BYTE*>(m_y), const_cast<BYTE*>(m_u), const_cast<BYTE*>(m_v)};
    const BYTE* copy = m_inPlaceCopy.data();
    // The copy becomes the source and the original planes become the destination. The original
    // pointers are restored afterwards whatever the result; without that step, later operations
    // would write into the copy.
    SetSourcePlanes(copy, copy + luma, copy + luma + chroma, m_stride, m_height);
    const bool done = Postprocess(x, y, width, height, slot, level, planes[0], planes[1], planes[2]);
    SetSourcePlanes(planes[0], planes[1], planes[2], m_stride, m_height);
    return done;
}

void CFrameImageProcessor::DrawRectYuv(int x, int y, int width, int height, COLORREF colour)
{
    Rect r{};
    if (!ClipToPlanes(x, y, width, height, &r))
        return;
    const Yuv c = ToYuv(colour);
    const auto outline = [](BYTE* plane, int stride, int left, int top, int right, int bottom, BYTE value, bool topEdge,
                            bool bottomEdge, bool leftEdge, bool rightEdge) {
        // An empty chroma rectangle draws nothing.
        if (right <= left || bottom <= top)
            return;
        if (topEdge)
            std::memset(plane + static_cast<std::ptrdiff_t>(top) * stride + left, value, std::size_t(right - left));
        if (bottomEdge)
            std::memset(plane + static_cast<std::ptrdiff_t>(bottom - 1) * stride + left, value, std::size_t(right - left));
        for (int row = top; row < bottom; ++row) {
            if (leftEdge)
                plane[static_cast<std::ptrdiff_t>(row) * stride + left] = value;
            if (rightEdge)
                plane[static_cast<std::ptrdiff_t>(row) * stride + right - 1] = value;
        }
    };
    // Only the sides of the rectangle that lie inside the planes are drawn.
    const bool topEdge = r.top == y;
    const bool bottomEdge = static_cast<long long>(y) + height == r.bottom;
    const bool leftEdge = r.left == x;
    const bool rightEdge = static_cast<long long>(x) + width == r.right;
    outline(const_cast<BYTE*>(m_y), m_stride, r.left, r.top, r.right, r.bottom, c.y, topEdge, bottomEdge, leftEdge, rightEdge);
    const int cs = m_stride / 2;
    const int ch = m_height / 2;
    const int cl = r.left / 2, ct = r.top / 2;
    // Chroma covers the luma rectangle rounded outward: luma left 3 and right 9 give chroma
    // columns 1 to 4, clamped to the chroma plane.
    const int cr = std::min((r.right + 1) / 2, cs), cb = std::min((r.bottom + 1) / 2, ch);
    outline(const_cast<BYTE*>(m_u), cs, cl, ct, cr, cb, c.u, topEdge, bottomEdge, leftEdge, rightEdge);
    outline(const_cast<BYTE*>(m_v), cs, cl, ct, cr, cb, c.v, topEdge, bottomEdge, leftEdge, rightEdge);
}

void CFrameImageProcessor::BrightnessContrast(int x, int y, int width, int height, int brightness, int contrast)
{
    Rect r{};
    if (!ClipToPlanes(x, y, width, height, &r))
        return;
    BYTE* plane = const_cast<BYTE*>(m_y);
    // Only luma changes. Contrast 128 keeps Y, since (64 + 128 x Y) >> 7 = Y; contrast 64 with Y =
    // 200 gives 12864 >> 7 = 100 before brightness is added.
    for (int row = r.top; row < r.bottom; ++row) {
        BYTE* p = plane + static_cast<std::ptrdiff_t>(row) * m_stride;
        for (int col = r.left; col < r.right; ++col)
            p[col] = Clamp255(brightness + ((64 + contrast * p[col]) >> 7));
    }
}

void CFrameImageProcessor::HueSaturation(int x, int y, int width, int height, int angle, int saturation)
{
    Rect r{};
    if (!ClipToPlanes(x, y, width, height, &r))
        return;
    constexpr double kPi = 3.1415926;
    angle = std::clamp(angle, -180, 180);
    // Sine and cosine are scaled by 128 to match the >> 7 below, and saturation 64 is unity to
    // match the >> 6.
    const int s = int(std::lround(std::sin(angle * kPi / 180) * 128));
    const int c = int(std::lround(std::cos(angle * kPi / 180) * 128));
    const int cs = m_stride / 2;
    const int cl = r.left / 2, ct = r.top / 2;
    const int cr = std::min((r.right + 1) / 2, cs), cb = std::min((r.bottom + 1) / 2, m_height / 2);
    BYTE* uPlane = const_cast<BYTE*>(m_u);
    BYTE* vPlane = const_cast<BYTE*>(m_v);
    for (int row = ct; row < cb; ++row) {
        BYTE* u = uPlane + static_cast<std::ptrdiff_t>(row) * cs;
        BYTE* v = vPlane + static_cast<std::ptrdiff_t>(row) * cs;
        // Example: angle 0 with saturation 64 leaves U and V unchanged, while angle 90 sets U to V
        // and V to 256 - U.
        for (int col = cl; col < cr; ++col) {
            const int u0 = u[col] - 128;
            const int v0 = v[col] - 128;
            u[col] = Clamp255(((saturation * (((c * u0) >> 7) + ((s * v0) >> 7))) >> 6) + 128);
            v[col] = Clamp255(((saturation * (((c * v0) >> 7) - ((s * u0) >> 7))) >> 6) + 128);
        }
    }
}

void CFrameImageProcessor::TemporalDenoise(int x, int y, int width, int height, int strength)
{
    Rect r{};
    if (strength <= 0 || !ClipToPlanes(x, y, width, height, &r))
        return;
    // The width rounds down to whole groups: 21 columns become 16, and fewer than 8 leave nothing
    // to do.
    r.right = r.left + (r.right - r.left) / 8 * 8;
    if (r.right <= r.left)
        return;
    // The kept plane covers the whole luma plane and is cleared whenever the plane size changes,
    // so the first picture after a change moves from zero.
    if (m_keptStride != m_stride || m_keptHeight != m_height) {
        m_keptLuma.assign(static_cast<std::size_t>(m_stride) * m_height, 0);
        m_keptStride = m_stride;
        m_keptHeight = m_height;
    }
    BYTE* plane = const_cast<BYTE*>(m_y);
    for (int row = r.top; row < r.bottom; ++row) {
        BYTE* p = plane + static_cast<std::ptrdiff_t>(row) * m_stride;
        BYTE* kept = m_keptLuma.data() + static_cast<std::ptrdiff_t>(row) * m_stride;
        for (int group = r.left; group < r.right; group += 8) {
            long long sum = 0;
            for (int n = 0; n < 8; ++n)
                sum += std::abs(int(p[group + n]) - int(kept[group + n]));
            // factor is the group's summed absolute difference over strength, in 1/65536 and
            // rounded: strength 64 with a sum of 16 gives 16384, a quarter.
            const long long factor = (sum * 65536 + strength / 2) / strength;
            for (int n = group; n < group + 8; ++n) {
                const int difference = int(p[n]) - int(kept[n]);
                if (difference != 0) {
                    const long long whole = std::abs(difference);
                    // With factor 16384, a difference of 8 moves by 2; any group whose sum reaches
                    // strength moves its pixels the whole way.
                    const long long step = std::clamp<long long>((whole * factor) >> 16, 1, whole);
                    kept[n] = static_cast<BYTE>(kept[n] + (difference > 0 ? step : -step));
                }
                // The picture gets the kept value, which is also where the next picture starts
                // from.
                p[n] = kept[n];
            }
        }
    }
}

void CFrameImageProcessor::Denoise3D(int x, int y, int width, int height, int spatial, int temporal, int unused, int slot)
{
    (void)unused;
    Rect r{};
    if (slot < 0 || slot >= kSlots || !ClipToPlanes(x, y, width, height, &r))
        return;
    // The tables are rebuilt only when a strength changes, and they are shared by all slots.
    if (spatial != m_spatial) {
        BuildDenoiseTable(m_spatialTable, spatial / 100.0);
        m_spatial = spatial;
    }
    if (temporal != m_temporal) {
        BuildDenoiseTable(m_temporalTable, temporal / 100.0);
        m_temporal = temporal;
    }
    DenoiseSlot& kept = m_denoise[std::size_t(slot)];
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    // A slot whose rectangle size changes starts anew in every plane.
    const bool fresh = kept.width != w || kept.height != h;
    kept.width = w;
    kept.height = h;
    std::vector<int> above;
    for (int plane = 0; plane < 3; ++plane) {
        // Chroma planes use half the stride and half the coordinates, with right and bottom
        // rounded up and clamped as in DrawRectYuv.
        const int shift = plane == 0 ? 0 : 1;
        const int stride = m_stride >> shift;
        const int left = r.left >> shift, top = r.top >> shift;
        const int right = plane == 0 ? r.right : std::min((r.right + 1) / 2, stride);
        const int bottom = plane == 0 ? r.bottom : std::min((r.bottom + 1) / 2, m_height / 2);
        const int pw = right - left, ph = bottom - top;
        if (pw <= 0 || ph <= 0)
            continue;
        BYTE* base = const_cast<BYTE*>(plane == 0 ? m_y : plane == 1 ? m_u : m_v);
        std::vector<BYTE>& previous = kept.previous[std::size_t(plane)];
        // A plane also starts anew when its stored picture has a different size.
        const bool first = fresh || previous.size() != static_cast<std::size_t>(pw) * ph;
        previous.resize(static_cast<std::size_t>(pw) * ph);
        // above holds each column's spatial result from the previous row, for the vertical step.
        above.assign(std::size_t(pw), 0);
        for (int row = 0; row < ph; ++row) {
            BYTE* p = base + static_cast<std::ptrdiff_t>(top + row) * stride + left;
            BYTE* before = previous.data() + static_cast<std::ptrdiff_t>(row) * pw;
            // running is the filtered left neighbour; starting it at p[0] makes the first column's
            // horizontal step zero.
            int running = p[0];
            for (int col = 0; col < pw; ++col) {
                const int s = p[col];
                int v;
                // The first row is filtered only horizontally; every other row is filtered from
                // the left and then against the row above.
                if (row == 0) {
                    v = col == 0 ? s : s + Table(m_spatialTable, running - s);
                    running = v;
                } else {
                    running = s + Table(m_spatialTable, running - s);
                    v = running + Table(m_spatialTable, above[std::size_t(col)] - running);
                }
                above[std::size_t(col)] = v;
                // The first picture of a slot has no other before it.
                const int out = first ? v : v + Table(m_temporalTable, int(before[col]) - v);
                p[col] = Clamp255(out);
                // The stored picture is the final clamped output, so the next temporal step
                // compares against what was actually written.
                before[col] = p[col];
            }
        }
    }
}

void CFrameImageProcessor::DrawTextYuvShadowed(int x, const QString& text, const QString& face, int fontHeight, COLORREF colour,
                                               int slot)
{
    DrawTextYuv(0, x, 0, text, face, fontHeight, colour, slot);
}

void CFrameImageProcessor::DrawTextYuvOutlined(int x, int y, const QString& text, const QString& face, int fontHeight,
                                               COLORREF colour, int slot)
{
    DrawTextYuv(1, x, y, text, face, fontHeight, colour, slot);
}

void CFrameImageProcessor::BuildYuvText(YuvText& t) const
{
    // The picture spans the even plane width and kYuvTextRows rows, and it starts as the key
    // colour, which marks pixels the text did not touch.
    QImage image(t.width, kYuvTextRows, QImage::Format_RGB32);
    image.fill(kKeyColour);
    const QColor colour(int(t.colour & 0xFF), int((t.colour >> 8) & 0xFF), int((t.colour >> 16) & 0xFF));
    if (t.kind == 0) {
        QPainter painter(&image);
        QFont font(t.face);
        font.setPixelSize(t.height);
        font.setBold(true);
        font.setStyleStrategy(QFont::NoAntialias);
        painter.setFont(font);
        // Antialiasing is off, so each pixel is either text or key colour. The baseline sits 2
        // pixels below the ascent so the shadow fits above it, and the shadow is drawn before the
        // text so the text lies on top.
        const int baseline = QFontMetrics(font).ascent() + 2;
        painter.setPen(Qt::black);
        for (const auto& at : kShadow)
            painter.drawText(2 + at[0], baseline + at[1], t.text);
        painter.setPen(colour);
        painter.drawText(2, baseline, t.text);
    } else if (const std::shared_ptr<const CTextPath> path = SharedText(t.text, t.face, t.height, m_charset)) {
        // The COLORREF's bytes are reassembled as 0xAARRGGBB with full opacity.
        const DWORD body = 0xFF000000u | (DWORD(colour.red()) << 16) | (DWORD(colour.green()) << 8) | DWORD(colour.blue());
        path->BlendOutlinedToBitmap({image.width(), image.height(), int(image.bytesPerLine()), image.bits()}, 16, 16,
                                    0xFF000000u, body);
    }
    const int w = t.width;
    const int cw = w / 2;
    const int chRows = kYuvTextRows / 2;
    t.y.assign(static_cast<std::size_t>(w) * kYuvTextRows, 0);
    t.alpha.assign(t.y.size(), 0);
    t.u.assign(static_cast<std::size_t>(cw) * chRows, 128);
    t.v.assign(t.u.size(), 128);
    t.chromaAlpha.assign(t.u.size(), 0);
    for (int row = 0; row < kYuvTextRows; ++row) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(row));
        for (int col = 0; col < w; ++col) {
            const QRgb p = line[col];
            const std::size_t at = static_cast<std::size_t>(row) * w + col;
            t.y[at] = ToYuv(qRed(p), qGreen(p), qBlue(p)).y;
            // Each luma pixel is either fully covered or not covered at all.
            t.alpha[at] = p != kKeyColour ? 255 : 0;
        }
    }
    for (int row = 0; row < chRows; ++row) {
        for (int col = 0; col < cw; ++col) {
            int r = 0, g = 0, b = 0, a = 0;
            // Chroma averages each 2 x 2 block in both colour and coverage; 2 covered pixels out
            // of 4 give coverage 510 / 4 = 127.
            for (int n = 0; n < 4; ++n) {
                const QRgb p = reinterpret_cast<const QRgb*>(image.constScanLine(2 * row + n / 2))[2 * col + n % 2];
                r += qRed(p);
                g += qGreen(p);
                b += qBlue(p);
                a += p != kKeyColour ? 255 : 0;
            }
            const Yuv c = ToYuv(r / 4, g / 4, b / 4);
            const std::size_t at = static_cast<std::size_t>(row) * cw + col;
            t.u[at] = c.u;
            t.v[at] = c.v;
            t.chromaAlpha[at] = static_cast<BYTE>(a / 4);
        }
    }
}

void CFrameImageProcessor::DrawTextYuv(int kind, int x, int y, const QString& text, const QString& face, int fontHeight,
                                       COLORREF colour, int slot)
{
    Rect r{};
    // Clipping the whole plane checks that source planes have been set; the text itself is clipped
    // later by blend.
    if (text.isEmpty() || fontHeight <= 0 || slot < 0 || slot >= kSlots || !ClipToPlanes(0, 0, m_stride, m_height, &r))
        return;
    YuvText& t = m_yuvText[std::size_t(slot)];
    // The width is kept even so the chroma picture is exactly half of it; a change of plane width
    // rebuilds the picture.
    const int width = m_stride & ~1;
    if (t.kind != kind || t.text != text || t.face != face || t.height != fontHeight || t.colour != colour || t.width != width) {
        t.kind = kind;
        t.text = text;
        t.face = face;
        t.height = fontHeight;
        t.colour = colour;
        t.width = width;
        BuildYuvText(t);
    }
    // The picture's origin lies 2 pixels inside it, clear of the shadow.
    const int originX = x - 2;
    const int originY = y - 2;
    const auto blend = [](BYTE* plane, int stride, int planeWidth, int planeHeight, const std::vector<BYTE>& src,
                          const std::vector<BYTE>& alpha, int srcWidth, int srcRows, int atX, int atY) {
        // Rows and columns are clipped at both ends of the plane, so a text at negative x or y
        // draws only its visible part.
        for (int row = std::max(0, -atY); row < srcRows && atY + row < planeHeight; ++row) {
            BYTE* d = plane + static_cast<std::ptrdiff_t>(atY + row) * stride;
            for (int col = std::max(0, -atX); col < srcWidth && atX + col < planeWidth; ++col) {
                const std::size_t at = static_cast<std::size_t>(row) * srcWidth + col;
                const int a = alpha[at];
                if (a)
                    d[atX + col] = static_cast<BYTE>(((256 - a) * d[atX + col] + src[at] * a) >> 8);
            }
        }
    };
    blend(const_cast<BYTE*>(m_y), m_stride, m_stride, m_height, t.y, t.alpha, t.width, kYuvTextRows, originX, originY);
    const int cs = m_stride / 2;
    // Chroma positions halve the luma origin, and the division truncates toward zero.
    blend(const_cast<BYTE*>(m_u), cs, cs, m_height / 2, t.u, t.chromaAlpha, t.width / 2, kYuvTextRows / 2, originX / 2, originY / 2);
    blend(const_cast<BYTE*>(m_v), cs, cs, m_height / 2, t.v, t.chromaAlpha, t.width / 2, kYuvTextRows / 2, originX / 2, originY / 2);
}

void CFrameImageProcessor::DrawTextAligned(BYTE* bits, int width, int height, int left, int right, int y, const QString& text,
                                           const QString& face, int fontHeight, DWORD bodyColour, DWORD outlineColour, int slot,
                                           int alignment)
{
    if (text.isEmpty() || fontHeight <= 0)
        return;
    const int textWidth = MeasureText(text, face, fontHeight).width();
    int x = left;
    // Example: limits 0 and 100 with a measured width of 40 give x = 30 when centred or 60 when
    // right-aligned. Any other alignment value draws at left, and a text wider than the limits
    // starts to the left of them.
    if (alignment == 1)
        x = left + (right - left - textWidth) / 2;
    else if (alignment == 2)
        x = right - textWidth;
    DrawTextBgra(bits, width, height, x, y, text, face, fontHeight, bodyColour, outlineColour, slot);
}
