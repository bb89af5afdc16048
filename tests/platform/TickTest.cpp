#include "platform/Tick.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

TEST(Tick, AdvancesInMillisecondsAndWrapsAt32Bits)
{
    const DWORD start = GetTickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const DWORD elapsed = GetTickCount() - start;
    EXPECT_GE(elapsed, 30u);
    EXPECT_LT(elapsed, 5000u);

    // The tick is the low 32 bits; a difference across the wrap stays right.
    EXPECT_EQ(TickFromMilliseconds(0x1'0000'0005ull), 5u);
    EXPECT_EQ(static_cast<DWORD>(TickFromMilliseconds(0x1'0000'0005ull) - TickFromMilliseconds(0xFFFF'FFFBull)), 10u);
}
