// Road test of playback sound: a session plays a recording of the simulator
// on loopback at normal speed with the sound of camera 1 chosen, in both
// codings. The output plays its queue away at the real rate. The sound
// reaches the output decoded sample for sample, and at every picture of
// camera 1 after the first second the sound being heard is within 400 ms
// of the picture shown.
#include "FakeAudioOutput.h"
#include "PlaybackTestSupport.h"

#include "SimAdpcm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

struct Coding {
    BYTE audioCoding;
    BYTE model;
    const char* name;
};

// Taken at a decoded picture of camera 1 while the sound plays.
struct SyncSample {
    int frame = 0;                // the picture's frame counter
    std::uint64_t played = 0;     // bytes the output has played
    long estimateMs = 0;          // the sound's time as the pacing computes it
};

class SoundSession : public PlaybackTestSession {
public:
    int UserDefine(int id, int group, int sub, int p1, int p2, LPARAM p3) override
    {
        // On the frame thread, the decoder lock held.
        if (group == SEV_FRAME && sub == 33 && p1 == 0)
            TakeSample();
        return PlaybackTestSession::UserDefine(id, group, sub, p1, p2, p3);
    }

    void Watch(std::shared_ptr<FakeAudioState> output)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_output = std::move(output);
    }
    std::vector<SyncSample> Samples() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_samples;
    }
    int LastFrame() const { return m_lastFrame.load(); }
    IAudioPlayer* Player()
    {
        CAutoLock lock(m_decoderLock);
        return m_audio;
    }

private:
    void TakeSample()
    {
        const std::string counter = PictureCounter(0);
        if (counter.find('?') != std::string::npos)
            return;
        const int frame = std::atoi(counter.c_str());
        m_lastFrame = frame;
        CPlaybackIndex* index = Index();
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_output || !m_audio || !m_audio->IsPlaying() || !index || m_audioChannel[1] == -1 || !m_frameThread)
            return;
        const long endMs = m_frameThread->AudioEndMs();
        if (endMs < 0)
            return;
        SyncSample sample;
        sample.frame = frame;
        sample.played = m_output->Played();
        // As the pacing computes it: where the queued sound ends, less what
        // is queued.
        sample.estimateMs = endMs - static_cast<long>(m_audio->QueuedBytes() / CFrameThread::kAudioBytesPerMs);
        m_samples.push_back(sample);
    }

    mutable std::mutex m_mutex;
    std::shared_ptr<FakeAudioState> m_output;
    std::vector<SyncSample> m_samples;
    std::atomic<int> m_lastFrame{-1};
};

class PlaybackSoundRoadTest : public SimPlaybackFixture<SoundSession>, public ::testing::WithParamInterface<Coding> {
protected:
    void SetUp() override
    {
        config.audioCoding = GetParam().audioCoding;
        config.modelCode = GetParam().model;
        fake.state->SetDraining(true);
        session.Watch(fake.state);
        SimPlaybackFixture<SoundSession>::SetUp();
    }

    // The samples a decoder starting where the player starts makes of these
    // audio records of the recording, in order, as many whole records as
    // give at most limit samples.
    std::vector<short> ReferenceDecode(const SimRecordings::Recording& recording, const std::vector<long>& entries,
                                       std::size_t limit) const
    {
        const bool ima = GetParam().audioCoding == 3;
        const bool oldModel = GetParam().model < 8;
        SimAdpcmState decoder = ima ? ImaAdpcmStartState() : OwnAdpcmPrimedState();
        std::vector<short> samples;
        for (const long entry : entries) {
            const PlaybackIndexEntry& e = session.Index()->Entry(static_cast<DWORD>(entry));
            const DWORD words = ReadBE16(&recording.bytes[e.offset + 2]);
            const std::vector<BYTE> wire(recording.bytes.begin() + e.offset + FrameHeader::kSize,
                                         recording.bytes.begin() + e.offset + FrameHeader::kSize + 4 * words);
            const std::vector<std::int16_t> decoded = SimAdpcmDecodeWire(decoder, wire, ima, oldModel);
            if (samples.size() + decoded.size() > limit)
                break;
            samples.insert(samples.end(), decoded.begin(), decoded.end());
        }
        return samples;
    }

    FakeAudioOutputScope fake;
};

}  // namespace

TEST_P(PlaybackSoundRoadTest, SoundOfCameraOnePlaysDecodedAndWithinFourHundredMsOfItsPictures)
{
    const Coding coding = GetParam();
    ASSERT_TRUE(OpenRecording("REC00001"));
    // The recording says how its sound is coded.
    EXPECT_EQ(session.Index()->Info().bytes[2], coding.audioCoding);
    session.SetPlaySpeed(CFrameThread::kNormalSpeed);
    // The camera streams before its sound can be chosen.
    ASSERT_TRUE(session.SetPlaybackChannels(0xF, -1));
    session.SelectAudioChannel(0, 1, 100);
    ASSERT_EQ(session.AudioKind(), PEK_AUDIO);
    ASSERT_NE(session.GetStateFlags() & DSF_AUDIO_PLAYER, 0u);
    ASSERT_TRUE(session.SetPlaybackChannels(0xF, PM_PLAY));

    // Up to the seventh second: the sound stops with the recording's end.
    constexpr int kLastFrame = 7 * SimRecordings::kFramesPerSecond;
    ASSERT_TRUE(WaitUntil([&] { return session.LastFrame() >= kLastFrame; }, 60000));
    const std::vector<SyncSample> samples = session.Samples();
    const std::vector<BYTE> written = fake.state->Written();
    const std::vector<long> requested = RequestedEntries();
    int stops = 0;
    {
        std::lock_guard<std::mutex> lock(fake.state->mutex);
        stops = fake.state->stops;
    }
    const std::uint64_t starved = fake.state->Starved();
    ASSERT_TRUE(session.SetPlaybackChannels(0xF, PM_PAUSE));
    WaitUntil([&] { return session.Pending() == 0; });

    auto* player = dynamic_cast<CAudioPlayer*>(session.Player());
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->IsIma(), coding.audioCoding == 3);
    // The sound played without a restart and never ran dry.
    EXPECT_EQ(stops, 0);
    EXPECT_EQ(starved, 0u);

    // The audio records asked for, in order: all of camera 1's track, one
    // after another from where the sound started.
    std::vector<long> audio;
    for (const long entry : requested) {
        if (entry >= 0 && session.Index()->Entry(static_cast<DWORD>(entry)).kind >= 64 &&
            session.Index()->Entry(static_cast<DWORD>(entry)).kind < 80)
            audio.push_back(entry);
    }
    ASSERT_GE(audio.size(), 2u);
    std::vector<long> track;
    for (DWORD e = 0; e < session.Index()->EntryCount(); ++e) {
        if (session.Index()->Entry(e).kind == 64)
            track.push_back(static_cast<long>(e));
    }
    const auto first = std::find(track.begin(), track.end(), audio.front());
    ASSERT_TRUE(first != track.end());
    for (std::size_t n = 0; n < audio.size(); ++n) {
        ASSERT_LT(first - track.begin() + static_cast<std::ptrdiff_t>(n), static_cast<std::ptrdiff_t>(track.size()));
        EXPECT_EQ(audio[n], *(first + static_cast<std::ptrdiff_t>(n))) << "audio request " << n;
    }

    // Decoded sample for sample.
    const SimRecordings::Recording recording = SimRecordings::MakeRecording(1, config);
    const std::vector<short> expected = ReferenceDecode(recording, audio, written.size() / sizeof(short));
    ASSERT_FALSE(expected.empty());
    std::vector<short> got(expected.size());
    std::memcpy(got.data(), written.data(), got.size() * sizeof(short));
    EXPECT_EQ(got, expected);

    // The sound heard: from the first record's time on, as much as played.
    const int perSecond = SimRecordings::AudioRecordsPerSecond(coding.audioCoding);
    const long firstRecord = static_cast<long>(first - track.begin());
    const long startMs = firstRecord * 1000 / perSecond;
    long maxOffset = 0;
    long maxEstimate = 0;
    std::vector<long> offsets;
    std::vector<long> estimates;
    for (const SyncSample& s : samples) {
        if (s.frame < SimRecordings::kFramesPerSecond)
            continue;
        const long pictureMs = s.frame * 1000L / SimRecordings::kFramesPerSecond;
        const long heardMs = startMs + static_cast<long>(s.played / CFrameThread::kAudioBytesPerMs);
        offsets.push_back(heardMs - pictureMs);
        estimates.push_back(s.estimateMs - pictureMs);
        if (std::labs(offsets.back()) > std::labs(maxOffset))
            maxOffset = offsets.back();
        if (std::labs(estimates.back()) > std::labs(maxEstimate))
            maxEstimate = estimates.back();
        EXPECT_LE(std::labs(heardMs - pictureMs), CFrameThread::kAudioSlackMs) << "picture " << s.frame;
        EXPECT_LE(std::labs(s.estimateMs - pictureMs), CFrameThread::kAudioSlackMs) << "picture " << s.frame << " as paced";
    }
    // Most pictures of the six seconds were sampled with the sound playing.
    EXPECT_GE(offsets.size(), 40u);
    auto median = [](std::vector<long> v) {
        if (v.empty())
            return 0L;
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    std::printf("[ sound    ] %s: %zu samples; heard - shown: max %ld ms, median %ld ms; pacing estimate - shown: max %ld ms, median %ld ms\n",
                coding.name, offsets.size(), maxOffset, median(offsets), maxEstimate, median(estimates));
    RecordProperty("max_offset_ms", static_cast<int>(maxOffset));
    RecordProperty("median_offset_ms", static_cast<int>(median(offsets)));
}

INSTANTIATE_TEST_SUITE_P(Codings, PlaybackSoundRoadTest,
                         ::testing::Values(Coding{0, 3, "DvrAdpcm"}, Coding{3, 3, "ImaOldModel"}, Coding{3, 8, "ImaNewModel"}),
                         [](const ::testing::TestParamInfo<Coding>& info) { return std::string(info.param.name); });
