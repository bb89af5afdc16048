/*
 * Builds a window shape from a bitmap by cutting it to the requested size and keying out pure red.
 */
#include "controls/BitmapToRegion.h"

#include "platform/ColorKeyRegion.h"

QRegion BitmapToRegion(const QImage& bitmap, QSize size)
{
    if (bitmap.isNull() || size.isEmpty())
        return QRegion();
    const QRect area = QRect(QPoint(0, 0), size) & bitmap.rect();
    return RegionFromColorKey(bitmap.copy(area), qRgb(255, 0, 0));
}
