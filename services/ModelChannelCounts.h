// What each DVR model offers: cameras, audio inputs, sensors and alarm
// outputs, with their masks. The model word of the DVR's information record
// chooses the entry: its high byte is the model code (0-9), a non-zero low
// nibble selects the model's second variant.
#pragma once

#include "platform/WinTypes.h"

struct ModelCounts {
    DWORD cameras = 0;
    DWORD audioInputs = 0;
    DWORD sensors = 0;
    DWORD alarmOutputs = 0;
    DWORD cameraMask = 0;
    DWORD sensorMask = 0;
    DWORD outputMask = 0;
};

// The entry of a model word, read from the DVR model table; all zero for a
// model code outside 0-9 (a DVR this program does not know offers nothing).
const ModelCounts& ModelChannelCounts(WORD modelWord);
