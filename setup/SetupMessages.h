// Messages between the setup dialog, its pages and the setup tree panes.
#pragma once

#include "platform/WinTypes.h"

// Sent to a page that already exists when its tree item is chosen again,
// before it is shown (wParam 0, lParam 0): the page brings itself up to date.
constexpr UINT UM_TREE_REFRESH = WM_USER + 210;
// The same number sent to the setup dialog itself with lParam 1 (posted by the
// Option page after a language change): every page goes, a new Option page
// stands alone and Cancel reads "Close".
constexpr UINT UM_SETUP_RESET = WM_USER + 210;
// Posted by the Option page after a language change to the view's page window
// and its File Information panel: translate and fill yourself again.
constexpr UINT UM_PAGE_FILL = WM_USER + 211;

// From a setup tree pane to its page; lParam is always the pane's handle.
constexpr UINT UM_SETUPTREE_RCLICK = WM_USER + 205;        // wParam the node (made the selected node)
constexpr UINT UM_SETUPTREE_SELCHANGED = WM_USER + 206;    // wParam the new node
constexpr UINT UM_SETUPTREE_ENDLABELEDIT = WM_USER + 207;  // wParam NMTVDISPINFO* (text null: cancelled)
constexpr UINT UM_SETUPTREE_BEGINDRAG = WM_USER + 208;     // wParam the dragged node
constexpr UINT UM_SETUPTREE_KEYDOWN = WM_USER + 209;       // wParam the virtual key
