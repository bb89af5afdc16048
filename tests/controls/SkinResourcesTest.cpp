// The generated skin: every id the windows load exists at the size its window
// gives it, strips have their cell counts, and shapes are keyed in red.
#include "controls/CSkinButton.h"
#include "controls/SkinResources.h"

#include <QPixmap>

#include <gtest/gtest.h>

namespace {

// Expected art for one id; the whole bitmap is cells side by side, so its width is width times
// cells.
struct Art {
    UINT id;
    int width, height;  // of one cell
    int cells;
};

// Masks off the alpha byte and compares the RGB to pure red, so a key pixel matches whatever its
// alpha.
bool IsKey(QRgb p)
{
    return (p & 0xFFFFFF) == 0xFF0000;
}

TEST(SkinResourcesTest, EveryBitmapHasItsSize)
{
    const Art arts[] = {
        // Frame, panels, pop-ups, sliders, trees.
        {3000, 714, 182, 1}, {3001, 310, 768, 1}, {3071, 714, 96, 1}, {3072, 714, 96, 1}, {3073, 714, 96, 1},
        {3074, 714, 96, 1}, {3870, 92, 110, 1}, {3500, 143, 523, 1}, {3720, 502, 29, 1},
        {3201, 391, 60, 1}, {3202, 131, 60, 1}, {3082, 120, 42, 1}, {3203, 17, 20, 4}, {3081, 15, 14, 4},
        {3403, 20, 20, 30}, {3404, 20, 20, 24},
        // Tab strips.
        {3070, 153, 24, 7}, {3090, 18, 140, 7}, {3401, 112, 21, 7}, {3402, 112, 21, 7},
        // View buttons.
        {3002, 23, 23, 7}, {3004, 23, 23, 7}, {3005, 23, 23, 7}, {3003, 35, 35, 4}, {3010, 40, 61, 7},
        {3011, 60, 52, 7}, {3012, 66, 29, 7}, {3013, 60, 52, 4}, {3014, 40, 61, 7}, {3083, 49, 49, 7},
        {3015, 27, 28, 7}, {3016, 27, 26, 7}, {3017, 25, 20, 7}, {3018, 25, 20, 7}, {3019, 27, 26, 7},
        {3020, 27, 28, 7}, {3021, 21, 21, 7}, {3036, 21, 21, 7}, {3041, 17, 17, 7}, {3065, 17, 17, 7},
        // Live View panel: Play/Pause, Message, PTZ functions, the pad.
        {3101, 46, 46, 7}, {3102, 31, 31, 7}, {3103, 52, 24, 7}, {3108, 52, 24, 7}, {3110, 28, 37, 4},
        {3111, 28, 37, 4}, {3112, 37, 28, 4}, {3113, 37, 28, 4}, {3114, 33, 33, 4}, {3117, 33, 33, 4},
        // Playback panel.
        {3212, 46, 46, 7}, {3213, 31, 31, 7}, {3214, 31, 31, 7}, {3204, 46, 24, 7}, {3206, 46, 24, 7},
        {3207, 46, 24, 7}, {3211, 46, 24, 7}, {3320, 45, 27, 7},
        // Control panel.
        {3317, 31, 31, 7}, {3318, 46, 46, 7}, {3310, 46, 24, 7}, {3316, 46, 24, 7}, {3319, 45, 27, 7},
        // Pop-ups.
        {3873, 20, 20, 7}, {3881, 20, 20, 7}, {3871, 46, 24, 7}, {3872, 46, 24, 7},
        // Remote controller keys: push keys and the Alt toggle.
        {3501, 22, 22, 4}, {3516, 21, 21, 4}, {3517, 18, 18, 4}, {3524, 22, 23, 4}, {3525, 22, 23, 4},
        {3596, 47, 18, 4}, {3598, 18, 47, 4}, {3604, 35, 35, 4}, {3548, 18, 18, 4}, {3557, 18, 18, 4},
        {3518, 21, 18, 7}, {3588, 49, 15, 4}, {3559, 19, 15, 4}, {3566, 19, 15, 4},
        // Rotation bar.
        {3721, 12, 12, 7}, {3722, 11, 12, 4}, {3723, 6, 12, 4}, {3725, 14, 14, 4},
        // E-Map, indicators, events, balloons.
        {5453, 31, 30, 7}, {5454, 31, 30, 4}, {5455, 31, 30, 4}, {5612, 30, 30, 9}, {5614, 30, 30, 9},
        {5544, 30, 30, 15}, {5626, 30, 30, 15}, {5642, 30, 30, 18}, {5643, 30, 30, 18}, {5439, 24, 24, 6},
        {5603, 16, 16, 4}, {3801, 19, 17, 5}, {3816, 19, 17, 5},
    };
    for (const Art& a : arts) {
        SCOPED_TRACE(a.id);
        const QImage bitmap = LoadSkinBitmap(a.id);
        ASSERT_FALSE(bitmap.isNull());
        EXPECT_EQ(bitmap.format(), QImage::Format_RGB32);
        EXPECT_EQ(bitmap.size(), QSize(a.width * a.cells, a.height));
    }
    // These ids are only checked to exist; their sizes are not pinned.
    for (UINT id : {5600u, 5644u, 5645u, 5646u, 5647u, 5648u, 5617u})
        EXPECT_TRUE(SkinBitmapExists(id)) << id;
}

// Every pair of cells must differ, otherwise two states would look the same on screen.
TEST(SkinResourcesTest, ButtonStatesLookDifferent)
{
    for (UINT id : {3002u, 3003u, 3010u, 3104u, 3110u, 3208u, 3518u, 3873u, 3070u, 3090u, 3401u}) {
        SCOPED_TRACE(id);
        const QImage strip = LoadSkinBitmap(id);
        // Only 3003 and 3110 are four-cell strips here, so the cell width is the width divided by
        // 4, or else by 7.
        const int count = (id == 3003 || id == 3110) ? 4 : 7;
        const int w = strip.width() / count;
        for (int a = 0; a < count; ++a)
            for (int b = a + 1; b < count; ++b)
                EXPECT_NE(strip.copy(a * w, 0, w, strip.height()), strip.copy(b * w, 0, w, strip.height()))
                    << "cells " << a << " and " << b;
    }
}

TEST(SkinResourcesTest, ShapedButtonsAreKeyedInRed)
{
    // Round buttons: red in the corners, not in the middle.
    for (UINT id : {3003u, 3002u, 3101u, 3016u}) {
        SCOPED_TRACE(id);
        const QImage strip = LoadSkinBitmap(id);
        // The cells are square, so the height is also the cell width; (0, size - 1) is the
        // bottom-left corner of the first cell.
        const int size = strip.height();
        EXPECT_TRUE(IsKey(strip.pixel(0, 0)));
        EXPECT_TRUE(IsKey(strip.pixel(0, size - 1)));
        EXPECT_FALSE(IsKey(strip.pixel(size / 2, size / 2)));
    }
    // The pad's sectors and the remote's outline.
    const QImage up = LoadSkinBitmap(3110);
    // The first 28 by 37 cell: its bottom-left pixel (0, 36) is key colour and (14, 12) inside is
    // not.
    EXPECT_TRUE(IsKey(up.pixel(0, 36)));
    EXPECT_FALSE(IsKey(up.pixel(14, 12)));
    const QImage remote = LoadSkinBitmap(3500);
    EXPECT_TRUE(IsKey(remote.pixel(0, 0)));
    EXPECT_FALSE(IsKey(remote.pixel(71, 260)));
    // Backgrounds of the frame have no key colour.
    const QImage frame = LoadSkinBitmap(3001);
    // Samples every fifth column of every seventh row; ASSERT stops at the first key pixel instead
    // of reporting thousands.
    for (int y = 0; y < frame.height(); y += 7)
        for (int x = 0; x < frame.width(); x += 5)
            ASSERT_FALSE(IsKey(frame.pixel(x, y))) << x << "," << y;
}

// Create with no owner still loads the strip: 3003 has four cells and is a push button, 3002 has
// seven and is a toggle, and the red corner of 3003 is outside the region while its centre (17,
// 17) is inside.
TEST(SkinResourcesTest, ButtonsTakeTheirKindFromTheGeneratedStrips)
{
    CSkinButton exit, about;
    exit.Create(QRect(0, 0, 35, 35), nullptr, 3003);
    about.Create(QRect(0, 0, 23, 23), nullptr, 3002);
    EXPECT_FALSE(exit.IsToggle());
    EXPECT_TRUE(about.IsToggle());
    EXPECT_FALSE(exit.GetRegion().contains(QPoint(0, 0)));
    EXPECT_TRUE(exit.GetRegion().contains(QPoint(17, 17)));
}

TEST(SkinResourcesTest, CursorsAndIcon)
{
    // A non-zero hot spot shows that the cursor's own hot spot was loaded with its image.
    const QCursor hand = LoadSkinCursor(1133);
    EXPECT_FALSE(hand.pixmap().isNull());
    EXPECT_NE(hand.hotSpot(), QPoint(0, 0));
    EXPECT_FALSE(LoadSkinCursor(1134).pixmap().isNull());
    // An unknown cursor id falls back to the arrow rather than an empty cursor.
    EXPECT_EQ(LoadSkinCursor(4242).shape(), Qt::ArrowCursor);
    EXPECT_FALSE(LoadSkinIcon(128).isNull());
}

// A registered image wins over the built-in one; registering a null image removes the override,
// and an id with neither loads as null.
TEST(SkinResourcesTest, ARegisteredBitmapReplacesTheSkinsOwn)
{
    QImage mine(5, 5, QImage::Format_RGB32);
    mine.fill(Qt::green);
    RegisterSkinBitmap(3002, mine);
    EXPECT_EQ(LoadSkinBitmap(3002).size(), QSize(5, 5));
    RegisterSkinBitmap(3002, QImage());
    EXPECT_EQ(LoadSkinBitmap(3002).size(), QSize(23 * 7, 23));
    EXPECT_TRUE(LoadSkinBitmap(4242).isNull());
}

}  // namespace
