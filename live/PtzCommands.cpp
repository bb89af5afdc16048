/*
 * Turns button ids and events into PTZ command and value pairs, and remote-controller ids into key
 * codes, by fixed arithmetic with no state.
 */
#include "live/PtzCommands.h"

#include "controls/ControlDefs.h"

PtzCommand PadCommand(int function, UINT padId, LPARAM event)
{
    constexpr int kPadValue = 2;
    // Both kinds of release send the stop command with the same value.
    if (event != kSkinButtonPressed)
        return {kPtzStop, kPadValue};
    const int id = int(padId);
    switch (function) {
    case kPtzZoom:
    case kPtzFocus:
        // Examples: zoom 3110 and 3111 give 8 and 9, focus 3112 and 3113 give 10 and 11, and iris
        // 3112 and 3113 give 12 and 13; these are the buttons PadButtonsEnabled leaves on.
        // Pan/tilt 3110-3117 gives 0-7.
        return {id - 3102, kPadValue};
    case kPtzIris:
        return {id - 3100, kPadValue};
    default:
        return {id - int(kFirstPadButton), kPadValue};
    }
}

unsigned PadButtonsEnabled(int function)
{
    switch (function) {
    case kPtzPanTilt: return 0xFF;
    case kPtzZoom: return 0x03;
    case kPtzFocus:
    case kPtzIris: return 0x0C;
    default: return 0;
    }
}

PtzCommand PresetCommand(int mode, int preset)
{
    return {mode == 1 ? kPtzPresetSave : kPtzPresetMove, preset};
}

PtzCommand KeypadCommand(int key)
{
    static constexpr int kKeys[9] = {20, 21, 22, 23, 24, 25, 26, 32, 33};
    if (key < 0 || key > 8)
        return {};
    return {kKeys[key], 1};
}

int RemoteKeyCode(UINT id, bool alt)
{
    if (id < kRcKeyBase || id > kRcKeyBase + 255)
        return -1;
    const int code = int(id - kRcKeyBase);
    if (!alt)
        return code;
    // Example: id 3548 gives code 48, and 144 with Alt. Id 3540 gives 40, and -1 with Alt.
    return code >= 48 && code <= 126 ? code + 96 : -1;
}

UINT HeldKeyId(UINT id)
{
    // Example: 3590 gives 3550, and 3600 gives 3542.
    return id <= 3595 ? id - 40 : id - 58;
}
