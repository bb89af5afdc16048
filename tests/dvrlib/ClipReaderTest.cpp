// Clip files opened by a session: which files hold a valid chain of index
// blocks, self-playing files, raw copies cut early, and the recording's
// bytes served to the frame thread and the segment saver.
#include "ClipBuilder.h"
#include "FifoFile.h"
#include "RecordedDataTestSupport.h"

#include "dvrlib/CClipReader.h"
#include "dvrlib/CPlaybackIndex.h"
#include "dvrlib/DvrByteOrder.h"
#include "dvrlib/DvrProtocol.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

class ClipSession : public PlaybackSession {
public:
    int PendingPlayback() const { return m_pendingPlayback; }

    int UserDefine(int id, int group, int sub, int p1, int p2, LPARAM p3) override
    {
        if (group == SEV_PLAYBACK && sub == SES_INDEX_BLOCK_LOADED && onBlockLoaded)
            onBlockLoaded();
        return PlaybackSession::UserDefine(id, group, sub, p1, p2, p3);
    }

    std::function<void()> onBlockLoaded;
};

// Bytes the process holds on the heap and in mapped blocks.
std::size_t HeldBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A sparse clip of full index blocks (n entries each, the end entry
// included): a 4-byte picture first (a block cannot start where the data
// does), then pictures without data. Only the header, the first entry, each
// block's head and its end entry are written; the frame entries between
// are holes, read as zero bytes: a picture of camera 1 without data.
// Returns the clip offset of the first block, 0 on failure.
DWORD WriteSparseClip(const std::string& path, DWORD blocks, DWORD n)
{
    const int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return 0;
    const DWORD blockSize = 32 + 4 * n;
    const DWORD first = 512 + 4;
    BYTE header[512] = {};
    const BYTE firstEntry[4] = {0x00, 0x00, 0x00, 0x01};
    bool ok = pwrite(fd, header, sizeof(header), 0) == static_cast<ssize_t>(sizeof(header)) &&
              pwrite(fd, firstEntry, sizeof(firstEntry), first + 32) == static_cast<ssize_t>(sizeof(firstEntry));
    for (DWORD k = 0; k < blocks && ok; ++k) {
        const off_t position = first + static_cast<off_t>(k) * blockSize;
        BYTE head[32] = {};
        WriteBE32(head, k == 0 ? 512 : static_cast<DWORD>(position - blockSize));
        WriteBE32(head + 4, n);
        WriteBE32(head + 8, (k + 1) * n);
        const BYTE end[4] = {0xFF, 0xFF, static_cast<BYTE>((n + 8) >> 8), static_cast<BYTE>(n + 8)};
        ok = pwrite(fd, head, sizeof(head), position) == static_cast<ssize_t>(sizeof(head)) &&
             pwrite(fd, end, sizeof(end), position + blockSize - 4) == static_cast<ssize_t>(sizeof(end));
    }
    return close(fd) == 0 && ok ? first : 0;
}

// Three blocks of channels 0 and 1, camera 1 with audio track 0:
// block 1: ch0 key t0 | ch1 key t0 | audio t0 | ch0 t1 | text ch1 t1
// block 2: ch0 key t2 | ch1 t2
// block 3: ch0 t3 | ch1 key t3
std::vector<BYTE> ThreeBlockClip(ClipBuilder& b)
{
    b.Header()[360 + 1] = 0;
    b.Add(0, 0x10, 0);
    b.Add(1, 0x10, 0);
    b.Add(0, 0x80, 0, std::vector<BYTE>(64, 0x11));
    b.Add(0, 0x00, 1);
    b.Add(1, 0xB0, 1);
    b.EndBlock();
    b.Add(0, 0x10, 2);
    b.Add(1, 0x00, 2);
    b.EndBlock();
    b.Add(0, 0x00, 3);
    b.Add(1, 0x10, 3);
    return b.Build();
}

class ClipReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        session.SetRecordedDataConsumer(&consumer);
        clip = ThreeBlockClip(builder);
    }

    std::string Write(const std::vector<BYTE>& bytes, const char* name = "clip.zb3")
    {
        const std::string path = dir.filePath(name).toStdString();
        EXPECT_TRUE(ClipBuilder::WriteFile(path, bytes));
        return path;
    }

    // The last SEV_PLAYBACK event other than a loaded block.
    SessionEvent Outcome() const
    {
        for (auto e = session.events.rbegin(); e != session.events.rend(); ++e) {
            if (e->group == SEV_PLAYBACK && e->sub != SES_INDEX_BLOCK_LOADED)
                return *e;
        }
        return SessionEvent{-1, -1, -1, 0, 0, 0};
    }

    QTemporaryDir dir;
    KeepingConsumer consumer;
    ClipSession session;
    ClipBuilder builder;
    std::vector<BYTE> clip;
};

TEST_F(ClipReaderTest, OnlyFilesWithAValidChainOfIndexBlocksOpen)
{
    const std::vector<DWORD>& blocks = builder.blockOffsets;
    const std::vector<DWORD>& frames = builder.frameOffsets;
    const DWORD block2End = blocks[1] + 32 + 4 * 3;
    const auto patch32 = [&](DWORD offset, DWORD value) {
        std::vector<BYTE> bytes = clip;
        WriteBE32(&bytes[offset], value);
        return bytes;
    };
    const auto patchByte = [&](DWORD offset, BYTE value) {
        std::vector<BYTE> bytes = clip;
        bytes[offset] = value;
        return bytes;
    };
    const struct {
        const char* what;
        std::vector<BYTE> bytes;
        DWORD entries;  // 0: refused
        ULONGLONG clipStart;
    } cases[] = {
        {"a whole clip", clip, 12, 0},
        {"a raw copy cut inside the last block's frames", builder.CutCopy(clip, frames[7] + 9), 9, 0},
        {"a raw copy cut right after a block", builder.CutCopy(clip, block2End), 9, 0},
        {"a raw copy cut inside the first block", builder.CutCopy(clip, frames[2]), 0, 0},
        {"a self-playing file", ClipBuilder::SelfPlaying(clip, 4096, 3000, true), 12, 4096},
        {"a self-playing file with other first bytes", ClipBuilder::SelfPlaying(clip, 700, 10, true, "\x7F" "E"), 12, 700},
        {"an older self-playing file without the header", ClipBuilder::SelfPlaying(clip, 2048, 0, false), 12, 2048},
        {"an older self-playing file starting ZM", ClipBuilder::SelfPlaying(clip, 1024, 0, false, "ZM"), 12, 1024},
        {"an older self-playing file with a player behind the clip", ClipBuilder::SelfPlaying(clip, 2048, 500, false), 0, 0},
        {"a self-playing file whose clip starts past its end",
         [&] {
             std::vector<BYTE> bytes = ClipBuilder::SelfPlaying(clip, 2048, 0, true);
             WriteLE32(&bytes[CClipReader::kSelfExeClipStart], 0xFFFFFF00u);
             return bytes;
         }(),
         0, 0},
        {"a previous block where none is", patch32(blocks[2], blocks[1] - 8), 0, 0},
        {"a previous block inside the header", patch32(blocks[1], 100), 0, 0},
        {"a previous block at its own place", patch32(blocks[1], blocks[1]), 0, 0},
        {"a previous block after its own place", patch32(blocks[1], blocks[2]), 0, 0},
        {"a last entry that is not an end entry", patchByte(blocks[1] + 32 + 4 * 2, 0x01), 0, 0},
        {"an end entry with the wrong block length", patchByte(blocks[1] + 32 + 4 * 2 + 3, 12), 0, 0},
        {"a file that ends in no end entry", patchByte(clip.size() - 4, 0x7F), 0, 0},
        {"counts that do not chain", patch32(blocks[1] + 8, 9 + 1), 0, 0},
        {"a first block counting entries before it", patch32(blocks[0] + 8, 7), 0, 0},
        {"a last block counting more entries", patch32(blocks[2] + 8, 100), 0, 0},
        {"more entries than the block holds", patch32(blocks[1] + 4, 3 + 200), 0, 0},
        {"a frame reaching into the header", patch32(blocks[0] + 32, 0x10004000), 0, 0},
        {"a frame reaching into the block before", patch32(blocks[1] + 32, 0x10000400), 0, 0},
        {"a truncated file", std::vector<BYTE>(clip.begin(), clip.end() - 10), 0, 0},
        {"a header alone", std::vector<BYTE>(clip.begin(), clip.begin() + 512), 0, 0},
        {"an empty file", {}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        session.events.clear();
        const bool opened = session.OpenClipFile(Write(c.bytes).c_str());
        EXPECT_EQ(opened, c.entries != 0);
        const SessionEvent outcome = Outcome();
        EXPECT_EQ(outcome.group, SEV_PLAYBACK);
        EXPECT_EQ(outcome.sub, c.entries ? SES_INDEX_READY : 0);
        EXPECT_EQ(outcome.p3, c.entries ? 0 : SR_NO_INDEX);
        if (c.entries) {
            ASSERT_NE(session.GetRecordedIndex(), nullptr);
            EXPECT_EQ(session.GetRecordedIndex()->EntryCount(), c.entries);
            ASSERT_NE(session.GetClipReader(), nullptr);
            EXPECT_EQ(session.GetClipReader()->ClipStart(), c.clipStart);
            EXPECT_EQ(session.GetStateFlags() & (DSF_INDEX_READY | DSF_CLIP_OPEN), DSF_INDEX_READY | DSF_CLIP_OPEN);
        } else {
            EXPECT_EQ(session.GetRecordedIndex(), nullptr);
            EXPECT_EQ(session.GetClipReader(), nullptr);
            EXPECT_FALSE(session.GetStateFlags() & (DSF_INDEX_READY | DSF_CLIP_OPEN));
        }
        session.StopPlayback();
    }
    session.events.clear();
    EXPECT_FALSE(session.OpenClipFile(dir.filePath("missing.zb3").toUtf8().constData()));
    EXPECT_EQ(Outcome().p3, SR_NO_INDEX);
    EXPECT_FALSE(session.OpenClipFile(dir.path().toUtf8().constData()));
}

// A clip name that is a FIFO or a folder is refused before it is opened:
// nothing waits for a writer.
TEST_F(ClipReaderTest, NamesThatAreNotFilesAreRefusedWithoutWaiting)
{
    FifoFile fifo(dir.filePath("pipe.zb3"));
    ASSERT_TRUE(fifo.Valid());
    session.events.clear();
    EXPECT_FALSE(session.OpenClipFile(fifo.Path().toUtf8().constData()));
    EXPECT_EQ(Outcome().p3, SR_NO_INDEX);
    EXPECT_FALSE(fifo.Released()) << "the clip reader waited on the FIFO";
    EXPECT_EQ(session.GetClipReader(), nullptr);
    EXPECT_FALSE(session.GetStateFlags() & (DSF_INDEX_READY | DSF_CLIP_OPEN));
}

TEST_F(ClipReaderTest, AnOpenedClipServesItsEntriesToTheFrameThreadAndTheSaver)
{
    const std::vector<BYTE> file = ClipBuilder::SelfPlaying(clip, 1000, 64, true);
    ASSERT_TRUE(session.OpenClipFile(Write(file, "Clip \xC3\xA9t\xC3\xA9.exe").c_str()));
    const SessionEvent ready = Outcome();
    EXPECT_EQ(ready.sub, SES_INDEX_READY);
    EXPECT_EQ(ready.p1, 0x0003);
    EXPECT_EQ(ready.p2, 0x0002);  // camera 1's audio track is recorded
    EXPECT_EQ(session.Count(SEV_PLAYBACK, SES_INDEX_BLOCK_LOADED, 0), 3);
    EXPECT_EQ(session.GetAvailableMask(1), 0x0003);
    EXPECT_EQ(session.GetAudioMask(1), 0x0002);
    EXPECT_EQ(consumer.frameThreadStarts, 1);
    EXPECT_TRUE(session.GetStateFlags() & DSF_FRAME_THREAD);
    EXPECT_STREQ(session.GetTitle(1, 16), "CLIP DVR");
    EXPECT_STREQ(session.GetTitle(1, 1), "CAM 02");
    CClipReader* reader = session.GetClipReader();
    ASSERT_NE(reader, nullptr);

    // Video: queued, its request pending, the arrival event set.
    ASSERT_TRUE(session.RequestPlaybackFrame(1));
    EXPECT_EQ(session.PendingPlayback(), 1);
    ASSERT_TRUE(WaitUntil([&] { return consumer.frames.Size() == 1; }));
    EXPECT_TRUE(reader->FrameArrivalEvent().IsSet());
    RecordedDataBlock block;
    ASSERT_TRUE(consumer.frames.Pop(&block));
    EXPECT_EQ(block.offset, builder.frameOffsets[1]);
    ASSERT_EQ(block.length, 24u);
    EXPECT_EQ(std::memcmp(block.Data(), &clip[block.offset], block.length), 0);
    // Audio and text are handed on at once; audio is not counted.
    ASSERT_TRUE(session.RequestPlaybackFrame(2));
    ASSERT_TRUE(session.RequestPlaybackFrame(4));
    EXPECT_EQ(session.PendingPlayback(), 2);
    ASSERT_TRUE(WaitUntil([&] { return consumer.audio.size() == 1 && consumer.texts.size() == 1; }));
    EXPECT_EQ(consumer.audio[0].size(), 12u + 64 + 4);
    EXPECT_EQ(consumer.audio[0][12], 0x11);
    EXPECT_EQ(consumer.texts[0][1], 0xB0);
    EXPECT_EQ(consumer.frames.Size(), 0u);
    EXPECT_FALSE(session.RequestPlaybackFrame(12));

    // A copy is cut at the clip's end, before the player.
    reader->PostMessage(CClipReader::UM_CLIP_COPY, builder.blockOffsets[2], 100000);
    ASSERT_TRUE(WaitUntil([&] { return consumer.copies.Size() == 1; }));
    EXPECT_TRUE(reader->CopyArrivalEvent().IsSet());
    ASSERT_TRUE(consumer.copies.Pop(&block));
    EXPECT_EQ(block.offset, builder.blockOffsets[2]);
    EXPECT_EQ(block.length, clip.size() - builder.blockOffsets[2]);
    EXPECT_EQ(std::memcmp(block.Data(), &clip[block.offset], block.length), 0);
    BYTE bytes[8];
    EXPECT_EQ(reader->ReadAt(bytes, static_cast<DWORD>(clip.size()) - 4, 8), 4u);

    // Without a running frame thread the data is dropped.
    session.ClearFlags(DSF_FRAME_THREAD);
    ASSERT_TRUE(session.RequestPlaybackFrame(0));
    PumpFor(50);
    EXPECT_EQ(consumer.frames.Size(), 0u);

    // Stopping closes the clip once the frame thread has stopped.
    const int stops = consumer.stops;
    session.StopPlayback();
    EXPECT_EQ(consumer.stops, stops + 1);
    EXPECT_EQ(session.GetClipReader(), nullptr);
    EXPECT_EQ(session.GetRecordedIndex(), nullptr);
    EXPECT_FALSE(session.GetStateFlags() & (DSF_INDEX_READY | DSF_CLIP_OPEN));
    EXPECT_FALSE(session.RequestPlaybackFrame(0));
}

// A clip of 16.8 million entries (257 index blocks of the largest size):
// the index holds them in their own size plus a small fixed margin, at
// every moment of the opening, and while it reads the blocks no more than
// the blocks read so far need.
TEST_F(ClipReaderTest, AClipOfManyEntriesTakesTheirOwnSizeInMemoryAndNoMore)
{
    constexpr DWORD kBlocks = 257;
    constexpr DWORD kPerBlock = 0xFFFF - 8;  // a block's length in words is n + 8
    constexpr std::size_t kEntries = std::size_t(kBlocks) * kPerBlock;
    constexpr std::size_t kMargin = std::size_t(4) << 20;
    static_assert(kEntries >= 16000000);
    const std::string path = dir.filePath("large.zb3").toStdString();
    const DWORD firstBlock = WriteSparseClip(path, kBlocks, kPerBlock);
    ASSERT_NE(firstBlock, 0u);

    const std::size_t before = HeldBytes();
    // Sampled all along on a thread of its own, and after every block.
    std::atomic<bool> opened{false};
    std::atomic<std::size_t> peak{before};
    std::thread sampler([&] {
        while (!opened.load()) {
            const std::size_t now = HeldBytes();
            if (now > peak.load())
                peak = now;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    std::size_t blocksLoaded = 0;
    std::size_t beyondTheBlocks = 0;  // largest excess over the entries loaded so far
    session.onBlockLoaded = [&] {
        ++blocksLoaded;
        const std::size_t loaded = (blocksLoaded * kPerBlock + 1) * sizeof(PlaybackIndexEntry);
        const std::size_t now = HeldBytes() - std::min(before, HeldBytes());
        beyondTheBlocks = std::max(beyondTheBlocks, now - std::min(now, loaded));
    };
    const bool ok = session.OpenClipFile(path.c_str());
    opened = true;
    sampler.join();
    ASSERT_TRUE(ok);
    EXPECT_EQ(blocksLoaded, kBlocks);
    EXPECT_LE(beyondTheBlocks, kMargin);
    EXPECT_LE(peak.load() - before, (kEntries + 1) * sizeof(PlaybackIndexEntry) + kMargin);

    // And the index reads as the file says.
    auto* index = static_cast<CPlaybackIndex*>(session.GetRecordedIndex());
    ASSERT_NE(index, nullptr);
    ASSERT_EQ(index->EntryCount(), kEntries);
    EXPECT_EQ(index->Entry(0).offset, 512u);
    EXPECT_EQ(index->EntryLength(0), 4u);
    for (const DWORD k : {DWORD(0), DWORD(kBlocks / 2), DWORD(kBlocks - 1)}) {
        SCOPED_TRACE(k);
        const DWORD blockOffset = firstBlock + k * (32 + 4 * kPerBlock);
        const DWORD first = k * kPerBlock;
        EXPECT_EQ(index->Entry(first + 1).kind, 0);
        EXPECT_EQ(index->Entry(first + 1).offset, blockOffset) << "pictures without data lie where their block begins";
        EXPECT_EQ(index->EntryLength(first + 1), 0u);
        EXPECT_EQ(index->Entry(first + kPerBlock - 1).kind, PEK_BLOCK_END);
        EXPECT_EQ(index->Entry(first + kPerBlock - 1).offset, blockOffset);
    }
    EXPECT_EQ(index->Entry(DWORD(kEntries)).offset, index->DataEnd());
    session.StopPlayback();
}

}  // namespace
