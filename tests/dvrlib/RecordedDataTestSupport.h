// A stand-in for the playback machinery behind a session: an index that
// keeps the blocks it is given, and queues that keep the data handed over.
#pragma once

#include "DvrTestSupport.h"

#include "dvrlib/CDataBlockQueue.h"
#include "dvrlib/CDvrSession.h"
#include "dvrlib/DvrByteOrder.h"
#include "dvrlib/DvrRecords.h"
#include "dvrlib/IRecordedDataConsumer.h"

#include <cstring>
#include <vector>

// Stores what the session hands it rather than interpreting it: the Init arguments and header, a
// raw copy of each block, and entries rebuilt from the blocks so tests can compare offsets.
class KeepingIndex : public IRecordedIndex {
public:
    // Init refuses any entryCount above this bound before sizing the entries vector.
    static constexpr DWORD kMostEntries = 100000;

    bool Init(DWORD dataEnd, DWORD entryCount, DWORD lastBlock, const BYTE* header) override
    {
        if (entryCount > kMostEntries)
            return false;
        this->dataEnd = dataEnd;
        this->entryCount = entryCount;
        this->lastBlock = lastBlock;
        std::memcpy(m_header, header, sizeof(m_header));
        // One slot beyond the last entry holds dataEnd, so the last entry's length is still a
        // difference of offsets. For example, entryCount 3 and dataEnd 5000 give four slots, with
        // slot 3 at 5000.
        entries.assign(entryCount + 1, Entry{0, 0});
        entries[entryCount].offset = dataEnd;
        // Blocks arrive from the last in the file to the first, so filling starts just below the
        // extra slot and at the last block's offset.
        nextSlot = entryCount;
        nextOffset = lastBlock;
        return true;
    }

    // Lays the block's entries out from the back, as an index does: each
    // entry's offset is the following one's minus its length.
    bool LoadIndexBlock(const BYTE* block, DWORD size) override
    {
        // A rejected block is not kept in blocks, so tests can count only the blocks that were
        // accepted.
        if (rejectBlocks)
            return false;
        // The copy is kept before the count is checked, so a block refused for its count still
        // shows in blocks.
        blocks.emplace_back(block, block + size);
        const DWORD n = GetHost32(block, 4);
        // Refused when the block has no entries or more than the slots still free below nextSlot.
        if (n == 0 || nextSlot < n)
            return false;
        DWORD offset = nextOffset;
        entries[--nextSlot] = Entry{offset, 0};  // the block's end entry
        // Runs e from n - 2 down to 0, stepping back by each entry's length in 4-byte words. For
        // example, n 3 at 600 with lengths of 11 words gives offsets 600, 556 and 512. The low
        // nibble of byte 0 sets a bit in videoMask.
        for (DWORD e = n - 1; e-- > 0;) {
            const BYTE* raw = block + 32 + 4 * e;
            offset -= 4u * GetHost16(raw, 2);
            entries[--nextSlot] = Entry{offset, static_cast<BYTE>(raw[0] & 0x70)};
            videoMask |= 1u << (raw[0] & 0x0F);
        }
        // The block's first word is the offset of the block before it, where the next call's
        // entries end.
        nextOffset = GetHost32(block, 0);
        return true;
    }

    // audioChannels is only ever set by tests; videoMask comes from the loaded entries.
    DWORD ComputeMasks() override { return videoMask | audioChannels; }
    const BYTE* Header() const override { return m_header; }
    DWORD EntryCount() const override { return entryCount; }
    // at() throws for an entry past the extra slot at entryCount.
    DWORD EntryOffset(DWORD entry) const override { return entries.at(entry).offset; }
    BYTE EntryFlags(DWORD entry) const override { return entries.at(entry).flags; }

    struct Entry {
        DWORD offset;
        BYTE flags;
    };
    DWORD dataEnd = 0;
    DWORD entryCount = 0;
    DWORD lastBlock = 0;
    std::vector<std::vector<BYTE>> blocks;
    std::vector<Entry> entries;
    DWORD nextSlot = 0;
    DWORD nextOffset = 0;
    DWORD videoMask = 0;
    DWORD audioChannels = 0;
    bool rejectBlocks = false;

private:
    BYTE m_header[512] = {};
};

// A session whose stand-in frame thread may set the frame-thread flag, as
// the real one does.
class PlaybackSession : public RecordingSession {
public:
    using RecordingSession::RecordingSession;
    using CDvrSession::ClearFlags;
    using CDvrSession::SetFlags;
};

// Counts the session's calls, holds switches that tests flip, and keeps every block of data handed
// to it.
class KeepingConsumer : public IRecordedDataConsumer {
public:
    std::unique_ptr<IRecordedIndex> CreateIndex(CDvrSession&) override
    {
        // Counted even when makeIndexes is false and no index is returned.
        ++indexesMade;
        if (!makeIndexes)
            return nullptr;
        auto index = std::make_unique<KeepingIndex>();
        // Copied at creation, so changing rejectBlocks later leaves an index already made
        // unchanged.
        index->rejectBlocks = rejectBlocks;
        return index;
    }

    void StartFrameThread(CDvrSession& session) override
    {
        ++frameThreadStarts;
        // Relies on the session being a PlaybackSession, which each fixture in these tests is.
        static_cast<PlaybackSession&>(session).SetFlags(DSF_FRAME_THREAD);
    }

    void StopPlayback(CDvrSession& session) override
    {
        ++stops;
        static_cast<PlaybackSession&>(session).ClearFlags(DSF_FRAME_THREAD);
    }

    void QueueFrame(RecordedDataBlock block) override { frames.Push(std::move(block)); }
    void OnText(const RecordedDataBlock& block) override { texts.emplace_back(block.Data(), block.Data() + block.length); }
    void OnAudio(const RecordedDataBlock& block) override { audio.emplace_back(block.Data(), block.Data() + block.length); }

    bool QueueCopy(RecordedDataBlock block) override
    {
        // With no saver running, the copy is refused and not queued, and the session sees false.
        if (!saverRunning)
            return false;
        copies.Push(std::move(block));
        return true;
    }

    bool makeIndexes = true;
    bool rejectBlocks = false;
    bool saverRunning = true;
    int indexesMade = 0;
    int frameThreadStarts = 0;
    int stops = 0;
    CDataBlockQueue frames;
    CDataBlockQueue copies;
    std::vector<std::vector<BYTE>> texts;
    std::vector<std::vector<BYTE>> audio;
};
