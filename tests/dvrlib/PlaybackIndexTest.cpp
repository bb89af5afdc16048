// The recorded-data index built from clip files: entries and the information
// record, searches, size estimates, resume markers and stepping by play mode.
#include "ClipBuilder.h"
#include "DvrTestSupport.h"

#include "dvrlib/CPlaybackIndex.h"
#include "dvrlib/DvrByteOrder.h"
#include "dvrlib/DvrProtocol.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Every frame the builder writes with its default payload is this long.
constexpr DWORD kRecord = 24;

// Loads a clip the way the clip reader does: last block from the end, then
// the chain; null when the clip is refused.
std::unique_ptr<CPlaybackIndex> LoadClip(const std::vector<BYTE>& clip, CDvrSession* session = nullptr)
{
    // The temporary folder is removed on return; the file is closed before that, once its blocks
    // are read.
    QTemporaryDir dir;
    const std::string path = dir.filePath("clip.zb3").toStdString();
    if (!ClipBuilder::WriteFile(path, clip))
        return nullptr;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return nullptr;
    auto index = std::make_unique<CPlaybackIndex>(session);
    // A result of 0 means no index block was found from the file's end, and the clip is refused
    // without reading blocks.
    const ULONGLONG last = CPlaybackIndex::FindLastIndexBlock(file, 0, 0);
    const bool loaded = last != 0 && index->LoadBlocks(file, 0, static_cast<DWORD>(last));
    std::fclose(file);
    return loaded ? std::move(index) : nullptr;
}

// Two blocks of channels 0-2 with audio and text:
//  0 ch0 key t0 | 1 ch1 t0 | 2 audio track 0 t0 | 3 ch0 t1 | 4 ch1 key+motion t1 | 5 text ch0 t1 |
//  6 ch2 key t2 | 7 end || 8 text all t3 | 9 ch0 t3 | 10 ch0 key+sensor t4 | 11 ch1 t4 | 12 end
std::vector<BYTE> MixedClip(ClipBuilder& b)
{
    // Byte 360 + n of the header holds camera n's audio track.
    b.Header()[360 + 1] = 0;  // camera 1 records audio track 0
    // Add takes channel, flags and second, with flags as the layout above pairs them: 0x10 key,
    // 0x80 audio, 0x30 key and motion, 0xB0 channel 0 text, 0xD0 text for all, 0x50 key and
    // sensor.
    b.Add(0, 0x10, 0);
    b.Add(1, 0x00, 0);
    b.Add(0, 0x80, 0);
    b.Add(0, 0x00, 1);
    b.Add(1, 0x30, 1);
    b.Add(0, 0xB0, 1);
    b.Add(2, 0x10, 2);
    // Ending the first block here makes entry 7 a block end; Build closes the second block as
    // entry 12.
    b.EndBlock();
    b.Add(0, 0xD0, 3);
    b.Add(0, 0x00, 3);
    b.Add(0, 0x50, 4);
    b.Add(1, 0x00, 4);
    return b.Build();
}

// Channel 0 only: 40 pictures, a key picture every fifth, 4 a second from
// second 100.
std::vector<BYTE> KeyEveryFifthClip(ClipBuilder& b)
{
    // Pictures 0, 5, ..., 35 are key pictures, and seconds run from 100 to 109.
    for (int i = 0; i < 40; ++i)
        b.Add(0, i % 5 == 0 ? 0x10 : 0x00, 100 + i / 4);
    return b.Build();
}

TEST(PlaybackIndexTest, EntriesAndInformationComeFromTheBlocksAndTheHeader)
{
    ClipBuilder b;
    const std::vector<BYTE> clip = MixedClip(b);
    RecordingSession session;
    auto index = LoadClip(clip, &session);
    ASSERT_TRUE(index);
    // Thirteen entries: eleven frames and two block ends.
    ASSERT_EQ(index->EntryCount(), 13u);
    const struct {
        BYTE kind, flags;
        WORD seconds;
    } expected[13] = {{0, 0x10, 0}, {1, 0, 0},      {64, 0x80, 0}, {0, 0, 1}, {1, 0x30, 1}, {16, 1, 1}, {2, 0x10, 2},
                      {255, 0, 2},  {47, 1, 3},     {0, 0, 3},     {0, 0x50, 4}, {1, 0, 4}, {255, 0, 4}};
    // The frames map to every entry except the block ends 7 and 12.
    const DWORD frameEntries[11] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11};
    for (DWORD e = 0; e < 13; ++e) {
        SCOPED_TRACE(e);
        EXPECT_EQ(index->Entry(e).kind, expected[e].kind);
        EXPECT_EQ(index->Entry(e).flags, expected[e].flags);
        EXPECT_EQ(index->Entry(e).seconds, expected[e].seconds);
    }
    for (DWORD f = 0; f < 11; ++f) {
        EXPECT_EQ(index->Entry(frameEntries[f]).offset, b.frameOffsets[f]);
        EXPECT_EQ(index->EntryLength(frameEntries[f]), kRecord);
    }
    // A block end's data is the index block itself.
    EXPECT_EQ(index->Entry(7).offset, b.blockOffsets[0]);
    // The first block has eight entries, so its expected length is 32 + 4 * 8 = 64 bytes.
    EXPECT_EQ(index->EntryLength(7), 32u + 4 * 8);
    // Entry 13, one past the last, marks the end of data at the clip's size.
    EXPECT_EQ(index->Entry(13).offset, clip.size());
    EXPECT_EQ(index->DataEnd(), clip.size());

    // Video of channels 0-2; camera 1's audio track has audio.
    EXPECT_EQ(index->ComputeMasks(), 0x0007u | (0x0002u << 16));
    const PlaybackInfoRecord& info = index->Info();
    EXPECT_EQ(info.Word(PlaybackInfoRecord::kModelCode), 0x21);
    EXPECT_EQ(info.bytes[PlaybackInfoRecord::kAudioCoding], 3);
    EXPECT_EQ(info.bytes[PlaybackInfoRecord::kChannelCount], 16);
    EXPECT_EQ(info.bytes[PlaybackInfoRecord::kMajorVersion], 2);
    EXPECT_EQ(info.bytes[PlaybackInfoRecord::kMinorVersion], 3);
    const BYTE mac[6] = {0x02, 0x7A, 0xC1, 0xA1, 0xB2, 0xC3};
    EXPECT_EQ(std::memcmp(info.bytes + PlaybackInfoRecord::kMacAddress, mac, 6), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(info.bytes + PlaybackInfoRecord::kDvrName), "CLIP DVR");
    EXPECT_STREQ(reinterpret_cast<const char*>(info.bytes + PlaybackInfoRecord::kCameraTitles + 16 * 15), "CAM 16");
    EXPECT_EQ(info.Word(PlaybackInfoRecord::kStartYear), 2024);
    EXPECT_EQ(info.bytes[PlaybackInfoRecord::kStartMonth], 3);
    EXPECT_EQ(info.bytes[PlaybackInfoRecord::kStartHour], ClipBuilder::kHour);
    EXPECT_EQ(info.bytes[PlaybackInfoRecord::kEndHour], ClipBuilder::kHour);
    EXPECT_EQ(info.bytes[PlaybackInfoRecord::kEndSecond], 4);
    EXPECT_EQ(info.Word(PlaybackInfoRecord::kVideoMask), 0x0007);
    EXPECT_EQ(info.bytes[PlaybackInfoRecord::kRecordingRates], 20);
    EXPECT_EQ(info.bytes[PlaybackInfoRecord::kAudioTracks + 1], 0);
    // Timelines are asked by channel, then second. Channel 2 has video at second 2, channel 1 a
    // motion event at second 1 and channel 0 a sensor event at second 4. Channel 2's plain key
    // picture adds no event.
    EXPECT_TRUE(info.TimelineHas(PlaybackInfoRecord::kVideoTimeline, 2, 2));
    EXPECT_FALSE(info.TimelineHas(PlaybackInfoRecord::kVideoTimeline, 3, 2));
    EXPECT_TRUE(info.TimelineHas(PlaybackInfoRecord::kEventTimeline, 1, 1));
    EXPECT_TRUE(info.TimelineHas(PlaybackInfoRecord::kEventTimeline, 0, 4));
    EXPECT_FALSE(info.TimelineHas(PlaybackInfoRecord::kEventTimeline, 2, 2));

    // One event per block, from the last to the first, with the time of the
    // recording's last frame.
    ASSERT_EQ(session.events.size(), 2u);
    EXPECT_EQ(session.events[0].group, SEV_PLAYBACK);
    EXPECT_EQ(session.events[0].sub, SES_INDEX_BLOCK_LOADED);
    EXPECT_EQ(session.events[0].p1, 3);
    EXPECT_EQ(session.events[0].p2, 4);
    EXPECT_EQ(session.events[1].p1, 0);
    EXPECT_EQ(session.events[1].p2, 4);
}

TEST(PlaybackIndexTest, SearchesEstimatesAndResumeMarkers)
{
    ClipBuilder b;
    const std::vector<BYTE> clip = MixedClip(b);
    auto index = LoadClip(clip);
    ASSERT_TRUE(index);
    const struct {
        long seconds, before, after;
    } searches[] = {{0, 0, 2}, {1, 2, 5}, {3, 7, 9}, {4, 9, 11}, {100, 11, 11}};
    for (const auto& s : searches) {
        SCOPED_TRACE(s.seconds);
        EXPECT_EQ(index->FindBefore(s.seconds), s.before);
        EXPECT_EQ(index->FindAfter(s.seconds), s.after);
    }

    // Each frame costs its record plus a 4-byte index entry, each block 36 bytes, and the header
    // 512.
    const DWORD header = 512;
    const DWORD perFrame = kRecord + 4;
    const DWORD perBlock = 36;
    const struct {
        const char* what;
        WORD video, audio;
        long start, end;
        ULONGLONG bytes;
    } estimates[] = {
        // Channel 0's four pictures and text, the all-channel text; one
        // block end inside, the open block counted too.
        {"channel 0", 0x0001, 0, 0, 0, 6 * perFrame + 2 * perBlock + header},
        {"channel 0 with audio", 0x0001, 0x0001, 0, 0, 7 * perFrame + 2 * perBlock + header},
        {"all channels", 0xFFFF, 0xFFFF, 0, 0, 11 * perFrame + 2 * perBlock + header},
        {"no frames of the channels after the hour", 0x0001, 0, 1000, 1000, 0},
        {"an absent channel in the last minute", 0x8000, 0, 4, 4, 0},
    };
    // For channel 0 the six frames are entries 0, 3, 5, 8, 9 and 10; audio mask 0x0001 adds entry
    // 2.
    for (const auto& e : estimates) {
        SCOPED_TRACE(e.what);
        EXPECT_EQ(index->EstimateSize(e.video, e.audio, e.start, e.end), e.bytes);
    }

    // A raw copy that stops inside block 2 keeps block 1 whole.
    const DWORD block1End = b.blockOffsets[0] + 32 + 4 * 8;
    // A cut past block1End gives the bytes since it plus 4, and a cut exactly there gives 4. A cut
    // inside frame 1, before any block is complete, gives the cut offset itself.
    const struct {
        DWORD cut, marker;
    } resumes[] = {{b.frameOffsets[8] + 5, b.frameOffsets[8] + 5 - block1End + 4},
                   {block1End, 4},
                   {b.blockOffsets[1] + 3, b.blockOffsets[1] + 3 - block1End + 4},
                   {b.frameOffsets[1], b.frameOffsets[1]}};
    for (const auto& r : resumes) {
        SCOPED_TRACE(r.cut);
        EXPECT_EQ(index->ResumeDistance(r.cut), r.marker);
    }
}

enum class Step { Forward, Backward, FastBackward, FastForward, Restart, Seek };

// from is the start entry (the second for Seek). needKey marks channels still waiting for a key
// picture, and playable marks the streamed channels.
struct StepCase {
    const char* what;
    int clip;  // 0 MixedClip, 1 KeyEveryFifthClip
    Step step;
    long from;
    WORD needKey;
    WORD playable;
    long to;
    WORD needKeyAfter;
};

TEST(PlaybackIndexTest, StepsFollowThePlayMode)
{
    ClipBuilder mixedBuilder;
    ClipBuilder fifthBuilder;
    std::unique_ptr<CPlaybackIndex> clips[2] = {LoadClip(MixedClip(mixedBuilder)), LoadClip(KeyEveryFifthClip(fifthBuilder))};
    ASSERT_TRUE(clips[0] && clips[1]);
    // Entry -1 is before the start, and 13 or 41 is past the end. In KeyEveryFifthClip, fast
    // forward from 15 skips 20, 25 and 30, each fewer than 16 pictures on, and stops at 35.
    const StepCase cases[] = {
        {"play starts at a key picture", 0, Step::Forward, -1, 0xFFFF, 0x0003, 0, 0xFFFE},
        {"a channel waiting for its key picture is passed, audio too", 0, Step::Forward, 0, 0xFFFE, 0x0003, 3, 0xFFFE},
        {"a key picture clears the channel's wait", 0, Step::Forward, 3, 0xFFFE, 0x0003, 4, 0xFFFC},
        {"channel text is taken even while waiting", 0, Step::Forward, 4, 0xFFFF, 0x0003, 5, 0xFFFF},
        {"unstreamed channels and block ends are passed; text for all is taken", 0, Step::Forward, 5, 0xFFFC, 0x0003, 8,
         0xFFFC},
        {"need-key after a channel is turned on", 0, Step::Forward, 8, 0xFFFF, 0x0001, 10, 0xFFFE},
        {"past the end", 0, Step::Forward, 11, 0, 0x0003, 13, 0},
        {"at the end stays at the end", 0, Step::Forward, 13, 0, 0x0003, 13, 0},
        {"backward to the previous streamed key picture", 0, Step::Backward, 10, 0, 0x0003, 4, 0xFFFD},
        {"backward over other channels' key pictures", 0, Step::Backward, 4, 0, 0x0001, 0, 0xFFFE},
        {"backward before the start", 0, Step::Backward, 0, 0, 0x0003, -1, 0xFFFF},
        {"backward from past the end", 0, Step::Backward, 13, 0, 0x0004, 6, 0xFFFB},
        {"fast forward takes a key picture after 16 pictures", 1, Step::FastForward, -1, 0, 0x0001, 15, 0xFFFE},
        {"fast forward skips key pictures fewer than 16 apart", 1, Step::FastForward, 15, 0, 0x0001, 35, 0xFFFE},
        {"fast forward past the end", 1, Step::FastForward, 35, 0, 0x0001, 41, 0xFFFF},
        {"fast backward from the end", 1, Step::FastBackward, 41, 0, 0x0001, 20, 0xFFFE},
        {"fast backward to the first", 1, Step::FastBackward, 20, 0, 0x0001, 0, 0xFFFE},
        {"fast backward before the start", 1, Step::FastBackward, 0, 0, 0x0001, -1, 0xFFFF},
        {"fast forward of an unstreamed channel", 1, Step::FastForward, -1, 0, 0x0002, 41, 0xFFFF},
        {"restart", 0, Step::Restart, 10, 0, 0x0002, 4, 0xFFFD},
        {"seek to second 3 backs up to a key picture", 0, Step::Seek, 3, 0, 0x0003, 4, 0xFFFD},
        {"seek before the first key picture of the channel plays on to it", 0, Step::Seek, 1, 0, 0x0002, 4, 0xFFFD},
        {"seek past the last key picture", 1, Step::Seek, 200, 0, 0x0001, 35, 0xFFFE},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.what);
        CPlaybackIndex& index = *clips[c.clip];
        // The step state is set directly, and frame counters are zeroed so that fast stepping
        // counts from zero in every case.
        index.m_current = c.from;
        index.m_needKey = c.needKey;
        std::fill(std::begin(index.m_frameCounters), std::end(index.m_frameCounters), 0);
        switch (c.step) {
        case Step::Forward: index.StepForward(c.playable); break;
        case Step::Backward: index.StepBackward(c.playable); break;
        case Step::FastBackward: index.StepFastBackward(c.playable); break;
        case Step::FastForward: index.StepFastForward(c.playable); break;
        case Step::Restart: index.StepRestart(c.playable); break;
        case Step::Seek: index.SeekToTime(c.from, c.playable); break;
        }
        EXPECT_EQ(index.m_current, c.to);
        EXPECT_EQ(index.m_needKey, c.needKeyAfter);
    }
}

// The first key picture is entry 2 at second 12. Seeking to any second up to 12 starts there, with
// channel 0's wait cleared (0xFFFE).
TEST(PlaybackIndexTest, SeekBeforeTheFirstKeyPictureStartsAtTheFirstPlayableEntry)
{
    ClipBuilder b;
    b.Add(0, 0x00, 10);
    b.Add(0, 0x00, 11);
    b.Add(0, 0x10, 12);
    b.Add(0, 0x00, 13);
    auto index = LoadClip(b.Build());
    ASSERT_TRUE(index);
    for (long seconds : {0L, 10L, 11L, 12L}) {
        SCOPED_TRACE(seconds);
        index->SeekToTime(seconds, 0x0001);
        EXPECT_EQ(index->m_current, 2);
        EXPECT_EQ(index->m_needKey, 0xFFFE);
    }
    // No key picture at all: past the end, nothing to play.
    index->SeekToTime(11, 0x0002);
    EXPECT_EQ(index->m_current, 5);
}

}  // namespace
