// 32-bit pictures: QImage::Format_RGB32, in memory the bytes B, G, R, X of a
// Windows 32-bit device-independent bitmap, rows top-down.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// A w x h picture cleared to black; null for a size that is not positive.
QImage CreatePicture32(int width, int height);

// The pixels as a 32-bit bottom-up bitmap (no header): rows of width * 4
// bytes, last row first, the X byte 0. Any image format is converted first.
QByteArray PictureToDib32(const QImage& picture);

// A picture from width * height 32-bit pixels (no header), bottom-up or
// top-down rows; the X byte is ignored. Null for no data or a bad size.
QImage Dib32ToPicture(const uchar* bits, int width, int height, bool bottomUp);

// Loads a BMP or PNG file as a 32-bit picture; a null image and a warning
// when it is missing or unreadable.
QImage LoadBitmapResource(const QString& path);
