// The recorded-data index of a recording as the session's download of a DVR
// file fills it and as playback requests read it. The DVR sends the
// recording's header with the open reply (0x0801) and then the index blocks
// from the last to the first (0x0202).
#pragma once

#include "platform/WinTypes.h"

class IRecordedIndex {
public:
    static constexpr DWORD kHeaderSize = 512;    // the recording's header
    static constexpr DWORD kBlockHeadSize = 32;  // an index block's head; 4-byte entries follow

    virtual ~IRecordedIndex() = default;

    // The open reply: end of the data, entry count, clip offset of the last
    // index block and the 512-byte header as received. False when the index
    // cannot be held (an entry count beyond reason, no memory).
    virtual bool Init(DWORD dataEnd, DWORD entryCount, DWORD lastBlock, const BYTE* header) = 0;
    // One index block with its head and entries in host order: size is
    // 32 + 4n bytes, n being the block's entry count (checked by the
    // caller). False when the block is rejected.
    virtual bool LoadIndexBlock(const BYTE* block, DWORD size) = 0;
    // Once every block is loaded: the video channels in the low 16 bits,
    // the video channels whose audio track has audio in the high 16 bits.
    virtual DWORD ComputeMasks() = 0;
    // The recording's header: DVR name at 8, camera titles at 24.
    virtual const BYTE* Header() const = 0;

    // Entries for playback requests: 0 to EntryCount(); the entry at
    // EntryCount() closes the list, its offset is the end of the data.
    virtual DWORD EntryCount() const = 0;
    virtual DWORD EntryOffset(DWORD entry) const = 0;
    // Video: the picture class bits; audio: 0x80 and up; text: 1.
    virtual BYTE EntryFlags(DWORD entry) const = 0;
};
