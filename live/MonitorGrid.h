// The square grid of video panes that covers a whole monitor (the event and
// rotation screens and the full-screen dialog): n x n cells of an even
// picture size, 2 pixels apart, centred on the monitor.
#pragma once

#include <QRect>
#include <QSize>

#include <array>
#include <cstddef>

struct MonitorGrid {
    static constexpr int kMaxCells = 25;

    int n = 0;            // grid size, 0-5
    int cellWidth = 0;    // picture width of one cell (even)
    int cellHeight = 0;   // picture height of one cell (even)
    // Pane rectangles of the n x n cells in grid order, window coordinates;
    // each is 4 pixels larger than the picture for the pane's frame.
    std::array<QRect, kMaxCells> cells{};

    // The grid size for a count of shown panes: 0 for 0, 1 for 1, 2 for 2-4,
    // 3 for 5-9, 4 for 10-16, 5 for 17-25 (and more).
    static int SizeForCount(int count);
    // The grid of size n over a monitor of that size; n = 0 gives cells of
    // size 0 and no rectangles.
    static MonitorGrid Compute(QSize monitor, int n);
};
