// How the Display Setup page draws a split layout's display groups: one frame
// per group, one camera cell per split cell and a dwell cell per group, all
// relative to the page's drawing origin. Entries 0 to 9 draw layouts 0 to 9;
// a variant-1 DVR of model 7 draws layouts 0 and 3 with entries 10 and 11.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

struct DisplayLayoutDrawing {
    static constexpr int kMaxGroups = 16;
    static constexpr int kMaxCells = 16;

    int groups = 0;
    int cells = 0;
    QSize frame;                    // group frame width and height
    QPoint framePositions[kMaxGroups];
    QRect cellRects[kMaxCells];     // relative to the frame
    QRect dwellRect;                // relative to the frame; null: no dwell cell
};

constexpr int kDisplayLayoutDrawings = 12;

// The drawing entry of an entry index 0-11 (entry 0 for another index).
const DisplayLayoutDrawing& DisplayLayoutDrawingEntry(int entry);
// The drawing entry index of layout 0-9 on a DVR of that model and variant.
int DisplayLayoutDrawingIndex(int layout, int model, int variant);
