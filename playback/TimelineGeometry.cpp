/*
 * Lays out the search timeline from the client size and column count, then turns each file into a
 * horizontal bar and a click back into a file. Make fixes columnWidth; BarOf scales every start
 * and length by it, and PickEntryAt reuses it with left to hit-test the same bars.
 */
#include "playback/TimelineGeometry.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

TimelineGeometry TimelineGeometry::Make(int width, int height, int columns)
{
    TimelineGeometry g;
    g.columns = std::max(columns, 1);
    // Both sizes keep 60 pixels aside and never drop below 1: for 780 x 460 and 24 columns,
    // rowHeight = 400 / 16 + 1 = 26 and columnWidth = 720 / 24 + 1 = 31.
    g.rowHeight = std::max((height - 60) / kRows + 1, 1);
    g.columnWidth = std::max((width - 60) / g.columns + 1, 1);
    const int h = (width - (g.columnWidth + 1) * g.columns) / 2;
    // Some widths leave no room to centre the grid: a small fixed margin.
    g.margin = h != 0 ? (8 % h) - 1 : 7;
    g.left = g.margin + 30;
    g.right = g.left + g.columns * g.columnWidth;
    g.bottom = kTop + kRows * g.rowHeight;
    return g;
}

TimelineBar BarOf(const FileEntry& entry, bool dateSearch, int columnWidth)
{
    const QDateTime start = entry.Start();
    // 64-bit products keep f * minutes from overflowing int for long files before the clamp.
    const std::int64_t f = std::max(columnWidth, 1);
    const std::int64_t hour = start.time().hour();
    const std::int64_t minute = start.time().minute();
    const std::int64_t minutes = (entry.endTime - entry.startTime) / 60;
    TimelineBar bar;
    std::int64_t width = 0;
    // With columnWidth 31, a Time Search file from 13:30 lasting 90 minutes gets x0 = 403 + 15 =
    // 418 and width 46. In Date Search, a file starting on day 5 at 12:00 gets x0 = 15 + 124 =
    // 139, and a whole day is 31 wide.
    if (dateSearch) {
        bar.x0 = int(f * hour / 24 + f * (start.date().day() - 1));
        width = f * minutes / 1440;
    } else {
        bar.x0 = int(f * hour + f * minute / 60);
        width = f * minutes / 60;
    }
    // A month of columns at most: what lies further is off the grid anyway.
    const std::int64_t most = f * 31;
    bar.width = int(std::clamp<std::int64_t>(width, 1, most));
    return bar;
}

int PickEntryAt(const std::vector<FileEntry>& period, bool dateSearch, const TimelineGeometry& geometry, int x)
{
    if (x < geometry.left)
        return -1;
    if (period.empty())
        return 0;
    const int px = x - geometry.left;
    int nearest = 0;
    int best = std::numeric_limits<int>::max();
    for (int i = 0; i < int(period.size()); ++i) {
        const TimelineBar bar = BarOf(period[std::size_t(i)], dateSearch, geometry.columnWidth);
        // Bars are hit-tested from x0 + 1, and the same point measures the distance used for the
        // nearest fallback.
        const int from = bar.x0 + 1;
        if (px >= from && px < from + bar.width)
            return i;
        const int distance = std::abs(px - from);
        if (distance < best) {
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}
