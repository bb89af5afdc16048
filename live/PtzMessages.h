// Messages of the PTZ pop-ups and the remote controller to themselves (their
// buttons post them with wParam the button id and lParam a SkinButtonEvent).
#pragma once

#include "platform/WinTypes.h"

// Preset pop-up: a preset button (3873-3881) and a mode button (3871, 3872).
constexpr UINT UM_PRESET_BUTTON = WM_USER + 262;
constexpr UINT UM_PRESET_MODE = WM_USER + 263;
// Keypad pop-up: a key (3873-3881).
constexpr UINT UM_PTZ_KEY = WM_USER + 264;
// Remote controller: a key (acts on lParam 1), a key that sends the code of
// id + 2, and a key held to repeat (lParam 0 pressed, 1 or 2 released).
constexpr UINT UM_RC_KEY = WM_USER + 230;
constexpr UINT UM_RC_KEY_PLUS2 = WM_USER + 231;
constexpr UINT UM_RC_KEY_REPEAT = WM_USER + 232;
