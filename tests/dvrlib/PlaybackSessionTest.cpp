// The session's playback operations on a recording of the simulator:
// single steps, seeking, channels turned on, the two ends, the sound kept
// or dropped over a seek, and the information record.
#include "PlaybackTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace sim_entries;

namespace {

class PlaybackSessionTest : public SimPlaybackTest {};

}  // namespace

TEST_F(PlaybackSessionTest, SingleStepsAskForOneEntryEachAndATextGoesOnToThePicture)
{
    ASSERT_TRUE(OpenRecording("REC00001"));
    for (int n = 0; n < 3; ++n)
        ASSERT_TRUE(Step(0x1, PM_STEP_FORWARD)) << n;
    // The first step lands on camera 1's text and goes on to its first
    // picture: one request at a time, in recording order.
    const std::vector<long> expected = {Text(0), Picture(0, 0, 0), Picture(0, 1, 0), Picture(0, 2, 0)};
    EXPECT_EQ(RequestedEntries(), expected);
    EXPECT_EQ(session.PictureCounter(0), "0002");
    // A step backward goes to the key picture before.
    simulator->ClearReceived();
    ASSERT_TRUE(Step(0x1, PM_STEP_BACKWARD));
    EXPECT_EQ(RequestedEntries(), std::vector<long>{Picture(0, 0, 0)});
    EXPECT_EQ(session.PictureCounter(0), "0000");
}

TEST_F(PlaybackSessionTest, SeekAsksForItsPictureWithoutSteppingOn)
{
    ASSERT_TRUE(OpenRecording("REC00001"));
    ASSERT_TRUE(session.SetPlaybackChannels(0x1, -1));
    const int frames = session.Count(SEV_FRAME, 33, 0);
    ASSERT_TRUE(session.SeekPlayback(5));
    ASSERT_TRUE(WaitUntil([&] { return session.Count(SEV_FRAME, 33, 0) > frames && session.Pending() == 0; }));
    const long target = session.Index()->m_current;
    const PlaybackIndexEntry& entry = session.Index()->Entry(static_cast<DWORD>(target));
    // A key picture of the streamed channel at or before the time, asked
    // for once; the paused mode stays.
    EXPECT_EQ(entry.kind, 0);
    EXPECT_TRUE(entry.flags & 0x10);
    EXPECT_LE(entry.seconds, 5);
    EXPECT_GE(entry.seconds, 4);
    EXPECT_EQ(RequestedEntries(), std::vector<long>{target});
    EXPECT_EQ(session.GetPlayMode(), PM_PAUSE);
    EXPECT_EQ(session.PictureCounter(0), CounterOfEntry(target));
    // The next step goes on from there.
    simulator->ClearReceived();
    ASSERT_TRUE(Step(0x1, PM_STEP_FORWARD));
    EXPECT_EQ(RequestedEntries(), std::vector<long>{target + SimRecordings::kChannels});
}

TEST_F(PlaybackSessionTest, ASeekWhilePlayingWaitsForTheAnswerOutstandingThenPlaysOnFromItsPicture)
{
    ASSERT_TRUE(OpenRecording("REC00001"));
    session.SetPlaySpeed(1);
    ASSERT_TRUE(session.SetPlaybackChannels(0x1, PM_PLAY));
    ASSERT_TRUE(WaitUntil([&] { return session.Count(SEV_FRAME, 33, 0) >= 3; }));
    simulator->ClearReceived();
    ASSERT_TRUE(session.SeekPlayback(6));
    const long target = session.Index()->m_current;
    ASSERT_TRUE(WaitUntil([&] { return RequestedEntries().size() >= 4; }));
    ASSERT_TRUE(session.SetPlaybackChannels(0x1, PM_PAUSE));
    std::vector<long> asked = RequestedEntries();
    // A request still on its way when the seek came goes first; then the
    // seek's picture, and play goes on after it.
    if (asked.front() != target)
        asked.erase(asked.begin());
    ASSERT_GE(asked.size(), 3u);
    EXPECT_EQ(asked[0], target);
    EXPECT_EQ(asked[1], target + SimRecordings::kChannels);
    EXPECT_EQ(asked[2], target + 2 * SimRecordings::kChannels);
}

TEST_F(PlaybackSessionTest, AChannelTurnedOnShowsFromItsNextKeyPicture)
{
    ASSERT_TRUE(OpenRecording("REC00002"));
    ASSERT_TRUE(Step(0x3, PM_STEP_FORWARD));  // the text, then camera 1's key picture
    for (int n = 0; n < 3; ++n)
        ASSERT_TRUE(Step(0x3, PM_STEP_FORWARD));
    // Camera 2 streams from its key picture at once.
    const std::vector<long> first = RequestedEntries();
    EXPECT_EQ(first, (std::vector<long>{Text(0), Picture(0, 0, 0), Picture(0, 0, 1), Picture(0, 1, 0), Picture(0, 1, 1)}));
    // Turned off and on again it waits for the next key picture: the steps
    // pass its pictures of this second.
    ASSERT_TRUE(Step(0x1, PM_STEP_FORWARD));
    simulator->ClearReceived();
    for (int n = 0; n < SimRecordings::kFramesPerSecond; ++n)
        ASSERT_TRUE(Step(0x3, PM_STEP_FORWARD));
    const std::vector<long> later = RequestedEntries();
    const auto camera2 = std::find_if(later.begin(), later.end(), [](long e) { return e % kPerBlock >= 3 && (e - 3) % 4 == 1; });
    ASSERT_NE(camera2, later.end());
    EXPECT_EQ(*camera2, Picture(1, 0, 1));
    EXPECT_EQ(session.PictureCounter(1), "0010");
}

TEST_F(PlaybackSessionTest, BothEndsPauseAndAreReported)
{
    ASSERT_TRUE(OpenRecording("REC00000"));
    session.SetPlaySpeed(8);
    ASSERT_TRUE(session.SetPlaybackChannels(0x1, -1));
    ASSERT_TRUE(session.SeekPlayback(7));
    ASSERT_TRUE(session.SetPlaybackChannels(0x1, PM_PLAY));
    ASSERT_TRUE(WaitUntil([&] { return session.Count(SEV_PLAYBACK, SES_PLAYBACK_END_REACHED, 0) == 1; }, 20000));
    EXPECT_EQ(session.GetPlayMode(), PM_PAUSE);
    EXPECT_EQ(session.PictureCounter(0), CounterOfEntry(Picture(SimRecordings::kSeconds - 1, 9, 0)));
    // Backward over every key picture to the start.
    ASSERT_TRUE(session.SetPlaybackChannels(0x1, PM_BACKWARD));
    ASSERT_TRUE(WaitUntil([&] { return session.Count(SEV_PLAYBACK, SES_PLAYBACK_START_REACHED, 0) == 1; }, 20000));
    EXPECT_EQ(session.GetPlayMode(), PM_PAUSE);
    EXPECT_EQ(session.PictureCounter(0), "0000");
    EXPECT_EQ(session.Count(SEV_PLAYBACK, SES_PLAYBACK_END_REACHED, 0), 1);
}

TEST_F(PlaybackSessionTest, PlaybackSoundFollowsTheCameraTrackAndSurvivesOnlyANormalSeek)
{
    ASSERT_TRUE(OpenRecording("REC00003"));
    session.InstallFakePlayer();
    ASSERT_TRUE(session.SetPlaybackChannels(0x7, -1));
    // The selection is the index's audio kind of the camera's track.
    const struct {
        int channel;
        int kind;
    } selections[] = {{1, PEK_AUDIO + 1}, {2, -1}, {0, PEK_AUDIO}, {3, -1}};
    for (const auto& s : selections) {
        session.SelectAudioChannel(s.channel, 1, -1);
        EXPECT_EQ(session.AudioKind(), s.kind) << "channel " << s.channel;
    }
    const struct {
        int mode;
        int speed;
        bool keeps;
    } seeks[] = {{PM_PLAY, 5, true}, {PM_PLAY | PM_REPEAT, 5, true}, {PM_PLAY, 8, false}, {PM_FAST_FORWARD, 5, false},
                 {PM_PAUSE, 5, false}};
    for (const auto& s : seeks) {
        SCOPED_TRACE(testing::Message() << "mode " << s.mode << " speed " << s.speed);
        session.SetPlaySpeed(s.speed);
        session.SelectAudioChannel(0, 1, -1);
        // The mode as it stands when the seek comes (nothing outstanding
        // moves it meanwhile).
        session.SetPending(1);
        session.SetPlayMode(s.mode);
        ASSERT_TRUE(session.SeekPlayback(3));
        EXPECT_EQ(session.AudioKind(), s.keeps ? PEK_AUDIO : -1);
        // The audio position starts at the seek's entry.
        EXPECT_EQ(session.Index()->m_audioEntry, session.Index()->m_current);
    }
}

TEST_F(PlaybackSessionTest, InformationIsACopyOfTheOpenRecordings)
{
    PlaybackInfoRecord info;
    EXPECT_FALSE(session.GetPlaybackInfo(&info));
    ASSERT_TRUE(OpenRecording("REC00002"));
    ASSERT_TRUE(session.GetPlaybackInfo(&info));
    EXPECT_EQ(std::memcmp(info.bytes, session.Index()->Info().bytes, PlaybackInfoRecord::kSize), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.bytes + 16)), config.name);
    session.StopPlayback();
    EXPECT_FALSE(session.GetPlaybackInfo(&info));
    // The copy outlives the recording.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.bytes + 16)), config.name);
}
