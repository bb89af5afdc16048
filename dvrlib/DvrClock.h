// The millisecond tick the DVR library measures its own time-outs with (the
// live audio watchdog, the audio player's time of last sound). It is the
// platform tick unless a test puts a clock of its own in its place.
#pragma once

#include "platform/WinTypes.h"

DWORD DvrTickCount();
// Replaces the tick source; null restores the platform tick. Thread-safe.
void SetDvrTickSource(DWORD (*source)());
