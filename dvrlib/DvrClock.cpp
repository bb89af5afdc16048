/*
 * Returns the tick from an atomically swappable function pointer, falling back to GetTickCount
 * when none is set.
 */
#include "dvrlib/DvrClock.h"

#include "platform/Tick.h"

#include <atomic>

namespace {

std::atomic<DWORD (*)()> g_tickSource{nullptr};

}  // namespace

DWORD DvrTickCount()
{
    DWORD (*source)() = g_tickSource.load();
    return source ? source() : GetTickCount();
}

void SetDvrTickSource(DWORD (*source)())
{
    g_tickSource.store(source);
}
