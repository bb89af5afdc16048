// The processor's multimedia instruction sets, as the picture code needs them.
#pragma once

#include "platform/WinTypes.h"

// Bits of GetCpuFlags().
constexpr DWORD CPU_FLAG_MMX = 0x01;
constexpr DWORD CPU_FLAG_MMX2 = 0x02;      // extended MMX (SSE integer instructions)
constexpr DWORD CPU_FLAG_3DNOW = 0x04;
constexpr DWORD CPU_FLAG_3DNOWEXT = 0x08;
constexpr DWORD CPU_FLAG_SSE = 0x10;
constexpr DWORD CPU_FLAG_SSE2 = 0x20;

// Runs FFmpeg's processor detection once per process (later calls do
// nothing) and keeps the result. Thread-safe.
void DetectCpu();

// The flags found by DetectCpu() (run on first use). 0 on processors
// without these instruction sets. Thread-safe.
DWORD GetCpuFlags();

// The MMX, MMX2 and 3DNow capabilities of GetCpuFlags() in libpostproc's
// own flag form (PP_CPU_CAPS_...).
int PostprocCpuCaps();
