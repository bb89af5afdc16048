// Live data under load: the simulator streams 16 cameras at 30 pictures a
// second with sound and texts; every record it sends must reach its
// decoder (or the audio player) whole, with a matching trailer, and the
// session must end cleanly. The short run is part of the ordinary tests
// (and runs under AddressSanitizer); the 30-second run is started by hand:
//
//   kuv_test_dvrlib --gtest_also_run_disabled_tests --gtest_filter='LiveSoak.*Thirty*'
#include "LiveTestSupport.h"

#include "CSimLiveServer.h"

#include <gtest/gtest.h>

namespace {

// Counts what reaches it and checks each record's trailer in place.
struct SoakTally {
    std::atomic<std::uint64_t> video[16] = {};
    std::atomic<std::uint64_t> textForAll{0};    // deliveries of 0xD0 records
    std::atomic<std::uint64_t> textForOne{0};
    std::atomic<std::uint64_t> audio{0};
    std::atomic<std::uint64_t> badTrailers{0};
    std::atomic<std::uint64_t> bytes{0};
};

class CountingDecoder : public IChannelDecoder {
public:
    CountingDecoder(int channel, SoakTally& tally) : m_channel(channel), m_tally(tally) {}

    void DecodeVideo(FrameHeader* header, BYTE* payload, int) override
    {
        const WORD words = header->WireWords();
        // Header and data lie one behind the other in the connection's buffer.
        if (reinterpret_cast<BYTE*>(header) + FrameHeader::kSize != payload || header->channel != m_channel
            || !FrameTrailerMatches(reinterpret_cast<const BYTE*>(header), words))
            ++m_tally.badTrailers;
        ++m_tally.video[m_channel];
        m_tally.bytes += FrameHeader::RecordSize(words);
    }
    int SetTextRecord(FrameHeader* header, const BYTE*) override
    {
        ++(header->IsTextForAll() ? m_tally.textForAll : m_tally.textForOne);
        return header->length;
    }
    void SetAudioFlag(bool) override {}

private:
    int m_channel;
    SoakTally& m_tally;
};

class CountingAudioPlayer : public IAudioPlayer {
public:
    explicit CountingAudioPlayer(SoakTally& tally) : m_tally(tally) {}
    DWORD QueuedBytes() const override { return 0; }
    int AudioRequests() override { return 0; }
    int Feed(WORD words, const BYTE* data) override
    {
        // Every byte of the data is there to read.
        BYTE sum = 0;
        for (DWORD n = 0; n < 4u * words; ++n)
            sum ^= data[n];
        (void)sum;
        ++m_tally.audio;
        m_last = DvrTickCount();
        return 1;
    }
    void Reset() override {}
    void SetVolume(int) override {}
    bool IsPlaying() const override { return true; }
    DWORD LastAudioTick() const override { return m_last; }
    void MarkAudioTime(DWORD tick) override { m_last = tick; }

private:
    SoakTally& m_tally;
    std::atomic<DWORD> m_last{0};
};

class SoakSession : public LiveSession {
public:
    void Equip()
    {
        CAutoLock lock(m_decoderLock);
        for (int c = 0; c < kChannels; ++c)
            m_decoders[0][c] = new CountingDecoder(c, tally);
        m_audio = new CountingAudioPlayer(tally);
        SetFlags(DSF_AUDIO_PLAYER);
    }
    SoakTally tally;
};

void RunSoak(int seconds)
{
    DvrSimConfig config;
    config.installedMask = 0xFFFF;
    CDvrSimulator simulator(config);
    SimLiveConfig live;
    live.format = 1;  // 352 x 144 keeps the simulator's encoding cheap
    live.framesPerSecond = 30;
    live.audioMask = 0xFFFF;
    live.textSeconds = 1;
    live.autoStream = false;
    simulator.Live().SetConfig(live);
    ASSERT_TRUE(simulator.Start());

    SoakSession session;
    ASSERT_TRUE(LoginAndStartLive(session, simulator));
    session.Equip();
    session.SetOpenChannels(0xFFFF, 0);
    ASSERT_TRUE(session.SetLiveStreamMask(0xFFFF));
    ASSERT_TRUE(WaitUntil([&] { return session.Count(SEV_LIVE, 26, 0) == 2; }));
    session.SelectAudioChannel(5, 0, -1);
    ASSERT_TRUE(WaitUntil([&] { return session.Count(SEV_LIVE, 26, 0) == 3; }));
    session.TakeReceivedBytes();

    live.autoStream = true;
    simulator.Live().SetConfig(live);
    // The run lasts its seconds and carries at least its load: a busy
    // machine (the simulator skips pictures when it falls behind) takes
    // longer for the same load.
    const std::uint64_t leastPictures = 16u * 5u * unsigned(seconds), leastSounds = 2u * unsigned(seconds);
    PumpFor(seconds * 1000);
    ASSERT_TRUE(WaitUntil([&] {
        const CSimLiveServer::Counts sending = simulator.Live().SentCounts();
        return sending.video >= leastPictures && sending.audio >= leastSounds;
    }, 60000));
    live.autoStream = false;
    simulator.Live().SetConfig(live);
    // Everything sent is written; then everything written is taken.
    ASSERT_TRUE(WaitUntil([&] { return simulator.Live().Flush(0); }, 20000));
    const CSimLiveServer::Counts sent = simulator.Live().SentCounts();
    const SoakTally& got = session.tally;
    auto videoTotal = [&] {
        std::uint64_t n = 0;
        for (const auto& v : got.video)
            n += v;
        return n;
    };
    ASSERT_TRUE(WaitUntil([&] {
        return videoTotal() == sent.video && got.audio == sent.audio && got.textForAll / 16 + got.textForOne == sent.text;
    }, 20000)) << videoTotal() << " of " << sent.video << " pictures, " << got.audio << " of " << sent.audio << " sound records";
    PumpFor(50);

    EXPECT_EQ(sent.dropped, 0u);
    EXPECT_EQ(sent.other, 0u);
    ::testing::Test::RecordProperty("pictures", static_cast<int>(sent.video));
    EXPECT_GE(sent.video, leastPictures);
    for (int c = 0; c < 16; ++c)
        EXPECT_EQ(got.video[c], sent.videoPerChannel[c]) << "camera " << c;
    EXPECT_EQ(videoTotal(), sent.video);
    EXPECT_EQ(got.badTrailers, 0u);
    EXPECT_EQ(got.audio, sent.audio);
    EXPECT_GE(got.audio, leastSounds);
    // A text for all cameras reaches 16 decoders; one for a camera reaches one.
    EXPECT_EQ(got.textForAll % 16, 0u);
    EXPECT_EQ(got.textForAll / 16 + got.textForOne, sent.text);
    // Every byte sent is counted, beside the control replies.
    EXPECT_GE(session.TakeReceivedBytes(), static_cast<int>(sent.bytes));
    EXPECT_EQ(session.Count(SEV_LIVE, 0, SR_DISCONNECTED), 0);

    session.CloseAll();
    EXPECT_EQ(session.GetStateFlags(), 0u);
}

}  // namespace

TEST(LiveSoak, SixteenChannelsForAFewSeconds)
{
    RunSoak(3);
}

TEST(LiveSoak, DISABLED_SixteenChannelsForThirtySeconds)
{
    RunSoak(30);
}
