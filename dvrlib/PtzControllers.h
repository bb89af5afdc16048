// The PTZ controller protocols a DVR drives, by the controller byte of a
// camera (camera part byte 1908 + n): 0 none, 1 to 33 the protocols below.
#pragma once

constexpr int kPtzControllerCount = 33;

// The protocol name of a controller byte 1-33; null for 0 and for values
// outside the list.
const char* PtzControllerName(int value);
