// A 32-bit millisecond tick from the monotonic clock. It wraps after about
// 49.7 days; differences taken as DWORD (later - earlier) stay right across
// the wrap.
#pragma once

#include "platform/WinTypes.h"

#include <cstdint>

DWORD GetTickCount();
// The tick for a monotonic time in milliseconds: its low 32 bits.
constexpr DWORD TickFromMilliseconds(std::uint64_t ms) { return static_cast<DWORD>(ms); }
