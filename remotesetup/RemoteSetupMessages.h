// Messages between the main view and its remote-setup pages, and the place
// the view gives a page.
#pragma once

#include "platform/WinTypes.h"

#include <QRect>

// Posted to a page: translate the texts and fill the controls.
constexpr UINT UM_PAGE_FILL = WM_USER + 211;
// Posted to a page: reload the controls from the view's configuration block.
constexpr UINT UM_CONFIG_BLOCK_CHANGED = WM_USER + 233;

// To a log-save progress dialog: wParam the percentage 0-100, 200 when
// finished, below 0 when it ended early. To the page that exports a log:
// wParam 200 when its export thread ended.
constexpr UINT UM_LOG_PROGRESS = WM_USER + 237;
constexpr int kLogProgressFinished = 200;

// A setup grid tells its page that a cell was stored or the selection moved:
// wParam the selected row, lParam the changed column (1-based), -1 when only
// the row selection changed, 0 after the "ALL" reset. Sent. (The same number
// as UM_CELL_COMMIT, which goes from an editor to its grid.)
constexpr UINT UM_SETTING_CHANGED = WM_USER + 232;
// The "ALL" button of a setup grid tells the grid its new check state:
// wParam 1 checked, 0 unchecked. Posted.
constexpr UINT UM_GRID_ALL_CHECK = WM_USER + 239;

// To the motion-area editor: place the motion area again for the selected
// camera (its resolution or area changed). Posted or sent.
constexpr UINT UM_MOTION_AREA_CHANGED = WM_USER + 234;
// To the motion-area editor, posted to itself: draw the picture again;
// lParam the camera.
constexpr UINT UM_PANE_REDRAW = WM_USER + 101;
// From the motion-area editor to its page after a drag: the page focuses
// its grid. Sent.
constexpr UINT UM_RESTORE_FOCUS = WM_USER;

// The Log Viewer page: its First/Previous/Next/Last buttons (wParam the
// button id, lParam the skin button event), its Save button, and the Log
// Save dialog that went (posted to its owner when it is destroyed).
constexpr UINT UM_LOG_PAGE_BUTTON = WM_USER + 236;
constexpr UINT UM_LOG_SAVE_BUTTON = WM_USER + 237;
constexpr UINT UM_LOG_SAVE_CLOSED = WM_USER + 201;

// The rectangle over the video panes a page is shown at (view coordinates).
QRect RemoteSetupPageRect();

// From the System Information page's sensor and output buttons to the page:
// wParam the button id (3801 + channel), lParam the skin button event.
constexpr UINT UM_SYSINFO_CHANNEL_BUTTON = WM_USER + 215;
constexpr UINT UM_SYSINFO_OUTPUT_BUTTON = WM_USER + 216;
