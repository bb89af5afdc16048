// Message numbers, notification records and drawing flags shared by the
// skinned controls and their owners.
#pragma once

#include "platform/WinTypes.h"

// The lParam of a skin button's message.
enum SkinButtonEvent : LPARAM {
    kSkinButtonPressed = 0,   // the left button went down on it
    kSkinButtonClicked = 1,   // released inside the button's shape
    kSkinButtonReleased = 2,  // released without a click (left while pressed, or released outside)
};

// Resource ids the controls use themselves.
constexpr UINT IDC_SKIN_HAND = 1133;  // the hand cursor of skin buttons and sliders

// A notification from a control to its owner: SendMessage(owner, WM_NOTIFY,
// control id, pointer to a record that starts with this header).
constexpr UINT WM_NOTIFY = 0x004E;
struct NotifyHeader {
    HWND hwndFrom = 0;   // the sender
    UINT idFrom = 0;     // the control id concerned
    UINT code = 0;       // the notification code
};

// Text flags of DrawWinText, with the values the program stores.
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_NOPREFIX = 0x0800;
constexpr UINT DT_END_ELLIPSIS = 0x8000;

// Alignment styles of static controls.
constexpr UINT SS_LEFT = 0x0000;
constexpr UINT SS_CENTER = 0x0001;
constexpr UINT SS_RIGHT = 0x0002;

// Show commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOW = 5;
