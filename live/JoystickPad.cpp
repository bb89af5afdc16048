/*
 * Maps a stick position to a PTZ pad direction and steps the PTZ function round 1-4. Both are pure
 * functions with no shared state.
 */
#include "live/JoystickPad.h"

int JoystickPadDirection(int x, int y)
{
    // An axis counts only at 500 or more either way, so small deflections give -1. Diagonals are
    // tested first, so (600, -700) gives 4, not 3.
    const bool right = x >= 500, left = x <= -500, down = y >= 500, up = y <= -500;
    if (right && up)
        return 4;
    if (right && down)
        return 6;
    if (left && up)
        return 5;
    if (left && down)
        return 7;
    if (right)
        return 3;
    if (left)
        return 2;
    if (down)
        return 1;
    if (up)
        return 0;
    return -1;
}

int SteppedPtzFunction(int function, bool forward)
{
    // -1 is treated as 0, so forward from -1 gives 1, and backward from 1 reaches 0 and wraps to
    // 4.
    const int from = function < 0 ? 0 : function;
    const int to = from + (forward ? 1 : -1);
    return to < 1 ? 4 : to > 4 ? 1 : to;
}
