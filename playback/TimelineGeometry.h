// Where the search timeline draws: the grid of 16 camera rows and one
// column per hour (Time Search) or per day of the month (Date Search), the
// bar of each file in its camera rows, and which file a click picks.
#pragma once

#include "playback/FileEntry.h"

#include <vector>

struct TimelineGeometry {
    static constexpr int kRows = 16;
    static constexpr int kTop = 37;

    int columns = 24;    // N
    int rowHeight = 1;   // E, at least 1
    int columnWidth = 1; // F, at least 1
    int margin = 0;      // m
    int left = 0;        // G
    int right = 0;       // R
    int bottom = 0;      // B

    // For a client area of width x height and N columns (at least 1).
    static TimelineGeometry Make(int width, int height, int columns);
};

// A file's bar: start x0 from the grid's left edge and width in pixels (at
// least 1). The width counts the file's real length, so a file that crosses
// an hour or a day is drawn as long as it is.
struct TimelineBar {
    int x0 = 0;
    int width = 1;
};
TimelineBar BarOf(const FileEntry& entry, bool dateSearch, int columnWidth);

// The file a click at client x picks: the first one whose bar holds the
// pointer, else the one whose bar starts nearest to it (the first of equals);
// 0 for an empty period, -1 for a click left of the grid.
int PickEntryAt(const std::vector<FileEntry>& period, bool dateSearch, const TimelineGeometry& geometry, int x);
