// Lays the view's first side x side panes out on the grid of that split
// size, as the split levels do (for tests and timing tools that show live
// video before the split levels are part of the view).
#pragma once

#include "live/CKUVView.h"
#include "live/KUVViewLayout.h"

inline void LayOutPaneGrid(CKUVView& view, int side)
{
    const view_layout::PaneGrid& grid = view_layout::PaneLayoutTable(side);
    view.m_paneHeader.biWidth = grid.width;
    view.m_paneHeader.biHeight = grid.height;
    view.m_paneHeader.biSizeImage = DWORD(grid.width * grid.height * 4);
    view.m_splitSide = side;
    for (int p = 0; p < side * side; ++p) {
        const int left = grid.x + (p % side) * (grid.width + CVideoPane::kFrame);
        const int top = grid.y + (p / side) * (grid.height + CVideoPane::kFrame);
        view.m_panes[p].Place(left, top, left + grid.width + 2 * CVideoPane::kFrame, top + grid.height + 2 * CVideoPane::kFrame);
    }
}
