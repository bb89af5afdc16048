// The motion-detection area of a camera on its 352 x 288 picture: where the
// area lies for a resolution, the 16 x 16-pixel cells, how a drag snaps to
// them and changes them, and how the picture shows them (a grid of inverted
// lines, cells outside the area tinted blue).
#pragma once

#include "platform/WinTypes.h"

#include <QPoint>
#include <QRect>

struct MotionAreaRecord;

namespace MotionArea {

constexpr int kPictureWidth = 352;
constexpr int kPictureHeight = 288;
constexpr int kCell = 16;

// The area inside the picture for a resolution byte: QVGA (bit 3) loses 16
// pixels left and right; QVGA or the NTSC flag (bit 4) 24 at top and bottom.
QRect AreaRect(BYTE resolution);
// The cell rectangle under a point of the area.
QRect CellAt(QPoint point, const QRect& area);
// The point moved into the area (its edges included).
QPoint ClampToArea(QPoint point, const QRect& area);
// The normalised rectangle between two points, widened outwards to the
// cell grid of the area.
QRect SnapRect(QPoint anchor, QPoint point, const QRect& area);
// Adds (or removes) the cells of a snapped rectangle to the area: a clear
// cell becomes set and the count grows, or the other way round; cells
// outside the record's 22 x 18 are left alone. Returns the cells changed.
int ApplyRect(MotionAreaRecord& record, const QRect& rect, const QRect& area, bool add);
// The cells set among columns 0-21 of rows 0-14 (NTSC) or 0-17.
int CountCells(const MotionAreaRecord& record, bool ntsc);

// A pixel of a cell outside the area: red and green halved.
constexpr DWORD Tint(DWORD pixel)
{
    return ((pixel >> 1) & 0x7F7F00) | (pixel & 0xFF);
}
// Draws the cell grid and the tint of the cells outside the area into a
// 352 x 288 32-bit top-down picture.
void DrawArea(DWORD* pixels, const MotionAreaRecord& record, const QRect& area);
// A one-pixel frame round rect in the colour (0xRRGGBB).
void DrawFrame(DWORD* pixels, const QRect& rect, DWORD colour);

}  // namespace MotionArea
