// The simulator's moving test picture: a drifting diagonal pattern, a
// bouncing bar, the camera number and a running clock, in YUV 4:2:0 with a
// tint of the camera's own.
#pragma once

#include "platform/WinTypes.h"

#include <string>

struct SimPicturePlanes {
    BYTE* y;
    BYTE* u;
    BYTE* v;
    int yStride;
    int uvStride;
    int width;
    int height;
};

// clockText: what the clock shows (digits, ':', '.', '-' and spaces).
void DrawSimTestPicture(const SimPicturePlanes& planes, int channel, long long frameNumber, const char* clockText);

// Reads back the first length characters of the clock line from a decoded
// picture of the test picture (Y plane only); a character not recognised
// reads '?'.
std::string ReadSimTestClock(const SimPicturePlanes& planes, int length);
