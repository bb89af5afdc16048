// Live sound end to end: a real session against the DVR simulator on
// 127.0.0.1 selects a camera's audio, the session makes its audio player,
// and the simulator's tone, coded the way each model sends it, reaches the
// output decoded sample for sample.
#include "FakeAudioOutput.h"
#include "LiveTestSupport.h"

#include "SimAdpcm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct Coding {
    BYTE audioCoding;
    BYTE model;
    const char* name;
};

class AudioSession : public LiveSession {
public:
    IAudioPlayer* Player()
    {
        CAutoLock lock(m_decoderLock);
        return m_audio;
    }
};

// The samples a decoder reproduces from the simulator's first records of a
// camera: the tone coded record by record, then decoded from the wire bytes
// by the simulator's own decoder.
std::vector<short> ExpectedSamples(const Coding& coding, int channel, int records)
{
    const bool ima = coding.audioCoding == 3;
    const bool oldModel = coding.model < 8;
    const int perRecord = ima ? 1024 : 2048;
    SimAdpcmState encoder = ima ? ImaAdpcmStartState() : OwnAdpcmPrimedState();
    SimAdpcmState decoder = encoder;
    std::vector<short> samples;
    for (int r = 0; r < records; ++r) {
        const std::vector<std::int16_t> tone = SimToneSamples(channel, static_cast<std::uint64_t>(r) * perRecord, perRecord);
        const std::vector<BYTE> wire = ima ? ImaAdpcmEncode(encoder, tone, oldModel) : OwnAdpcmEncode(encoder, tone);
        const std::vector<std::int16_t> decoded = SimAdpcmDecodeWire(decoder, wire, ima, oldModel);
        samples.insert(samples.end(), decoded.begin(), decoded.end());
    }
    return samples;
}

class AudioLoopbackTest : public ::testing::TestWithParam<Coding> {
protected:
    void SetUp() override
    {
        DvrSimConfig config;
        config.modelCode = GetParam().model;
        config.audioCoding = GetParam().audioCoding;
        config.installedMask = 0x00FF;
        simulator.SetConfig(config);
        SimLiveConfig live;
        live.framesPerSecond = 2;
        live.textSeconds = 0;
        simulator.Live().SetConfig(live);
        ASSERT_TRUE(simulator.Start());
    }

    FakeAudioOutputScope fake;
    CDvrSimulator simulator;
    AudioSession session;
};

}  // namespace

TEST_P(AudioLoopbackTest, TheSelectedCamerasSoundReachesTheOutputDecoded)
{
    const Coding coding = GetParam();
    ASSERT_TRUE(LoginAndStartLive(session, simulator));
    session.OpenLiveChannels(0x0006, 0x0006);
    ASSERT_TRUE(WaitUntil([&] { return session.Count(SEV_LIVE, 26, 0) == 2; }));
    EXPECT_EQ(session.GetStateFlags() & DSF_AUDIO_PLAYER, 0u);

    session.SelectAudioChannel(2, 0, 100);
    EXPECT_NE(session.GetStateFlags() & DSF_AUDIO_PLAYER, 0u);
    ASSERT_NE(session.Player(), nullptr);
    ASSERT_EQ(session.GetAudioChannel(0), 2);

    // Two records are written as they come; playing starts with the second.
    const std::size_t recordBytes = coding.audioCoding == 3 ? CAudioPlayer::kImaBlockBytes : CAudioPlayer::kOwnBlockBytes;
    ASSERT_TRUE(WaitUntil([&] { return fake.state->Written().size() >= 2 * recordBytes; }, 20000));
    EXPECT_TRUE(WaitUntil([&] { return session.Player()->IsPlaying(); }, 20000));
    const std::vector<BYTE> written = fake.state->Written();
    std::vector<short> got(recordBytes);
    std::memcpy(got.data(), written.data(), 2 * recordBytes);
    const std::vector<short> expected = ExpectedSamples(coding, 2, 2);
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_EQ(got, expected);
    // The tone is there: the first 300 ms of each second sound.
    EXPECT_GT(*std::max_element(got.begin(), got.begin() + 2000), 4000);

    // No camera: the sound stops and no stream is left.
    session.SelectAudioChannel(-1, 0, -1);
    EXPECT_FALSE(session.Player()->IsPlaying());
    EXPECT_EQ(session.Player()->QueuedBytes(), 0u);
    EXPECT_EQ(session.GetAudioChannel(0), -1);
}

INSTANTIATE_TEST_SUITE_P(Codings, AudioLoopbackTest,
                         ::testing::Values(Coding{0, 3, "DvrAdpcm"}, Coding{3, 3, "ImaOldModel"}, Coding{3, 8, "ImaNewModel"}),
                         [](const ::testing::TestParamInfo<Coding>& info) { return std::string(info.param.name); });
