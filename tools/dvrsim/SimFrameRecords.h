// Frame records as a DVR sends them on the live data connection: the
// 12-byte header, the data padded to whole 32-bit words, and the Adler-32
// trailer.
#pragma once

#include "dvrlib/FrameHeader.h"
#include "platform/WinTypes.h"

#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

// The date and time fields of a header.
struct SimRecordTime {
    BYTE year = 0;  // year - 1970
    BYTE month = 1;
    BYTE day = 1;
    BYTE hour = 0;
    BYTE minute = 0;
    BYTE second = 0;

    static SimRecordTime FromLocal(std::time_t when);
    static SimRecordTime Now() { return FromLocal(std::time(nullptr)); }
};

// A record with these data bytes (zero-padded to whole words) and a
// matching trailer.
std::vector<BYTE> MakeFrameRecord(BYTE channel, BYTE type, const BYTE* data, std::size_t bytes, BYTE format, BYTE extra,
                                  const SimRecordTime& time);

// A video record: the elementary stream with the byte order of every 32-bit
// word reversed, followed by paddingWords zero words.
std::vector<BYTE> MakeVideoRecord(BYTE channel, bool key, const std::vector<BYTE>& stream, BYTE format, int paddingWords,
                                  const SimRecordTime& time);

// A text record for one channel (type 0xB0) or, with channel -1, for every
// channel (type 0xD0); shown for displayUnits x 15 seconds.
std::vector<BYTE> MakeTextRecord(int channel, const std::string& text, BYTE displayUnits, const SimRecordTime& time);

// An audio record (type 0x80) with ADPCM data.
std::vector<BYTE> MakeAudioRecord(BYTE channel, const std::vector<BYTE>& adpcm, const SimRecordTime& time);

// The elementary stream back out of a video record's data (for checks).
std::vector<BYTE> VideoStreamOfRecord(const BYTE* record);
