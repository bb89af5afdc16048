/*
 * Tests the red-keyed shape and drawing helpers. BitmapToRegion turns the non-red pixels of a
 * strip's first cell into a region, and DrawTransparentBitmap paints a bitmap while skipping one
 * colour. The cases cover exact-match keying, a region of thousands of runs, cell sizes larger
 * than the image, empty input, and where the drawn pixels land.
 */
#include "controls/BitmapToRegion.h"
#include "controls/DrawTransparentBitmap.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

TEST(BitmapToRegionTest, RedPixelsOfTheFirstCellAreOutside)
{
    // Two 10 x 6 cells; the first has a red column at x 0 and a red dot at
    // (5, 2); the second cell is all red (it must not matter).
    QImage strip(20, 6, QImage::Format_RGB32);
    strip.fill(qRgb(40, 40, 40));
    for (int y = 0; y < 6; ++y) {
        strip.setPixel(0, y, qRgb(255, 0, 0));
        for (int x = 10; x < 20; ++x)
            strip.setPixel(x, y, qRgb(255, 0, 0));
    }
    strip.setPixel(5, 2, qRgb(255, 0, 0));
    strip.setPixel(7, 4, qRgb(254, 0, 0));  // nearly red is inside
    // Only the first cell is read, so the all-red second cell changes nothing; only pure red is
    // cut, so the near-red pixel at (7, 4) stays in.
    const QRegion region = BitmapToRegion(strip, QSize(10, 6));
    QRegion expected = QRegion(1, 0, 9, 6) - QRegion(5, 2, 1, 1);
    EXPECT_EQ(region, expected);
    EXPECT_FALSE(region.contains(QPoint(0, 3)));
    EXPECT_FALSE(region.contains(QPoint(5, 2)));
    EXPECT_TRUE(region.contains(QPoint(7, 4)));
}

TEST(BitmapToRegionTest, ManyRunsMakeOneRegion)
{
    // A checkerboard of 2 x 1 runs: 3,000 separate runs, more than one batch
    // of 2,000.
    QImage board(120, 100, QImage::Format_RGB32);
    long long inside = 0;
    for (int y = 0; y < board.height(); ++y) {
        for (int x = 0; x < board.width(); ++x) {
            // Each row alternates 2-pixel red and blue runs, shifted by one run on the next row:
            // 30 blue runs per 120-pixel row times 100 rows gives 3,000 rectangles, and
            // neighbouring rows never line up to merge.
            const bool red = ((x / 2) + y) % 2 == 0;
            board.setPixel(x, y, red ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
            inside += red ? 0 : 1;
        }
    }
    const QRegion region = BitmapToRegion(board, board.size());
    EXPECT_EQ(region.rectCount(), 3000);
    long long area = 0;
    for (const QRect& r : region)
        area += static_cast<long long>(r.width()) * r.height();
    // The rectangles add up to exactly the blue pixel count, so none overlap or go missing; the
    // loop below then checks every point.
    EXPECT_EQ(area, inside);
    for (int y = 0; y < board.height(); ++y)
        for (int x = 0; x < board.width(); ++x)
            ASSERT_EQ(region.contains(QPoint(x, y)), ((x / 2) + y) % 2 != 0) << x << "," << y;
}

TEST(BitmapToRegionTest, SizesBeyondTheBitmapAndMissingBitmaps)
{
    QImage small(4, 4, QImage::Format_RGB32);
    small.fill(Qt::blue);
    // A cell larger than the image is cut to the image; a null image, a zero-width cell and an
    // all-red image each give an empty region.
    EXPECT_EQ(BitmapToRegion(small, QSize(10, 10)), QRegion(0, 0, 4, 4));
    EXPECT_TRUE(BitmapToRegion(QImage(), QSize(10, 10)).isEmpty());
    EXPECT_TRUE(BitmapToRegion(small, QSize(0, 5)).isEmpty());
    QImage red(5, 5, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    EXPECT_TRUE(BitmapToRegion(red, QSize(5, 5)).isEmpty());
}

TEST(DrawTransparentBitmapTest, LeavesTheColourOut)
{
    QImage target(6, 6, QImage::Format_RGB32);
    target.fill(qRgb(0, 0, 200));
    QImage bitmap(4, 4, QImage::Format_RGB32);
    bitmap.fill(qRgb(255, 0, 0));
    bitmap.setPixel(1, 1, qRgb(0, 255, 0));
    {
        QPainter p(&target);
        // The 4 x 4 bitmap goes at (2, 2): its green pixel (1, 1) lands at (3, 3), while its red
        // corners, at (2, 2) and (5, 5) on the target, leave the target's blue.
        DrawTransparentBitmap(p, bitmap, 2, 2, RGB(255, 0, 0));
    }
    EXPECT_EQ(target.pixel(3, 3), qRgb(0, 255, 0));
    EXPECT_EQ(target.pixel(2, 2), qRgb(0, 0, 200));
    EXPECT_EQ(target.pixel(5, 5), qRgb(0, 0, 200));
}

}  // namespace
