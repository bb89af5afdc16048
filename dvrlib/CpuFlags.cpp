/*
 * Detects the processor's instruction sets once through FFmpeg's av_get_cpu_flags and maps them
 * onto the library's CPU_FLAG bits. It hands them out either as those bits or converted to
 * libpostproc capability bits. GetCpuFlags and PostprocCpuCaps both run the detection first, so
 * callers need no particular call order.
 */
#include "dvrlib/CpuFlags.h"

#include <mutex>

extern "C" {
#include <libavutil/cpu.h>
#include <libpostproc/postprocess.h>
}

namespace {

std::once_flag g_detectOnce;
DWORD g_cpuFlags = 0;

} // namespace

void DetectCpu()
{
    // call_once runs the lambda at most once; threads that arrive while it runs wait until
    // g_cpuFlags has been written.
    std::call_once(g_detectOnce, [] {
        const int av = av_get_cpu_flags();
        DWORD flags = 0;
        if (av & AV_CPU_FLAG_MMX)
            flags |= CPU_FLAG_MMX;
        if (av & AV_CPU_FLAG_MMXEXT)
            flags |= CPU_FLAG_MMX2;
        if (av & AV_CPU_FLAG_3DNOW)
            flags |= CPU_FLAG_3DNOW;
        if (av & AV_CPU_FLAG_3DNOWEXT)
            flags |= CPU_FLAG_3DNOWEXT;
        if (av & AV_CPU_FLAG_SSE)
            flags |= CPU_FLAG_SSE;
        if (av & AV_CPU_FLAG_SSE2)
            flags |= CPU_FLAG_SSE2;
        g_cpuFlags = flags;
    });
}

DWORD GetCpuFlags()
{
    DetectCpu();
    return g_cpuFlags;
}

int PostprocCpuCaps()
{
    const DWORD flags = GetCpuFlags();
    // Only MMX, MMX2 and 3DNow are passed on; 3DNOWEXT, SSE and SSE2 have no counterpart here and
    // are dropped.
    unsigned caps = 0;
    if (flags & CPU_FLAG_MMX)
        caps |= PP_CPU_CAPS_MMX;
    if (flags & CPU_FLAG_MMX2)
        caps |= PP_CPU_CAPS_MMX2;
    if (flags & CPU_FLAG_3DNOW)
        caps |= PP_CPU_CAPS_3DNOW;
    return static_cast<int>(caps);
}
