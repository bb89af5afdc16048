// The 12-byte header of every frame record, live or recorded. A record is
// the header, 4 x words bytes of data, and a 4-byte trailer: the big-endian
// Adler-32 (start value 0) of header and data.
//
// The struct lies over the received bytes as they are: the word count keeps
// its big-endian wire order until a reader turns it (text records have it
// turned into a host-order byte count before the decoder sees them).
#pragma once

#include "dvrlib/DvrByteOrder.h"
#include "dvrlib/DvrUtilities.h"
#include "platform/WinTypes.h"

#include <cstddef>

// Type byte values and bits.
constexpr BYTE FRAME_TYPE_NOT_VIDEO = 0x80;  // set: text or audio; clear: video
constexpr BYTE FRAME_TYPE_TEXT = 0x10;       // with 0x80: text record; video: key picture
constexpr BYTE FRAME_TYPE_KEY = 0x10;        // video: key (intra) picture
constexpr BYTE FRAME_TYPE_MOTION = 0x20;     // video: motion mark
constexpr BYTE FRAME_TYPE_SENSOR = 0x40;     // video: sensor mark
constexpr BYTE FRAME_TYPE_TEXT_ALL = 0xD0;   // text for every channel of the bank
constexpr BYTE FRAME_TYPE_TEXT_CHANNEL = 0xB0;  // text for the channel in byte 0 (as recordings carry it)
constexpr BYTE FRAME_TYPE_AUDIO = 0x80;      // audio, as recordings carry it

struct FrameHeader {
    static constexpr std::size_t kSize = 12;
    static constexpr std::size_t kTrailerSize = 4;
    static constexpr DWORD kMaxWords = 0xFFFF;
    // The longest record: 12 + 4 x 65,535 + 4 bytes.
    static constexpr DWORD kMaxRecordSize = kSize + 4 * kMaxWords + kTrailerSize;

    BYTE channel;   // 0-15
    BYTE type;      // FRAME_TYPE_... bits
    WORD length;    // data length in 32-bit words, big-endian as received
    BYTE year;      // year - 1970
    BYTE month;     // 1-12
    BYTE day;       // 1-31
    BYTE hour;      // 0-23
    BYTE minute;    // 0-59
    BYTE second;    // 0-59
    BYTE format;    // picture format code (video)
    BYTE extra;     // video: padding words at the end of the data; text: display time in units of 15 s

    // The word count of a header as received.
    WORD WireWords() const { return ReadBE16(&length); }
    void SetWireWords(WORD words) { WriteBE16(&length, words); }

    bool IsVideo() const { return (type & FRAME_TYPE_NOT_VIDEO) == 0; }
    bool IsText() const { return (type & FRAME_TYPE_NOT_VIDEO) && (type & FRAME_TYPE_TEXT); }
    bool IsAudio() const { return (type & FRAME_TYPE_NOT_VIDEO) && !(type & FRAME_TYPE_TEXT); }
    bool IsTextForAll() const { return type == FRAME_TYPE_TEXT_ALL; }

    // A header is trusted only with a possible channel, date and time.
    bool IsValid() const
    {
        return channel < 16 && month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour < 24 && minute < 60 && second < 60;
    }

    // Bytes of the whole record with this many data words.
    static constexpr DWORD RecordSize(DWORD words) { return static_cast<DWORD>(kSize) + 4 * words + static_cast<DWORD>(kTrailerSize); }
};

static_assert(sizeof(FrameHeader) == FrameHeader::kSize);
static_assert(offsetof(FrameHeader, length) == 2);
static_assert(offsetof(FrameHeader, year) == 4);
static_assert(offsetof(FrameHeader, format) == 10);
static_assert(offsetof(FrameHeader, extra) == 11);
static_assert(FrameHeader::kMaxRecordSize == 262156);

// The trailer of a record of this many data words: Adler-32 with start
// value 0 over header and data.
inline DWORD FrameRecordChecksum(const BYTE* record, DWORD words)
{
    return Adler32(record, FrameHeader::kSize + 4 * static_cast<std::size_t>(words), 0);
}

// Stores the trailer behind the data (big-endian).
inline void WriteFrameTrailer(BYTE* record, DWORD words)
{
    WriteBE32(record + FrameHeader::kSize + 4 * static_cast<std::size_t>(words), FrameRecordChecksum(record, words));
}

// True when the stored trailer matches header and data.
inline bool FrameTrailerMatches(const BYTE* record, DWORD words)
{
    return ReadBE32(record + FrameHeader::kSize + 4 * static_cast<std::size_t>(words)) == FrameRecordChecksum(record, words);
}
