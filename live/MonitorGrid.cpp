/*
 * Builds the full-monitor pane grid. SizeForCount turns a pane count into a side, and Compute cuts
 * the monitor into that many even-sized cells, 2 pixels apart and centred by the leftover margin.
 */
#include "live/MonitorGrid.h"

#include <algorithm>

int MonitorGrid::SizeForCount(int count)
{
    if (count <= 0)
        return 0;
    if (count == 1)
        return 1;
    if (count <= 4)
        return 2;
    if (count <= 9)
        return 3;
    if (count <= 16)
        return 4;
    return 5;
}

MonitorGrid MonitorGrid::Compute(QSize monitor, int n)
{
    MonitorGrid grid;
    // The clamp keeps n*n within the 25 entries of cells.
    grid.n = std::clamp(n, 0, 5);
    if (grid.n == 0)
        return grid;
    // Example: 1920 x 1080 with n = 2 gives w = 1914 and h = 1074. The cells are 956 x 536 (957
    // and 537 rounded down to even), both margins are 1, and the second column starts at 1 + 958 =
    // 959.
    const int frame = 2 * grid.n + 2;
    const int w = std::max(0, monitor.width() - frame);
    const int h = std::max(0, monitor.height() - frame);
    grid.cellWidth = (w / grid.n) & ~1;
    grid.cellHeight = (h / grid.n) & ~1;
    const int mx = (w - grid.n * grid.cellWidth) / 2;
    const int my = (h - grid.n * grid.cellHeight) / 2;
    // Only the first n*n entries are set; the rest keep an empty QRect.
    for (int i = 0; i < grid.n * grid.n; ++i) {
        const int left = mx + (i % grid.n) * (grid.cellWidth + 2);
        const int top = my + (i / grid.n) * (grid.cellHeight + 2);
        // (left, top)-(right, bottom) as the panes are placed.
        grid.cells[std::size_t(i)] = QRect(QPoint(left, top), QPoint(left + grid.cellWidth + 4, top + grid.cellHeight + 4));
    }
    return grid;
}
