/*
 * Wraps the bitmap as the single image of an image list whose image width is the bitmap's own,
 * then keys out one colour.
 */
#include "controls/DrawTransparentBitmap.h"

#include "platform/CImageList.h"

#include <QPainter>

void DrawTransparentBitmap(QPainter& painter, const QImage& bitmap, int x, int y, COLORREF transparent)
{
    CImageList list;
    if (!list.Create(bitmap, bitmap.width()))
        return;
    list.SetKeyColor(qRgb(GetRValue(transparent), GetGValue(transparent), GetBValue(transparent)));
    list.Draw(painter, 0, QPoint(x, y));
}
