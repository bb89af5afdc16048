// Words for what a client asked the simulated DVR to do, for its log.
#pragma once

#include "platform/WinTypes.h"

#include <string>

namespace SimCommandNames {

// A PTZ command {command, value}: "pan/tilt up (speed 2)", "stop", "save
// preset 3", "go to preset 1", "auxiliary key 4", or "command 40, value 1"
// for one the DVR does not know.
std::string Ptz(BYTE command, BYTE value);
// A remote-controller key code: "Search (91)", "digit 5 (53)", "up, held
// (38)", "Alt+Record (174)", or "code 200" for one the DVR does not know.
std::string RemoteKey(BYTE code);
// Numbers from 1 of the set bits of a mask, ranges joined: "1-4, 6";
// "none" for 0.
std::string Numbers(DWORD mask, int bits = 16);

}  // namespace SimCommandNames
