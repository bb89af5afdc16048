// The recorded-data index of one recording, remote or local: its 512-byte
// header, the information record derived from it, every index entry in
// recording order, and the stepping state playback moves through it.
//
// A recording is one big-endian byte stream: the header, then runs of
// frame records each followed by the index block that lists them. The
// index is filled from the last block to the first (LoadIndexBlock), by the
// DVR's replies for a remote file or by LoadBlocks for a clip file. The
// entries are held in chunks of a fixed size, each taken when a block first
// fills one of its slots and never moved or copied afterwards: memory
// follows the blocks that arrived, not the count the file announces, and
// peaks at the entries themselves plus at most two partly used chunks. A
// slot no block has filled yet reads as an empty entry.
#pragma once

#include "dvrlib/IRecordedIndex.h"
#include "platform/WinTypes.h"

#include <cstdio>
#include <memory>
#include <vector>

class CDvrSession;

// One entry in memory, 8 bytes.
struct PlaybackIndexEntry {
    // 0-15 video of that channel, 16-31 text of channel kind - 16, 47 text
    // for all channels, 64-79 audio of track kind - 64, 255 a block end.
    BYTE kind = 0xFF;
    // Video: the class bits (0x10 key picture, 0x20 motion, 0x40 sensor);
    // audio: the class (0x80 and up); text: 1; block end: 0.
    BYTE flags = 0xFF;
    // Seconds within the recording's hour (minute x 60 + second).
    WORD seconds = 0xFFFF;
    // Clip offset of the entry's data; the data runs to the next entry's offset.
    DWORD offset = 0xFFFFFFFF;
};
static_assert(sizeof(PlaybackIndexEntry) == 8);

enum PlaybackEntryKind : BYTE {
    PEK_TEXT = 16,
    PEK_TEXT_ALL = 47,
    PEK_AUDIO = 64,
    PEK_BLOCK_END = 255,
};

// The information record of a recording (1,028 bytes), laid out as the
// file information panel and the audio player read it.
// Two-byte fields are in host order.
struct PlaybackInfoRecord {
    static constexpr DWORD kSize = 1028;
    enum Field : DWORD {
        kModelCode = 0,      // u16
        kAudioCoding = 2,
        kChannelCount = 3,   // 1-16
        kMajorVersion = 4,
        kMinorVersion = 5,
        kModelValue = 6,
        kModelValue2 = 7,
        kMacAddress = 8,     // 6 bytes
        kRecordingKind = 14,
        kNtsc = 15,          // 1 NTSC, 0 PAL
        kDvrName = 16,       // 16 bytes
        kStartYear = 32,     // u16
        kStartMonth = 34,
        kStartDay = 35,
        kStartHour = 36,
        kStartMinute = 37,
        kStartSecond = 38,
        kEndHour = 39,
        kEndMinute = 40,
        kEndSecond = 41,
        kVideoMask = 42,     // u16
        kDualRate = 44,      // 16 bytes each from here
        kChannelValues = 60,
        kChannelValues2 = 76,
        kRecordingRates = 92,
        kAudioTracks = 108,
        kSecondRates = 124,
        kCameraTitles = 140,   // 16 x 16
        kVideoTimeline = 396,  // per channel 15 bytes, one bit per 30 s
        kEventTimeline = 636,
    };
    static constexpr DWORD kTimelineBytes = 15;

    BYTE bytes[kSize] = {};

    WORD Word(DWORD field) const;
    // True when the timeline at field marks the channel at this second.
    bool TimelineHas(DWORD field, int channel, long seconds) const;
};

class CPlaybackIndex : public IRecordedIndex {
public:
    static constexpr DWORD kMaxEntries = 0x4000000;  // refuses larger counts
    // Entries per chunk of storage (512 KB).
    static constexpr DWORD kChunkShift = 16;
    static constexpr DWORD kChunkEntries = 1u << kChunkShift;

    explicit CPlaybackIndex(CDvrSession* session);
    ~CPlaybackIndex() override;

    // IRecordedIndex
    bool Init(DWORD dataEnd, DWORD entryCount, DWORD lastBlock, const BYTE* header) override;
    bool LoadIndexBlock(const BYTE* block, DWORD size) override;
    DWORD ComputeMasks() override;
    const BYTE* Header() const override { return m_header; }
    DWORD EntryCount() const override { return m_count; }
    DWORD EntryOffset(DWORD entry) const override;
    BYTE EntryFlags(DWORD entry) const override;

    // Entries 0 .. EntryCount(); the one at EntryCount() closes the list.
    const PlaybackIndexEntry& Entry(DWORD entry) const
    {
        const DWORD chunk = entry >> kChunkShift;
        return chunk < m_table.size() ? m_table[chunk][entry & (kChunkEntries - 1)] : kEmptyEntry;
    }
    // Entries held in memory: the chunks the blocks loaded so far reach.
    std::size_t HeldEntries() const { return m_heldChunks * std::size_t(kChunkEntries); }
    // Length of an entry's data (next entry's offset minus its own).
    DWORD EntryLength(DWORD entry) const;
    const PlaybackInfoRecord& Info() const { return m_info; }
    WORD VideoMask() const { return m_videoMask; }
    WORD AudioTrackMask() const { return m_audioTrackMask; }
    DWORD DataEnd() const { return m_dataEnd; }

    // Searches on entry seconds (binary, as the entries are in time order).
    long FindBefore(long seconds) const;
    long FindAfter(long seconds) const;
    // Sets the current entry to the nearest key picture at or before the
    // time on a playable channel, else the next playable entry after it.
    void SeekToTime(long seconds, WORD playable);

    // Moves the current entry by play mode; playable is the channels being
    // streamed (bank 1). Past the end the current entry is EntryCount(),
    // before the start -1.
    void StepForward(WORD playable);       // play, one step forward
    void StepBackward(WORD playable);      // backward, one step backward
    void StepFastBackward(WORD playable);
    void StepFastForward(WORD playable);
    void StepRestart(WORD playable);       // from the first entry, forward
    // Bytes a segment save of these channels, audio tracks and times takes.
    ULONGLONG EstimateSize(WORD videoMask, WORD audioTrackMask, long start, long end) const;
    // The resume marker of a raw copy that stops at this clip offset.
    DWORD ResumeDistance(DWORD clipOffset) const;

    // Clip files. clipStart is where the clip begins in the file, tail the
    // bytes after its end (the player of a self-playing file).
    static ULONGLONG FindLastIndexBlock(std::FILE* file, ULONGLONG clipStart, ULONGLONG tail);
    static bool ValidateChain(std::FILE* file, ULONGLONG clipStart, ULONGLONG fileOffset);
    bool LoadBlocks(std::FILE* file, ULONGLONG clipStart, DWORD lastBlock);

    // Stepping state of playback (read and moved by the frame thread under
    // the session's decoder lock).
    long m_current = -1;        // current entry, -1 before the start
    long m_audioEntry = -1;     // last audio entry requested
    bool m_audioRunning = false;
    WORD m_needKey = 0xFFFF;    // channels that must start at a key picture
    int m_frameCounters[16] = {};

private:
    void FillInfoFromHeader();
    void MarkTimeline(DWORD field, int channel, long seconds);
    bool IsKeyPicture(const PlaybackIndexEntry& entry, WORD playable) const;
    // The entry a backward step starts from (the one before the current).
    long BackwardStart() const;
    void StepByCounting(long from, long step, WORD playable);
    // Makes the slots first .. last held in memory; false when they cannot be.
    bool Hold(DWORD first, DWORD last);
    // Entry 0 .. m_count without the range check, for the searches and steps.
    const PlaybackIndexEntry& At(long entry) const
    {
        return m_table[static_cast<DWORD>(entry) >> kChunkShift][static_cast<DWORD>(entry) & (kChunkEntries - 1)];
    }
    // A held slot.
    PlaybackIndexEntry& Slot(DWORD entry) { return m_chunks[entry >> kChunkShift][entry & (kChunkEntries - 1)]; }

    static const PlaybackIndexEntry kEmptyEntry;

    CDvrSession* m_session = nullptr;
    BYTE m_header[kHeaderSize] = {};
    DWORD m_dataEnd = 0;
    DWORD m_count = 0;
    DWORD m_nextBlockOffset = 0;  // offset of the block to load next
    DWORD m_nextSlot = 0;         // slots below this one are still to be filled
    // Slots 0 .. m_count in chunks of kChunkEntries, a chunk no block has
    // reached yet being null; the blocks fill the slots from the top down.
    std::vector<std::unique_ptr<PlaybackIndexEntry[]>> m_chunks;
    std::size_t m_heldChunks = 0;
    // What Entry reads: per chunk its entries, or a shared chunk of empty
    // entries where none is held yet.
    std::vector<const PlaybackIndexEntry*> m_table;
    PlaybackInfoRecord m_info;
    WORD m_videoMask = 0;
    WORD m_audioTrackMask = 0;
};
