/*
 * Turns glyph outlines into anti-aliased text blended onto 32-bit B, G, R, X bitmaps. A path comes
 * from a CGlyphPathDC bracket or from SetPath, with points in 1/64 pixel, and SetTransform can
 * scale, rotate and tilt it in place. BuildEdges samples its edges once per 8 units into fill
 * spans on an 8 x 8 subsample grid per pixel using the non-zero winding rule; SetOutlineWidth
 * widens those spans into outline spans with a round pen, and Rasterize sums both into two
 * coverage channels of 0 to 64 per pixel, optionally blurred, and records the non-empty runs. The
 * Blend methods then mix colours in only along those runs. Each step clears what the next one
 * reads and rebuilds its own output from the step before, so they are called in that order.
 */
#include "dvrlib/CTextPath.h"

#include "dvrlib/CGlyphPathDC.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Initial size of the edge crossing store; it grows by doubling.
constexpr std::size_t kInitialCrossings = 2048;

// Depth of the perspective of SetTransform, and the nearest depth allowed.
constexpr double kViewDepth = 20000.0;
// Tilted points are held at or above this depth, so z + kViewDepth stays at least 1000.
constexpr double kNearestDepth = -19000.0;

// The path capture shared by EndGlyph and AddGlyphPath: closes the bracket
// and reads its path; aborts the bracket on failure.
bool ReadPath(CGlyphPathDC& dc, std::vector<QPoint>& points, std::vector<BYTE>& types)
{
    // CloseFigure ends the last figure so its closing edge belongs to the path.
    dc.CloseFigure();
    if (!dc.EndPath()) {
        dc.AbortPath();
        return false;
    }
    // The first call, without buffers, gives the point count, and the second fills both arrays; a
    // count that differs between the two aborts the capture.
    const int count = dc.GetPath(nullptr, nullptr, 0);
    if (count < 0) {
        dc.AbortPath();
        return false;
    }
    points.resize(static_cast<std::size_t>(count));
    types.resize(static_cast<std::size_t>(count));
    if (count > 0 && dc.GetPath(points.data(), types.data(), count) != count) {
        dc.AbortPath();
        return false;
    }
    return true;
}

// A blend colour split for BlendPixel: blue and red in the low bytes of
// the two 16-bit halves, green alone.
struct PixelColour
{
    explicit PixelColour(DWORD colour)
        : blueRed(colour & 0x00FF00FFu)
        , green((colour >> 8) & 0xFFu)
    {
    }
    std::uint32_t blueRed;
    std::uint32_t green;
};

// BlendPixel and the SIMD code read each pixel as a little-endian 32-bit word.
static_assert(std::endian::native == std::endian::little, "pixels are read as B, G, R, X from the low byte up");

// Moves one B, G, R, X pixel toward the colour by a (1...255): each colour
// byte becomes (dst x (256 - a) + colour x a) >> 8, the fourth byte
// (dst x (256 - a)) >> 8. Two bytes are worked on at once, each in its own
// 16-bit half: the largest sum, 255 x 256, still fits in 16 bits.
inline void BlendPixel(BYTE* pixel, const PixelColour& colour, int a)
{
    std::uint32_t d;
    std::memcpy(&d, pixel, 4);
    const auto keep = static_cast<std::uint32_t>(256 - a);
    const auto alpha = static_cast<std::uint32_t>(a);
    const std::uint32_t blueRed = (((d & 0x00FF00FFu) * keep + colour.blueRed * alpha) >> 8) & 0x00FF00FFu;
    // Green and the fourth byte are shifted down, blended, then masked where they stand: the
    // 0xFF00FF00 mask keeps exactly the high byte of each 16-bit half, which is the result of the
    // formula's >> 8 in place. The colour adds only to green, so the fourth byte just scales down.
    const std::uint32_t greenX = (((d >> 8) & 0x00FF00FFu) * keep + colour.green * alpha) & 0xFF00FF00u;
    d = blueRed | greenX;
    std::memcpy(pixel, &d, 4);
}

#if defined(__SSE2__)
// BlendPixel with a = alpha (one per pixel, 0...255) for two pixels whose
// bytes are widened to 16 bits; a = 0 leaves a pixel as it is. colour holds
// B, G, R, 0 twice.
inline __m128i BlendTwoPixels(__m128i pixels, __m128i colour, __m128i alpha)
{
    const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(256), alpha);
    // At most 255 x 256: the unsigned 16-bit sums never wrap.
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(pixels, keep), _mm_mullo_epi16(colour, alpha)), 8);
}

// The opacity of four pixels (32-bit lanes, 0...255 in the low half) spread
// over the four bytes of each: the first two pixels, then the last two.
inline void SpreadAlpha(__m128i alpha, __m128i& low, __m128i& high)
{
    // Copying each lane's low half into its high half, then pairing the lanes, gives all four
    // 16-bit slots of a pixel that pixel's opacity.
    const __m128i pairs = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16));
    low = _mm_unpacklo_epi32(pairs, pairs);
    high = _mm_unpackhi_epi32(pairs, pairs);
}
#endif

} // namespace

CTextPath::CTextPath()
{
    m_crossings.reserve(kInitialCrossings);
}

CTextPath::~CTextPath() = default;

bool CTextPath::BeginGlyph(CGlyphPathDC& dc, bool reset)
{
    // Clearing matters for AddGlyphPath, which appends; EndGlyph replaces the stored path either
    // way.
    if (reset) {
        m_points.clear();
        m_types.clear();
    }
    return dc.BeginPath();
}

bool CTextPath::EndGlyph(CGlyphPathDC& dc)
{
    std::vector<QPoint> points;
    std::vector<BYTE> types;
    // The capture goes into locals, so a failed one leaves the stored path as it was.
    if (!ReadPath(dc, points, types))
        return false;
    m_points = std::move(points);
    m_types = std::move(types);
    return true;
}

bool CTextPath::AddGlyphPath(CGlyphPathDC& dc, int x, int y)
{
    std::vector<QPoint> points;
    std::vector<BYTE> types;
    if (!ReadPath(dc, points, types))
        return false;
    // Each glyph point is shifted by (x, y) in path units, so several glyphs build one path.
    for (const QPoint& p : points)
        m_points.push_back(p + QPoint(x, y));
    m_types.insert(m_types.end(), types.begin(), types.end());
    return true;
}

void CTextPath::SetPath(const std::vector<QPoint>& points, const std::vector<BYTE>& types)
{
    m_points = points;
    m_types = types;
    // Types are cut down or padded with PT_LINETO to one per point, so BuildEdges can index
    // m_types by point.
    m_types.resize(m_points.size(), PT_LINETO);
}

void CTextPath::SetTransform(int originX, int originY, int scaleXPercent, int scaleYPercent, double angleX,
                             double angleY, double angleZ)
{
    constexpr double kPi = 3.1415;
    // Angles arrive in degrees.
    const double ax = angleX * kPi / 180.0;
    const double ay = angleY * kPi / 180.0;
    const double az = angleZ * kPi / 180.0;
    const double sinX = std::sin(ax), cosX = std::cos(ax);
    const double sinY = std::sin(ay), cosY = std::cos(ay);
    const double sinZ = std::sin(az), cosZ = std::cos(az);
    for (QPoint& p : m_points) {
        // Each point is scaled by percent and made relative to the origin, turned about Z, then
        // tilted about Y and X with a depth z that drives the perspective scale.
        const double x = static_cast<double>(p.x()) * scaleXPercent / 100.0 - originX;
        const double y = static_cast<double>(p.y()) * scaleYPercent / 100.0 - originY;
        const double x1 = sinZ * y + cosZ * x;
        const double y1 = cosZ * y - sinZ * x;
        // The clamp keeps the scale below 20; points with z > 0 shrink toward the origin and
        // points with z < 0 grow.
        const double z = std::max(x1 * sinY - y1 * sinX * cosY, kNearestDepth);
        const double x2 = sinY * (y1 * sinX) + x1 * cosY;
        const double y2 = y1 * cosX;
        const double scale = kViewDepth / (z + kViewDepth);
        // Rounded to nearest, also left of and above the origin.
        p.setX(static_cast<int>(std::floor(originX + x2 * scale + 0.5)));
        p.setY(static_cast<int>(std::floor(originY + y2 * scale + 0.5)));
    }
}

void CTextPath::AddEdge(QPoint a, QPoint b)
{
    // A horizontal edge crosses no sample row and would divide by zero.
    if (a.y() == b.y())
        return;
    // dir is +1 for an edge running down in y and -1 for one running up, and the winding sum in
    // BuildEdges adds it.
    const int dir = b.y() > a.y() ? 1 : -1;
    const QPoint top = dir > 0 ? a : b;
    const QPoint bottom = dir > 0 ? b : a;
    // Subsample row centres (y = 4 mod 8) in [top, bottom).
    int c = ((top.y() + 3) & ~7) | 4;
    if (c >= bottom.y())
        return;
    // x advances in 16.16 fixed point per unit of y, and each sample row adds 8 * dxdy.
    const std::int64_t dxdy = (static_cast<std::int64_t>(bottom.x() - top.x()) << 16) / (bottom.y() - top.y());
    std::int64_t xf = (static_cast<std::int64_t>(top.x()) << 16) + (c - top.y()) * dxdy;
    // A crossing goes to span row c >> 3 at the nearest span column, (x + 4) >> 3; e.g. an edge
    // from (0, 0) to (80, 16) crosses at c = 4, x = 20, giving column 3, and at c = 12, x = 60,
    // giving column 8.
    for (; c < bottom.y(); c += 8, xf += 8 * dxdy)
        m_crossings.push_back({c >> 3, static_cast<int>((xf + (std::int64_t{4} << 16)) >> 19), dir});
}

void CTextPath::AddBezier(QPoint p0, QPoint p1, QPoint p2, QPoint p3)
{
    // P(t) = a t^3 + b t^2 + c t + p0.
    const double ax = -p0.x() + 3.0 * p1.x() - 3.0 * p2.x() + p3.x();
    const double ay = -p0.y() + 3.0 * p1.y() - 3.0 * p2.y() + p3.y();
    const double bx = 3.0 * p0.x() - 6.0 * p1.x() + 3.0 * p2.x();
    const double by = 3.0 * p0.y() - 6.0 * p1.y() + 3.0 * p2.y();
    const double cx = -3.0 * p0.x() + 3.0 * p1.x();
    const double cy = -3.0 * p0.y() + 3.0 * p1.y();
    // A bound of the second derivative gives the step that keeps each chord
    // within one unit of the curve.
    const double e = std::max(std::abs(2.0 * bx) + std::abs(6.0 * ax), std::abs(2.0 * by) + std::abs(6.0 * ay));
    // With chord error at most e x step² / 8, step = sqrt(8 / e) keeps it within one unit; e.g. e
    // = 32 gives step 0.5, one sample at t = 0.5, then a chord to p3.
    const double step = e > 8.0 ? std::sqrt(8.0 / e) : 1.0;
    QPoint previous = p0;
    for (double t = step; t < 1.0; t += step) {
        const QPoint sample(static_cast<int>(std::lround(((ax * t + bx) * t + cx) * t + p0.x())),
                            static_cast<int>(std::lround(((ay * t + by) * t + cy) * t + p0.y())));
        AddEdge(previous, sample);
        previous = sample;
    }
    AddEdge(previous, p3);
}

bool CTextPath::BuildEdges()
{
    m_crossings.clear();
    m_fillSpans.clear();
    m_outlineSpans.clear();
    m_pathWidth = m_pathHeight = 0;
    m_pathOffset = QPoint();
    if (m_points.empty())
        return false;

    int minX = m_points.front().x(), maxX = minX;
    int minY = m_points.front().y(), maxY = minY;
    for (const QPoint& p : m_points) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    // The offset is the path's top left in span units, rounded down to a whole pixel (a multiple
    // of 8); e.g. minX = 1000 gives 125, then 120.
    const int offsetX = (minX >> 3) & ~7;
    const int offsetY = (minY >> 3) & ~7;
    m_pathOffset = QPoint(offsetX, offsetY);
    // Width and height are in span units, measured from the rounded offset.
    m_pathWidth = ((maxX + 7) >> 3) - offsetX + 1;
    m_pathHeight = ((maxY + 7) >> 3) - offsetY + 1;
    if (m_pathWidth <= 0 || m_pathHeight <= 0) {
        m_pathWidth = m_pathHeight = 0;
        return false;
    }

    // Walk the figures in coordinates relative to the offset.
    m_edgeOrigin = QPoint(8 * offsetX, 8 * offsetY);
    const std::size_t n = m_points.size();
    // Points are made relative to eight times the offset, so the spans come out relative to
    // m_pathOffset.
    auto at = [&](std::size_t i) { return m_points[i] - m_edgeOrigin; };
    QPoint first = at(0);
    QPoint current = first;
    bool open = false;
    // Adds the closing edge of an open figure; a figure that was never opened adds nothing.
    auto closeFigure = [&] {
        if (open)
            AddEdge(current, first);
        current = first;
        open = false;
    };
    for (std::size_t i = 0; i < n;) {
        const BYTE type = m_types[i] & ~PT_CLOSEFIGURE;
        BYTE flags = m_types[i];
        if (type == PT_MOVETO) {
            closeFigure();
            first = current = at(i);
            open = true;
            ++i;
        } else {
            // A line or curve with no move before it starts its figure at the current point.
            if (!open) {
                first = current;
                open = true;
            }
            // A Bezier uses three points; when fewer remain, the point is drawn as a line.
            if (type == PT_BEZIERTO && i + 2 < n) {
                AddBezier(current, at(i), at(i + 1), at(i + 2));
                current = at(i + 2);
                // A Bezier's close flag is read from its last point.
                flags = m_types[i + 2];
                i += 3;
            } else {
                AddEdge(current, at(i));
                current = at(i);
                ++i;
            }
        }
        if (flags & PT_CLOSEFIGURE)
            closeFigure();
    }
    // A figure still open at the end is closed too, because the winding count needs closed
    // outlines.
    closeFigure();

    // Each row: the stretches where the winding count is non-zero.
    std::sort(m_crossings.begin(), m_crossings.end(), [](const Crossing& a, const Crossing& b) {
        return a.row != b.row ? a.row < b.row : a.x < b.x;
    });
    int winding = 0;
    int start = 0;
    for (std::size_t i = 0; i < m_crossings.size(); ++i) {
        const Crossing& c = m_crossings[i];
        // Winding restarts at each new row, and the sort puts crossings in row order, then x
        // order.
        if (i > 0 && m_crossings[i - 1].row != c.row)
            winding = 0;
        const int before = winding;
        winding += c.dir;
        // A span opens where the winding count leaves 0 and closes where it returns to 0; e.g.
        // crossings of +1 at 10, +1 at 12, -1 at 30 and -1 at 40 give one span from 10 to 40, and
        // empty spans are dropped.
        if (before == 0 && winding != 0)
            start = c.x;
        else if (before != 0 && winding == 0 && c.x > start)
            m_fillSpans.push_back({c.row, start, c.x});
    }
    return !m_fillSpans.empty();
}

bool CTextPath::SetOutlineWidth(int radius)
{
    m_radius = std::max(radius, 0);
    const int r = m_radius;
    // m_pen[i + r] is the pen's half-width at vertical distance i, round(sqrt(r² - i²)); e.g. r =
    // 2 gives 0, 2, 2, 2, 0.
    m_pen.resize(static_cast<std::size_t>(2 * r + 1));
    for (int i = -r; i <= r; ++i)
        m_pen[static_cast<std::size_t>(i + r)] = static_cast<int>(std::lround(std::sqrt(static_cast<double>(r * r - i * i))));

    m_outlineSpans.clear();
    if (m_fillSpans.empty())
        return false;

    // Where each fill row's spans start in m_fillSpans (sorted by row, then x).
    const int firstFill = m_fillSpans.front().y;
    const int lastFill = m_fillSpans.back().y;
    // Counting sort into prefix offsets: the spans of row s lie from rowStart[s - firstFill] up to
    // rowStart[s - firstFill + 1].
    std::vector<std::size_t> rowStart(static_cast<std::size_t>(lastFill - firstFill + 2), 0);
    for (const TextSpan& s : m_fillSpans)
        ++rowStart[static_cast<std::size_t>(s.y - firstFill + 1)];
    for (std::size_t i = 1; i < rowStart.size(); ++i)
        rowStart[i] += rowStart[i - 1];

    // Each outline row is the union of the fill rows within the pen's reach,
    // each widened by the pen's half-width at that distance: sorted runs
    // merged one source row at a time.
    std::vector<std::pair<int, int>> merged;
    std::vector<std::pair<int, int>> next;
    // Outline rows reach r rows beyond the first and last fill rows.
    for (int row = firstFill - r; row <= lastFill + r; ++row) {
        merged.clear();
        for (int i = -r; i <= r; ++i) {
            const int source = row - i;
            if (source < firstFill || source > lastFill)
                continue;
            const std::size_t from = rowStart[static_cast<std::size_t>(source - firstFill)];
            const std::size_t to = rowStart[static_cast<std::size_t>(source - firstFill + 1)];
            if (from == to)
                continue;
            const int half = m_pen[static_cast<std::size_t>(i + r)];
            next.clear();
            std::size_t a = 0;
            std::size_t b = from;
            while (a < merged.size() || b < to) {
                std::pair<int, int> run;
                // merged and the widened spans of the source row are both sorted by start, so this
                // two-way merge keeps the result sorted, and runs that overlap or touch are joined
                // into one.
                if (b == to || (a < merged.size() && merged[a].first <= m_fillSpans[b].x1 - half))
                    run = merged[a++];
                else {
                    run = {m_fillSpans[b].x1 - half, m_fillSpans[b].x2 + half};
                    ++b;
                }
                if (!next.empty() && run.first <= next.back().second)
                    next.back().second = std::max(next.back().second, run.second);
                else
                    next.push_back(run);
            }
            merged.swap(next);
        }
        for (const auto& run : merged)
            m_outlineSpans.push_back({row, run.first, run.second});
    }
    // Returns true whenever fill spans exist; a radius of 0 gives outline spans equal to the fill
    // spans, with touching ones joined.
    return true;
}

bool CTextPath::Rasterize(int x, int y, bool withOutline, bool smooth)
{
    m_coverage.clear();
    m_runs.clear();
    m_coverageWidth = m_coverageHeight = 0;
    m_coverageOffset = QPoint();
    if (m_fillSpans.empty())
        return false;

    // The sub-pixel part of the position shifts the spans before they are binned into pixels;
    // BlendArea applies the whole-pixel part at blend time.
    const int px = x & 7;
    const int py = y & 7;
    // With an outline, the radius rounded up to a whole pixel is left as a border on each side;
    // e.g. a radius of 10 gives 16.
    const int border = withOutline ? (m_radius + 7) & ~7 : 0;
    m_coverageOffset = m_pathOffset - QPoint(px + border, py + border);
    m_coverageWidth = ((m_pathWidth + px + 2 * border + 7) >> 3) + 1;
    m_coverageHeight = ((m_pathHeight + py + 2 * border + 7) >> 3) + 1;
    // Two bytes per pixel: fill coverage at even offsets and outline coverage at odd ones.
    m_coverage.assign(static_cast<std::size_t>(m_coverageWidth) * m_coverageHeight * 2, 0);

    auto add = [&](const std::vector<TextSpan>& spans, int channel) {
        for (const TextSpan& s : spans) {
            const int row = (s.y + py + border) >> 3;
            const int x1 = std::max(s.x1 + px + border, 0);
            const int x2 = std::min(s.x2 + px + border, 8 * m_coverageWidth);
            if (row < 0 || row >= m_coverageHeight || x2 <= x1)
                continue;
            BYTE* line = m_coverage.data() + 2 * static_cast<std::size_t>(row) * m_coverageWidth + channel;
            // Each span adds the subsample columns it covers, up to 8 per pixel per row, so 8 rows
            // fill a pixel to 64; where spans overlap, the sum is capped at 64.
            auto grow = [&](int pixel, int amount) {
                BYTE& c = line[2 * pixel];
                c = static_cast<BYTE>(std::min(c + amount, 64));
            };
            const int first = x1 >> 3;
            const int last = (x2 - 1) >> 3;
            // E.g. x1 = 5 and x2 = 19 add 3 to pixel 0, 8 to pixel 1 and 3 to pixel 2.
            if (first == last) {
                grow(first, x2 - x1);
            } else {
                grow(first, 8 - (x1 & 7));
                for (int p = first + 1; p < last; ++p)
                    grow(p, 8);
                grow(last, ((x2 - 1) & 7) + 1);
            }
        }
    };
    add(m_fillSpans, 0);
    if (withOutline)
        add(m_outlineSpans, 1);

    // A 3 x 3 blur with weights 1-2-1 in each direction (sum 16) softens the outline channel if
    // there is one, otherwise the fill; it reads from a copy so blurred values do not feed their
    // neighbours, and the border cells stay as they are.
    if (smooth && m_coverageWidth >= 3 && m_coverageHeight >= 3) {
        const int channel = withOutline ? 1 : 0;
        const std::vector<BYTE> copy = m_coverage;
        const int w = m_coverageWidth;
        auto at = [&](int cx, int cy) { return static_cast<int>(copy[2 * (static_cast<std::size_t>(cy) * w + cx) + channel]); };
        for (int cy = 1; cy + 1 < m_coverageHeight; ++cy) {
            for (int cx = 1; cx + 1 < w; ++cx) {
                const int sum = at(cx - 1, cy - 1) + 2 * at(cx, cy - 1) + at(cx + 1, cy - 1) + 2 * at(cx - 1, cy) +
                                4 * at(cx, cy) + 2 * at(cx + 1, cy) + at(cx - 1, cy + 1) + 2 * at(cx, cy + 1) +
                                at(cx + 1, cy + 1);
                m_coverage[2 * (static_cast<std::size_t>(cy) * w + cx) + channel] = static_cast<BYTE>(sum / 16);
            }
        }
    }
    FindCoverageRuns();
    return true;
}

void CTextPath::FindCoverageRuns()
{
    m_runs.clear();
    for (int row = 0; row < m_coverageHeight; ++row) {
        const BYTE* cov = m_coverage.data() + 2 * static_cast<std::size_t>(row) * m_coverageWidth;
        int x = 0;
        // Runs are maximal stretches of a row where either channel is non-zero, stored in row
        // order, which VisitRuns relies on to stop early.
        while (x < m_coverageWidth) {
            while (x < m_coverageWidth && cov[2 * x] == 0 && cov[2 * x + 1] == 0)
                ++x;
            const int start = x;
            while (x < m_coverageWidth && (cov[2 * x] != 0 || cov[2 * x + 1] != 0))
                ++x;
            if (x > start)
                m_runs.push_back({row, start, x});
        }
    }
}

BlendRect CTextPath::BlendToBitmap(const TextBitmap& bitmap, const BlendRect* clip, const BYTE* alphaMask, int x, int y,
                                   const TextColourStop* colours, int colourCount, bool body, bool border) const
{
    return Blend(bitmap, false, clip, alphaMask, x, y, colours, colourCount, body, border);
}

BlendRect CTextPath::BlendToDib(const TextBitmap& bitmap, const BlendRect* clip, const BYTE* alphaMask, int x, int y,
                                const TextColourStop* colours, int colourCount, bool body, bool border) const
{
    return Blend(bitmap, true, clip, alphaMask, x, y, colours, colourCount, body, border);
}

BlendRect CTextPath::BlendArea(const TextBitmap& bitmap, const BlendRect* clip, int x, int y, int& left, int& top) const
{
    // The coverage origin plus the position, in subsample units, rounded to the nearest pixel;
    // e.g. an offset of -20 with x = 100 gives (80 + 4) >> 3 = 10.
    left = (m_coverageOffset.x() + x + 4) >> 3;
    top = (m_coverageOffset.y() + y + 4) >> 3;
    BlendRect area{left, top, left + m_coverageWidth, top + m_coverageHeight};
    area.left = std::max(area.left, 0);
    area.top = std::max(area.top, 0);
    area.right = std::min(area.right, bitmap.width);
    area.bottom = std::min(area.bottom, bitmap.height);
    if (clip) {
        area.left = std::max(area.left, clip->left);
        area.top = std::max(area.top, clip->top);
        area.right = std::min(area.right, clip->right);
        area.bottom = std::min(area.bottom, clip->bottom);
    }
    if (area.IsEmpty())
        return {};
    return area;
}

template <typename Visit>
void CTextPath::VisitRuns(const BlendRect& area, int left, int top, Visit visit) const
{
    for (const CoverageRun& run : m_runs) {
        const int py = top + run.row;
        // Runs come in row order, so rows above the area are skipped and the first row below it
        // ends the walk.
        if (py < area.top)
            continue;
        if (py >= area.bottom)
            break;
        const int x1 = std::max(left + run.x1, area.left);
        const int x2 = std::min(left + run.x2, area.right);
        if (x1 < x2)
            visit(py, x1, x2, m_coverage.data() + 2 * (static_cast<std::size_t>(run.row) * m_coverageWidth + (x1 - left)));
    }
}

BlendRect CTextPath::Blend(const TextBitmap& bitmap, bool bottomUp, const BlendRect* clip, const BYTE* alphaMask, int x,
                           int y, const TextColourStop* colours, int colourCount, bool body, bool border) const
{
    // Nothing is drawn without coverage, bits or colours, or when both the body and the border are
    // off.
    if (m_coverage.empty() || !bitmap.bits || colourCount <= 0 || !colours || (!body && !border))
        return {};
    int left = 0;
    int top = 0;
    const BlendRect area = BlendArea(bitmap, clip, x, y, left, top);
    if (area.IsEmpty())
        return {};

    // An endX of -1 in the first stop means a single colour; otherwise each stop colours the
    // columns below its endX, and columns past the last stop take the last colour.
    const bool oneColour = colours[0].endX == -1;
    auto colourAt = [&](int px) {
        if (oneColour)
            return colours[0].colour;
        for (int i = 0; i < colourCount; ++i) {
            if (px < colours[i].endX)
                return colours[i].colour;
        }
        return colours[colourCount - 1].colour;
    };

    // Pixels without fill and outline coverage stay as they are in every
    // mode, so only the runs are visited.
    VisitRuns(area, left, top, [&](int py, int x1, int x2, const BYTE* cov) {
        // With bottomUp, rows count from the bitmap's last row.
        BYTE* row = bitmap.bits + static_cast<std::ptrdiff_t>(bottomUp ? bitmap.height - 1 - py : py) * bitmap.pitch;
        for (int px = x1; px < x2; ++px, cov += 2) {
            const int fill = cov[0];
            const int outline = cov[1];
            // Body and border together use the outline channel, body alone uses the fill, and
            // border alone uses the ring, which is outline minus fill.
            const int coverage = std::clamp(body && border ? outline : body ? fill : outline - fill, 0, 64);
            if (coverage == 0)
                continue;
            const DWORD colour = colourAt(px);
            // The colour's top byte is its opacity, scaled by coverage out of 64; e.g. opacity 200
            // at coverage 32 gives 100, and an alpha mask value of 48 then gives 75.
            int a = static_cast<int>(colour >> 24) * coverage / 64;
            if (alphaMask)
                a = a * std::min<int>(alphaMask[static_cast<std::size_t>(py) * bitmap.width + px], 64) / 64;
            if (a == 0)
                continue;
            BlendPixel(row + 4 * px, PixelColour(colour), a);
        }
    });
    return area;
}

BlendRect CTextPath::BlendOutlinedToBitmap(const TextBitmap& bitmap, int x, int y, DWORD outlineColour,
                                           DWORD bodyColour) const
{
    // This path draws with no clip and with rows top-down only.
    if (m_coverage.empty() || !bitmap.bits)
        return {};
    int left = 0;
    int top = 0;
    const BlendRect area = BlendArea(bitmap, nullptr, x, y, left, top);
    if (area.IsEmpty())
        return {};

    const PixelColour ring(outlineColour);
    const PixelColour body(bodyColour);
    // Each colour's top byte is its opacity.
    const int ringAlpha = static_cast<int>(outlineColour >> 24);
    const int bodyAlpha = static_cast<int>(bodyColour >> 24);
    VisitRuns(area, left, top, [&](int py, int x1, int x2, const BYTE* cov) {
        BYTE* d = bitmap.bits + static_cast<std::ptrdiff_t>(py) * bitmap.pitch + 4 * static_cast<std::ptrdiff_t>(x1);
        int px = x1;
#if defined(__SSE2__)
        // Four pixels at a time with the same arithmetic; an opacity of 0
        // leaves the bytes as they are, so no pixel needs skipping.
        const __m128i zero = _mm_setzero_si128();
        const __m128i limit = _mm_set1_epi32(64);
        const __m128i ringAlphas = _mm_set1_epi32(ringAlpha);
        const __m128i bodyAlphas = _mm_set1_epi32(bodyAlpha);
        const auto spread = [&](DWORD colour) {
            // Each colour is laid out as B, G, R, 0 in 16-bit slots, twice, with the opacity byte
            // dropped.
            const __m128i one = _mm_cvtsi32_si128(static_cast<int>(colour & 0x00FFFFFFu));
            return _mm_unpacklo_epi8(_mm_unpacklo_epi32(one, one), zero);
        };
        const __m128i ringColour = spread(outlineColour);
        const __m128i bodyColour16 = spread(bodyColour);
        for (; px + 4 <= x2; px += 4, d += 16, cov += 8) {
            // Fill in the low, outline in the high half of each 32-bit lane.
            const __m128i coverage = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cov)), zero);
            const __m128i fill = _mm_and_si128(coverage, _mm_set1_epi32(0xFFFF));
            const __m128i outline = _mm_srli_epi32(coverage, 16);
            // Ring coverage is outline minus fill clamped to 0 to 64, and each opacity is (alpha x
            // coverage) >> 6, as in the scalar loop; 255 x 64 fits in 16 bits.
            const __m128i ringCoverage = _mm_min_epi16(_mm_max_epi16(_mm_sub_epi16(outline, fill), zero), limit);
            const __m128i a1 = _mm_srli_epi16(_mm_mullo_epi16(ringAlphas, ringCoverage), 6);
            const __m128i a2 = _mm_srli_epi16(_mm_mullo_epi16(bodyAlphas, _mm_min_epi16(fill, limit)), 6);
            __m128i a1Low, a1High, a2Low, a2High;
            SpreadAlpha(a1, a1Low, a1High);
            SpreadAlpha(a2, a2Low, a2High);
            const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
            __m128i low = _mm_unpacklo_epi8(pixels, zero);
            __m128i high = _mm_unpackhi_epi8(pixels, zero);
            low = BlendTwoPixels(BlendTwoPixels(low, ringColour, a1Low), bodyColour16, a2Low);
            high = BlendTwoPixels(BlendTwoPixels(high, ringColour, a1High), bodyColour16, a2High);
            // Each blended value stays within 0 to 255, so packing back to bytes loses nothing.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(low, high));
        }
#endif
        // The pixels left over after the groups of four, or all of them without SSE2.
        for (; px < x2; ++px, d += 4, cov += 2) {
            // Ring first, then body, over the same pixel: what the two
            // separate passes leave. Coverage and opacity are never
            // negative, so / 64 is >> 6.
            const int fill = std::min<int>(cov[0], 64);
            const int ringCoverage = std::clamp(cov[1] - cov[0], 0, 64);
            const int a1 = (ringAlpha * ringCoverage) >> 6;
            if (a1 != 0)
                BlendPixel(d, ring, a1);
            const int a2 = (bodyAlpha * fill) >> 6;
            if (a2 != 0)
                BlendPixel(d, body, a2);
        }
    });
    return area;
}
