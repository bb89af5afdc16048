// What the view's keys do, apart from the view itself.
#pragma once

#include "platform/WinTypes.h"

// The volume after PageUp (VK_PRIOR, +5) or PageDown (VK_NEXT, -5), kept
// within 0-100; any other key leaves it as it is.
int SteppedVolume(int volume, WORD virtualKey);

// The split button message (3016-3020) F1-F5 posts for a target with that
// many cameras: F1 for 1 or more, F2 for 2 or more, F3 for 5, F4 for 10 and
// F5 for 17; 0 for a key that posts nothing.
UINT SplitKeyMessage(WORD virtualKey, int cameras);

// The selection move (MoveSelection's direction) of an arrow key, -1 for
// any other key.
int ArrowKeyDirection(WORD virtualKey);
