// The shape of a skinned window from its bitmap.
#pragma once

#include <QImage>
#include <QRegion>
#include <QSize>

// The region of the pixels in the top-left size area of bitmap that are not
// exactly red RGB(255, 0, 0), in pixels from that corner. Parts of the area
// outside the bitmap are outside the region; a null bitmap or an empty size
// gives an empty region.
QRegion BitmapToRegion(const QImage& bitmap, QSize size);
