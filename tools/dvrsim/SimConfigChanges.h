// What a configuration write changed, in words for the simulator's log:
// "system name "KUV-SIM" -> "Lobby", time zone, title of camera 2 "CAM 02"
// -> "Gate", record settings of cameras 1, 3". Per-camera and per-sensor
// fields name the numbers (from 1) that changed; texts show both values.
#pragma once

#include "dvrlib/DvrRecords.h"

#include <string>

namespace SimConfigChanges {

// Fields of the system part (1,024 bytes, host order) that differ.
std::string System(const BYTE* before, const BYTE* after);
// Fields of the camera part (4,096 bytes, host order) that differ.
std::string Camera(const BYTE* before, const BYTE* after);

}  // namespace SimConfigChanges
