// Draws a bitmap with one colour left out.
#pragma once

#include "platform/WinTypes.h"

#include <QImage>

class QPainter;

// Draws the whole bitmap with its top-left corner at (x, y); pixels of exactly
// the colour are not drawn.
void DrawTransparentBitmap(QPainter& painter, const QImage& bitmap, int x, int y, COLORREF transparent);
