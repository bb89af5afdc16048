// Postprocessing with libpostproc (levels, modes fixed by the first picture
// of a slot, clipping) and the outlined on-screen text drawing.
#include "dvrlib/CFrameImageProcessor.h"

#include "dvrlib/OsdText.h"

#include <gtest/gtest.h>

#include <QRect>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

extern "C" {
#include <libpostproc/postprocess.h>
}

namespace {

TEST(Postprocessing, LevelFlagsAndModeTexts)
{
    const struct
    {
        int level;
        BYTE flags;
        const char* mode;
    } cases[] = {
        {0, 0x00, ""},
        {1, 0x02, "hb:y"},
        {2, 0x03, "vb:y,hb:y"},
        {3, 0x23, "vb:y,hb:c"},
        {4, 0x33, "vb:c,hb:c"},
        {5, 0x37, "vb:c,hb:c,dr:y"},
        {6, 0x77, "vb:c,hb:c,dr:c"},
        {7, 0x77, "vb:c,hb:c,dr:c"}, // above 6 counts as 6
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PostprocLevelFlags(c.level), c.flags) << c.level;
        EXPECT_EQ(PostprocModeText(c.flags), c.mode) << c.level;
        if (c.level > 0) {
            pp_mode* mode = pp_get_mode_by_name_and_quality(c.mode, PP_QUALITY_MAX);
            EXPECT_NE(mode, nullptr) << c.mode;
            pp_free_mode(mode);
        }
    }
    EXPECT_EQ(PostprocModeText(0x40), "dr:n:c");
}

// A 64 x 64 picture of flat 8 x 8 blocks whose levels differ a little: what
// a coarsely quantised decoder leaves, and what deblocking smooths.
struct BlockyPicture
{
    static constexpr int kSize = 64;
    std::vector<BYTE> y, u, v;
    BlockyPicture()
        : y(kSize * kSize), u(kSize * kSize / 4), v(kSize * kSize / 4)
    {
        std::mt19937 rng(5);
        std::uniform_int_distribution<int> step(-6, 6);
        for (int by = 0; by < kSize / 8; ++by)
            for (int bx = 0; bx < kSize / 8; ++bx) {
                const BYTE level = static_cast<BYTE>(110 + step(rng));
                for (int r = 0; r < 8; ++r)
                    std::fill_n(y.begin() + (by * 8 + r) * kSize + bx * 8, 8, level);
            }
        for (auto* plane : {&u, &v})
            for (int by = 0; by < kSize / 16; ++by)
                for (int bx = 0; bx < kSize / 16; ++bx) {
                    const BYTE level = static_cast<BYTE>(128 + step(rng));
                    for (int r = 0; r < 8; ++r)
                        std::fill_n(plane->begin() + (by * 8 + r) * (kSize / 2) + bx * 8, 8, level);
                }
    }
};

struct Output
{
    std::vector<BYTE> y, u, v;
    Output()
        : y(64 * 64, 0xCD), u(32 * 32, 0xCD), v(32 * 32, 0xCD)
    {
    }
    bool operator==(const Output&) const = default;
};

Output Postprocessed(CFrameImageProcessor& processor, const BlockyPicture& p, int slot, int level, int x = 0, int y = 0, int w = 64, int h = 64)
{
    Output out;
    processor.SetSourcePlanes(p.y.data(), p.u.data(), p.v.data(), 64, 64);
    processor.Postprocess(x, y, w, h, slot, level, out.y.data(), out.u.data(), out.v.data());
    return out;
}

TEST(Postprocessing, LevelsFilterLumaAndChromaAsTheirFlagsSay)
{
    const BlockyPicture p;
    CFrameImageProcessor one, six;
    const Output level1 = Postprocessed(one, p, 0, 1);
    const Output level6 = Postprocessed(six, p, 0, 6);
    EXPECT_NE(level1.y, p.y);  // luma deblocked
    EXPECT_EQ(level1.u, p.u);  // chroma copied
    EXPECT_EQ(level1.v, p.v);
    EXPECT_NE(level6.y, p.y);
    EXPECT_NE(level6.u, p.u);  // chroma deblocked too
    EXPECT_NE(level6.y, level1.y);
    EXPECT_EQ(one.SlotModeFlags(0), 0x02);
    EXPECT_EQ(six.SlotModeFlags(0), 0x77);
}

TEST(Postprocessing, FirstLevelOfASlotStays)
{
    const BlockyPicture p;
    CFrameImageProcessor reference;
    const Output level6 = Postprocessed(reference, p, 0, 6);

    CFrameImageProcessor processor;
    EXPECT_EQ(processor.SlotModeFlags(3), -1);
    EXPECT_EQ(Postprocessed(processor, p, 3, 6), level6);
    // Later level 1 still deblocks and derings luma and chroma.
    EXPECT_EQ(Postprocessed(processor, p, 3, 1), level6);
    EXPECT_EQ(processor.SlotModeFlags(3), 0x77);
    // A size change makes a new context, the mode stays.
    Postprocessed(processor, p, 3, 1, 0, 0, 48, 48);
    EXPECT_EQ(Postprocessed(processor, p, 3, 1), level6);
    // Other slots choose their own.
    CFrameImageProcessor fresh;
    EXPECT_EQ(Postprocessed(processor, p, 4, 1), Postprocessed(fresh, p, 4, 1));
    EXPECT_EQ(processor.SlotModeFlags(4), 0x02);
}

TEST(Postprocessing, RectanglesAreClippedToThePlanes)
{
    const BlockyPicture p;
    CFrameImageProcessor processor;
    // Lower right quarter only, asked larger than the planes.
    const Output out = Postprocessed(processor, p, 0, 6, 32, 32, 100, 100);
    for (int row = 0; row < 64; ++row)
        for (int col = 0; col < 64; ++col) {
            const BYTE b = out.y[row * 64 + col];
            if (row < 32 || col < 32)
                ASSERT_EQ(b, 0xCD) << col << "," << row;
            else
                ASSERT_NE(b, 0xCD) << col << "," << row;
        }
    EXPECT_EQ(out.u[15 * 32 + 15], 0xCD);
    EXPECT_NE(out.u[16 * 32 + 16], 0xCD);

    // Away from the left edge (processed through padded planes of its own),
    // the inner blocks come out as in the whole picture.
    CFrameImageProcessor whole;
    const Output all = Postprocessed(whole, p, 0, 6);
    for (int row = 48; row < 64; ++row)
        for (int col = 48; col < 64; ++col)
            ASSERT_EQ(out.y[row * 64 + col], all.y[row * 64 + col]) << col << "," << row;

    // A strip 8 rows high at the top.
    const Output strip = Postprocessed(processor, p, 5, 6, 0, 0, 64, 8);
    EXPECT_NE(strip.y[7 * 64 + 63], 0xCD);
    EXPECT_EQ(strip.y[8 * 64], 0xCD);
    EXPECT_NE(strip.u[3 * 32 + 31], 0xCD);
    EXPECT_EQ(strip.u[4 * 32], 0xCD);

    // Outside, level 0, a bad slot or no planes: nothing.
    const Output untouched;
    EXPECT_EQ(Postprocessed(processor, p, 0, 6, 64, 0, 16, 16), untouched);
    EXPECT_EQ(Postprocessed(processor, p, 0, 6, -20, -20, 10, 10), untouched);
    EXPECT_EQ(Postprocessed(processor, p, 1, 0), untouched);
    EXPECT_EQ(Postprocessed(processor, p, 16, 6), untouched);
    Output out2;
    CFrameImageProcessor noPlanes;
    EXPECT_FALSE(noPlanes.Postprocess(0, 0, 64, 64, 0, 6, out2.y.data(), out2.u.data(), out2.v.data()));
}

class OsdTextDrawing : public ::testing::Test
{
protected:
    static constexpr int kW = 200;
    static constexpr int kH = 60;
    static constexpr DWORD kClear = 0xFF000000;

    std::vector<DWORD> Draw(const QString& text, int slot = 0)
    {
        std::vector<DWORD> picture(kW * kH, kClear);
        m_processor.DrawTextBgra(reinterpret_cast<BYTE*>(picture.data()), kW, kH, 10, 8, text, m_face, 16, 0xFFFFFFFF,
                                 0x8F000000, slot);
        return picture;
    }
    QRect Changed(const std::vector<DWORD>& picture) const
    {
        QRect r;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (picture[y * kW + x] != kClear)
                    r |= QRect(x, y, 1, 1);
        return r;
    }

    CFrameImageProcessor m_processor;
    const QString m_face = QStringLiteral("Microsoft Sans Serif");
};

TEST_F(OsdTextDrawing, WhiteBodyInsideAHalfTransparentBlackRing)
{
    const std::vector<DWORD> picture = Draw(QStringLiteral("00:00:00"));
    const QSize measure = MeasureText(QStringLiteral("00:00:00"), m_face, 16);
    const QRect changed = Changed(picture);
    ASSERT_FALSE(changed.isEmpty());
    // Within the measured cell and the 2-pixel ring around it.
    EXPECT_GE(changed.left(), 10 - 3);
    EXPECT_LE(changed.right(), 10 + measure.width() + 3);
    EXPECT_GE(changed.top(), 8 - 3);
    EXPECT_LE(changed.bottom(), 8 + 16 + 3);
    EXPECT_GT(changed.width(), measure.width() / 2);
    // Solid body: white, nothing below shows; solid ring: black, 113 of 256
    // of what lies below still shows.
    EXPECT_NE(std::count(picture.begin(), picture.end(), 0x00FEFEFEu), 0);
    EXPECT_NE(std::count(picture.begin(), picture.end(), 0x70000000u), 0);
    for (DWORD px : picture) {
        const BYTE b = px & 0xFF, g = (px >> 8) & 0xFF, r = (px >> 16) & 0xFF;
        ASSERT_TRUE(b == g && g == r) << std::hex << px; // greys only
    }
}

TEST_F(OsdTextDrawing, SlotsKeepTheirTextAndRebuildOnChange)
{
    const std::vector<DWORD> first = Draw(QStringLiteral("12:34:56"), 2);
    EXPECT_EQ(Draw(QStringLiteral("12:34:56"), 2), first);
    const std::vector<DWORD> other = Draw(QStringLiteral("12:34:57"), 2);
    EXPECT_NE(other, first);
    EXPECT_EQ(Draw(QStringLiteral("12:34:56"), 2), first);
    EXPECT_EQ(Draw(QStringLiteral("12:34:56"), 5), first);

    // Two lines reach twice as far down.
    const QRect two = Changed(Draw(QStringLiteral("AB\nCD"), 3));
    const QRect one = Changed(Draw(QStringLiteral("AB"), 4));
    EXPECT_NEAR(two.bottom() - one.bottom(), 16, 2);

    // Nothing for an empty text, a bad slot or height.
    const std::vector<DWORD> clear(kW * kH, kClear);
    EXPECT_EQ(Draw(QString()), clear);
    EXPECT_EQ(Draw(QStringLiteral("x"), 16), clear);
    EXPECT_EQ(Draw(QStringLiteral("x"), -1), clear);
}

TEST_F(OsdTextDrawing, ProcessorsShareTheRasterOfATextTheyAllDraw)
{
    // The panes of a DVR draw the same clock text: rasterised once, drawn
    // alike by every processor; another height is a text of its own.
    const QString clock = QStringLiteral("23:59:58");
    const long before = CFrameImageProcessor::TextBuilds();
    const std::vector<DWORD> first = Draw(clock, 1);
    EXPECT_EQ(CFrameImageProcessor::TextBuilds(), before + 1);
    CFrameImageProcessor other;
    std::vector<DWORD> picture(kW * kH, kClear);
    other.DrawTextBgra(reinterpret_cast<BYTE*>(picture.data()), kW, kH, 10, 8, clock, m_face, 16, 0xFFFFFFFF, 0x8F000000, 1);
    EXPECT_EQ(picture, first);
    EXPECT_EQ(CFrameImageProcessor::TextBuilds(), before + 1);
    other.DrawTextBgra(reinterpret_cast<BYTE*>(picture.data()), kW, kH, 10, 8, clock, m_face, 17, 0xFFFFFFFF, 0x8F000000, 1);
    EXPECT_EQ(CFrameImageProcessor::TextBuilds(), before + 2);
}

} // namespace
