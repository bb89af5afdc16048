/*
 * Milliseconds from CLOCK_MONOTONIC, with nanoseconds truncated, cut to their low 32 bits.
 */
#include "platform/Tick.h"

#include <ctime>

DWORD GetTickCount()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return TickFromMilliseconds(static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u);
}
