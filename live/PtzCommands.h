// The commands the PTZ pad, the preset and keypad pop-ups and the remote
// controller send: pure tables, so the buttons and the tests share them.
#pragma once

#include "platform/WinTypes.h"

// One PTZ command as CDvrSession::SendPtzCommand takes it (with the camera).
struct PtzCommand {
    int command = 0;
    int value = 0;
    bool operator==(const PtzCommand&) const = default;
};

// PTZ functions of the view (-1 none).
enum PtzFunction { kPtzNone = -1, kPtzPreset = 0, kPtzPanTilt = 1, kPtzZoom = 2, kPtzFocus = 3, kPtzIris = 4, kPtzAuxiliary = 5 };

constexpr UINT kFirstPadButton = 3110;  // 3110-3117: up, down, left, right, up-right, up-left, down-right, down-left
constexpr int kPtzStop = 14;
constexpr int kPtzPresetSave = 18;
constexpr int kPtzPresetMove = 19;

// Pad button padId (3110-3117) pressed (event 0) or released (1 clicked,
// 2 released outside) under the PTZ function.
PtzCommand PadCommand(int function, UINT padId, LPARAM event);
// The pad buttons a function enables, as a mask of bits 0-7 (3110 = bit 0).
unsigned PadButtonsEnabled(int function);
// Preset index 0-8 in mode 0 (move) or 1 (save).
PtzCommand PresetCommand(int mode, int preset);
// Key 0-8 (keys 1-9) of the Auxiliary keypad.
PtzCommand KeypadCommand(int key);

// ---- Remote controller
constexpr UINT kRcKeyBase = 3500;
constexpr UINT kRcAltKey = 3518;
constexpr UINT kRcReleaseKey = 3519;  // code 19: the held key was let go
// The code a remote-controller key id sends, -1 when it sends nothing. With
// Alt down codes 48-126 become code + 96 and every other key is dropped.
int RemoteKeyCode(UINT id, bool alt);
// The id whose code a held key repeats (id - 40 up to 3595, else id - 58).
UINT HeldKeyId(UINT id);
