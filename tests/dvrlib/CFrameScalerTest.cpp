// YV12 scaling with libswscale: context reuse, sizes, formats and the
// scaled picture itself.
#include "dvrlib/CFrameScaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

struct Planes
{
    int width, height, stride;
    std::vector<BYTE> y, u, v;
    // Luma takes stride × height bytes and each chroma plane half the stride × half the height;
    // for 352 × 240 at stride 384 that is 92160 and 192 × 120 = 23040 bytes. v copies u's size,
    // which works because u is declared, and so built, before v.
    Planes(int w, int h, int s)
        : width(w), height(h), stride(s), y(static_cast<size_t>(s) * h), u(static_cast<size_t>(s / 2) * (h / 2)),
          v(u.size())
    {
    }
};

// Only a change in any size or format raises ContextBuilds; repeating the same SetFormat call
// leaves it at 1.
TEST(CFrameScaler, SameFormatKeepsTheContextAChangeRebuildsIt)
{
    CFrameScaler scaler;
    ASSERT_TRUE(scaler.SetFormat(352, 240, FOURCC_YV12, 704, 480, FOURCC_YV12));
    EXPECT_EQ(scaler.ContextBuilds(), 1);
    ASSERT_TRUE(scaler.SetFormat(352, 240, FOURCC_YV12, 704, 480, FOURCC_YV12));
    EXPECT_EQ(scaler.ContextBuilds(), 1);
    ASSERT_TRUE(scaler.SetFormat(352, 240, FOURCC_YV12, 704, 400, FOURCC_YV12)); // destination height only
    EXPECT_EQ(scaler.ContextBuilds(), 2);
    ASSERT_TRUE(scaler.SetFormat(352, 288, FOURCC_YV12, 704, 400, FOURCC_YV12));
    EXPECT_EQ(scaler.ContextBuilds(), 3);
}

TEST(CFrameScaler, UnknownFormatsAndEmptySizesLeaveNoContext)
{
    CFrameScaler scaler;
    // A source FourCC other than YV12 makes SetFormat fail and leaves no usable context.
    EXPECT_FALSE(scaler.SetFormat(352, 240, MakeFourCC('R', 'G', 'B', '4'), 704, 480, FOURCC_YV12));
    EXPECT_FALSE(scaler.IsReady());
    EXPECT_FALSE(scaler.SetFormat(0, 240, FOURCC_YV12, 704, 480, FOURCC_YV12));
    EXPECT_FALSE(scaler.SetFormat(352, 240, FOURCC_YV12, 704, -2, FOURCC_YV12));
    EXPECT_FALSE(scaler.IsReady());

    Planes src(352, 240, 352), dst(704, 480, 704);
    // With no context ready, Scale refuses and returns false.
    EXPECT_FALSE(scaler.Scale(src.y.data(), src.u.data(), src.v.data(), 352, 240, dst.y.data(), dst.u.data(), dst.v.data(), 704));
    // A good format after a bad one works, and the height must match.
    ASSERT_TRUE(scaler.SetFormat(352, 240, FOURCC_YV12, 704, 480, FOURCC_YV12));
    // 120 rows do not match the 240 given to SetFormat, so Scale fails. The same buffers at 240
    // rows then succeed.
    EXPECT_FALSE(scaler.Scale(src.y.data(), src.u.data(), src.v.data(), 352, 120, dst.y.data(), dst.u.data(), dst.v.data(), 704));
    EXPECT_TRUE(scaler.Scale(src.y.data(), src.u.data(), src.v.data(), 352, 240, dst.y.data(), dst.u.data(), dst.v.data(), 704));
}

TEST(CFrameScaler, ScalesPlanesKeepingTheirContent)
{
    // Source: luma ramps left to right, U top to bottom, V flat; with a
    // padded stride (as decoders give).
    Planes src(352, 240, 384);
    for (int row = 0; row < src.height; ++row)
        for (int col = 0; col < src.width; ++col)
            src.y[static_cast<size_t>(row) * src.stride + col] = static_cast<BYTE>(16 + col * 200 / src.width);
    for (int row = 0; row < src.height / 2; ++row)
        for (int col = 0; col < src.width / 2; ++col) {
            src.u[static_cast<size_t>(row) * (src.stride / 2) + col] = static_cast<BYTE>(40 + row);
            src.v[static_cast<size_t>(row) * (src.stride / 2) + col] = 90;
        }

    CFrameScaler scaler;
    ASSERT_TRUE(scaler.SetFormat(352, 240, FOURCC_YV12, 704, 576, FOURCC_YV12));
    Planes dst(704, 576, 704);
    // The padded stride 384 is passed as the source stride, while the set width stays 352.
    ASSERT_TRUE(scaler.Scale(src.y.data(), src.u.data(), src.v.data(), src.stride, 240, dst.y.data(), dst.u.data(), dst.v.data(), 704));

    for (int row : {0, 300, 575}) {
        const BYTE* line = &dst.y[static_cast<size_t>(row) * 704];
        EXPECT_TRUE(std::is_sorted(line, line + 704)) << "row " << row;
        EXPECT_NEAR(line[0], 16, 2);
        // Worked numbers: source column 351 holds 16 + 70200 / 352 = 16 + 199 = 215. Destination
        // column 352 maps to source column 176, which holds 16 + 100 = 116.
        EXPECT_NEAR(line[703], 16 + 351 * 200 / 352, 3);
        EXPECT_NEAR(line[352], 16 + 176 * 200 / 352, 3);
    }
    for (int row : {0, 144, 287}) {
        // 120 chroma rows become 288: row r shows source row about r x 120 / 288.
        EXPECT_NEAR(dst.u[static_cast<size_t>(row) * 352 + 100], 40 + row * 120 / 288, 2) << "row " << row;
        // A flat plane must come through exactly, since interpolating equal values leaves them
        // unchanged.
        EXPECT_EQ(dst.v[static_cast<size_t>(row) * 352 + 100], 90);
    }

    // The other two forms of the source give the same picture: planes and
    // strides as arrays, and one buffer holding the three planes in turn.
    const BYTE* const planes[3] = {src.y.data(), src.u.data(), src.v.data()};
    // Chroma strides are half the luma stride: 192 for a luma stride of 384.
    const int strides[3] = {src.stride, src.stride / 2, src.stride / 2};
    Planes byArrays(704, 576, 704);
    BYTE* const out[3] = {byArrays.y.data(), byArrays.u.data(), byArrays.v.data()};
    const int outStrides[3] = {704, 352, 352};
    ASSERT_TRUE(scaler.Scale(planes, strides, 240, out, outStrides));
    // The three planes are laid end to end with no gaps: 92160 bytes of Y, then 23040 of U, then
    // 23040 of V. ScalePacked is given only the luma stride and the height.
    std::vector<BYTE> packed(src.y.begin(), src.y.end());
    packed.insert(packed.end(), src.u.begin(), src.u.end());
    packed.insert(packed.end(), src.v.begin(), src.v.end());
    Planes fromOne(704, 576, 704);
    ASSERT_TRUE(scaler.ScalePacked(packed.data(), src.stride, 240, fromOne.y.data(), fromOne.u.data(), fromOne.v.data(), 704));
    for (const Planes* other : {&byArrays, &fromOne}) {
        EXPECT_EQ(other->y, dst.y);
        EXPECT_EQ(other->u, dst.u);
        EXPECT_EQ(other->v, dst.v);
    }
    // A null packed buffer makes the call fail.
    EXPECT_FALSE(scaler.ScalePacked(nullptr, src.stride, 240, fromOne.y.data(), fromOne.u.data(), fromOne.v.data(), 704));
    EXPECT_FALSE(scaler.ScalePacked(packed.data(), src.stride, 120, fromOne.y.data(), fromOne.u.data(), fromOne.v.data(), 704))
        << "not the set source height";
}

} // namespace
