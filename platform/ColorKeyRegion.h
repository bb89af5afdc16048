// Shaped windows: the region of a bitmap without its key colour.
#pragma once

#include <QImage>
#include <QRegion>

// All pixels that are not the key colour (the alpha byte is ignored), as
// rectangles: runs of each row, with equal neighbouring rows merged into one
// band. Empty for a null image or an image of key colour only.
QRegion RegionFromColorKey(const QImage& image, QRgb key = qRgb(255, 0, 0));
