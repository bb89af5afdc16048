#include "remotesetup/DisplayLayoutDrawing.h"

#include <array>

namespace {

// A cell of a group frame, in units of a grid of columns x rows laid over
// the cell area (width x height pixels from (4, 16)).
struct UnitCell {
    int column, row, columns, rows;
};

constexpr int kAreaLeft = 4;
constexpr int kAreaTop = 16;

QRect CellOf(const UnitCell& u, int unitWidth, int unitHeight)
{
    return QRect(QPoint(kAreaLeft + u.column * unitWidth, kAreaTop + u.row * unitHeight),
                 QSize(u.columns * unitWidth, u.rows * unitHeight));
}

// Frames at the columns and rows given, row by row.
template <std::size_t C, std::size_t R>
void PlaceFrames(DisplayLayoutDrawing& d, const std::array<int, C>& xs, const std::array<int, R>& ys)
{
    int g = 0;
    for (int y : ys)
        for (int x : xs)
            if (g < DisplayLayoutDrawing::kMaxGroups)
                d.framePositions[g++] = QPoint(x, y);
}

template <std::size_t N>
void SetCells(DisplayLayoutDrawing& d, const std::array<UnitCell, N>& cells, int unitWidth, int unitHeight)
{
    d.cells = int(N);
    for (std::size_t i = 0; i < N; ++i)
        d.cellRects[i] = CellOf(cells[i], unitWidth, unitHeight);
}

// An even grid of columns x rows cells of that size.
void SetGrid(DisplayLayoutDrawing& d, int columns, int rows, int width, int height)
{
    d.cells = columns * rows;
    for (int i = 0; i < d.cells; ++i)
        d.cellRects[i] = CellOf(UnitCell{i % columns, i / columns, 1, 1}, width, height);
}

constexpr std::array<int, 4> kSmallColumns{14, 156, 298, 440};
constexpr std::array<int, 2> kLargeColumns{14, 298};
constexpr std::array<int, 2> kLargeRows{18, 218};
const QSize kSmallFrame(130, 96);
const QSize kTallFrame(130, 196);
const QSize kLargeFrame(272, 196);
const QRect kSmallDwell(QPoint(4, 62), QPoint(125, 91));
const QRect kTallDwell(QPoint(4, 162), QPoint(125, 191));
const QRect kLargeDwell(QPoint(4, 162), QPoint(267, 191));

// The 264 x 144 cell area of a large frame in a 4 x 4 grid of 66 x 36.
constexpr int kQuarterWidth = 66;
constexpr int kQuarterHeight = 36;

std::array<DisplayLayoutDrawing, kDisplayLayoutDrawings> BuildDrawings()
{
    std::array<DisplayLayoutDrawing, kDisplayLayoutDrawings> d{};

    // 0 "1-Display": 16 frames of one cell.
    d[0].groups = 16;
    d[0].frame = kSmallFrame;
    PlaceFrames(d[0], kSmallColumns, std::array<int, 4>{18, 118, 218, 318});
    d[0].cells = 1;
    d[0].cellRects[0] = QRect(QPoint(4, 16), QPoint(125, 59));
    d[0].dwellRect = kSmallDwell;

    // 1 "2H-Display" (side by side) and 2 "2V-Display" (one above the other).
    for (int e : {1, 2}) {
        d[e].groups = 8;
        d[e].frame = kTallFrame;
        PlaceFrames(d[e], kSmallColumns, kLargeRows);
        d[e].dwellRect = kTallDwell;
    }
    SetGrid(d[1], 2, 1, 61, 144);
    SetGrid(d[2], 1, 2, 122, 72);

    // 3 to 8: four large frames.
    for (int e = 3; e <= 8; ++e) {
        d[e].groups = 4;
        d[e].frame = kLargeFrame;
        PlaceFrames(d[e], kLargeColumns, kLargeRows);
        d[e].dwellRect = kLargeDwell;
    }
    SetGrid(d[3], 2, 2, 132, 72);
    // 7: three quarters and the fourth split in four.
    SetCells(d[4], std::array<UnitCell, 7>{{{0, 0, 2, 2}, {2, 0, 2, 2}, {0, 2, 2, 2},
                                            {2, 2, 1, 1}, {3, 2, 1, 1}, {2, 3, 1, 1}, {3, 3, 1, 1}}},
             kQuarterWidth, kQuarterHeight);
    // 8: one large cell with seven along its right and lower edges.
    SetCells(d[5], std::array<UnitCell, 8>{{{0, 0, 3, 3}, {3, 0, 1, 1}, {3, 1, 1, 1}, {3, 2, 1, 1},
                                            {0, 3, 1, 1}, {1, 3, 1, 1}, {2, 3, 1, 1}, {3, 3, 1, 1}}},
             kQuarterWidth, kQuarterHeight);
    SetGrid(d[6], 3, 3, 88, 48);
    // 10: two large cells above eight small ones.
    SetCells(d[7], std::array<UnitCell, 10>{{{0, 0, 2, 2}, {2, 0, 2, 2}, {0, 2, 1, 1}, {1, 2, 1, 1}, {2, 2, 1, 1},
                                             {3, 2, 1, 1}, {0, 3, 1, 1}, {1, 3, 1, 1}, {2, 3, 1, 1}, {3, 3, 1, 1}}},
             kQuarterWidth, kQuarterHeight);
    // 13: one large cell in the middle, twelve around it.
    SetCells(d[8], std::array<UnitCell, 13>{{{0, 0, 1, 1}, {1, 0, 1, 1}, {2, 0, 1, 1}, {3, 0, 1, 1}, {0, 1, 1, 1},
                                             {1, 1, 2, 2}, {3, 1, 1, 1}, {0, 2, 1, 1}, {3, 2, 1, 1}, {0, 3, 1, 1},
                                             {1, 3, 1, 1}, {2, 3, 1, 1}, {3, 3, 1, 1}}},
             kQuarterWidth, kQuarterHeight);

    // 9 "16-Display": one frame of 16 cells, no dwell cell.
    d[9].groups = 1;
    d[9].frame = QSize(556, 396);
    d[9].framePositions[0] = QPoint(14, 18);
    SetGrid(d[9], 4, 4, 137, 94);

    // 10: "1-Display" of a four-camera DVR, four frames of one cell.
    d[10].groups = 4;
    d[10].frame = kSmallFrame;
    PlaceFrames(d[10], std::array<int, 2>{14, 156}, std::array<int, 2>{18, 118});
    d[10].cells = 1;
    d[10].cellRects[0] = d[0].cellRects[0];
    d[10].dwellRect = kSmallDwell;

    // 11: "4-Display" of a four-camera DVR, one frame of four, no dwell cell.
    d[11].groups = 1;
    d[11].frame = kLargeFrame;
    d[11].framePositions[0] = QPoint(14, 18);
    SetGrid(d[11], 2, 2, 132, 88);
    return d;
}

}  // namespace

const DisplayLayoutDrawing& DisplayLayoutDrawingEntry(int entry)
{
    static const std::array<DisplayLayoutDrawing, kDisplayLayoutDrawings> drawings = BuildDrawings();
    return drawings[std::size_t(entry >= 0 && entry < kDisplayLayoutDrawings ? entry : 0)];
}

int DisplayLayoutDrawingIndex(int layout, int model, int variant)
{
    if (model == 7 && variant == 1 && (layout == 0 || layout == 3))
        return layout / 3 + 10;
    return layout;
}
