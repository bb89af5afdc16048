/*
 * Tests the picture helpers. CreatePicture32 makes black RGB32 images stored B, G, R, X.
 * PictureToDib32 and Dib32ToPicture convert to and from a 4-byte-per-pixel row buffer that runs
 * bottom-up or top-down. LoadBitmapResource reads BMP and PNG files as RGB32. Sample gives every
 * pixel a distinct colour, so a swapped row or channel shows up as a mismatch.
 */
#include "platform/Picture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// 3 x 2 picture with a different colour in every pixel.
QImage Sample()
{
    QImage picture = CreatePicture32(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            picture.setPixel(x, y, qRgb(10 * x + 1, 100 + y, 200 + x + y));
    return picture;
}
}  // namespace

TEST(Picture, CreateGivesBlackBgrxPixels)
{
    QImage picture = CreatePicture32(4, 3);
    ASSERT_EQ(picture.format(), QImage::Format_RGB32);
    EXPECT_EQ(picture.size(), QSize(4, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            ASSERT_EQ(qRgb(0, 0, 0), picture.pixel(x, y));
    picture.setPixel(0, 0, qRgb(1, 2, 3));
    // RGB32 keeps each pixel as the word 0xFFRRGGBB; the byte checks below expect little-endian
    // order, blue first.
    const uchar* bytes = picture.constBits();
    EXPECT_EQ(bytes[0], 3);  // B
    EXPECT_EQ(bytes[1], 2);  // G
    EXPECT_EQ(bytes[2], 1);  // R
    EXPECT_TRUE(CreatePicture32(0, 5).isNull());
    EXPECT_TRUE(CreatePicture32(5, -1).isNull());
}

TEST(Picture, DibRowsAreBottomUpAndRoundTrip)
{
    const QImage picture = Sample();
    const QByteArray dib = PictureToDib32(picture);
    // 3 pixels by 2 rows by 4 bytes; a 12-byte row is already a multiple of 4, so there is no
    // padding.
    ASSERT_EQ(dib.size(), 3 * 2 * 4);
    // The first stored row is the picture's last one, in B, G, R, 0 order.
    const QRgb bottomLeft = picture.pixel(0, 1);
    EXPECT_EQ(uchar(dib[0]), qBlue(bottomLeft));
    EXPECT_EQ(uchar(dib[1]), qGreen(bottomLeft));
    EXPECT_EQ(uchar(dib[2]), qRed(bottomLeft));
    EXPECT_EQ(uchar(dib[3]), 0);
    EXPECT_EQ(Dib32ToPicture(reinterpret_cast<const uchar*>(dib.constData()), 3, 2, true), picture);

    // Top-down rows with junk in the X byte read the same.
    QByteArray topDown = dib.mid(12, 12) + dib.mid(0, 12);
    for (int i = 3; i < topDown.size(); i += 4)
        topDown[i] = char(0x5A);
    const QImage read = Dib32ToPicture(reinterpret_cast<const uchar*>(topDown.constData()), 3, 2, false);
    EXPECT_EQ(read, picture);
    // Alpha comes out 255 despite the 0x5A byte.
    EXPECT_EQ(qAlpha(read.pixel(2, 1)), 255);

    // Other formats are converted first; bad input gives nothing.
    EXPECT_EQ(PictureToDib32(picture.convertToFormat(QImage::Format_RGB888)), dib);
    EXPECT_TRUE(PictureToDib32(QImage()).isEmpty());
    EXPECT_TRUE(Dib32ToPicture(nullptr, 3, 2, true).isNull());
    EXPECT_TRUE(Dib32ToPicture(reinterpret_cast<const uchar*>(dib.constData()), 0, 2, true).isNull());
}

TEST(Picture, LoadsBmpAndPngFilesAsRgb32)
{
    QTemporaryDir dir;
    const QImage picture = Sample();
    for (const char* name : {"/skin.bmp", "/skin.png"}) {
        SCOPED_TRACE(name);
        // Saved as RGB888 so that loading has to convert to RGB32.
        ASSERT_TRUE(picture.convertToFormat(QImage::Format_RGB888).save(dir.path() + name));
        const QImage loaded = LoadBitmapResource(dir.path() + name);
        EXPECT_EQ(loaded.format(), QImage::Format_RGB32);
        EXPECT_EQ(loaded, picture);
    }
    EXPECT_TRUE(LoadBitmapResource(dir.path() + "/missing.bmp").isNull());
}
