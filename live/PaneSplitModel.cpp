/*
 * Holds the split state as four masks, a grid order, a count and a level. The press operations
 * update selectedMask, derive shownMask as selected and available, then rebuild the order with
 * FillOrder or edit it in place. Side, PaneRect and MoveTarget read that order to place panes and
 * move the selection. ShowSingle has to run before PressSplit(1) so that the one-pane advance
 * lands on the wanted camera.
 */
#include "live/PaneSplitModel.h"

#include "services/CVideoPane.h"
#include "services/KUVViewLayout.h"

#include <algorithm>
#include <bit>

namespace {

// Group size and group mask of the paging levels 2-4 (4, 9, 16 panes).
struct Group {
    int size;
    DWORD mask;
};
// Indexed by level; index 1 is the one-pane level, a group of one camera. PressSplit never reads
// index 0, since it returns earlier for the custom level and for 25 panes.
constexpr Group kGroups[] = {{0, 0}, {1, 1}, {4, 0xF}, {9, 0x1FF}, {16, 0xFFFF}};

DWORD Bit(int n)
{
    // Out-of-range n gives 0 instead of an undefined shift, so a test such as mask & Bit(k) simply
    // fails for k of 32 or more.
    return n >= 0 && n < 32 ? DWORD(1) << n : 0;
}

}  // namespace

PaneSplitModel::PaneSplitModel()
{
    ClearOrder();
}

void PaneSplitModel::ClearOrder()
{
    std::fill(std::begin(order), std::end(order), kEmpty);
    count = 0;
}

void PaneSplitModel::FillOrder(DWORD mask, int cells)
{
    ClearOrder();
    for (int k = 0; k < 32 && count < cells && count < kPositions; ++k) {
        if (!(mask & Bit(k)))
            continue;
        // Example: mask 0xF with paneMask 0x5 fills 0, 255, 2, 255 with count 4, so the empty
        // cells keep their grid places.
        order[count++] = (k < kPositions && (paneMask & Bit(k))) ? BYTE(k) : kEmpty;
    }
}

PaneSplitModel::Press PaneSplitModel::PressSplit(int newLevel)
{
    if (newLevel < 0 || newLevel >= kLevels)
        return Press::Refused;
    // Refused when no position is both in the pane mask and available, which also guarantees that
    // the paging loop below ends.
    if ((paneMask & availableMask) == 0)
        return Press::Refused;
    switch (newLevel) {
    case kCustom:
        if (level == kCustom)
            return Press::Unchanged;
        // The custom layout takes whatever is shown as its selection, ordered by ascending camera.
        selectedMask = shownMask;
        level = kCustom;
        FillOrder(shownMask, kPositions);
        return Press::Changed;
    case 5:
        if (level == 5)
            return Press::Unchanged;
        selectedMask = paneMask;
        shownMask = paneMask & availableMask;
        level = 5;
        FillOrder(paneMask, kPositions);
        return Press::Changed;
    default:
        break;
    }
    // 1, 4, 9, 16 panes: each press moves to the next group (the next
    // camera for one pane) that holds an available camera, cycling.
    const Group group = kGroups[newLevel];
    if (level != newLevel) {
        // Changing level resets the selection to 0: the first shift keeps it 0, which misses
        // paneMask and restarts at group.mask, the first group.
        level = newLevel;
        selectedMask = 0;
    }
    // Ends: paneMask & availableMask is not 0, and a mask that left the
    // pane mask starts again from the first group.
    do {
        // Example at 4 panes: 0xF becomes 0xF0, cameras 4-7, and once the mask leaves paneMask it
        // wraps back to 0xF. group.size is at most 16 here.
        selectedMask = group.size < 32 ? selectedMask << group.size : 0;
        if ((selectedMask & paneMask) == 0)
            selectedMask = group.mask;
    } while ((selectedMask & availableMask) == 0);
    shownMask = selectedMask & availableMask;
    // The page always has group.size cells; cameras outside paneMask leave empty cells.
    FillOrder(selectedMask, group.size);
    return Press::Changed;
}

void PaneSplitModel::ShowSingle(int n)
{
    level = 1;
    // One bit below camera n, so that the next PressSplit(1) shifts it onto n. For example, n = 3
    // gives 0x4 and then 0x8, and n = 0 gives 0, which restarts at camera 0. Setting level to 1
    // makes PressSplit keep this mask instead of resetting it.
    selectedMask = n <= 0 ? 0 : Bit(n - 1);
}

PaneSplitModel::Press PaneSplitModel::PressCamera(int n)
{
    if (n < 0 || n >= kPositions)
        return Press::Refused;
    if (level != kCustom) {
        ShowSingle(n);
        return PressSplit(1);
    }
    // In the custom layout the selected bit decides between removing and adding.
    const bool changed = (selectedMask & Bit(n)) ? RemoveCamera(n) : AddCamera(n);
    return changed ? Press::Changed : Press::Unchanged;
}

bool PaneSplitModel::AddCamera(int n)
{
    if (level != kCustom || n < 0 || n >= kPositions || (shownMask & Bit(n)) || count >= kPositions)
        return false;
    selectedMask |= Bit(n);
    shownMask = selectedMask & availableMask;
    // A new camera goes to the end of the order, whatever its number.
    order[count++] = BYTE(n);
    return true;
}

bool PaneSplitModel::RemoveCamera(int n)
{
    if (level != kCustom || n < 0 || n >= kPositions || !(shownMask & Bit(n)))
        return false;
    selectedMask &= ~Bit(n);
    shownMask = selectedMask & availableMask;
    const int at = PositionOf(n);
    if (at >= 0) {
        // Later cameras move up one position to close the gap, keeping their relative order.
        std::copy(order + at + 1, order + kPositions, order + at);
        order[kPositions - 1] = kEmpty;
        --count;
    }
    return true;
}

int PaneSplitModel::SideForCount(int c)
{
    if (c <= 0)
        return 0;
    if (c == 1)
        return 1;
    if (c <= 4)
        return 2;
    if (c <= 9)
        return 3;
    if (c <= 16)
        return 4;
    return 5;
}

QRect PaneSplitModel::PaneRect(int position, int side)
{
    if (side < 1 || side > 5 || position < 0 || position >= side * side)
        return QRect();
    const view_layout::PaneGrid& grid = view_layout::PaneLayoutTable(side);
    // Neighbours step by width + kFrame while each rectangle is width + 2 kFrame wide, so adjacent
    // rectangles overlap by one frame width.
    const int left = grid.x + (position % side) * (grid.width + CVideoPane::kFrame);
    const int top = grid.y + (position / side) * (grid.height + CVideoPane::kFrame);
    return QRect(QPoint(left, top), QPoint(left + grid.width + 2 * CVideoPane::kFrame, top + grid.height + 2 * CVideoPane::kFrame));
}

int PaneSplitModel::PositionOf(int camera) const
{
    if (camera < 0 || camera >= kPositions)
        return -1;
    for (int i = 0; i < kPositions; ++i)
        if (order[i] == camera)
            return i;
    return -1;
}

bool PaneSplitModel::IsShownAt(int position) const
{
    if (position < 0 || position >= kPositions)
        return false;
    const BYTE camera = order[position];
    return camera < kPositions && (shownMask & Bit(camera));
}

int PaneSplitModel::MoveTarget(int direction, int selectedCamera) const
{
    const int s = Side();
    if (s == 0 || shownMask == 0)
        return -1;
    // A selected camera that is not in the order counts as position 0.
    const int p = std::max(PositionOf(selectedCamera), 0);
    const int rowStart = p - p % s;
    const int rowEnd = rowStart + s - 1;
    auto sameColumn = [&](int i) { return i % s == p % s; };
    // Positions to test, the selected one last.
    int sequence[2 * kPositions];
    int n = 0;
    auto down = [&](int from, int to, bool column) {
        for (int i = from; i >= to; --i)
            if (!column || sameColumn(i))
                sequence[n++] = i;
    };
    auto up = [&](int from, int to, bool column) {
        for (int i = from; i <= to; ++i)
            if (!column || sameColumn(i))
                sequence[n++] = i;
    };
    switch (direction) {
    // Previous and next walk the whole order with wrap-around and end at p itself, so the selected
    // camera comes back when no other is shown.
    case 0: down(p - 1, 0, false); down(kPositions - 1, p, false); break;
    case 1: up(p + 1, kPositions - 1, false); up(0, p, false); break;
    // Example: s = 3, p = 4, column 1: the sequence is 1, then wrapping from 8 it is 7 and 4. So
    // the target is the camera at 1, else the one at 7, else the selected one.
    case 2: down(p - 1, 0, true); down(s * s - 1, p, true); break;
    case 3: up(p + 1, kPositions - 1, true); up(0, p, true); break;
    // Left and right stay within p's row and wrap inside it.
    case 4: down(p - 1, rowStart, false); down(rowEnd, p, false); break;
    case 5: up(p + 1, rowEnd, false); up(rowStart, p, false); break;
    default: return -1;
    }
    // The first shown position wins; IsShownAt skips empty cells, unavailable cameras and
    // positions past the grid.
    for (int k = 0; k < n; ++k)
        if (IsShownAt(sequence[k]))
            return order[sequence[k]];
    return -1;
}
