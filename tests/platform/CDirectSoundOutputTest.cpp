// The sound output on a machine without a sound device (as CI runs): its
// streams still take, queue and drain bytes as a device would play them,
// and nothing is reported as an error.
#include "platform/CDirectSoundOutput.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <vector>

TEST(CDirectSoundOutputTest, StreamsQueueExactlyWhatWasWrittenUntilPlayed)
{
    CDirectSoundOutput output;
    EXPECT_EQ(output.CreateStream(8000, 1, 16, 40 * 4096), -1);  // not created yet
    ASSERT_TRUE(output.Create(true));
    const int slot = output.CreateStream(8000, 1, 16, 40 * 4096);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(output.QueuedBytes(slot), 0u);

    // Nothing plays before Play: the queue is what was written, up to the size.
    const std::vector<BYTE> block(4096, 0x11);
    for (int n = 0; n < 39; ++n)
        ASSERT_EQ(output.Write(slot, block.data(), 4096), 4096u);
    EXPECT_EQ(output.QueuedBytes(slot), 39u * 4096);
    EXPECT_EQ(output.Write(slot, block.data(), 4096), 4096u);
    EXPECT_EQ(output.Write(slot, block.data(), 4096), 0u);
    EXPECT_EQ(output.QueuedBytes(slot), 40u * 4096);

    // Stop drops it all; the ring takes a full buffer again across its end.
    output.Stop(slot);
    EXPECT_EQ(output.QueuedBytes(slot), 0u);
    std::vector<BYTE> big(40 * 4096 + 100, 0x22);
    EXPECT_EQ(output.Write(slot, big.data(), static_cast<DWORD>(big.size())), 40u * 4096);

    // A stream is at least a second long.
    const int small = output.CreateStream(8000, 1, 16, 100);
    ASSERT_GE(small, 0);
    EXPECT_NE(small, slot);
    std::vector<BYTE> second(20000, 0);
    EXPECT_EQ(output.Write(small, second.data(), static_cast<DWORD>(second.size())), 16000u);

    output.SetVolume(slot, -20000);
    EXPECT_EQ(output.GetVolume(slot), -10000);
    output.ReleaseStream(small);
    EXPECT_EQ(output.QueuedBytes(small), 0u);
    EXPECT_EQ(output.Write(small, second.data(), 10), 0u);
}

TEST(CDirectSoundOutputTest, APlayingStreamDrainsWithOrWithoutADevice)
{
    CDirectSoundOutput output;
    ASSERT_TRUE(output.Create(true));
    const int slot = output.CreateStream(8000, 1, 16, 16000);
    ASSERT_GE(slot, 0);
    std::vector<BYTE> sound(16000, 0);
    ASSERT_EQ(output.Write(slot, sound.data(), 16000), 16000u);
    ASSERT_TRUE(output.Play(slot, true));
    // A second of sound is played within a generous wait.
    EXPECT_TRUE(WaitUntil([&] { return output.QueuedBytes(slot) < 8000; }, 20000));
    EXPECT_TRUE(WaitUntil([&] { return output.QueuedBytes(slot) == 0; }, 20000));
}
