// Messages among the open-file dialog and its tabs.
#pragma once

#include "platform/WinTypes.h"

// A tab list was double-clicked: take the chosen file as OK does.
constexpr UINT UM_OPENFILE_ACCEPT = WM_USER + 261;
// From the search timeline to its page: wParam = lParam = the new selected index.
constexpr UINT UM_TIMELINE_SELECT = WM_USER + 10;
// From the Event Search tab's worker to its page: wParam = the query's
// number; its rows are ready.
constexpr UINT UM_EVENT_SEARCH_DONE = WM_USER + 262;
