// Where the main view's skin puts everything: the skin buttons, tabs and
// sliders with their ids, messages, parents and rectangles, the frame strips,
// the labels, the tree panel's place and the pane grid of each split size.
// The view builds itself from these tables; the skin gallery shows the same
// layout from them.
#pragma once

#include "platform/WinTypes.h"

#include <QPoint>
#include <QRect>
#include <QSize>

#include <span>

namespace view_layout {

// The view is a fixed 1024 x 768 surface.
constexpr int kViewWidth = 1024;
constexpr int kViewHeight = 768;

// A Windows-style rectangle (left, top)-(right, bottom), right and bottom
// outside, as a QRect.
constexpr QRect LR(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// Who a control's window belongs to: the view itself or one of the four mode
// panels (their buttons use panel coordinates and notify the view).
enum class Parent { View, LivePanel, PlaybackPanel, ControlPanel, EventPanel };

// One skin button: its id is also its strip bitmap and tooltip string.
struct SkinButtonEntry {
    UINT id;
    UINT message;  // what it posts (wParam the id, lParam a SkinButtonEvent)
    Parent parent;
    QRect rect;    // in the parent's client pixels
    bool enabled;  // as created
    bool visible;  // as created
};

// One text skin button (tab): bitmap is the strip id shared by a tab row.
struct TabEntry {
    UINT bitmap;
    UINT message;
    QRect rect;
    UINT captionId;  // string id of its caption
    bool vertical;   // caption runs bottom to top
};

// One bitmap slider; its id is also its message and tooltip string.
struct SliderEntry {
    UINT id;
    Parent parent;
    QPoint position;
    QSize size;
    int minimum;
    int maximum;
};

// The grid of one split size: origin of the grid and picture size of a pane.
struct PaneGrid {
    int x;
    int y;
    int width;
    int height;
};

// Every skin button of the view, in creation order.
std::span<const SkinButtonEntry> SkinButtons();
// The tree tabs (3401, 3402), the panel tabs (3090-3092) and the function
// tabs (3071-3074), by their message numbers.
std::span<const TabEntry> TreeTabs();
std::span<const TabEntry> PanelTabs();
std::span<const TabEntry> FunctionTabs();
// Volume (view), Time and Speed (Playback panel).
std::span<const SliderEntry> Sliders();
// The layout entry of a skin button id, null when the view has none.
const SkinButtonEntry* FindSkinButton(UINT id);

// The pane grid by split side 1-5 (panes per row and column); entry 0 is
// all zero.
const PaneGrid& PaneLayoutTable(int side);

// Frame bitmap 3001: the left strip (x 0-31) at (0, 0) and the strip from
// x 32 (278 wide) at (746, 0), both 768 high. Frame bitmap 3000: the strip
// (0, 0) 714 x 20 at (32, 0) and the strip (0, 20) 714 x 162 at (32, 606).
constexpr UINT kFrameTopBottomBitmap = 3000;
constexpr UINT kFrameSidesBitmap = 3001;
constexpr QRect kLeftStripSource(0, 0, 32, 768);
constexpr QPoint kLeftStripAt(0, 0);
constexpr QRect kRightStripSource(32, 0, 278, 768);
constexpr QPoint kRightStripAt(746, 0);
constexpr QRect kTopStripSource(0, 0, 714, 20);
constexpr QPoint kTopStripAt(32, 0);
constexpr QRect kBottomStripSource(0, 20, 714, 162);
constexpr QPoint kBottomStripAt(32, 606);

// The pane area and its colours (COLORREF).
constexpr QRect kPaneArea = LR(32, 20, 746, 606);
constexpr COLORREF kPaneAreaColor = 0x8E7154;
constexpr COLORREF kGridColor = 0x988A7A;
constexpr int kGridPenWidth = 2;

// The provider logo.
constexpr QRect kLogoRect(490, 630, 250, 24);

// The mode panels (bitmaps 3071-3074), one of them visible.
constexpr QRect kModePanelRect = LR(26, 630, 740, 726);
constexpr UINT kModePanelBitmaps[4] = {3071, 3072, 3073, 3074};

// The clock and bit-rate labels.
constexpr QRect kClockLabelRect = LR(790, 65, 990, 82);
constexpr QRect kBitRateLabelRect = LR(790, 467, 990, 484);
constexpr COLORREF kLabelTextColor = 0xC0C08E;
constexpr COLORREF kLabelBackColor = 0x482200;
constexpr int kLabelFontHeight = 12;
constexpr const char* kLabelFace = "Microsoft Sans Serif";
constexpr UINT kLabelControlId = 0xFFFF;

// The tree panel's place.
constexpr QRect kTreePanelRect(780, 84, 219, 380);

// Cursors: the view's own and the hand of clickable panes.
constexpr UINT kViewCursor = 1134;
constexpr UINT kHandCursor = 1133;

}  // namespace view_layout
