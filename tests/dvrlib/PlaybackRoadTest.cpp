// Road test of playback: a session plays recordings of the simulator on
// loopback at speeds 1, 5 and 8, and the same recording from a clip file;
// every picture decoded shows the frame counter it was recorded with, in
// order, channel by channel.
#include "PlaybackTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <mutex>

namespace {

// Reads the counter of every playback picture on the frame thread, the
// moment the picture is decoded.
class CounterSession : public PlaybackTestSession {
public:
    int UserDefine(int id, int group, int sub, int p1, int p2, LPARAM p3) override
    {
        if (group == SEV_FRAME && sub == 33) {
            const std::string counter = PictureCounter(p1);
            std::lock_guard<std::mutex> lock(m_mutex);
            m_counters[p1].push_back(counter);
        }
        return PlaybackTestSession::UserDefine(id, group, sub, p1, p2, p3);
    }

    std::map<int, std::vector<std::string>> Counters() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_counters;
    }
    void ClearCounters()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_counters.clear();
    }
    std::size_t Shown(int channel) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_counters.find(channel);
        return found == m_counters.end() ? 0 : found->second.size();
    }

private:
    mutable std::mutex m_mutex;
    std::map<int, std::vector<std::string>> m_counters;
};

class PlaybackRoadTest : public SimPlaybackFixture<CounterSession> {
protected:
    // Each channel's pictures showed the counters 0, 1, ... up to upTo at
    // least, none missing, none twice.
    void ExpectPicturesInOrder(WORD channels, int upTo)
    {
        const std::map<int, std::vector<std::string>> counters = session.Counters();
        for (int channel = 0; channel < 4; ++channel) {
            SCOPED_TRACE(testing::Message() << "channel " << channel);
            const auto found = counters.find(channel);
            if (!(channels & (1u << channel))) {
                EXPECT_TRUE(found == counters.end());
                continue;
            }
            ASSERT_TRUE(found != counters.end());
            const std::vector<std::string>& shown = found->second;
            // Camera 1 paced the pause; the others may be a picture behind.
            ASSERT_GE(shown.size(), static_cast<std::size_t>(channel == 0 ? upTo + 1 : upTo));
            for (std::size_t n = 0; n < shown.size(); ++n)
                EXPECT_EQ(shown[n], SimRecordings::CounterText(static_cast<int>(n))) << "picture " << n;
        }
    }

};

// A DVR with a day of files, one an hour.
class DayOfFilesTest : public PlaybackRoadTest {
protected:
    DayOfFilesTest() { fileCount = 24; }
};

}  // namespace

TEST_F(DayOfFilesTest, TheCamerasTheFileListNamesAreTheCamerasThatPlay)
{
    ASSERT_TRUE(session.RequestRemoteFileList());
    ASSERT_TRUE(WaitUntil([&] { return session.Count(SEV_PLAYBACK, SES_FILE_LIST_READY, 0) > 0; }));
    const RemoteFileList* list = session.GetRemoteFileList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 24u);
    const int last = SimRecordings::kSeconds * SimRecordings::kFramesPerSecond - 1;
    const int lastScheduled = SimRecordings::kSeconds * SimRecordings::kScheduledPerSecond - 1;
    // The hours on both sides of the start and of the end of the working
    // day.
    for (const int hour : {6, 7, 19, 20}) {
        SCOPED_TRACE(testing::Message() << "hour " << hour);
        const RemoteFileEntry entry = list->entries[hour];
        ASSERT_EQ(entry.hour[0], hour);
        // The list's masks: the cameras with data (the Time/Date Search
        // bars), and those drawn in the alternate colour among them.
        const WORD cameras = static_cast<WORD>(entry.value20);
        const WORD marked = static_cast<WORD>(entry.value20 >> 16);
        const bool working = hour >= 7 && hour < 20;
        EXPECT_EQ(cameras, working ? 0xFF0F : 0x000F) << "cameras 1-4, and 9-16 in working hours";
        EXPECT_EQ(marked & ~cameras, 0);

        ASSERT_TRUE(OpenRecording(entry.name));
        EXPECT_EQ(session.Index()->VideoMask(), cameras);
        session.SetOpenChannels(0xFFFF, 1);
        session.ClearCounters();
        session.SetPlaySpeed(8);
        ASSERT_TRUE(session.SetPlaybackChannels(0xFFFF, PM_PLAY));
        ASSERT_TRUE(WaitUntil([&] { return session.Count(SEV_PLAYBACK, SES_PLAYBACK_END_REACHED, 0) == 1; }, 60000));
        // The end is told when the last record has been read: its picture
        // may still be on its way to the screen.
        const auto lastOf = [&](int channel) {
            return SimRecordings::CounterText(channel < SimRecordings::kChannels ? last : lastScheduled);
        };
        WaitUntil(
            [&] {
                for (const auto& [channel, shown] : session.Counters())
                    if (shown.empty() || shown.back() != lastOf(channel))
                        return false;
                return true;
            },
            5000);
        // The cameras whose pictures arrived, each from its first picture
        // to its last.
        WORD played = 0;
        for (const auto& [channel, shown] : session.Counters()) {
            SCOPED_TRACE(testing::Message() << "channel " << channel);
            played |= static_cast<WORD>(1u << channel);
            ASSERT_FALSE(shown.empty());
            EXPECT_EQ(shown.front(), SimRecordings::CounterText(0));
            EXPECT_EQ(shown.back(), lastOf(channel));
        }
        EXPECT_EQ(played, cameras);
    }
}

TEST_F(PlaybackRoadTest, RemoteRecordingPlaysInOrderAtSpeedsOneFiveAndEight)
{
    struct Case {
        int speed;
        const char* file;
        WORD channels;
        int upTo;  // pictures of channel 1 before pausing; -1 to the end
    };
    const int last = SimRecordings::kSeconds * SimRecordings::kFramesPerSecond - 1;
    const Case cases[] = {{1, "REC00000", 0x3, 7}, {5, "REC00001", 0xF, 15}, {8, "REC00002", 0xF, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed);
        ASSERT_TRUE(OpenRecording(c.file));
        session.ClearCounters();
        session.SetPlaySpeed(c.speed);
        ASSERT_TRUE(session.SetPlaybackChannels(c.channels, PM_PLAY));
        if (c.upTo < 0) {
            ASSERT_TRUE(WaitUntil([&] { return session.Count(SEV_PLAYBACK, SES_PLAYBACK_END_REACHED, 0) == 1; }, 60000));
        } else {
            ASSERT_TRUE(WaitUntil([&] { return session.Shown(0) > static_cast<std::size_t>(c.upTo); }, 60000));
            ASSERT_TRUE(session.SetPlaybackChannels(c.channels, PM_PAUSE));
            WaitUntil([&] { return session.Pending() == 0; });
        }
        ExpectPicturesInOrder(c.channels, c.upTo < 0 ? last : c.upTo);
    }
}

TEST_F(PlaybackRoadTest, TheSameRecordingPlaysFromAClipFile)
{
    // The recording's bytes as a clip file: header, frame records, index
    // blocks, the last one ending the file.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string path = folder.filePath("REC00003.zb3").toStdString();
    const SimRecordings::Recording recording = SimRecordings::MakeRecording(3, config);
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fwrite(recording.bytes.data(), 1, recording.bytes.size(), file), recording.bytes.size());
        std::fclose(file);
    }
    session.ClearEvents();
    ASSERT_TRUE(session.OpenClipFile(path.c_str()));
    ASSERT_TRUE(WaitReady());
    EXPECT_TRUE(session.GetStateFlags() & DSF_CLIP_OPEN);
    session.ClearCounters();
    session.SetPlaySpeed(8);
    ASSERT_TRUE(session.SetPlaybackChannels(0xF, PM_PLAY));
    ASSERT_TRUE(WaitUntil([&] { return session.Count(SEV_PLAYBACK, SES_PLAYBACK_END_REACHED, 0) == 1; }, 60000));
    ExpectPicturesInOrder(0xF, SimRecordings::kSeconds * SimRecordings::kFramesPerSecond - 1);
    // Nothing was asked of the DVR.
    EXPECT_EQ(simulator->CountReceived(CMD_PLAYBACK_DATA), 0);
}
