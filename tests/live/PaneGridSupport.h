// Lays the view's first side x side panes out on the grid of that split
// size, as the split levels do (for tests and timing tools that show live
// video before the split levels are part of the view), and tells the
// simulator's test picture in a pane from a pane without video.
#pragma once

#include "live/CKUVView.h"
#include "live/KUVViewLayout.h"

#include <QImage>
#include <QPixmap>
#include <QSet>

#include <vector>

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

// What the pane shows now, inside its frame.
// The pane laid out again where it stands (as on a move or an expose) and
// drawn afresh: its picture is rendered anew from its source.
inline QImage RedrawnPicture(CVideoPane& pane)
{
    const QRect at = pane.GetPlacement();
    pane.Place(at.x(), at.y(), at.x() + at.width(), at.y() + at.height());
    return pane.grab().toImage();
}

inline QImage ShownPicture(CVideoPane& pane)
{
    return pane.grab().toImage().convertToFormat(QImage::Format_RGB32).copy(
        CVideoPane::kFrame, CVideoPane::kFrame, pane.width() - 2 * CVideoPane::kFrame, pane.height() - 2 * CVideoPane::kFrame);
}

// Distinct colours of every other pixel of every other row.
inline int PictureColours(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

// The simulator's moving pattern gives a great many colours, where a pane
// without video shows its fill colour and the outlined titles only (a few
// dozen).
inline bool IsTestPicture(const QImage& image)
{
    constexpr int kPictureColours = 200;
    return !image.isNull() && PictureColours(image) >= kPictureColours;
}

inline bool PanesShowTestPictures(CKUVView& view, int panes)
{
    for (int p = 0; p < panes; ++p)
        if (!IsTestPicture(ShownPicture(view.m_panes[p])))
            return false;
    return true;
}

// The panes placed and shown now, by pane number.
inline std::vector<int> PlacedPanes(CKUVView& view)
{
    std::vector<int> placed;
    for (int p = 0; p < CKUVView::kPaneCount; ++p)
        if (view.m_panes[p].isVisible() && !view.m_panes[p].GetPlacement().isNull())
            placed.push_back(p);
    return placed;
}
