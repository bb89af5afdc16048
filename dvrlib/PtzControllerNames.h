// The PTZ controllers a DVR drives, by the controller byte of a camera.
#pragma once

// Index 0 is "N/A" (no controller), 1-33 the protocols; a byte above
// kPtzControllerCount - 1 names no controller in the list.
constexpr int kPtzControllerCount = 34;
extern const char* const PtzControllerNames[kPtzControllerCount];
