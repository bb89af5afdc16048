#include "platform/CImageList.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {
const QRgb kKey = qRgb(255, 0, 0);

// count cells of 10 x 8, cell i filled with grey level 20 * (i + 1), plus
// `rest` columns that make no full cell; the left half of every cell's top
// row holds the key colour.
QImage Strip(int count, int rest = 0)
{
    QImage strip(count * 10 + rest, 8, QImage::Format_RGB32);
    strip.fill(Qt::white);
    for (int i = 0; i < count; ++i) {
        const int level = 20 * (i + 1);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 10; ++x)
                strip.setPixel(i * 10 + x, y, y == 0 && x < 5 ? kKey : qRgb(level, level, level));
    }
    return strip;
}
}  // namespace

TEST(ImageList, CutsTheStripIntoCells)
{
    CImageList list;
    ASSERT_TRUE(list.Create(Strip(4, 5), 10));
    EXPECT_EQ(list.GetImageCount(), 4);
    EXPECT_EQ(list.CellWidth(), 10);
    EXPECT_EQ(list.CellHeight(), 8);
    const QImage cell = list.GetCell(2);
    EXPECT_EQ(cell.size(), QSize(10, 8));
    EXPECT_EQ(cell.format(), QImage::Format_RGB32);
    EXPECT_EQ(cell.pixel(9, 7), qRgb(60, 60, 60));
    EXPECT_TRUE(list.GetCell(4).isNull());
    EXPECT_TRUE(list.GetCell(-1).isNull());

    ASSERT_TRUE(list.CreateFromCount(Strip(3), 3));
    EXPECT_EQ(list.GetImageCount(), 3);
    EXPECT_EQ(list.GetCell(1).pixel(0, 5), qRgb(40, 40, 40));

    // A missing bitmap or a cell wider than the strip gives an empty list.
    EXPECT_FALSE(list.Create(QImage(), 10));
    EXPECT_EQ(list.GetImageCount(), 0);
    EXPECT_FALSE(list.Create(Strip(1), 11));
    EXPECT_FALSE(list.CreateFromCount(Strip(2), 0));
    EXPECT_EQ(list.GetImageCount(), 0);
}

TEST(ImageList, DrawLeavesKeyColourPixelsOut)
{
    CImageList list;
    ASSERT_TRUE(list.Create(Strip(2), 10));
    QImage canvas(30, 20, QImage::Format_RGB32);
    const QRgb background = qRgb(0, 0, 255);
    canvas.fill(background);
    {
        QPainter painter(&canvas);
        list.Draw(painter, 1, QPoint(2, 3));  // no key yet: drawn as it is
        list.SetKeyColor(kKey);
        list.Draw(painter, 1, QPoint(15, 3));
        list.Draw(painter, 7, QPoint(0, 0));  // out of range: nothing
    }
    EXPECT_EQ(canvas.pixel(2, 3), kKey);
    EXPECT_EQ(canvas.pixel(15, 3), background);      // key pixel left out
    EXPECT_EQ(canvas.pixel(19, 3), background);
    EXPECT_EQ(canvas.pixel(20, 3), qRgb(40, 40, 40));  // right half of the top row
    EXPECT_EQ(canvas.pixel(24, 10), qRgb(40, 40, 40));
    EXPECT_EQ(canvas.pixel(25, 10), background);     // outside the cell
    EXPECT_EQ(canvas.pixel(0, 0), background);

    list.ClearKeyColor();
    EXPECT_FALSE(list.KeyColor());
}
