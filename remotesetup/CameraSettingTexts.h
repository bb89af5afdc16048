// The texts of a camera's picture and PTZ settings as the Camera Setup page
// and its grid show them, in long (the information panel, the grid's long
// labels) or short form.
#pragma once

#include "platform/WinTypes.h"

#include <QString>

// The eleven steps "0%" to "100%" of brightness, contrast and saturation
// with the values they store.
constexpr int kImageSteps = 11;
extern const BYTE BrightnessSteps[kImageSteps];
extern const BYTE ContrastSteps[kImageSteps];
extern const BYTE SaturationSteps[kImageSteps];

// The step text of a stored value: index value / 25 for brightness, value /
// 12 for contrast and saturation (a value beyond the last step shows "100%").
QString BrightnessText(BYTE value);
QString ContrastText(BYTE value);
QString SaturationText(BYTE value);
// The step text of a step index 0-10.
QString ImageStepText(int step);
// "Off" for 0, "On" otherwise.
QString AgcText(BYTE value, bool longForm);
// The protocol name for 1-33; 0 "None" (long) or "N/A" (short); above 33
// "Unknown" (long) or "?" (short).
QString PtzControllerText(BYTE value, bool longForm);
// The PTZ port values of a model: model 7 keeps 0 External and 1 Internal,
// the others 1 External and 2 Internal.
BYTE ExternalPtzPort(int model);
// "External" / "Ext." or "Internal" / "Int.".
QString PtzPortChoiceText(bool internal, bool longForm);
// The port choice a value means in the model's coding; another value
// "Unknown" (long) or "?" (short).
QString PtzPortText(int model, BYTE value, bool longForm);
