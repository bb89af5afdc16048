// Lays the view's first side x side panes out on the grid of that split
// size, as the split levels do (for tests and timing tools that show live
// video before the split levels are part of the view), and tells the
// simulator's test picture in a pane from a pane without video.
#pragma once

#include "live/CKUVView.h"
#include "services/KUVViewLayout.h"

#include <QImage>
#include <QPixmap>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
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

// Distinct colours of every other pixel of every other row, and how many of
// those pixels the most frequent colour takes.
struct ColourCount {
    int colours = 0;
    int samples = 0;
    int mostFrequent = 0;
};
inline ColourCount CountColours(const QImage& image)
{
    QHash<QRgb, int> colours;
    ColourCount count;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            const int n = ++colours[image.pixel(x, y)];
            count.mostFrequent = std::max(count.mostFrequent, n);
            ++count.samples;
        }
    count.colours = int(colours.size());
    return count;
}
inline int PictureColours(const QImage& image)
{
    return CountColours(image).colours;
}

// The simulator's moving pattern gives a great many colours and no colour
// that covers the pane, where a pane without video is mostly its fill
// colour, with the titles' edges (smoothed text gives a large pane a couple
// of hundred shades) around it.
inline bool IsTestPicture(const QImage& image)
{
    constexpr int kPictureColours = 200;
    if (image.isNull())
        return false;
    const ColourCount count = CountColours(image);
    return count.colours >= kPictureColours && count.mostFrequent * 2 < count.samples;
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

// The camera whose test picture this is, read from the tint the simulator
// gives each camera (its chroma points at 0.39 rad times the channel);
// -1 for a picture without that tint (no video, a flat fill).
inline int TestPictureCamera(const QImage& image)
{
    constexpr double kStep = 0.39;
    double u = 0, v = 0;
    int counted = 0;
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
            const QRgb p = image.pixel(x, y);
            const double r = qRed(p), g = qGreen(p), b = qBlue(p);
            const double luma = 0.299 * r + 0.587 * g + 0.114 * b;
            // Clipped pixels (the bar, texts, dark frames) lose their tint.
            if (luma < 70 || luma > 180)
                continue;
            u += -0.169 * r - 0.331 * g + 0.5 * b;
            v += 0.5 * r - 0.419 * g - 0.081 * b;
            ++counted;
        }
    }
    if (counted < 50)
        return -1;
    u /= counted;
    v /= counted;
    if (std::hypot(u, v) < 16)
        return -1;
    double angle = std::atan2(v, u);
    if (angle < 0)
        angle += 2 * M_PI;
    return int(std::lround(angle / kStep)) % 16;
}
