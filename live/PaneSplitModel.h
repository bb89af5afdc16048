// The split levels of the main view without the view: which cameras (or
// favourite positions) the split, camera and pane buttons choose, the grid
// order they sit in, the grid size, the rectangle of each grid position and
// where the selection moves with the arrow keys. The view copies its masks
// and order in, runs one operation and copies them back (CKUVViewSplit.cpp).
//
// Masks have bit n for camera or position n. Pane n always shows camera n;
// the order only says at which grid position it sits (255 = empty cell).
#pragma once

#include "platform/WinTypes.h"

#include <QRect>

struct PaneSplitModel {
    static constexpr int kPositions = 25;
    static constexpr BYTE kEmpty = 255;
    // Split level index: 0 the custom layout (Split X), 1-5 for 1, 4, 9, 16
    // and 25 panes, -1 none.
    static constexpr int kCustom = 0;
    static constexpr int kLevels = 6;

    // What a split button press did.
    enum class Press {
        Refused,    // the target has no camera to show: the button is unchecked
        Unchanged,  // the level was already chosen (Split X, 25 panes)
        Changed,    // masks and order changed: lay the panes out
    };

    DWORD paneMask = 0;       // every position the target can have
    DWORD availableMask = 0;  // cameras the user may see and that exist
    DWORD selectedMask = 0;   // chosen by the buttons or the custom layout
    DWORD shownMask = 0;      // selected and available: the placed panes
    BYTE order[kPositions];
    BYTE count = 0;
    int level = -1;

    PaneSplitModel();

    // The split button of a level (0 Split X, 1-5). Pressing 1, 4, 9 or 16
    // again pages to the next group that holds an available camera.
    Press PressSplit(int level);
    // The camera button (DVR) or pane button (favourite) n: outside the
    // custom layout shows camera n alone (or the next available after it);
    // in the custom layout adds or removes it. Changed when the panes move.
    Press PressCamera(int n);
    // One camera alone: the one-pane level preset so that its advance lands
    // on camera n (or the next available after it).
    void ShowSingle(int n);
    // Custom layout edits; false when nothing changed (not the custom
    // layout, camera already shown or not shown, camera out of range).
    bool AddCamera(int n);
    bool RemoveCamera(int n);

    // Panes per row and column for an order count: 0, 1, 2 (2-4), 3 (5-9),
    // 4 (10-16), 5 (17-25).
    static int SideForCount(int count);
    int Side() const { return SideForCount(count); }
    // The pane rectangle, (left, top)-(right, bottom), of grid position i
    // on the grid of that side; neighbours share their 2-pixel frame line.
    static QRect PaneRect(int position, int side);
    // The grid position of a camera in the order, -1 when it has none.
    int PositionOf(int camera) const;
    // The camera a selection move lands on (direction 0 previous, 1 next,
    // 2 up, 3 down, 4 left, 5 right) from the selected camera; the selected
    // camera itself when no other shown camera lies that way, -1 when
    // nothing is shown.
    int MoveTarget(int direction, int selectedCamera) const;

private:
    void ClearOrder();
    // The order from the cameras of mask, ascending, into count cells (the
    // cells of cameras outside the pane mask stay empty).
    void FillOrder(DWORD mask, int cells);
    bool IsShownAt(int position) const;
};
