// What each DVR model and variant offers: cameras, audio inputs, sensors and
// alarm outputs, and the bits of the 16-bit channel masks they occupy. The
// model word of a DVR's information record chooses the row: its high byte is
// the model number (0-9), a non-zero low nibble selects the second variant.
#pragma once

#include "platform/WinTypes.h"

#include <cstdint>

enum DvrModelColumn : int {
    MODEL_CAMERAS = 0,
    MODEL_AUDIO_INPUTS,
    MODEL_SENSORS,
    MODEL_ALARM_OUTPUTS,
    MODEL_CAMERA_MASK,
    MODEL_SENSOR_MASK,
    MODEL_ALARM_MASK,
    kDvrModelColumns
};

constexpr int kDvrModels = 10;
constexpr int kDvrModelRows = kDvrModels * 2;

// Row model x 2 + variant.
extern const std::int32_t DvrModelTable[kDvrModelRows][kDvrModelColumns];

// The row index of a model word, -1 for a model number the table does not
// hold.
int DvrModelRowIndex(WORD modelWord);

// The row of a model word. A model number outside the table gives a row of
// zeros (no cameras, sensors or outputs) and a logged warning.
const std::int32_t* DvrModelRow(WORD modelWord);
