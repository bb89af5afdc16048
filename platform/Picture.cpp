/*
 * Converts between Format_RGB32 pictures and raw 32-bit bitmap rows, and creates or loads such
 * pictures. PictureToDib32 and Dib32ToPicture with bottomUp true undo each other for the same
 * size, apart from the X byte.
 */
#include "platform/Picture.h"

#include <QDebug>

QImage CreatePicture32(int width, int height)
{
    if (width <= 0 || height <= 0)
        return QImage();
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(QColor(Qt::black));
    return picture;
}

QByteArray PictureToDib32(const QImage& picture)
{
    if (picture.isNull())
        return QByteArray();
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const int width = image.width();
    const int height = image.height();
    // The size is multiplied in qsizetype rather than int; a 640 x 480 picture gives 1,228,800
    // bytes.
    QByteArray dib(qsizetype(width) * height * 4, Qt::Uninitialized);
    for (int y = 0; y < height; ++y) {
        const QRgb* source = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // Source row y lands at row height - 1 - y, so for height 480 row 0 starts at byte 479 *
        // width * 4, the last row of the buffer.
        uchar* target = reinterpret_cast<uchar*>(dib.data()) + qsizetype(height - 1 - y) * width * 4;
        for (int x = 0; x < width; ++x, target += 4) {
            target[0] = static_cast<uchar>(qBlue(source[x]));
            target[1] = static_cast<uchar>(qGreen(source[x]));
            target[2] = static_cast<uchar>(qRed(source[x]));
            target[3] = 0;
        }
    }
    return dib;
}

QImage Dib32ToPicture(const uchar* bits, int width, int height, bool bottomUp)
{
    if (!bits || width <= 0 || height <= 0)
        return QImage();
    QImage picture(width, height, QImage::Format_RGB32);
    // An image too large to allocate comes back null from QImage and is returned as it is.
    if (picture.isNull())
        return picture;
    for (int y = 0; y < height; ++y) {
        const int row = bottomUp ? height - 1 - y : y;
        const uchar* source = bits + qsizetype(row) * width * 4;
        QRgb* target = reinterpret_cast<QRgb*>(picture.scanLine(y));
        // Each pixel is read as B, G, R, X; qRgb rebuilds it with an opaque alpha and drops the X
        // byte.
        for (int x = 0; x < width; ++x, source += 4)
            target[x] = qRgb(source[2], source[1], source[0]);
    }
    return picture;
}

QImage LoadBitmapResource(const QString& path)
{
    QImage image(path);
    if (image.isNull()) {
        qWarning("Cannot load the bitmap %s", qPrintable(path));
        return QImage();
    }
    // Whatever format the file decodes to, the caller gets RGB32.
    return image.convertToFormat(QImage::Format_RGB32);
}
