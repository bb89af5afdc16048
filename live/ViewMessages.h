// Messages of the main view that other windows post or send to it.
#pragma once

#include "platform/WinTypes.h"

// wParam 1 enables the PTZ function buttons, 0 disables them (the pad is
// disabled in both cases).
constexpr UINT UM_PTZ_CONTROLS = WM_USER + 104;
