/*
 * Builds frame records as byte vectors: MakeFrameRecord lays out the header, the data rounded up
 * to whole words and the trailer, and the video, text and audio makers only prepare its data, type
 * and extra byte. SimRecordTime holds the header's clock fields taken from local time;
 * VideoStreamOfRecord undoes MakeVideoRecord.
 */
#include "SimFrameRecords.h"

#include <algorithm>
#include <cstring>

SimRecordTime SimRecordTime::FromLocal(std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    SimRecordTime t;
    // The year counts from 1970 and is clamped to 0-255, not wrapped.
    t.year = static_cast<BYTE>(std::clamp(local.tm_year + 1900 - 1970, 0, 255));
    t.month = static_cast<BYTE>(local.tm_mon + 1);
    t.day = static_cast<BYTE>(local.tm_mday);
    t.hour = static_cast<BYTE>(local.tm_hour);
    t.minute = static_cast<BYTE>(local.tm_min);
    t.second = static_cast<BYTE>(std::min(local.tm_sec, 59));  // no leap second in a header
    return t;
}

std::vector<BYTE> MakeFrameRecord(BYTE channel, BYTE type, const BYTE* data, std::size_t bytes, BYTE format, BYTE extra,
                                  const SimRecordTime& time)
{
    // Words round up and are capped at kMaxWords: 10 bytes give 3 words, with two zero bytes
    // supplied by the zeroed record; bytes past the cap are dropped.
    const DWORD words = static_cast<DWORD>(std::min<std::size_t>((bytes + 3) / 4, FrameHeader::kMaxWords));
    std::vector<BYTE> record(FrameHeader::RecordSize(words), 0);
    FrameHeader header{};
    header.channel = channel;
    header.type = type;
    header.SetWireWords(static_cast<WORD>(words));
    header.year = time.year;
    header.month = time.month;
    header.day = time.day;
    header.hour = time.hour;
    header.minute = time.minute;
    header.second = time.second;
    header.format = format;
    header.extra = extra;
    std::memcpy(record.data(), &header, sizeof(header));
    if (bytes && data)
        std::memcpy(record.data() + FrameHeader::kSize, data, std::min<std::size_t>(bytes, 4 * static_cast<std::size_t>(words)));
    WriteFrameTrailer(record.data(), words);
    return record;
}

std::vector<BYTE> MakeVideoRecord(BYTE channel, bool key, const std::vector<BYTE>& stream, BYTE format, int paddingWords,
                                  const SimRecordTime& time)
{
    const std::size_t streamWords = (stream.size() + 3) / 4;
    // Room for the stream's words plus the padding words, all zero; negative padding counts as 0
    // here and in the extra byte.
    std::vector<BYTE> data((streamWords + static_cast<std::size_t>(std::max(paddingWords, 0))) * 4, 0);
    std::copy(stream.begin(), stream.end(), data.begin());
    // Only the stream's words are reversed: 00 00 01 B6 goes out as B6 01 00 00.
    for (std::size_t n = 0; n < streamWords; ++n)
        std::reverse(data.begin() + static_cast<std::ptrdiff_t>(4 * n), data.begin() + static_cast<std::ptrdiff_t>(4 * n + 4));
    const BYTE type = key ? FRAME_TYPE_KEY : 0;
    return MakeFrameRecord(channel, type, data.data(), data.size(), format, static_cast<BYTE>(std::max(paddingWords, 0)), time);
}

std::vector<BYTE> MakeTextRecord(int channel, const std::string& text, BYTE displayUnits, const SimRecordTime& time)
{
    const bool all = channel < 0;
    // Channel -1 picks the all-channel type with channel byte 0; the display units go in the extra
    // byte.
    return MakeFrameRecord(all ? 0 : static_cast<BYTE>(channel), all ? FRAME_TYPE_TEXT_ALL : FRAME_TYPE_TEXT_CHANNEL,
                           reinterpret_cast<const BYTE*>(text.data()), text.size(), 0, displayUnits, time);
}

std::vector<BYTE> MakeAudioRecord(BYTE channel, const std::vector<BYTE>& adpcm, const SimRecordTime& time)
{
    return MakeFrameRecord(channel, FRAME_TYPE_AUDIO, adpcm.data(), adpcm.size(), 0, 0, time);
}

std::vector<BYTE> VideoStreamOfRecord(const BYTE* record)
{
    FrameHeader header;
    std::memcpy(&header, record, sizeof(header));
    // The extra byte counts padding words, which are dropped here; a stream whose length was not a
    // multiple of 4 comes back with its zero fill.
    const std::size_t words = header.WireWords() - std::min<std::size_t>(header.extra, header.WireWords());
    std::vector<BYTE> stream(record + FrameHeader::kSize, record + FrameHeader::kSize + 4 * words);
    for (std::size_t n = 0; n < words; ++n)
        std::reverse(stream.begin() + static_cast<std::ptrdiff_t>(4 * n), stream.begin() + static_cast<std::ptrdiff_t>(4 * n + 4));
    return stream;
}
