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

// The Log Viewer page: its First/Previous/Next/Last buttons (wParam the
// button id, lParam the skin button event), its Save button, and the Log
// Save dialog that went (posted to its owner when it is destroyed).
constexpr UINT UM_LOG_PAGE_BUTTON = WM_USER + 236;
constexpr UINT UM_LOG_SAVE_BUTTON = WM_USER + 237;
constexpr UINT UM_LOG_SAVE_CLOSED = WM_USER + 201;

// The rectangle over the video panes a page is shown at (view coordinates).
QRect RemoteSetupPageRect();
