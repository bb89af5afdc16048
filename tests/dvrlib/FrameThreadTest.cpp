// The frame thread without a DVR: its pacing intervals, the pacing step
// with the audio/video correction on an injected clock, late pictures
// against a sound played on that clock, the choice of the
// next audio entry, the text rule, and a stop during a long pace.
#include "PlaybackTestSupport.h"

#include "dvrlib/DvrClock.h"
#include "platform/CEvent.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

std::atomic<DWORD> g_tick{100000};

DWORD TestTick()
{
    return g_tick.load();
}

struct IntervalCase {
    BYTE rate;        // quarter frames a second
    BYTE dualRate;    // flag
    BYTE secondRate;  // signed
    int speed;
    DWORD marked;
    DWORD plain;
};

}  // namespace

TEST(FrameThreadIntervals, FollowTheRateFormulaAtEachSpeed)
{
    // base = (9 - speed) x 1000, divided by the rate; a dual-rate channel
    // paces its plain pictures by its positive second rate. Rate 4 (a picture
    // a second) gives 2,000, 1,000 and 250 ms at speeds 1, 5 and 8.
    const IntervalCase cases[] = {
        {4, 0, 0, 1, 2000, 2000},     {4, 0, 0, 5, 1000, 1000},    {4, 0, 0, 8, 250, 250},
        {40, 0, 0, 5, 100, 100},      {120, 0, 0, 8, 8, 8},        {0, 0, 0, 1, 8000, 8000},
        {0, 0, 0, 5, 4000, 4000},     {40, 1, 8, 5, 100, 500},     {40, 1, 0xF0, 5, 100, 100},
        {40, 0, 8, 5, 100, 100},      {40, 1, 8, 1, 200, 1000},    {4, 0, 0, 0, 2000, 2000},
        {4, 0, 0, 12, 250, 250},
    };
    for (const IntervalCase& c : cases) {
        BYTE header[512] = {};
        header[312 + 3] = c.rate;
        header[280 + 3] = c.dualRate;
        header[384 + 3] = c.secondRate;
        const CFrameThread::Intervals intervals = CFrameThread::ComputeIntervals(header, c.speed);
        SCOPED_TRACE(testing::Message() << "rate " << int(c.rate) << " dual " << int(c.dualRate) << " second "
                                        << int(c.secondRate) << " speed " << c.speed);
        EXPECT_EQ(intervals.marked[3], c.marked);
        EXPECT_EQ(intervals.plain[3], c.plain);
        // A channel without a rate paces by the base.
        EXPECT_EQ(intervals.marked[0], DWORD(9 - std::clamp(c.speed, 1, 8)) * 1000);
    }
}

namespace {

class FrameThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        recording = SimRecordings::MakeRecording(0, config);
        g_tick = 100000;
        SetDvrTickSource(&TestTick);
    }
    void TearDown() override
    {
        session.CloseAll();
        SetDvrTickSource(nullptr);
    }

    // The recording's index, ready, with its frame thread paused.
    CFrameThread* Start(const std::vector<BYTE>* header = nullptr)
    {
        auto index = IndexOfRecording(&session, recording, header);
        if (!index)
            return nullptr;
        session.AdoptIndex(std::move(index));
        CFrameThread* thread = session.StartFrameThread(&arrival);
        return thread->IsRunning() ? thread : nullptr;
    }

    // A copy of the record of an entry, as a reply brings it.
    RecordedDataBlock BlockOf(long entry)
    {
        const PlaybackIndexEntry& e = session.Index()->Entry(static_cast<DWORD>(entry));
        const DWORD length = session.Index()->EntryLength(static_cast<DWORD>(entry));
        RecordedDataBlock block;
        block.offset = e.offset;
        block.length = length;
        block.buffer = std::make_unique<BYTE[]>(RecordedDataBlock::kHeadSize + length);
        std::memcpy(block.Data(), &recording.bytes[e.offset], length);
        return block;
    }

    DvrSimConfig config;
    SimRecordings::Recording recording;
    PlaybackTestSession session;
    CEvent arrival{true, false};
};

}  // namespace

TEST_F(FrameThreadTest, NeedsAReadyIndexAndStartsPaused)
{
    session.AdoptIndex(IndexOfRecording(&session, recording));
    session.MarkIndexReady(false);
    EXPECT_EQ(session.StartFrameThread(&arrival)->IsRunning(), false);
    EXPECT_EQ(session.Count(SEV_LOCAL_ERROR, SEC_NO_PLAYBACK_INDEX, session.GetStateFlags()), 1);
    EXPECT_FALSE(session.GetStateFlags() & DSF_FRAME_THREAD);
    // Without a running thread the playback operations refuse.
    EXPECT_FALSE(session.SetPlaybackChannels(0x1, PM_PLAY));
    EXPECT_FALSE(session.SeekPlayback(10));

    session.MarkIndexReady(true);
    ASSERT_TRUE(session.StartFrameThread(&arrival)->IsRunning());
    EXPECT_TRUE(session.GetStateFlags() & DSF_FRAME_THREAD);
    EXPECT_EQ(session.GetPlayMode(), PM_PAUSE);
    session.DeleteFrameThread();
    EXPECT_FALSE(session.GetStateFlags() & DSF_FRAME_THREAD);
}

TEST_F(FrameThreadTest, PaceKeepsEachChannelOnItsIntervalAndNudgesTowardsTheSound)
{
    CFrameThread* thread = Start();
    ASSERT_NE(thread, nullptr);
    FakeAudioPlayer* player = session.InstallFakePlayer();
    // Channel 0 at 100 ms: the first picture goes at once, the next waits
    // for its due time, a late one goes at once and is due an interval on.
    EXPECT_EQ(thread->Pace(0, 100, 0, -1), 0u);
    g_tick += 30;
    EXPECT_EQ(thread->Pace(0, 100, 0, -1), 70u);   // due at +100
    g_tick += 500;
    EXPECT_EQ(thread->Pace(0, 100, 0, -1), 0u);    // late: due now + 100
    EXPECT_EQ(thread->Pace(0, 100, 0, -1), 100u);
    // Each channel keeps its own due time.
    EXPECT_EQ(thread->Pace(1, 100, 0, -1), 0u);

    struct Case {
        long frameSeconds;
        long audioEndMs;    // where the queued sound ends; -1: no sound chosen
        DWORD queued;       // bytes, 16 a millisecond
        DWORD interval;
        DWORD paced;        // the interval the channel was paced by
    };
    const Case cases[] = {
        {10, -1, 0, 60, 60},         // no sound: no correction
        {10, 10000, 0, 60, 60},         // together
        {10, 11000, 0, 60, 20},         // sound 1 s ahead: pictures catch up
        {10, 11000, 16000, 60, 60},     // 1 s of it still queued: together
        {11, 10000, 0, 60, 70},         // sound 1 s behind: pictures slow down
        {10, 11000, 0, 150, 150},       // slow pictures are not corrected
    };
    int channel = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frameSeconds << " audio end " << c.audioEndMs << " queued "
                                        << c.queued << " interval " << c.interval);
        player->queued = c.queued;
        ASSERT_EQ(thread->Pace(channel, c.interval, c.frameSeconds, c.audioEndMs), 0u);
        // The due time is now + the paced interval: a long interval next
        // sleeps exactly that long.
        EXPECT_EQ(thread->Pace(channel, 5000, c.frameSeconds, -1), c.paced);
        ++channel;
    }
    // A new speed starts every channel's pacing again.
    thread->SetSpeed(8);
    EXPECT_EQ(thread->Pace(0, 100, 0, -1), 0u);
}

namespace {

// The sound of a playback as its player plays it, on the test clock: what
// is queued plays at its real rate, and once all of it has played the sound
// heard stands at its end until more comes.
struct PlayedSound {
    long long heardMs = 0;  // recording time being heard
    long long endMs = 0;    // where the queued sound ends
    DWORD tick = 0;

    void PlayUntil(DWORD now)
    {
        heardMs = std::min(endMs, heardMs + static_cast<DWORD>(now - tick));
        tick = now;
    }
    // Records keep coming: this much stays queued.
    void Refill(long queuedMs) { endMs = std::max(endMs, heardMs + queuedMs); }
};

struct LateCase {
    const char* what;
    bool sound;          // a sound track chosen
    long queuedMs;       // sound queued while the records come
    DWORD stallMs;       // no picture and no sound record comes this long
    bool seek;           // the stall is a seek's: afterwards pictures and sound start together further on
    long behindMs;       // how far the pictures end up behind the sound (the clock without one)
};

}  // namespace

TEST_F(FrameThreadTest, LatePicturesMakeUpOnlyTheTimeTheSoundPlayedOn)
{
    CFrameThread* thread = Start();
    ASSERT_NE(thread, nullptr);
    FakeAudioPlayer* player = session.InstallFakePlayer();
    ASSERT_TRUE(session.SetPlaybackChannels(0x1, PM_PLAY));
    session.SetAudioKind(PEK_AUDIO);
    // Ten pictures a second: the correction of faster channels does not act.
    constexpr DWORD kInterval = 100;
    const LateCase cases[] = {
        {"late by less than 2 s while the sound plays on", true, 1500, 1000, false, 0},
        {"late by 2 s or more while the sound plays on", true, 3000, 2500, false, 2400},
        {"a seek in normal play, which keeps the sound", true, 1000, 600, true, 0},
        {"a stall longer than the queued sound", true, 500, 1500, false, 0},
        {"no sound: the beat starts again", false, 1000, 800, false, 700},
    };
    int channel = 0;
    for (const LateCase& c : cases) {
        SCOPED_TRACE(c.what);
        PlayedSound sound{0, 0, g_tick};
        long long shownMs = 0;  // the recording time of the picture shown
        long long steadyBehind = 0;
        bool reported = false;
        // One picture: its pacing step, then the thread sleeps what it was
        // told. Returns how far it is behind the sound heard.
        const auto show = [&] {
            sound.PlayUntil(g_tick);
            sound.Refill(c.queuedMs);
            player->queued = static_cast<DWORD>(sound.endMs - sound.heardMs) * CFrameThread::kAudioBytesPerMs;
            const long long behind = sound.heardMs - shownMs;
            g_tick += thread->Pace(channel, kInterval, static_cast<long>(shownMs / 1000), c.sound ? long(sound.endMs) : -1);
            shownMs += kInterval;
            return behind;
        };
        // Steady play first: each picture as far from the sound as the last.
        for (int n = 0; n < 20; ++n)
            steadyBehind = show();
        if (c.seek) {
            ASSERT_TRUE(session.SeekPlayback(5));
            ASSERT_EQ(session.AudioKind(), PEK_AUDIO) << "normal play keeps its sound";
            shownMs = 5000;
        }
        g_tick += c.stallMs;
        if (c.seek)
            sound = PlayedSound{shownMs, shownMs, g_tick};
        for (int n = 0; n < 40; ++n) {
            const long long behind = show() - steadyBehind;
            // Never ahead of the sound (by more than one picture).
            if (behind < -long(kInterval) && !reported) {
                ADD_FAILURE() << "picture " << n << " after the stall: " << -behind << " ms ahead of the sound";
                reported = true;
            }
            if (n == 39) {
                EXPECT_NEAR(behind, c.behindMs, kInterval / 2) << "at the end";
            }
        }
        ++channel;
    }
}

TEST_F(FrameThreadTest, NextAudioFollowsThePicturesOfTheChosenTrack)
{
    using namespace sim_entries;
    CFrameThread* thread = Start();
    ASSERT_NE(thread, nullptr);
    FakeAudioPlayer* player = session.InstallFakePlayer();
    CPlaybackIndex* index = session.Index();
    struct Case {
        const char* what;
        int kind;            // the chosen track's kind, -1 none
        long video;          // current entry
        long audio;          // audio entry
        bool running;
        DWORD queued;
        bool result;
        long audioAfter;
        bool runningAfter;
        bool reset;
    };
    const Case cases[] = {
        {"no track", -1, Picture(1, 0, 0), Audio(0, 0), false, 0, false, Audio(0, 0), false, false},
        {"start at the picture's second", PEK_AUDIO, Picture(1, 0, 0), Audio(0, 0), false, 0, true, Audio(1, 0), true, false},
        {"not before the pictures", PEK_AUDIO, Picture(1, 3, 0), Picture(1, 3, 0), false, 0, false, Picture(1, 3, 0), false, true},
        {"running goes on", PEK_AUDIO, Picture(1, 5, 0), Audio(1, 0), true, 0, true, Audio(2, 0), true, false},
        {"the other track", PEK_AUDIO + 1, Picture(1, 5, 0), Audio(1, 1), true, 0, true, Audio(2, 1), true, false},
        {"far behind jumps to the pictures", PEK_AUDIO, Picture(5, 0, 0), Audio(1, 0), true, 0, true, Audio(6, 0), true, true},
        {"far behind, not running", PEK_AUDIO, Picture(5, 0, 0), Audio(1, 0), false, 0, false, Picture(5, 0, 0), false, true},
        {"far ahead, drained", PEK_AUDIO, Picture(0, 0, 0), Audio(7, 0), true, 0, true, Picture(0, 0, 0), true, true},
        {"far ahead, still playing", PEK_AUDIO, Picture(0, 0, 0), Audio(7, 0), true, 800, true, Audio(7, 0), true, false},
        {"nothing after the last", PEK_AUDIO, Picture(7, 9, 3), Audio(7, 0), true, 0, false, Audio(7, 0), false, true},
        {"the last sound plays out", PEK_AUDIO, Picture(6, 0, 0), Audio(7, 0), true, 32000, false, Audio(7, 0), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The chosen track as the audio selection stores it.
        session.SetAudioKind(c.kind);
        index->m_current = c.video;
        index->m_audioEntry = c.audio;
        index->m_audioRunning = c.running;
        player->queued = c.queued;
        const int resets = player->resets;
        EXPECT_EQ(thread->NextAudio(), c.result);
        EXPECT_EQ(index->m_audioEntry, c.audioAfter);
        EXPECT_EQ(index->m_audioRunning, c.runningAfter);
        EXPECT_EQ(player->resets > resets, c.reset);
    }
}

TEST_F(FrameThreadTest, TheQueuedSoundEndsWhereTheRecordsReceivedEnd)
{
    using namespace sim_entries;
    CFrameThread* thread = Start();
    ASSERT_NE(thread, nullptr);
    FakeAudioPlayer* player = session.InstallFakePlayer();
    CPlaybackIndex* index = session.Index();
    session.SetAudioKind(PEK_AUDIO);
    index->m_current = Picture(1, 0, 0);
    index->m_audioEntry = Audio(0, 0);
    EXPECT_EQ(thread->AudioEndMs(), -1);
    // Each record holds a second of sound (1,000 words of 8 samples); the
    // first starts at its second, the next right after it.
    const struct {
        DWORD queued;
        long endMs;
    } records[] = {{0, 2000}, {16000, 3000}};
    for (const auto& r : records) {
        player->queued = r.queued;
        ASSERT_TRUE(thread->NextAudio());
        thread->OnAudio(BlockOf(index->m_audioEntry));
        EXPECT_EQ(thread->AudioEndMs(), r.endMs);
    }
    // A record that was not asked for leaves it.
    thread->OnAudio(BlockOf(Audio(5, 0)));
    EXPECT_EQ(thread->AudioEndMs(), 3000);
}

TEST_F(FrameThreadTest, ATextInPauseStepsOnOnceAndGoesToItsDecoder)
{
    using namespace sim_entries;
    CFrameThread* thread = Start();
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(session.SetPlaybackChannels(0x1, -1));
    CPlaybackIndex* index = session.Index();
    index->m_current = Text(2);
    index->m_needKey = 0;
    session.SetPending(1);
    // The answer to a single step that landed on the text: the step goes on
    // to the next picture of the channel, then playback pauses.
    thread->OnText(BlockOf(Text(2)));
    EXPECT_EQ(session.Pending(), 0);
    EXPECT_EQ(index->m_current, Picture(2, 0, 0));
    EXPECT_EQ(session.GetPlayMode(), PM_PAUSE);
    // While playing, a text does not change the mode.
    session.SetPlayMode(PM_PLAY);
    thread->OnText(BlockOf(Text(2)));
    EXPECT_EQ(index->m_current, Picture(2, 1, 0));
    EXPECT_EQ(session.GetPlayMode(), PM_PLAY);
    // One request at a time: with one outstanding nothing moves.
    session.SetPending(2);
    thread->OnText(BlockOf(Text(2)));
    EXPECT_EQ(session.Pending(), 1);
    EXPECT_EQ(index->m_current, Picture(2, 1, 0));
}

TEST_F(FrameThreadTest, StopEndsALongPaceAtOnce)
{
    // Channel 0 recorded at a quarter picture a second: 8 s between its
    // pictures at speed 1.
    std::vector<BYTE> header(recording.bytes.begin(), recording.bytes.begin() + 512);
    header[312] = 1;
    session.SetPlaySpeed(1);
    SetDvrTickSource(nullptr);
    CFrameThread* thread = Start(&header);
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(thread->PlainInterval(0), 8000u);
    session.SetOpenChannels(0x1, 1);
    ASSERT_TRUE(session.SetPlaybackChannels(0x1, -1));
    for (int frame = 0; frame < 2; ++frame) {
        thread->QueueFrame(BlockOf(sim_entries::Picture(0, frame, 0)));
        arrival.Set();
    }
    ASSERT_TRUE(WaitUntil([&] { return session.Count(SEV_FRAME, 33, 0) == 2; }, 20000));
    // The thread now sleeps up to 8 s before it looks for the next frame;
    // the stop does not wait for that.
    session.DeleteFrameThread();
    EXPECT_FALSE(session.GetStateFlags() & DSF_FRAME_THREAD);
}
