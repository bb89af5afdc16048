// The recorded-data index filled by a DVR's replies (0x0801, then 0x0202
// from the last block to the first): the simulator's recordings load whole,
// and blocks whose counts or offsets do not fit are refused.
#include "RecordedDataTestSupport.h"
#include "CSimPresentRecording.h"
#include "SimRecordings.h"

#include "dvrlib/CPlaybackIndex.h"
#include "dvrlib/DvrProtocol.h"
#include "dvrlib/FrameHeader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <malloc.h>

namespace {

class IndexingConsumer : public KeepingConsumer {
public:
    std::unique_ptr<IRecordedIndex> CreateIndex(CDvrSession& session) override
    {
        ++indexesMade;
        return std::make_unique<CPlaybackIndex>(&session);
    }
};

class RemoteIndexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        config.name = "Depot";
        config.fileCount = 10;
        simulator = std::make_unique<CDvrSimulator>(config);
        ASSERT_TRUE(simulator->Start());
        session.SetRecordedDataConsumer(&consumer);
        ASSERT_TRUE(ConnectAndLogin(session, *simulator));
        session.events.clear();
    }

    // Opens a file and waits for the end of its index download: the event
    // that ends it (index ready or a refusal).
    SessionEvent OpenAndWait(const char* name)
    {
        char name16[16] = {};
        std::memcpy(name16, name, std::min(std::strlen(name), sizeof(name16)));
        session.events.clear();
        EXPECT_TRUE(session.OpenRemoteFile(name16));
        const auto ended = [&] {
            for (const SessionEvent& e : session.events) {
                if (e.group == SEV_PLAYBACK && (e.sub == SES_INDEX_READY || e.sub == 0))
                    return true;
            }
            return false;
        };
        EXPECT_TRUE(WaitUntil(ended));
        for (const SessionEvent& e : session.events) {
            if (e.group == SEV_PLAYBACK && e.sub != SES_INDEX_BLOCK_LOADED)
                return e;
        }
        return SessionEvent{};
    }

    static std::vector<BYTE> OpenReply(DWORD dataEnd, DWORD entries, DWORD lastBlock)
    {
        std::vector<BYTE> payload(12 + 512, 0);
        WriteBE32(&payload[0], dataEnd);
        WriteBE32(&payload[4], entries);
        WriteBE32(&payload[8], lastBlock);
        return payload;
    }

    // A 0x0202 reply carrying a block of n entries (n - 1 frames of the
    // given length in words and the end entry) that claims m.
    static std::vector<BYTE> BlockReply(DWORD offset, DWORD previous, DWORD n, DWORD m, WORD words)
    {
        std::vector<BYTE> payload(8 + 32 + 4 * n, 0);
        WriteBE32(&payload[0], offset);
        WriteBE32(&payload[4], 32 + 4 * n);
        BYTE* block = &payload[8];
        WriteBE32(block, previous);
        WriteBE32(block + 4, n);
        WriteBE32(block + 8, m);
        for (DWORD e = 0; e + 1 < n; ++e) {
            block[32 + 4 * e] = e == 0 ? 0x10 : 0x00;
            WriteBE16(block + 32 + 4 * e + 2, words);
        }
        BYTE* end = block + 32 + 4 * (n - 1);
        end[0] = end[1] = 0xFF;
        WriteBE16(end + 2, static_cast<WORD>(n + 8));
        return payload;
    }

    DvrSimConfig config;
    std::unique_ptr<CDvrSimulator> simulator;
    IndexingConsumer consumer;
    PlaybackSession session;
};

TEST_F(RemoteIndexTest, ASimulatorRecordingLoadsWhole)
{
    const SimRecordings::Recording recording = SimRecordings::MakeRecording(4, config);
    const SessionEvent ready = OpenAndWait("REC00004");
    EXPECT_EQ(ready.sub, SES_INDEX_READY);
    EXPECT_EQ(session.Count(SEV_PLAYBACK, SES_INDEX_BLOCK_LOADED, 0), static_cast<int>(recording.blocks.size()));
    auto* index = static_cast<CPlaybackIndex*>(session.GetRecordedIndex());
    ASSERT_NE(index, nullptr);
    ASSERT_EQ(index->EntryCount(), recording.entryCount);
    EXPECT_EQ(index->VideoMask(), (1u << SimRecordings::kChannels) - 1);
    // Every frame entry points at a whole frame record of its channel; every
    // block end at its index block.
    std::size_t blocks = 0;
    for (DWORD e = 0; e < index->EntryCount(); ++e) {
        SCOPED_TRACE(e);
        const PlaybackIndexEntry& entry = index->Entry(e);
        if (entry.kind == PEK_BLOCK_END) {
            ASSERT_LT(blocks, recording.blocks.size());
            EXPECT_EQ(entry.offset, recording.blocks[blocks++]);
            continue;
        }
        const BYTE* record = &recording.bytes[entry.offset];
        const WORD words = ReadBE16(record + 2);
        EXPECT_EQ(index->EntryLength(e), FrameHeader::RecordSize(words));
        EXPECT_TRUE(FrameTrailerMatches(record, words));
        // Pictures, texts of one camera and sound.
        const BYTE type = record[1];
        if (!(type & FRAME_TYPE_NOT_VIDEO)) {
            EXPECT_EQ(record[0], entry.kind);
            EXPECT_EQ(type & 0x70, entry.flags);
        } else if (type == FRAME_TYPE_TEXT_CHANNEL) {
            EXPECT_EQ(PEK_TEXT + record[0], entry.kind);
            EXPECT_EQ(entry.flags, 1);
        } else {
            EXPECT_EQ(PEK_AUDIO + record[0], entry.kind);
            EXPECT_EQ(entry.flags, 0x80);
        }
        EXPECT_EQ(record[8] * 60 + record[9], entry.seconds);
    }
    EXPECT_EQ(blocks, recording.blocks.size());
}

// The file of the hour now, on a DVR that records the present: its index
// loads whole, block by block of 8 seconds; every entry points at a whole
// record of its kind, dated at the second the entry names, up to the block
// running at the open; and its blocks carry the digests a DVR's
// signer gives the same bytes.
TEST_F(RemoteIndexTest, TheRecordingOfTheHourNowLoadsWholeUpToNow)
{
    config.recordPresent = true;
    simulator->SetConfig(config);
    const QDateTime opened = QDateTime::currentDateTime();
    const QDateTime hour(opened.date(), QTime(opened.time().hour(), 0));
    const std::string name = SimRecordings::FileName(config.fileCount + 1);
    const SessionEvent ready = OpenAndWait(name.c_str());
    const QDateTime loaded = QDateTime::currentDateTime();
    if (loaded.time().hour() != opened.time().hour())
        GTEST_SKIP() << "the hour turned while the file was opened";
    ASSERT_EQ(ready.sub, SES_INDEX_READY);
    auto* index = static_cast<CPlaybackIndex*>(session.GetRecordedIndex());
    ASSERT_NE(index, nullptr);
    const int blocks = session.Count(SEV_PLAYBACK, SES_INDEX_BLOCK_LOADED, 0);
    EXPECT_GE(blocks, CSimPresentRecording::BlocksBy(hour, opened)) << "blocks of 8 s up to the one running at the open";
    EXPECT_LE(blocks, CSimPresentRecording::BlocksBy(hour, loaded));
    EXPECT_EQ(index->VideoMask(), SimRecordings::RecordedCameras(static_cast<DWORD>(hour.time().hour())));

    // The same file made again: every byte the DVR served is its.
    CSimPresentRecording::Digests digests;
    const CSimPresentRecording recording(hour, blocks, config, digests);
    ASSERT_EQ(index->EntryCount(), recording.EntryCount());
    const std::vector<BYTE> bytes = recording.Range(0, recording.DataEnd());
    ASSERT_EQ(bytes.size(), recording.DataEnd());
    std::vector<DWORD> blockOffsets;
    int lastVideoSecond = -1;
    for (DWORD e = 0; e < index->EntryCount(); ++e) {
        SCOPED_TRACE(e);
        const PlaybackIndexEntry& entry = index->Entry(e);
        if (entry.kind == PEK_BLOCK_END) {
            blockOffsets.push_back(entry.offset);
            EXPECT_EQ(recording.BlockAt(entry.offset).size(), 32u + 4 * (recording.EntryCount() / static_cast<DWORD>(blocks)));
            continue;
        }
        const BYTE* record = &bytes[entry.offset];
        const WORD words = ReadBE16(record + 2);
        ASSERT_EQ(index->EntryLength(e), FrameHeader::RecordSize(words));
        EXPECT_TRUE(FrameTrailerMatches(record, words));
        EXPECT_EQ(record[8] * 60 + record[9], entry.seconds);
        if (!(record[1] & FRAME_TYPE_NOT_VIDEO)) {
            EXPECT_EQ(record[0], entry.kind);
            lastVideoSecond = std::max<int>(lastVideoSecond, entry.seconds);
        }
    }
    ASSERT_EQ(blockOffsets.size(), static_cast<std::size_t>(blocks));
    EXPECT_EQ(blockOffsets.back(), recording.LastBlock());
    EXPECT_GE(lastVideoSecond, hour.secsTo(opened)) << "the pictures reach the second of the open";
    EXPECT_LE(lastVideoSecond, hour.secsTo(loaded) + 8);

    // The digests run on from block to block as a DVR's signer has them.
    std::vector<BYTE> signedCopy = bytes;
    for (const DWORD offset : blockOffsets)
        std::fill(signedCopy.begin() + offset + 16, signedCopy.begin() + offset + 32, 0);
    SimRecordings::SignBlocks(signedCopy, blockOffsets);
    EXPECT_TRUE(signedCopy == bytes);
}

TEST_F(RemoteIndexTest, BlocksThatDoNotFitTheFileAreRefused)
{
    // A file of 3 entries whose one block lies at 600 (two frames of 44
    // bytes from 512).
    const struct {
        const char* what;
        DWORD entries, previous, n, m;
        WORD words;
        bool accepted;
    } cases[] = {
        {"a block that fits", 3, 512, 3, 3, 11, true},
        {"more entries before it than the file has", 3, 512, 3, 1000, 11, false},
        {"fewer entries than the file has", 30, 512, 3, 3, 11, false},
        {"more entries in the block than before it", 3, 512, 3, 2, 11, false},
        {"a count at the top of the range", 3, 512, 3, 0xFFFFFFFF, 11, false},
        {"frames reaching into the header", 3, 512, 3, 3, 12, false},
        {"frames reaching before the start", 3, 512, 3, 3, 0xFFFF, false},
        {"a previous block inside the header", 3, 100, 3, 3, 11, false},
        {"the first block leaving entries unfilled", 6, 512, 3, 6, 11, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        simulator->SetReply(CMD_OPEN_FILE, 0, OpenReply(5000, c.entries, 600));
        simulator->SetReply(CMD_INDEX_BLOCK, 0, BlockReply(600, c.previous, c.n, c.m, c.words));
        const SessionEvent result = OpenAndWait("REC00002");
        EXPECT_EQ(result.sub, c.accepted ? SES_INDEX_READY : 0);
        EXPECT_EQ(result.p3, c.accepted ? 0 : SR_NO_INDEX);
        EXPECT_EQ(!!(session.GetStateFlags() & DSF_INDEX_READY), c.accepted);
        session.StopPlayback();
    }
}

// An open reply may announce any count: memory is taken for the blocks
// that arrive, not for the count.
TEST_F(RemoteIndexTest, AnAnnouncedCountTakesMemoryOnlyForTheBlocksThatArrive)
{
    constexpr DWORD kAnnounced = 0x3FFFFFF;
    const auto heldBytes = [] {
        const struct mallinfo2 info = mallinfo2();
        return info.uordblks + info.hblkhd;
    };
    const std::size_t before = heldBytes();
    // The last block fits and is taken; the DVR then sends it again where
    // the block before it was asked for, which ends the download.
    simulator->SetReply(CMD_OPEN_FILE, 0, OpenReply(0xF0000000, kAnnounced, 100000));
    simulator->SetReply(CMD_INDEX_BLOCK, 0, BlockReply(100000, 50000, 3, kAnnounced, 11));
    const SessionEvent result = OpenAndWait("REC00002");
    EXPECT_EQ(result.p3, SR_NO_INDEX);
    EXPECT_EQ(session.Count(SEV_PLAYBACK, SES_INDEX_BLOCK_LOADED, 0), 1);
    auto* index = static_cast<CPlaybackIndex*>(session.GetRecordedIndex());
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->EntryCount(), kAnnounced);
    EXPECT_LE(index->HeldEntries(), CPlaybackIndex::kChunkEntries) << "one chunk of storage";
    EXPECT_LT(heldBytes() - std::min(before, heldBytes()), std::size_t(16) << 20);
    // The slots of the block read as it sent them, the others as empty.
    EXPECT_EQ(index->Entry(kAnnounced - 1).kind, PEK_BLOCK_END);
    EXPECT_EQ(index->Entry(kAnnounced - 1).offset, 100000u);
    EXPECT_EQ(index->Entry(kAnnounced - 3).offset, 100000u - 88);
    EXPECT_EQ(index->Entry(kAnnounced).offset, 0xF0000000u);
    EXPECT_EQ(index->Entry(0).offset, 0xFFFFFFFFu);
    EXPECT_EQ(index->EntryLength(kAnnounced - 3), 44u);
    session.StopPlayback();
}

}  // namespace
