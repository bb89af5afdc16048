// YV12 -> 32-bit conversion: the fixed-point value table, row order and
// strides, bit-for-bit agreement of every form with the fixed-point formula,
// and agreement with libswscale's own BT.601 conversion.
#include "dvrlib/ColorConversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

namespace {

// A YV12 picture held as three tightly packed planes. Each chroma plane is half the size, rounded
// up, so a 7 x 6 picture has 4 x 3 chroma.
struct Yv12
{
    int width;
    int height;
    std::vector<BYTE> y, u, v;

    // u is sized from ChromaW and ChromaH, which read width and height, so those fields must be
    // declared before the planes. v takes u's size.
    Yv12(int w, int h)
        : width(w), height(h), y(static_cast<size_t>(w) * h), u(static_cast<size_t>(ChromaW()) * ChromaH()),
          v(u.size())
    {
    }
    int ChromaW() const { return (width + 1) / 2; }
    int ChromaH() const { return (height + 1) / 2; }
    void Fill(BYTE yy, BYTE uu, BYTE vv)
    {
        std::fill(y.begin(), y.end(), yy);
        std::fill(u.begin(), u.end(), uu);
        std::fill(v.begin(), v.end(), vv);
    }
    // One generator per seed fills Y, then U, then V with the low byte of each draw, so a seed
    // always gives the same picture.
    void Randomise(unsigned seed)
    {
        std::mt19937 rng(seed);
        for (auto* plane : {&y, &u, &v})
            for (BYTE& b : *plane)
                b = static_cast<BYTE>(rng());
    }
};

// The conversion as the fixed-point formula states it, per pixel.
void Expected(int yy, int uu, int vv, BYTE out[4])
{
    // Gain and chroma terms are 13-bit fixed point; each sum is shifted right 13 and clamped, and
    // out is B, G, R, 0. Example: Y 235 gives l = 2088165, which shifts to 254, not 255.
    const int l = 9535 * (yy - 16);
    // Negative sums shift to negative values, which the clamp turns into 0.
    auto clip = [](int value) { return static_cast<BYTE>(std::clamp(value >> 13, 0, 255)); };
    out[0] = clip(l + 16531 * (uu - 128));
    out[1] = clip(l - 3203 * (uu - 128) - 6660 * (vv - 128));
    out[2] = clip(l + 13074 * (vv - 128));
    out[3] = 0;
}

// Top-down expected picture of a YV12 picture.
std::vector<BYTE> ExpectedPicture(const Yv12& p)
{
    std::vector<BYTE> out(static_cast<size_t>(p.width) * p.height * 4);
    for (int row = 0; row < p.height; ++row)
        for (int col = 0; col < p.width; ++col) {
            // Each 2 x 2 block of pixels shares one chroma sample. Example: column 5, row 3 of a
            // 7-wide picture uses chroma row 1, column 2, index 1 * 4 + 2 = 6.
            const size_t c = static_cast<size_t>(row / 2) * p.ChromaW() + col / 2;
            Expected(p.y[static_cast<size_t>(row) * p.width + col], p.u[c], p.v[c], &out[(static_cast<size_t>(row) * p.width + col) * 4]);
        }
    return out;
}

// Converts top-down the way the decoder renders: planes from their last row
// with negative strides.
std::vector<BYTE> ConvertTopDown(const Yv12& p, int pitch = 0)
{
    // The default pitch is exactly four bytes per pixel, with no padding.
    if (pitch == 0)
        pitch = p.width * 4;
    // The 0xCD fill lets tests see which bytes the converter did not write.
    std::vector<BYTE> out(static_cast<size_t>(pitch) * p.height, 0xCD);
    // Passing pointers to the last luma and chroma rows, with negated strides, makes the output's
    // first row come from the source's first row, so the result is top-down.
    Yv12ToBgra(p.y.data() + static_cast<size_t>(p.height - 1) * p.width,
               p.u.data() + static_cast<size_t>(p.ChromaH() - 1) * p.ChromaW(),
               p.v.data() + static_cast<size_t>(p.ChromaH() - 1) * p.ChromaW(), p.width, p.height, -p.width,
               -p.ChromaW(), out.data(), pitch);
    return out;
}

// Probes each form by selecting it and keeps the ones that are accepted. It then reselects the
// form chosen before, so probing leaves the global choice as it was. Plain is probed first, so it
// leads the list when it is available.
std::vector<Yv12ToBgraForm> AvailableForms()
{
    std::vector<Yv12ToBgraForm> forms;
    const Yv12ToBgraForm chosen = GetYv12ToBgraForm();
    for (Yv12ToBgraForm f : {Yv12ToBgraForm::Plain, Yv12ToBgraForm::Sse2, Yv12ToBgraForm::Avx2, Yv12ToBgraForm::Avx512})
        if (SelectYv12ToBgraForm(f))
            forms.push_back(f);
    SelectYv12ToBgraForm(chosen);
    return forms;
}

// Runs the test body once per form the processor has, then restores the
// chosen form.
class ColorConversionForms : public ::testing::TestWithParam<Yv12ToBgraForm>
{
protected:
    void SetUp() override
    {
        // The global form is saved before the switch so that TearDown can restore it for later
        // tests.
        m_chosen = GetYv12ToBgraForm();
        if (!SelectYv12ToBgraForm(GetParam()))
            GTEST_SKIP() << "form not available on this processor";
    }
    void TearDown() override { SelectYv12ToBgraForm(m_chosen); }

private:
    Yv12ToBgraForm m_chosen = Yv12ToBgraForm::Plain;
};

// Reads the four bytes at row * pitch + 4 * x as one DWORD. memcpy avoids an unaligned read.
DWORD PixelAt(const std::vector<BYTE>& picture, int pitch, int x, int row)
{
    DWORD px;
    std::memcpy(&px, &picture[static_cast<size_t>(row) * pitch + 4 * x], 4);
    return px;
}

TEST_P(ColorConversionForms, ValueTable)
{
    struct Case
    {
        BYTE y, u, v;
        DWORD pixel; // 0x00RRGGBB as stored B, G, R, 0
    };
    // Worked example for Y 128, U 255: l = 1067920. Blue is (l + 2099437) >> 13 = 386, clamped to
    // 255. Green is (l - 406781) >> 13 = 80. Red is l >> 13 = 130.
    const Case cases[] = {
        {16, 128, 128, 0x00000000},  // black
        {235, 128, 128, 0x00FEFEFE}, // 254: the shift truncates
        {255, 128, 128, 0x00FFFFFF}, // clamped at 255
        {0, 128, 128, 0x00000000},   // negative -> 0
        {128, 255, 128, 0x008250FF}, // blue clamped, green 80, red 130
        {128, 128, 255, 0x00FF1B82}, // red clamped, green 27, blue 130
    };
    for (const Case& c : cases) {
        BYTE e[4];
        Expected(c.y, c.u, c.v, e);
        // The formula is checked against the table first, then the converter against the formula.
        EXPECT_EQ(DWORD(e[0] | (e[1] << 8) | (e[2] << 16)), c.pixel) << "formula, Y " << int(c.y);
        Yv12 p(96, 4); // wide enough for every block form, plus a plain tail
        p.Fill(c.y, c.u, c.v);
        const std::vector<BYTE> out = ConvertTopDown(p);
        for (int row = 0; row < p.height; ++row)
            for (int x = 0; x < p.width; ++x)
                ASSERT_EQ(PixelAt(out, p.width * 4, x, row), c.pixel) << "Y " << int(c.y) << " at " << x << "," << row;
    }
}

TEST_P(ColorConversionForms, RowOrderAndNegativeStrides)
{
    // Rows of distinct grey levels: positive strides fill bottom-up, negative
    // strides from the last row fill top-down.
    Yv12 p(64, 6);
    // U and V at 128 zero the chroma terms, so all three channels equal the luma term and checking
    // blue is enough.
    p.Fill(0, 128, 128);
    // The row grey levels are 40, 70, ..., 190.
    for (int row = 0; row < p.height; ++row)
        std::fill_n(p.y.begin() + row * p.width, p.width, static_cast<BYTE>(40 + 30 * row));
    std::vector<BYTE> bottomUp(static_cast<size_t>(p.width) * 4 * p.height);
    Yv12ToBgra(p.y.data(), p.u.data(), p.v.data(), p.width, p.height, p.width, p.ChromaW(), bottomUp.data(), p.width * 4);
    const std::vector<BYTE> topDown = ConvertTopDown(p);
    for (int row = 0; row < p.height; ++row) {
        BYTE e[4];
        Expected(40 + 30 * row, 128, 128, e);
        // With positive strides, source row r lands in output row height - 1 - r.
        EXPECT_EQ(bottomUp[(static_cast<size_t>(p.height - 1 - row) * p.width) * 4], e[0]) << "row " << row;
        EXPECT_EQ(topDown[(static_cast<size_t>(row) * p.width) * 4], e[0]) << "row " << row;
    }
}

TEST_P(ColorConversionForms, WidthTwentyWithPitchEighty)
{
    // 20 columns in a pitch of exactly 80 bytes: every column converted and
    // nothing written outside the rows (the buffer ends right after them).
    Yv12 p(20, 8);
    p.Randomise(3);
    const std::vector<BYTE> expected = ExpectedPicture(p);
    // 640 bytes of rows plus 64 guard bytes, which must stay 0xCD.
    std::vector<BYTE> buffer(80 * 8 + 64, 0xCD);
    // The last luma row starts at 7 * 20 and the last chroma row at 3 * 10 (chroma is 10 x 4),
    // with both strides negated.
    Yv12ToBgra(p.y.data() + 7 * 20, p.u.data() + 3 * 10, p.v.data() + 3 * 10, 20, 8, -20, -10, buffer.data(), 80);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buffer.begin()));
    EXPECT_TRUE(std::all_of(buffer.begin() + 640, buffer.end(), [](BYTE b) { return b == 0xCD; }));

    // With room in the pitch, the bytes past the width stay untouched.
    const std::vector<BYTE> wide = ConvertTopDown(p, 128);
    for (int row = 0; row < 8; ++row) {
        EXPECT_TRUE(std::equal(expected.begin() + row * 80, expected.begin() + row * 80 + 80, wide.begin() + row * 128));
        EXPECT_TRUE(std::all_of(wide.begin() + row * 128 + 80, wide.begin() + row * 128 + 128, [](BYTE b) { return b == 0xCD; }));
    }
}

TEST_P(ColorConversionForms, OddWidthsAndRandomPictures)
{
    // The seed w * 1000 + h gives each size its own picture. The 1 x 2 picture has a single chroma
    // column, and widths 7 and 33 end in a half chroma block.
    for (const auto& [w, h] : {std::pair{2, 2}, {7, 6}, {33, 4}, {100, 10}, {704, 480}, {1, 2}}) {
        Yv12 p(w, h);
        p.Randomise(static_cast<unsigned>(w * 1000 + h));
        EXPECT_TRUE(ConvertTopDown(p) == ExpectedPicture(p)) << w << "x" << h;
    }
}

TEST_P(ColorConversionForms, OddHeightWithPositiveStrides)
{
    // The last row has no partner; it still takes the last chroma row.
    Yv12 p(70, 5);
    p.Randomise(5);
    const std::vector<BYTE> expected = ExpectedPicture(p);
    std::vector<BYTE> bottomUp(70 * 4 * 5);
    Yv12ToBgra(p.y.data(), p.u.data(), p.v.data(), 70, 5, 70, p.ChromaW(), bottomUp.data(), 280);
    // With positive strides the output is bottom-up: source row r is compared with output row 4 -
    // r, each row 280 bytes.
    for (int row = 0; row < 5; ++row)
        EXPECT_TRUE(std::equal(expected.begin() + row * 280, expected.begin() + (row + 1) * 280, bottomUp.begin() + (4 - row) * 280)) << "row " << row;
}

INSTANTIATE_TEST_SUITE_P(Forms, ColorConversionForms,
                         ::testing::Values(Yv12ToBgraForm::Plain, Yv12ToBgraForm::Sse2, Yv12ToBgraForm::Avx2,
                                           Yv12ToBgraForm::Avx512),
                         [](const ::testing::TestParamInfo<Yv12ToBgraForm>& info) {
                             // Gives each instantiation a readable name instead of an index.
                             switch (info.param) {
                             case Yv12ToBgraForm::Plain: return "Plain";
                             case Yv12ToBgraForm::Sse2: return "Sse2";
                             case Yv12ToBgraForm::Avx2: return "Avx2";
                             case Yv12ToBgraForm::Avx512: return "Avx512";
                             }
                             return "Unknown";
                         });

TEST(ColorConversion, EveryFormMatchesTheFormulaForEveryLumaAndChroma)
{
    // For each U: 256 row pairs, one V each, every luma value in every row;
    // the width takes every block size and a plain tail.
    Yv12 p(310, 512);
    // Luma is col, plus 128 on odd rows, cast to a byte. The 310 columns wrap past 255, so every
    // row holds every Y value. The 512 rows give 256 chroma rows, one per V.
    for (int row = 0; row < p.height; ++row)
        for (int col = 0; col < p.width; ++col)
            p.y[static_cast<size_t>(row) * p.width + col] = static_cast<BYTE>(col + (row & 1) * 128);
    const std::vector<Yv12ToBgraForm> forms = AvailableForms();
    const Yv12ToBgraForm chosen = GetYv12ToBgraForm();
    // Rebuilt for each U: expected[v * 256 + y] is the packed B, G, R for that triple, so the
    // outer loop covers all 256^3 inputs.
    std::vector<DWORD> expected(256 * 256); // [v][y] for the current u
    for (int u = 0; u < 256; ++u) {
        for (int pair = 0; pair < 256; ++pair) {
            std::fill_n(p.u.begin() + pair * p.ChromaW(), p.ChromaW(), static_cast<BYTE>(u));
            std::fill_n(p.v.begin() + pair * p.ChromaW(), p.ChromaW(), static_cast<BYTE>(pair));
            for (int y = 0; y < 256; ++y) {
                BYTE e[4];
                Expected(y, u, pair, e);
                expected[pair * 256 + y] = e[0] | (e[1] << 8) | (e[2] << 16);
            }
        }
        for (Yv12ToBgraForm form : forms) {
            ASSERT_TRUE(SelectYv12ToBgraForm(form));
            const std::vector<BYTE> out = ConvertTopDown(p);
            for (int row = 0; row < p.height; ++row)
                for (int col = 0; col < p.width; ++col) {
                    // A pixel's chroma row is row / 2, which is also its V value, so the
                    // expectation is looked up by row / 2 and the pixel's luma.
                    const DWORD want = expected[(row / 2) * 256 + p.y[static_cast<size_t>(row) * p.width + col]];
                    if (PixelAt(out, p.width * 4, col, row) != want)
                        FAIL() << "U " << u << ", V " << row / 2 << ", Y " << int(p.y[static_cast<size_t>(row) * p.width + col])
                               << ", form " << static_cast<int>(form);
                }
        }
    }
    // Restores the form that was chosen before the sweep.
    SelectYv12ToBgraForm(chosen);
}

TEST(ColorConversion, InitChoosesAFormTheProcessorHas)
{
    // Init must pick a form from the probed list. The front check also requires Plain to be
    // accepted.
    Yv12ToBgraInit();
    const std::vector<Yv12ToBgraForm> forms = AvailableForms();
    EXPECT_NE(std::find(forms.begin(), forms.end(), GetYv12ToBgraForm()), forms.end());
    EXPECT_EQ(forms.front(), Yv12ToBgraForm::Plain);
}

TEST(ColorConversion, EmptyOrMissingInputWritesNothing)
{
    Yv12 p(16, 2);
    p.Fill(100, 128, 128);
    std::vector<BYTE> out(16 * 2 * 4, 0xCD);
    // Zero width, zero height and a null luma plane must each leave the 0xCD buffer unchanged.
    Yv12ToBgra(p.y.data(), p.u.data(), p.v.data(), 0, 2, 16, 8, out.data(), 64);
    Yv12ToBgra(p.y.data(), p.u.data(), p.v.data(), 16, 0, 16, 8, out.data(), 64);
    Yv12ToBgra(nullptr, p.u.data(), p.v.data(), 16, 2, 16, 8, out.data(), 64);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](BYTE b) { return b == 0xCD; }));
}

// A picture of real colours: random RGB per 2 x 2 block (luma varying per
// pixel) turned into studio-range YUV with the BT.601 equations.
Yv12 NaturalPicture(int width, int height, unsigned seed)
{
    Yv12 p(width, height);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> channel(0, 255);
    std::uniform_int_distribution<int> jitter(-24, 24);
    // Each 2 x 2 block gets one random RGB, turned into U and V with the BT.601 studio-range
    // equations. Its four luma values vary from the block's Y by up to 24 and are clamped to
    // 16..235.
    for (int by = 0; by < height / 2; ++by)
        for (int bx = 0; bx < width / 2; ++bx) {
            const double r = channel(rng), g = channel(rng), b = channel(rng);
            const double y = 16 + 0.257 * r + 0.504 * g + 0.098 * b;
            p.u[static_cast<size_t>(by) * p.ChromaW() + bx] = static_cast<BYTE>(std::lround(128 - 0.148 * r - 0.291 * g + 0.439 * b));
            p.v[static_cast<size_t>(by) * p.ChromaW() + bx] = static_cast<BYTE>(std::lround(128 + 0.439 * r - 0.368 * g - 0.071 * b));
            for (int k = 0; k < 4; ++k)
                p.y[static_cast<size_t>(2 * by + k / 2) * width + 2 * bx + k % 2] =
                    static_cast<BYTE>(std::clamp<long>(std::lround(y) + jitter(rng), 16, 235));
        }
    return p;
}

TEST(ColorConversion, AgreesWithLibswscaleWithinTwoSteps)
{
    // Natural colours, and smooth gradients through every plane.
    Yv12 natural = NaturalPicture(704, 480, 11);
    Yv12 smooth(352, 288);
    for (int row = 0; row < smooth.height; ++row)
        for (int col = 0; col < smooth.width; ++col)
            smooth.y[static_cast<size_t>(row) * smooth.width + col] = static_cast<BYTE>(16 + (col * 219) / smooth.width);
    for (int row = 0; row < smooth.ChromaH(); ++row)
        for (int col = 0; col < smooth.ChromaW(); ++col) {
            // U ramps from 64 to 191 down the chroma rows, and V falls from 192 to 65 across the
            // columns.
            smooth.u[static_cast<size_t>(row) * smooth.ChromaW() + col] = static_cast<BYTE>(64 + (row * 128) / smooth.ChromaH());
            smooth.v[static_cast<size_t>(row) * smooth.ChromaW() + col] = static_cast<BYTE>(192 - (col * 128) / smooth.ChromaW());
        }

    for (const Yv12* p : {&natural, &smooth}) {
        // Same size: libswscale's own YUV420P -> BGRA converter, which pairs
        // chroma with pixels as we do; BT.601 studio range is its default.
        SwsContext* ctx = sws_getContext(p->width, p->height, AV_PIX_FMT_YUV420P, p->width, p->height, AV_PIX_FMT_BGRA,
                                         SWS_BILINEAR, nullptr, nullptr, nullptr);
        ASSERT_NE(ctx, nullptr);
        // The reference is top-down with pitch width * 4, the same layout as ConvertTopDown's
        // default.
        std::vector<BYTE> reference(static_cast<size_t>(p->width) * p->height * 4);
        const std::uint8_t* src[3] = {p->y.data(), p->u.data(), p->v.data()};
        const int srcStride[3] = {p->width, p->ChromaW(), p->ChromaW()};
        std::uint8_t* dst[1] = {reference.data()};
        const int dstStride[1] = {p->width * 4};
        sws_scale(ctx, src, srcStride, 0, p->height, dst, dstStride);
        sws_freeContext(ctx);

        const std::vector<BYTE> ours = ConvertTopDown(*p);
        // The largest difference in any channel. The alpha bytes (every fourth) are skipped, since
        // the formula writes 0 there.
        int worst = 0;
        for (size_t i = 0; i < ours.size(); ++i)
            if (i % 4 != 3)
                worst = std::max(worst, std::abs(int(ours[i]) - int(reference[i])));
        EXPECT_LE(worst, 2) << p->width << "x" << p->height;
    }
}

} // namespace
