// The remote-setup pages by their place among the view's tabs.
#pragma once

class CRemoteSetupPage;

constexpr int kRemoteSetupPageCount = 8;

// A new page of that index (0 System Information ... 6 Schedule Setup,
// 7 Log Viewer), null for another index.
CRemoteSetupPage* NewRemoteSetupPage(int pageIndex);
