#include "platform/ColorKeyRegion.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {
const QRgb kKey = qRgb(255, 0, 0);

void ExpectRegionMatchesPixels(const QRegion& region, const QImage& image, QRgb key)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(region.contains(QPoint(x, y)), (image.pixel(x, y) & 0xFFFFFF) != (key & 0xFFFFFF)) << x << "," << y;
}
}  // namespace

TEST(ColorKeyRegion, ShapeWithHolesAndAnIsland)
{
    // A rounded button: key-coloured corners, a square hole, a one-pixel hole
    // and an island inside the hole.
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(kKey);
    {
        QPainter painter(&image);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(40, 80, 120));
        painter.drawRoundedRect(QRect(0, 0, 60, 40), 8, 8);
        painter.fillRect(QRect(20, 10, 20, 20), QColor(kKey));
        painter.fillRect(QRect(27, 17, 6, 6), QColor(200, 200, 200));
    }
    image.setPixel(5, 20, kKey);

    const QRegion region = RegionFromColorKey(image);
    ExpectRegionMatchesPixels(region, image, kKey);
    EXPECT_EQ(region.boundingRect(), QRect(0, 0, 60, 40));
    // Equal neighbouring rows share one band: far fewer rectangles than rows.
    EXPECT_LT(region.rectCount(), 60);
}

TEST(ColorKeyRegion, OtherKeysAndDegenerateImages)
{
    QImage image(8, 4, QImage::Format_ARGB32);
    const QRgb magenta = qRgb(255, 0, 255);
    image.fill(magenta);
    image.setPixel(2, 1, qRgba(255, 0, 255, 0));  // the alpha byte does not count
    image.setPixel(7, 3, qRgb(1, 1, 1));
    const QRegion region = RegionFromColorKey(image, magenta);
    ExpectRegionMatchesPixels(region, image, magenta);
    EXPECT_EQ(region, QRegion(7, 3, 1, 1));

    image.setPixel(7, 3, magenta);
    EXPECT_TRUE(RegionFromColorKey(image, magenta).isEmpty());
    EXPECT_TRUE(RegionFromColorKey(QImage()).isEmpty());
}
