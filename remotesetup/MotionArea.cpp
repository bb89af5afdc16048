/*
 * Keeps a camera's motion area as 16-pixel cells on the 352 x 288 picture. AreaRect places the
 * area for a resolution byte. The point and rectangle helpers snap mouse input to cells counted
 * from that area's top-left corner. ApplyRect writes a rectangle into the record's row bitmasks,
 * and the draw functions paint into a 32-bit pixel buffer. Callers pass the same area rectangle to
 * all of them.
 */
#include "remotesetup/MotionArea.h"

#include "dvrlib/DvrCameraConfig.h"

#include <algorithm>
#include <bit>

namespace MotionArea {

namespace {

constexpr BYTE kQvgaBit = 0x08;
constexpr BYTE kNtscBit = 0x10;
constexpr int kQvgaMargin = 16;
constexpr int kShortMargin = 24;
constexpr DWORD kInvert = 0xFFFFFF;

// Floor and ceiling to the cell grid that starts at origin.
int SnapDown(int value, int origin)
{
    // SnapDown(40, 16) gives 32. The remainder is taken from origin, so the grid follows the
    // area's margin rather than the picture edge.
    return value - (value - origin) % kCell;
}

int SnapUp(int value, int origin)
{
    const int rest = (value - origin) % kCell;
    // SnapUp(40, 16) gives 48; a value already on the grid stays.
    return rest ? value + kCell - rest : value;
}

}  // namespace

QRect AreaRect(BYTE resolution)
{
    int left = 0, top = 0, right = kPictureWidth, bottom = kPictureHeight;
    if (resolution & kQvgaBit) {
        left += kQvgaMargin;
        right -= kQvgaMargin;
    }
    if (resolution & (kQvgaBit | kNtscBit)) {
        top += kShortMargin;
        bottom -= kShortMargin;
    }
    // QVGA gives (16, 24)-(335, 263), which is 320 x 240; NTSC alone gives 352 x 240; neither
    // gives the whole 352 x 288. The corners passed are inclusive.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QRect CellAt(QPoint point, const QRect& area)
{
    return QRect(SnapDown(point.x(), area.left()), SnapDown(point.y(), area.top()), kCell, kCell);
}

QPoint ClampToArea(QPoint point, const QRect& area)
{
    // The right and bottom edges (one past the last pixel) count as inside.
    return QPoint(std::clamp(point.x(), area.left(), area.left() + area.width()),
                  std::clamp(point.y(), area.top(), area.top() + area.height()));
}

QRect SnapRect(QPoint anchor, QPoint point, const QRect& area)
{
    const int left = SnapDown(std::min(anchor.x(), point.x()), area.left());
    const int top = SnapDown(std::min(anchor.y(), point.y()), area.top());
    const int right = SnapUp(std::max(anchor.x(), point.x()), area.left());
    const int bottom = SnapUp(std::max(anchor.y(), point.y()), area.top());
    // With area left 16, points at x 20 and 40 snap to 16 and 48, two cells wide.
    return QRect(left, top, right - left, bottom - top);
}

int ApplyRect(MotionAreaRecord& record, const QRect& rect, const QRect& area, bool add)
{
    // Dividing by the cell size turns pixel offsets into cell indexes. The end index is exclusive
    // and clamped to the record's 22 x 18, and a start before the area clamps to 0.
    const int firstColumn = std::max(0, (rect.left() - area.left()) / kCell);
    const int endColumn = std::min(MotionAreaRecord::kColumns, (rect.left() + rect.width() - area.left()) / kCell);
    const int firstRow = std::max(0, (rect.top() - area.top()) / kCell);
    const int endRow = std::min(MotionAreaRecord::kRows, (rect.top() + rect.height() - area.top()) / kCell);
    int changed = 0;
    for (int row = firstRow; row < endRow; ++row) {
        for (int column = firstColumn; column < endColumn; ++column) {
            const DWORD bit = 1u << column;
            const bool set = (record.rowMasks[row] & bit) != 0;
            if (add && !set) {
                record.rowMasks[row] |= bit;
                ++record.setCells;
                ++changed;
            } else if (!add && set) {
                record.rowMasks[row] &= ~bit;
                if (record.setCells > 0)
                    --record.setCells;
                ++changed;
            }
        }
    }
    return changed;
}

int CountCells(const MotionAreaRecord& record, bool ntsc)
{
    const int rows = ntsc ? 15 : MotionAreaRecord::kRows;
    const DWORD columns = (1u << MotionAreaRecord::kColumns) - 1;
    int count = 0;
    for (int row = 0; row < rows; ++row)
        count += std::popcount(record.rowMasks[row] & columns);
    return count;
}

void DrawArea(DWORD* pixels, const MotionAreaRecord& record, const QRect& area)
{
    const int right = area.left() + area.width();
    const int bottom = area.top() + area.height();
    // Every 16th column and row from the area's corner is inverted. Where two lines cross, the
    // pixel is inverted twice and keeps its colour.
    for (int x = area.left(); x < right; x += kCell) {
        for (int y = area.top(); y < bottom; ++y)
            pixels[y * kPictureWidth + x] ^= kInvert;
    }
    for (int y = area.top(); y < bottom; y += kCell) {
        for (int x = area.left(); x < right; ++x)
            pixels[y * kPictureWidth + x] ^= kInvert;
    }
    for (int y = area.top(); y < bottom; ++y) {
        const int row = (y - area.top()) / kCell;
        // Rows past the record's 18 stop the tinting; columns past 22 stay untinted.
        if (row >= MotionAreaRecord::kRows)
            break;
        for (int x = area.left(); x < right; ++x) {
            const int column = (x - area.left()) / kCell;
            if (column < MotionAreaRecord::kColumns && !(record.rowMasks[row] & (1u << column)))
                pixels[y * kPictureWidth + x] = Tint(pixels[y * kPictureWidth + x]);
        }
    }
}

void DrawFrame(DWORD* pixels, const QRect& rect, DWORD colour)
{
    // Clipping to the picture keeps every write inside the 352 x 288 buffer. right() and bottom()
    // are the last pixels, so the loops are inclusive.
    const QRect frame = rect.intersected(QRect(0, 0, kPictureWidth, kPictureHeight));
    if (frame.isEmpty())
        return;
    for (int x = frame.left(); x <= frame.right(); ++x) {
        pixels[frame.top() * kPictureWidth + x] = colour;
        pixels[frame.bottom() * kPictureWidth + x] = colour;
    }
    for (int y = frame.top(); y <= frame.bottom(); ++y) {
        pixels[y * kPictureWidth + frame.left()] = colour;
        pixels[y * kPictureWidth + frame.right()] = colour;
    }
}

}  // namespace MotionArea
