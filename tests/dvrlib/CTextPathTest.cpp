// The text path engine: scan conversion and coverage of synthetic paths,
// the circular-pen outline, the transform, the blends, and glyph capture
// from installed fonts.
#include "dvrlib/CGlyphPathDC.h"
#include "dvrlib/CTextPath.h"

#include <gtest/gtest.h>

#include <QFontInfo>

#include <cmath>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

namespace {

// Points in 1/64 pixel.
struct Figure
{
    std::vector<QPoint> points;
    std::vector<BYTE> types;

    // A closed polygon.
    Figure& Polygon(std::initializer_list<QPoint> corners)
    {
        bool first = true;
        for (const QPoint& p : corners) {
            points.push_back(p);
            types.push_back(first ? PT_MOVETO : PT_LINETO);
            first = false;
        }
        types.back() |= PT_CLOSEFIGURE;
        return *this;
    }
    // A rectangle; clockwise on screen, or the other way round.
    Figure& Rect(int x0, int y0, int x1, int y1, bool clockwise = true)
    {
        if (clockwise)
            return Polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
        return Polygon({{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}});
    }
    // A circle of four cubic Beziers.
    Figure& Circle(double cx, double cy, double r)
    {
        const double k = 0.5522847498 * r;
        auto pt = [](double x, double y) { return QPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))); };
        points.push_back(pt(cx + r, cy));
        types.push_back(PT_MOVETO);
        const double c[4][6] = {{cx + r, cy + k, cx + k, cy + r, cx, cy + r},
                                {cx - k, cy + r, cx - r, cy + k, cx - r, cy},
                                {cx - r, cy - k, cx - k, cy - r, cx, cy - r},
                                {cx + k, cy - r, cx + r, cy - k, cx + r, cy}};
        for (const auto& seg : c)
            for (int i = 0; i < 3; ++i) {
                points.push_back(pt(seg[2 * i], seg[2 * i + 1]));
                types.push_back(PT_BEZIERTO);
            }
        types.back() |= PT_CLOSEFIGURE;
        return *this;
    }
};

void Load(CTextPath& path, const Figure& f)
{
    path.SetPath(f.points, f.types);
}

long TotalFill(const CTextPath& path)
{
    long sum = 0;
    for (int y = 0; y < path.CoverageHeight(); ++y)
        for (int x = 0; x < path.CoverageWidth(); ++x)
            sum += path.FillCoverage(x, y);
    return sum;
}

int MaxCoverage(const CTextPath& path, bool outline)
{
    int best = 0;
    for (int y = 0; y < path.CoverageHeight(); ++y)
        for (int x = 0; x < path.CoverageWidth(); ++x)
            best = std::max<int>(best, outline ? path.OutlineCoverage(x, y) : path.FillCoverage(x, y));
    return best;
}

// Fill coverage of the pixel at picture position (px, py) for a buffer
// blended at (0, 0).
int FillAt(const CTextPath& path, int px, int py)
{
    const int x = px - ((path.CoverageOffset().x() + 4) >> 3);
    const int y = py - ((path.CoverageOffset().y() + 4) >> 3);
    if (x < 0 || y < 0 || x >= path.CoverageWidth() || y >= path.CoverageHeight())
        return 0;
    return path.FillCoverage(x, y);
}

TEST(CTextPath, CoverageOfRectangles)
{
    struct Case
    {
        const char* name;
        QPoint from, to; // 1/64 pixel
        int pixelX, pixelY, coverage;
    };
    const Case cases[] = {
        {"full pixel", {0, 0}, {64, 64}, 0, 0, 64},
        {"left half", {0, 0}, {32, 64}, 0, 0, 32},
        {"top half", {0, 0}, {64, 32}, 0, 0, 32},
        {"quarter", {64, 64}, {96, 96}, 1, 1, 16},
        {"one subsample", {128, 128}, {136, 136}, 2, 2, 1},
        {"far away", {6400, 3200}, {6464, 3264}, 100, 50, 64},
    };
    for (const Case& c : cases) {
        CTextPath path;
        Load(path, Figure().Rect(c.from.x(), c.from.y(), c.to.x(), c.to.y()));
        ASSERT_TRUE(path.BuildEdges()) << c.name;
        ASSERT_TRUE(path.Rasterize(0, 0, false, false)) << c.name;
        EXPECT_EQ(FillAt(path, c.pixelX, c.pixelY), c.coverage) << c.name;
        EXPECT_EQ(TotalFill(path), c.coverage) << c.name;
    }
}

TEST(CTextPath, NonZeroWindingHolesAndOverlaps)
{
    // A 4-pixel square with a 2-pixel square inside: wound the other way it
    // is a hole, wound the same way it stays filled (winding 2, covered once).
    for (const bool hole : {true, false}) {
        CTextPath path;
        Figure f;
        f.Rect(0, 0, 256, 256).Rect(64, 64, 192, 192, !hole);
        Load(path, f);
        ASSERT_TRUE(path.BuildEdges());
        ASSERT_TRUE(path.Rasterize(0, 0, false, false));
        EXPECT_EQ(FillAt(path, 0, 0), 64);
        EXPECT_EQ(FillAt(path, 1, 1), hole ? 0 : 64);
        EXPECT_EQ(FillAt(path, 2, 2), hole ? 0 : 64);
        EXPECT_EQ(TotalFill(path), (hole ? 12 : 16) * 64);
    }
    // Two overlapping squares: the union, never more than 64 a pixel.
    CTextPath path;
    Load(path, Figure().Rect(0, 0, 192, 192).Rect(64, 64, 256, 256));
    ASSERT_TRUE(path.BuildEdges());
    ASSERT_TRUE(path.Rasterize(0, 0, false, false));
    EXPECT_EQ(MaxCoverage(path, false), 64);
    EXPECT_EQ(TotalFill(path), (9 + 9 - 4) * 64);
}

TEST(CTextPath, AreaOfPolygonsAndCurves)
{
    // Total coverage / 64 is the area in pixels, up to the subsample grid.
    struct Case
    {
        const char* name;
        Figure figure;
        double area; // pixels
        double tolerance;
    };
    const Case cases[] = {
        {"triangle", Figure().Polygon({{0, 0}, {1280, 0}, {0, 960}}), 20.0 * 15.0 / 2, 0.02},
        {"slanted quadrilateral", Figure().Polygon({{100, 37}, {2000, 300}, {1700, 1900}, {-300, 1500}}), 0, 0.02},
        {"circle of Beziers", Figure().Circle(1000, 1000, 640), M_PI * 10 * 10, 0.02},
    };
    for (const Case& c : cases) {
        double area = c.area;
        if (area == 0) { // shoelace formula
            const auto& p = c.figure.points;
            double twice = 0;
            for (size_t i = 0; i < p.size(); ++i) {
                const QPoint& a = p[i];
                const QPoint& b = p[(i + 1) % p.size()];
                twice += double(a.x()) * b.y() - double(b.x()) * a.y();
            }
            area = std::abs(twice) / 2 / 64 / 64;
        }
        CTextPath path;
        Load(path, c.figure);
        ASSERT_TRUE(path.BuildEdges()) << c.name;
        ASSERT_TRUE(path.Rasterize(3, 5, false, false)) << c.name;
        EXPECT_NEAR(TotalFill(path) / 64.0, area, area * c.tolerance) << c.name;
        EXPECT_LE(MaxCoverage(path, false), 64) << c.name;
    }
}

TEST(CTextPath, EmptyPathGivesNothing)
{
    CTextPath path;
    EXPECT_FALSE(path.BuildEdges());
    EXPECT_FALSE(path.SetOutlineWidth(16));
    EXPECT_FALSE(path.Rasterize(0, 0, true, false));
    EXPECT_EQ(path.CoverageWidth(), 0);
    std::vector<BYTE> bits(16 * 16 * 4, 0x11);
    const TextColourStop white{0xFFFFFFFF, -1};
    EXPECT_TRUE(path.BlendToBitmap({16, 16, 64, bits.data()}, nullptr, nullptr, 0, 0, &white, 1, true, true).IsEmpty());
    EXPECT_TRUE(std::all_of(bits.begin(), bits.end(), [](BYTE b) { return b == 0x11; }));
    // A degenerate figure (a line) has no area.
    Load(path, Figure().Polygon({{0, 0}, {640, 0}}));
    EXPECT_FALSE(path.BuildEdges());
}

TEST(CTextPath, OutlineRadiusSixteenIsTwoPixels)
{
    CTextPath path;
    Load(path, Figure().Rect(0, 0, 640, 640)); // 10 x 10 pixels
    ASSERT_TRUE(path.BuildEdges());
    ASSERT_TRUE(path.Rasterize(0, 0, false, false));
    const int plainWidth = path.CoverageWidth();
    const int plainHeight = path.CoverageHeight();

    ASSERT_TRUE(path.SetOutlineWidth(16));
    ASSERT_TRUE(path.Rasterize(0, 0, true, false));
    EXPECT_EQ(path.CoverageWidth(), plainWidth + 4);
    EXPECT_EQ(path.CoverageHeight(), plainHeight + 4);

    // The outline reaches 2 pixels out on each side and no further; inside
    // it covers the fill too. Rows just outside the corners are rounded.
    const int ox = (path.CoverageOffset().x() + 4) >> 3;
    const int oy = (path.CoverageOffset().y() + 4) >> 3;
    auto outlineAt = [&](int px, int py) { return int(path.OutlineCoverage(px - ox, py - oy)); };
    EXPECT_EQ(outlineAt(-2, 5), 64);
    EXPECT_EQ(outlineAt(-1, 5), 64);
    EXPECT_EQ(outlineAt(11, 5), 64);
    EXPECT_EQ(outlineAt(5, 11), 64);
    EXPECT_EQ(outlineAt(5, -2), 64);
    EXPECT_EQ(outlineAt(5, 5), 64);
    EXPECT_EQ(path.FillCoverage(5 - ox, 5 - oy), 64);
    EXPECT_EQ(path.FillCoverage(-1 - ox, 5 - oy), 0);
    EXPECT_LT(outlineAt(-2, -2), 32); // the pen is round
    EXPECT_EQ(outlineAt(-3, 5), 0);
    EXPECT_EQ(outlineAt(12, 5), 0);
    EXPECT_LE(MaxCoverage(path, true), 64);

    // Negative radius counts as none: outline equals fill.
    ASSERT_TRUE(path.SetOutlineWidth(-5));
    EXPECT_EQ(path.OutlineRadius(), 0);
    EXPECT_EQ(path.OutlineSpans(), path.FillSpans());
}

TEST(CTextPath, SmoothingWeighsTheNeighbourhood)
{
    // A 2 x 2 pixel square at pixels (2, 2)-(3, 3); the buffer spans pixels
    // 2-5 and only its inner pixels are smoothed with (1 2 1 / 2 4 2 / 1 2 1) / 16.
    CTextPath path;
    Load(path, Figure().Rect(128, 128, 256, 256));
    ASSERT_TRUE(path.BuildEdges());
    ASSERT_TRUE(path.Rasterize(0, 0, false, true));
    EXPECT_EQ(FillAt(path, 2, 2), 64); // edge of the buffer: kept
    EXPECT_EQ(FillAt(path, 3, 3), 64 * 9 / 16);
    EXPECT_EQ(FillAt(path, 4, 3), 64 * 3 / 16);
    EXPECT_EQ(FillAt(path, 4, 4), 64 * 1 / 16);
}

TEST(CTextPath, PhaseOfPixelPositionLandsWithinHalfAPixel)
{
    // A 1-pixel square at the path origin, rasterised with x = 13 (phase 5)
    // and blended at 13 x 8: its centre lands within half a pixel of 13.5.
    CTextPath path;
    Load(path, Figure().Rect(0, 0, 64, 64));
    ASSERT_TRUE(path.BuildEdges());
    ASSERT_TRUE(path.Rasterize(13, 0, false, false));
    std::vector<BYTE> bits(32 * 4 * 4, 0);
    const TextColourStop white{0xFFFFFFFF, -1};
    path.BlendToBitmap({32, 4, 128, bits.data()}, nullptr, nullptr, 13 * 8, 0, &white, 1, true, false);
    double weight = 0, moment = 0;
    for (int x = 0; x < 32; ++x) {
        weight += bits[4 * x];
        moment += bits[4 * x] * (x + 0.5);
    }
    ASSERT_GT(weight, 0);
    EXPECT_NEAR(moment / weight, 13.5, 0.5);
}

TEST(CTextPath, TransformRotatesScalesAndLeavesIdentity)
{
    CTextPath path;
    path.SetPath({{640, 0}, {0, 320}, {-100, -50}}, {PT_MOVETO, PT_LINETO, PT_LINETO});
    path.SetTransform(0, 0, 100, 100, 0, 0, 0);
    EXPECT_EQ(path.Points(), (std::vector<QPoint>{{640, 0}, {0, 320}, {-100, -50}}));
    path.SetTransform(0, 0, 200, 50, 0, 0, 0);
    EXPECT_EQ(path.Points(), (std::vector<QPoint>{{1280, 0}, {0, 160}, {-200, -25}}));
    // 90 degrees about z: (x, y) -> (y, -x), within the rounding of pi.
    path.SetTransform(0, 0, 100, 100, 0, 0, 90);
    const std::vector<QPoint> rotated = path.Points();
    const std::vector<QPoint> expected{{0, -1280}, {160, 0}, {-25, 200}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(rotated[i].x(), expected[i].x(), 1) << i;
        EXPECT_NEAR(rotated[i].y(), expected[i].y(), 1) << i;
    }
    // Tilting about y: the side turned away shrinks toward the origin.
    CTextPath tilted;
    tilted.SetPath({{6400, 0}, {-6400, 0}}, {PT_MOVETO, PT_LINETO});
    tilted.SetTransform(0, 0, 100, 100, 0, 30, 0);
    EXPECT_LT(std::abs(tilted.Points()[0].x()), std::abs(tilted.Points()[1].x()));
}

class BlendTest : public ::testing::Test
{
protected:
    // A 2 x 1 pixel rectangle at pixels (1, 1)-(2, 1), outline radius 8.
    void SetUp() override
    {
        Load(m_path, Figure().Rect(64, 64, 192, 128));
        ASSERT_TRUE(m_path.BuildEdges());
        ASSERT_TRUE(m_path.SetOutlineWidth(8));
        ASSERT_TRUE(m_path.Rasterize(0, 0, true, false));
        m_bits.assign(8 * 4 * 4, 0);
        for (size_t i = 0; i < m_bits.size(); i += 4)
            std::memcpy(&m_bits[i], &kBlack, 4);
    }
    DWORD At(int x, int y) const
    {
        DWORD px;
        std::memcpy(&px, &m_bits[static_cast<size_t>(y) * 32 + 4 * x], 4);
        return px;
    }
    TextBitmap Bitmap() { return {8, 4, 32, m_bits.data()}; }

    static constexpr DWORD kBlack = 0xFF000000;
    CTextPath m_path;
    std::vector<BYTE> m_bits;
};

TEST_F(BlendTest, OpaqueWhiteBodyOverBlack)
{
    const TextColourStop white{0xFFFFFFFF, -1};
    const BlendRect changed = m_path.BlendToBitmap(Bitmap(), nullptr, nullptr, 0, 0, &white, 1, true, false);
    EXPECT_EQ(At(1, 1), 0x00FEFEFEu);
    EXPECT_EQ(At(2, 1), 0x00FEFEFEu);
    EXPECT_EQ(At(0, 1), kBlack); // the ring is not body
    EXPECT_EQ(At(3, 1), kBlack);
    EXPECT_EQ(changed.left, 0);
    EXPECT_EQ(changed.top, 0);
    EXPECT_EQ(changed.right, m_path.CoverageWidth());
}

TEST_F(BlendTest, BorderBodyAndBoth)
{
    // The ring alone, then body and ring as one shape.
    const TextColourStop red{0xFFFF0000, -1};
    m_path.BlendToBitmap(Bitmap(), nullptr, nullptr, 0, 0, &red, 1, false, true);
    EXPECT_EQ(At(1, 1), kBlack);
    EXPECT_EQ(At(0, 1), 0x00FE0000u);
    EXPECT_EQ(At(3, 1), 0x00FE0000u);
    EXPECT_EQ(At(1, 0), 0x00FE0000u);

    SetUp();
    const TextColourStop half{0x80FFFFFF, -1};
    m_path.BlendToBitmap(Bitmap(), nullptr, nullptr, 0, 0, &half, 1, true, true);
    // a = 128: colour x 128 >> 8 = 127; fourth byte 255 x 128 >> 8 = 127.
    EXPECT_EQ(At(1, 1), 0x7F7F7F7Fu);
    EXPECT_EQ(At(0, 1), 0x7F7F7F7Fu);
    EXPECT_EQ(At(5, 3), kBlack);
}

TEST_F(BlendTest, ColourListClipMaskAndBottomUp)
{
    // Blue up to x 2, then green.
    const TextColourStop stops[] = {{0xFF0000FF, 2}, {0xFF00FF00, 100}};
    BlendRect clip{0, 0, 8, 2};
    m_path.BlendToBitmap(Bitmap(), &clip, nullptr, 0, 0, stops, 2, true, false);
    EXPECT_EQ(At(1, 1), 0x000000FEu);
    EXPECT_EQ(At(2, 1), 0x0000FE00u);

    // A clip that excludes the shape changes nothing and reports empty.
    SetUp();
    BlendRect away{m_path.CoverageWidth(), 0, 8, 4};
    const TextColourStop white{0xFFFFFFFF, -1};
    EXPECT_TRUE(m_path.BlendToBitmap(Bitmap(), &away, nullptr, 0, 0, &white, 1, true, false).IsEmpty());
    EXPECT_EQ(At(1, 1), kBlack);

    // A mask of 32 (of 64) halves the opacity: a = 127.
    std::vector<BYTE> mask(8 * 4, 32);
    m_path.BlendToBitmap(Bitmap(), nullptr, mask.data(), 0, 0, &white, 1, true, false);
    EXPECT_EQ(At(1, 1) & 0xFF, (255u * 127) >> 8);
    EXPECT_EQ(At(1, 1) >> 24, (255u * (256 - 127)) >> 8);

    // Bottom-up: picture row 1 is stored in memory row 4 - 1 - 1 = 2.
    SetUp();
    m_path.BlendToDib(Bitmap(), nullptr, nullptr, 0, 0, &white, 1, true, false);
    EXPECT_EQ(At(1, 2), 0x00FEFEFEu);
    EXPECT_EQ(At(1, 1), kBlack);
}

TEST_F(BlendTest, PositionsOutsideThePictureAreClipped)
{
    const TextColourStop white{0xFFFFFFFF, -1};
    // Moved 6 pixels right: the body covers pixels 7 and 8; 8 lies outside.
    const BlendRect changed = m_path.BlendToBitmap(Bitmap(), nullptr, nullptr, 6 * 8, 0, &white, 1, true, false);
    EXPECT_EQ(changed.right, 8);
    EXPECT_EQ(At(7, 1), 0x00FEFEFEu);
    EXPECT_EQ(At(6, 1), kBlack);
    // Far outside: nothing.
    EXPECT_TRUE(m_path.BlendToBitmap(Bitmap(), nullptr, nullptr, -800, -800, &white, 1, true, true).IsEmpty());
}

// The blend rule written out byte by byte, over every pixel of the picture.
void ReferenceBlend(const CTextPath& path, std::vector<BYTE>& bits, int width, int height, bool bottomUp, const BYTE* mask,
                    int x, int y, const TextColourStop* stops, int count, bool body, bool border)
{
    const int left = (path.CoverageOffset().x() + x + 4) >> 3;
    const int top = (path.CoverageOffset().y() + y + 4) >> 3;
    for (int py = 0; py < height; ++py) {
        for (int px = 0; px < width; ++px) {
            const int cx = px - left;
            const int cy = py - top;
            if (cx < 0 || cy < 0 || cx >= path.CoverageWidth() || cy >= path.CoverageHeight())
                continue;
            const int fill = path.FillCoverage(cx, cy);
            const int outline = path.OutlineCoverage(cx, cy);
            const int coverage = std::clamp(body && border ? outline : body ? fill : outline - fill, 0, 64);
            DWORD colour = stops[count - 1].colour;
            for (int i = 0; i < count; ++i) {
                if (stops[i].endX == -1 || px < stops[i].endX) {
                    colour = stops[i].colour;
                    break;
                }
            }
            int a = static_cast<int>(colour >> 24) * coverage / 64;
            if (mask)
                a = a * std::min<int>(mask[py * width + px], 64) / 64;
            BYTE* d = &bits[static_cast<size_t>((bottomUp ? height - 1 - py : py) * width + px) * 4];
            for (int c = 0; c < 3; ++c)
                d[c] = static_cast<BYTE>((d[c] * (256 - a) + static_cast<int>((colour >> (8 * c)) & 0xFF) * a) >> 8);
            d[3] = static_cast<BYTE>((d[3] * (256 - a)) >> 8);
        }
    }
}

TEST_F(BlendTest, RandomShapesAndColoursFollowTheRuleByteForByte)
{
    // Shapes with holes and gaps, outlines, smoothing and phases, blended
    // partly outside small pictures with random backgrounds, colours (some
    // fully opaque or clear), colour lists and masks. Each blend must match
    // the rule exactly, and the one-pass outlined blend must leave the same
    // bytes as the ring pass followed by the body pass.
    constexpr int kW = 48;
    constexpr int kH = 28;
    std::mt19937 random(20261214);
    auto uniform = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    auto colour = [&] {
        const int pick = uniform(0, 3);
        const DWORD alpha = pick == 0 ? 0xFF : pick == 1 ? 0x00 : static_cast<DWORD>(uniform(1, 254));
        return (alpha << 24) | (static_cast<DWORD>(random()) & 0xFFFFFF);
    };
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE(round);
        Figure figure;
        const int cx = uniform(0, 1600), cy = uniform(0, 800);
        figure.Circle(cx + 400, cy + 400, uniform(64, 400));
        figure.Rect(cx + 900, cy, cx + 1400, cy + 700);
        figure.Rect(cx + 1000, cy + 100, cx + 1300, cy + 600, false); // a hole
        figure.Polygon({{cx + uniform(0, 2000), cy + uniform(0, 900)}, {cx + uniform(0, 2000), cy + uniform(0, 900)},
                        {cx + uniform(0, 2000), cy + uniform(0, 900)}});
        CTextPath path;
        Load(path, figure);
        ASSERT_TRUE(path.BuildEdges());
        path.SetOutlineWidth(uniform(0, 24));
        ASSERT_TRUE(path.Rasterize(uniform(0, 7), uniform(0, 7), uniform(0, 3) != 0, uniform(0, 3) == 0));

        std::vector<BYTE> background(kW * kH * 4);
        for (BYTE& b : background)
            b = static_cast<BYTE>(random());
        std::vector<BYTE> mask(kW * kH);
        for (BYTE& m : mask)
            m = static_cast<BYTE>(uniform(0, 80));
        const int x = uniform(-160, 8 * kW - 80);
        const int y = uniform(-120, 8 * kH - 40);
        const TextColourStop one[] = {{colour(), -1}};
        const TextColourStop two[] = {{colour(), uniform(0, kW)}, {colour(), uniform(0, kW)}};
        const bool useList = uniform(0, 1) == 1;
        const TextColourStop* stops = useList ? two : one;
        const int count = useList ? 2 : 1;
        const BYTE* useMask = uniform(0, 1) == 1 ? mask.data() : nullptr;
        const bool bottomUp = uniform(0, 1) == 1;
        const bool body = uniform(0, 2) != 0;
        const bool border = !body || uniform(0, 1) == 1;

        std::vector<BYTE> got = background;
        std::vector<BYTE> want = background;
        const TextBitmap bitmap{kW, kH, kW * 4, got.data()};
        if (bottomUp)
            path.BlendToDib(bitmap, nullptr, useMask, x, y, stops, count, body, border);
        else
            path.BlendToBitmap(bitmap, nullptr, useMask, x, y, stops, count, body, border);
        ReferenceBlend(path, want, kW, kH, bottomUp, useMask, x, y, stops, count, body, border);
        ASSERT_EQ(got, want);

        const DWORD ring = colour();
        const DWORD fill = colour();
        const TextColourStop ringStop{ring, -1};
        const TextColourStop fillStop{fill, -1};
        std::vector<BYTE> twoPasses = background;
        const TextBitmap twoBitmap{kW, kH, kW * 4, twoPasses.data()};
        const BlendRect first = path.BlendToBitmap(twoBitmap, nullptr, nullptr, x, y, &ringStop, 1, false, true);
        path.BlendToBitmap(twoBitmap, nullptr, nullptr, x, y, &fillStop, 1, true, false);
        std::vector<BYTE> onePass = background;
        const BlendRect changed = path.BlendOutlinedToBitmap({kW, kH, kW * 4, onePass.data()}, x, y, ring, fill);
        ASSERT_EQ(onePass, twoPasses);
        EXPECT_EQ(changed.left, first.left);
        EXPECT_EQ(changed.top, first.top);
        EXPECT_EQ(changed.right, first.right);
        EXPECT_EQ(changed.bottom, first.bottom);
    }
}

class GlyphTest : public ::testing::Test
{
protected:
    CGlyphPathDC m_dc;
};

TEST_F(GlyphTest, MissingFaceMapsToAnInstalledSansFont)
{
    m_dc.SelectFont(QStringLiteral("Microsoft Sans Serif"), -64 * 20, FW_BOLD, DEFAULT_CHARSET);
    const QFontInfo info(m_dc.Font());
    EXPECT_FALSE(info.family().isEmpty());
    EXPECT_FALSE(info.fixedPitch());
    EXPECT_EQ(info.styleHint(), QFont::SansSerif);
    EXPECT_GE(info.weight(), QFont::DemiBold);
    // Cell height: positive heights are ascent + descent.
    m_dc.SelectFont(QStringLiteral("Microsoft Sans Serif"), 64 * 20, FW_BOLD, DEFAULT_CHARSET);
    EXPECT_NEAR(m_dc.GetTextExtent(QStringLiteral("A")).height(), 64 * 20, 64);
}

TEST_F(GlyphTest, CapturedGlyphsFillLikeTheFont)
{
    // "O" at 20 pixels of character height: a ring whose centre is a hole.
    m_dc.SelectFont(QStringLiteral("Microsoft Sans Serif"), -64 * 20, FW_BOLD, DEFAULT_CHARSET);
    CTextPath path;
    ASSERT_TRUE(path.BeginGlyph(m_dc, true));
    ASSERT_TRUE(m_dc.TextOut(0, 0, QStringLiteral("O")));
    ASSERT_TRUE(path.EndGlyph(m_dc));
    ASSERT_FALSE(path.Points().empty());
    EXPECT_EQ(path.Types().front(), PT_MOVETO);
    EXPECT_NE(std::count_if(path.Types().begin(), path.Types().end(), [](BYTE t) { return (t & ~PT_CLOSEFIGURE) == PT_BEZIERTO; }), 0);
    ASSERT_TRUE(path.BuildEdges());
    ASSERT_TRUE(path.Rasterize(0, 0, false, false));

    // The glyph's box in pixels: about the cap height, below the cell top.
    const int top = (path.PathOffset().y()) / 8;
    const int bottom = (path.PathOffset().y() + path.PathHeight()) / 8;
    EXPECT_NEAR(bottom - top, 15, 3);
    const int centreX = (path.PathOffset().x() + path.PathWidth() / 2) / 8;
    const int centreY = (top + bottom) / 2;
    EXPECT_EQ(FillAt(path, centreX, centreY), 0);
    // The stroke at the left side is solid somewhere.
    int solid = 0;
    for (int x = path.PathOffset().x() / 8; x < centreX; ++x)
        solid = std::max(solid, FillAt(path, x, centreY));
    EXPECT_EQ(solid, 64);
}

TEST_F(GlyphTest, AddGlyphPathAppendsMovedLinesAndFailsOutsideABracket)
{
    m_dc.SelectFont(QStringLiteral("Microsoft Sans Serif"), 64 * 16, FW_BOLD, DEFAULT_CHARSET);
    CTextPath line;
    ASSERT_TRUE(line.BeginGlyph(m_dc, true));
    m_dc.TextOut(0, 0, QStringLiteral("I"));
    ASSERT_TRUE(line.AddGlyphPath(m_dc, 0, 0));
    const std::vector<QPoint> one = line.Points();

    CTextPath two;
    ASSERT_TRUE(two.BeginGlyph(m_dc, true));
    m_dc.TextOut(0, 0, QStringLiteral("I"));
    ASSERT_TRUE(two.AddGlyphPath(m_dc, 0, 0));
    ASSERT_TRUE(two.BeginGlyph(m_dc, false));
    m_dc.TextOut(0, 0, QStringLiteral("I"));
    ASSERT_TRUE(two.AddGlyphPath(m_dc, 0, 1024));
    ASSERT_EQ(two.Points().size(), 2 * one.size());
    for (size_t i = 0; i < one.size(); ++i) {
        EXPECT_EQ(two.Points()[i], one[i]);
        EXPECT_EQ(two.Points()[one.size() + i], one[i] + QPoint(0, 1024));
    }
    ASSERT_TRUE(two.BuildEdges());
    EXPECT_GT(two.PathHeight(), 1024 / 8);

    // No open bracket: the capture fails and keeps the collected path.
    EXPECT_FALSE(two.AddGlyphPath(m_dc, 0, 0));
    EXPECT_FALSE(two.EndGlyph(m_dc));
    EXPECT_EQ(two.Points().size(), 2 * one.size());
    EXPECT_EQ(m_dc.GetPath(nullptr, nullptr, 0), -1);
}

} // namespace
