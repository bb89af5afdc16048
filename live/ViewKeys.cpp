/*
 * Maps the view's keys to actions without the view: PageUp and PageDown step the volume within
 * 0-100, F1-F5 give split messages by camera count, and arrows give selection directions.
 */
#include "live/ViewKeys.h"

#include "controls/VirtualKeys.h"

#include <algorithm>

int SteppedVolume(int volume, WORD virtualKey)
{
    if (virtualKey == VK_PRIOR)
        return std::min(volume + 5, 100);
    if (virtualKey == VK_NEXT)
        return std::max(volume - 5, 0);
    return volume;
}

UINT SplitKeyMessage(WORD virtualKey, int cameras)
{
    static constexpr int kMoreThan[5] = {0, 1, 4, 9, 16};
    const int k = int(virtualKey) - VK_F1;
    // Example: F3 with 5 cameras gives k 2 and 5 > 4, so the result is 3018; with 4 cameras it is
    // 0.
    if (k < 0 || k >= 5 || cameras <= kMoreThan[k])
        return 0;
    return 3016 + UINT(k);
}

int ArrowKeyDirection(WORD virtualKey)
{
    switch (virtualKey) {
    case VK_LEFT: return 4;
    case VK_UP: return 2;
    case VK_RIGHT: return 5;
    case VK_DOWN: return 3;
    default: return -1;
    }
}
