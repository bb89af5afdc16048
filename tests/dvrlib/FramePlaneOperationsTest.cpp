// The picture operations on rectangles of the YV12 planes that the image
// processor offers besides postprocessing: rectangles, brightness and
// contrast, hue and saturation, the two noise filters, texts blended into
// the planes, aligned texts and postprocessing in place.
#include "dvrlib/CFrameImageProcessor.h"

#include "dvrlib/OsdText.h"

#include <gtest/gtest.h>

#include <QRect>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

// A 64 x 48 picture with its planes filled.
struct Planes
{
    static constexpr int kW = 64;
    static constexpr int kH = 48;
    std::vector<BYTE> y, u, v;
    explicit Planes(BYTE luma = 100, BYTE cb = 128, BYTE cr = 128)
        : y(kW * kH, luma), u(kW * kH / 4, cb), v(kW * kH / 4, cr)
    {
    }
    void Attach(CFrameImageProcessor& processor) { processor.SetSourcePlanes(y.data(), u.data(), v.data(), kW, kH); }
    BYTE& Y(int x, int row) { return y[std::size_t(row * kW + x)]; }
    BYTE& U(int x, int row) { return u[std::size_t(row * kW / 2 + x)]; }
    BYTE& V(int x, int row) { return v[std::size_t(row * kW / 2 + x)]; }
    // The luma pixels that differ from other's.
    QRect ChangedLuma(const Planes& other) const
    {
        QRect r;
        for (int row = 0; row < kH; ++row)
            for (int x = 0; x < kW; ++x)
                if (y[std::size_t(row * kW + x)] != other.y[std::size_t(row * kW + x)])
                    r |= QRect(x, row, 1, 1);
        return r;
    }
    bool operator==(const Planes&) const = default;
};

TEST(FramePlaneOperations, RectangleOutlineInTheThreePlanes)
{
    CFrameImageProcessor processor;
    Planes p(0, 0, 0);
    p.Attach(processor);
    processor.DrawRectYuv(4, 6, 10, 8, RGB(255, 0, 0));
    // Red: Y 82, U 90, V 240.
    for (int x = 4; x < 14; ++x) {
        EXPECT_EQ(p.Y(x, 6), 82) << x;
        EXPECT_EQ(p.Y(x, 13), 82) << x;
    }
    for (int row = 6; row < 14; ++row) {
        EXPECT_EQ(p.Y(4, row), 82) << row;
        EXPECT_EQ(p.Y(13, row), 82) << row;
    }
    EXPECT_EQ(p.Y(8, 9), 0) << "inside stays";
    EXPECT_EQ(p.Y(3, 6), 0) << "outside stays";
    EXPECT_EQ(p.U(2, 3), 90);
    EXPECT_EQ(p.V(6, 3), 240);
    EXPECT_EQ(p.V(4, 5), 0) << "inside stays";

    // Partly outside: only the sides inside are drawn; wholly outside: nothing.
    Planes clipped(0, 0, 0);
    clipped.Attach(processor);
    processor.DrawRectYuv(-5, 40, 20, 20, RGB(255, 255, 255));
    EXPECT_EQ(clipped.Y(0, 41), 0) << "its left side lies outside";
    EXPECT_EQ(clipped.Y(14, 44), 235);
    EXPECT_EQ(clipped.Y(3, 40), 235);
    EXPECT_EQ(clipped.Y(3, 47), 0) << "its bottom side lies outside";
    const Planes before = clipped;
    processor.DrawRectYuv(70, 0, 5, 5, RGB(255, 255, 255));
    processor.DrawRectYuv(0, 0, 0, 5, RGB(255, 255, 255));
    EXPECT_TRUE(clipped == before);
}

TEST(FramePlaneOperations, BrightnessAndContrastOfTheLuma)
{
    CFrameImageProcessor processor;
    const struct
    {
        BYTE luma;
        int brightness, contrast;
        BYTE expected;
    } cases[] = {
        {100, 0, 128, 100},   // unchanged
        {100, 10, 128, 110},
        {100, 10, 256, 210},  // twice the contrast
        {200, 10, 256, 255},  // saturated
        {100, -200, 128, 0},
        {101, 0, 64, 51},     // (64 + 64 x 101) >> 7
    };
    for (const auto& c : cases) {
        Planes p(c.luma);
        p.Attach(processor);
        processor.BrightnessContrast(8, 8, 16, 8, c.brightness, c.contrast);
        EXPECT_EQ(p.Y(8, 8), c.expected) << int(c.luma) << " " << c.brightness << " " << c.contrast;
        EXPECT_EQ(p.Y(23, 15), c.expected);
        EXPECT_EQ(p.Y(24, 8), c.luma) << "outside the rectangle";
        EXPECT_EQ(p.Y(8, 16), c.luma);
        EXPECT_EQ(p.U(4, 4), 128) << "chroma stays";
    }
}

TEST(FramePlaneOperations, HueTurnsAndSaturationScalesTheChroma)
{
    CFrameImageProcessor processor;
    const struct
    {
        int angle, saturation;
        BYTE u, v;
    } cases[] = {
        {0, 64, 148, 98},    // unchanged
        {0, 0, 128, 128},    // grey
        {0, 128, 168, 68},   // twice the colour
        {180, 64, 108, 158}, // the opposite colour
        {90, 64, 98, 108},   // a quarter turn: U' = V0, V' = -U0
        {400, 64, 108, 158}, // beyond 180 counts as 180
    };
    for (const auto& c : cases) {
        Planes p(100, 148, 98);
        p.Attach(processor);
        processor.HueSaturation(0, 0, 32, 16, c.angle, c.saturation);
        EXPECT_EQ(p.U(0, 0), c.u) << c.angle << " " << c.saturation;
        EXPECT_EQ(p.V(15, 7), c.v) << c.angle << " " << c.saturation;
        EXPECT_EQ(p.U(16, 0), 148) << "outside the rectangle";
        EXPECT_EQ(p.V(0, 8), 98);
        EXPECT_EQ(p.Y(0, 0), 100) << "luma stays";
    }
}

TEST(FramePlaneOperations, TemporalDenoiseHoldsNoiseAndPassesMotion)
{
    CFrameImageProcessor processor;
    Planes p(100);
    p.Attach(processor);
    // The kept plane starts at zero: a whole new picture passes.
    processor.TemporalDenoise(0, 0, 20, 4, 100);
    EXPECT_EQ(p.Y(0, 0), 100);
    EXPECT_EQ(p.Y(15, 3), 100);

    // One pixel of a group jumps by 10: it moves one step only.
    p.Y(3, 1) = 110;
    // A whole group brightens by 100: it follows at once.
    for (int x = 8; x < 16; ++x)
        p.Y(x, 2) = 200;
    // Columns 16-19 are no whole group: left alone.
    p.Y(17, 0) = 50;
    processor.TemporalDenoise(0, 0, 20, 4, 100);
    EXPECT_EQ(p.Y(3, 1), 101);
    EXPECT_EQ(p.Y(8, 2), 200);
    EXPECT_EQ(p.Y(15, 2), 200);
    EXPECT_EQ(p.Y(17, 0), 50);
    // The held value is kept: the same jump again takes another step.
    p.Y(3, 1) = 110;
    processor.TemporalDenoise(0, 0, 20, 4, 100);
    EXPECT_EQ(p.Y(3, 1), 102);

    p.Y(3, 1) = 150;
    const Planes expected = p;
    processor.TemporalDenoise(0, 0, 20, 4, 0);
    EXPECT_TRUE(p == expected) << "no strength, no change";
}

TEST(FramePlaneOperations, Denoise3DSmoothsInSpaceAndTime)
{
    CFrameImageProcessor processor;
    Planes flat(100);
    Planes p(100);
    p.Attach(processor);
    processor.Denoise3D(0, 0, Planes::kW, Planes::kH, 2000, 2000, 0, 0);
    EXPECT_TRUE(p == flat) << "a flat picture stays flat";

    // Strength 20: a step of 20 after its left neighbour keeps three
    // quarters of it.
    Planes spike(100);
    spike.Y(5, 0) = 120;
    spike.Attach(processor);
    processor.Denoise3D(0, 0, Planes::kW, Planes::kH, 2000, 0, 0, 1);
    EXPECT_EQ(spike.Y(5, 0), 115);
    EXPECT_EQ(spike.Y(4, 0), 100);
    EXPECT_LT(spike.Y(6, 0), 115) << "the smoothing runs on to the right";

    // Time: slot 2 keeps its last picture; a new one 20 brighter keeps
    // three quarters of the step, the next one again of what is left.
    Planes first(100);
    first.Attach(processor);
    processor.Denoise3D(0, 0, 16, 16, 0, 2000, 0, 2);
    EXPECT_EQ(first.Y(3, 3), 100) << "the first picture of a slot passes";
    Planes second(120);
    second.Attach(processor);
    processor.Denoise3D(0, 0, 16, 16, 0, 2000, 0, 2);
    EXPECT_EQ(second.Y(3, 3), 115);
    EXPECT_EQ(second.Y(20, 3), 120) << "outside the rectangle";
    Planes third(120);
    third.Attach(processor);
    processor.Denoise3D(0, 0, 16, 16, 0, 2000, 0, 2);
    EXPECT_GT(third.Y(3, 3), 115);
    EXPECT_LT(third.Y(3, 3), 120);

    // No strength: nothing changes.
    Planes noisy(100);
    std::mt19937 rng(3);
    for (BYTE& b : noisy.y)
        b = BYTE(rng() & 0xFF);
    const Planes kept = noisy;
    noisy.Attach(processor);
    processor.Denoise3D(0, 0, Planes::kW, Planes::kH, 0, 0, 0, 3);
    EXPECT_TRUE(noisy == kept);
}

class YuvTextDrawing : public ::testing::Test {
protected:
    CFrameImageProcessor m_processor;
    const QString m_face = QStringLiteral("Microsoft Sans Serif");
};

TEST_F(YuvTextDrawing, ShadowedTextIsItsColourOverBlackAtTheTop)
{
    Planes grey(128);
    Planes p(128);
    p.Attach(m_processor);
    m_processor.DrawTextYuvShadowed(10, QStringLiteral("CAM 1"), m_face, 16, RGB(255, 255, 255), 0);
    const QRect changed = p.ChangedLuma(grey);
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_GE(changed.left(), 10 - 2);
    EXPECT_LE(changed.bottom(), 29);
    EXPECT_LE(changed.right(), 10 + MeasureText(QStringLiteral("CAM 1"), m_face, 16).width() + 8);
    // White (235) and black (16) blended at 255 of 256 over grey.
    EXPECT_NE(std::count(p.y.begin(), p.y.end(), BYTE(234)), 0) << "white body";
    EXPECT_NE(std::count(p.y.begin(), p.y.end(), BYTE(16)), 0) << "black shadow";

    // Drawn again from the kept picture: the same result.
    Planes again(128);
    again.Attach(m_processor);
    m_processor.DrawTextYuvShadowed(10, QStringLiteral("CAM 1"), m_face, 16, RGB(255, 255, 255), 0);
    EXPECT_TRUE(again == p);

    Planes empty(128);
    empty.Attach(m_processor);
    m_processor.DrawTextYuvShadowed(10, QString(), m_face, 16, RGB(255, 255, 255), 0);
    EXPECT_TRUE(empty == grey);
}

TEST_F(YuvTextDrawing, OutlinedTextLandsAtItsPlaceInItsColour)
{
    Planes grey(128);
    Planes p(128);
    p.Attach(m_processor);
    m_processor.DrawTextYuvOutlined(20, 18, QStringLiteral("Gate"), m_face, 14, RGB(255, 0, 0), 1);
    const QRect changed = p.ChangedLuma(grey);
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_GE(changed.left(), 20 - 3);
    EXPECT_GE(changed.top(), 18 - 3);
    EXPECT_LE(changed.bottom(), 18 + 14 + 4);
    // Red: V above grey somewhere, black outline: luma below grey somewhere.
    EXPECT_GT(*std::max_element(p.v.begin(), p.v.end()), 128);
    EXPECT_LT(*std::min_element(p.y.begin(), p.y.end()), 128);
    // Off the planes: nothing, and nothing outside them is touched.
    Planes off(128);
    off.Attach(m_processor);
    m_processor.DrawTextYuvOutlined(200, 200, QStringLiteral("Gate"), m_face, 14, RGB(255, 0, 0), 1);
    EXPECT_TRUE(off == grey);
}

TEST_F(YuvTextDrawing, AlignedTextSitsLeftCentredOrRight)
{
    constexpr int kW = 240, kH = 40;
    const QString text = QStringLiteral("00:00:00");
    const int width = MeasureText(text, m_face, 16).width();
    const auto drawn = [&](int alignment) {
        std::vector<DWORD> picture(kW * kH, 0xFF123456);
        m_processor.DrawTextAligned(reinterpret_cast<BYTE*>(picture.data()), kW, kH, 20, 220, 10, text, m_face, 16, 0xFFFFFFFF,
                                    0x8F000000, 2, alignment);
        QRect r;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (picture[std::size_t(y * kW + x)] != 0xFF123456)
                    r |= QRect(x, y, 1, 1);
        return r;
    };
    const QRect left = drawn(0), centre = drawn(1), right = drawn(2);
    ASSERT_FALSE(left.isEmpty());
    EXPECT_NEAR(left.left(), 20, 4);
    EXPECT_NEAR(right.right(), 220, 4 + width / 8);
    EXPECT_GT(right.left(), 220 - width - 4);
    EXPECT_NEAR(centre.center().x(), 120, 6);
}

TEST(FramePlaneOperations, PostprocessingInPlaceDeblocksLikeIntoOtherPlanes)
{
    // Blocks of 8 x 8 with small steps between them.
    Planes blocky(0, 128, 128);
    std::mt19937 rng(9);
    for (int by = 0; by < Planes::kH / 8; ++by)
        for (int bx = 0; bx < Planes::kW / 8; ++bx) {
            const BYTE level = BYTE(110 + int(rng() % 13) - 6);
            for (int r = 0; r < 8; ++r)
                for (int c = 0; c < 8; ++c)
                    blocky.Y(bx * 8 + c, by * 8 + r) = level;
        }
    CFrameImageProcessor apart;
    Planes out(0, 0, 0);
    blocky.Attach(apart);
    ASSERT_TRUE(apart.Postprocess(0, 0, Planes::kW, Planes::kH, 0, 6, out.y.data(), out.u.data(), out.v.data()));

    CFrameImageProcessor inPlace;
    Planes p = blocky;
    p.Attach(inPlace);
    ASSERT_TRUE(inPlace.PostprocessInPlace(0, 0, Planes::kW, Planes::kH, 0, 6));
    EXPECT_TRUE(p == out);
    EXPECT_FALSE(p == blocky) << "deblocked";
    EXPECT_FALSE(inPlace.PostprocessInPlace(0, 0, Planes::kW, Planes::kH, 0, 0)) << "level 0 does nothing";
}

TEST(FramePlaneOperations, LibraryVersionTextFitsTheBuffer)
{
    char buffer[64];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(GetLibraryVersion(buffer, sizeof buffer), 36);
    EXPECT_STREQ(buffer, "2.7, build date Jul  7 2004 14:26:08");
    char small[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(GetLibraryVersion(small, sizeof small), 36);
    EXPECT_STREQ(small, "2.7");
    EXPECT_EQ(GetLibraryVersion(nullptr, 0), 36);
}

}  // namespace
