#include "SimRecordings.h"

#include "dvrlib/DvrByteOrder.h"
#include "dvrlib/DvrUtilities.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace SimRecordings {

namespace {

constexpr DWORD kHeaderSize = 512;
constexpr DWORD kBlockHead = 32;

QDateTime FileStart(DWORD index)
{
    return QDateTime(QDate(kFirstYear, 1, 1), QTime(0, 0), QTimeZone::utc()).addSecs(3600ll * index);
}

std::string TitleOf(const DvrSimConfig& config, int channel)
{
    if (static_cast<std::size_t>(channel) < config.titles.size() && !config.titles[channel].empty())
        return config.titles[channel];
    char text[16];
    std::snprintf(text, sizeof(text), "CAM %02d", channel + 1);
    return text;
}

}  // namespace

std::string FileName(DWORD index)
{
    char name[16];
    std::snprintf(name, sizeof(name), "REC%05u", static_cast<unsigned>(index % 100000));
    return name;
}

RemoteFileEntry Entry(DWORD index)
{
    RemoteFileEntry entry{};
    const std::string name = FileName(index);
    std::memcpy(entry.name, name.data(), name.size());
    entry.diskNumber = static_cast<BYTE>(index % 4);
    entry.diskKind = 1;
    WriteBE16(&entry.value18, static_cast<WORD>(index * 7));
    WriteBE32(&entry.value20, 0x00010000u + index);
    const QDateTime start = FileStart(index);
    const QDateTime end = start.addSecs(3599);
    const QDateTime times[2] = {start, end};
    for (int n = 0; n < 2; ++n) {
        entry.second[n] = static_cast<BYTE>(times[n].time().second());
        entry.minute[n] = static_cast<BYTE>(times[n].time().minute());
        entry.hour[n] = static_cast<BYTE>(times[n].time().hour());
        entry.day[n] = static_cast<BYTE>(times[n].date().day());
        entry.month[n] = static_cast<BYTE>(times[n].date().month());
        entry.year1970[n] = static_cast<BYTE>(times[n].date().year() - 1970);
    }
    WriteBE32(&entry.fileSize, 1000000u + index);
    return entry;
}

long FindFile(const BYTE* name16, DWORD fileCount)
{
    const std::string name(reinterpret_cast<const char*>(name16), strnlen(reinterpret_cast<const char*>(name16), 16));
    if (name.size() != 8 || name.compare(0, 3, "REC") != 0)
        return -1;
    char* end = nullptr;
    const unsigned long index = std::strtoul(name.c_str() + 3, &end, 10);
    if (*end || index >= fileCount || FileName(index) != name)
        return -1;
    return static_cast<long>(index);
}

long FileAt(int year, int month, int day, int hour, int minute, int second, DWORD fileCount)
{
    const QDateTime time(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc());
    if (!time.isValid())
        return -1;
    const qint64 seconds = FileStart(0).secsTo(time);
    if (seconds < 0 || seconds / 3600 >= fileCount)
        return -1;
    return static_cast<long>(seconds / 3600);
}

std::vector<BYTE> Recording::BlockAt(DWORD offset) const
{
    if (std::find(blocks.begin(), blocks.end(), offset) == blocks.end())
        return {};
    const DWORD n = ReadBE32(&bytes[offset + 4]);
    return Range(offset, kBlockHead + 4 * n);
}

std::vector<BYTE> Recording::Range(DWORD offset, DWORD length) const
{
    if (offset >= bytes.size())
        return {};
    const std::size_t n = std::min<std::size_t>(length, bytes.size() - offset);
    return std::vector<BYTE>(bytes.begin() + offset, bytes.begin() + offset + static_cast<std::ptrdiff_t>(n));
}

Recording MakeRecording(DWORD index, const DvrSimConfig& config)
{
    Recording recording;
    std::vector<BYTE>& out = recording.bytes;
    out.assign(kHeaderSize, 0);
    const QDateTime start = FileStart(index);
    out[0] = config.modelCode;
    out[1] = static_cast<BYTE>((config.audioCoding << 4) | 0);  // 0 = 16 channels
    out[3] = config.version;
    std::memcpy(&out[4], config.mac, 3);
    std::memcpy(&out[8], config.name.data(), std::min<std::size_t>(config.name.size(), 16));
    for (int c = 0; c < 16; ++c) {
        const std::string title = TitleOf(config, c);
        std::memcpy(&out[24 + 16 * c], title.data(), std::min<std::size_t>(title.size(), 16));
        out[312 + c] = c < kChannels ? 4 * 25 : 0;
        out[360 + c] = 255;
    }
    out[376] = static_cast<BYTE>(start.date().year() - 1970);
    out[377] = static_cast<BYTE>(start.date().month());
    out[378] = static_cast<BYTE>(start.date().day());
    out[379] = static_cast<BYTE>(start.time().hour());
    WriteBE32(&out[508], Adler32(out.data(), 508, 0));

    DWORD previous = kHeaderSize;
    DWORD m = 0;
    for (int b = 0; b < kBlocks; ++b) {
        const DWORD base = static_cast<DWORD>(b) * 20;
        std::vector<BYTE> entries;
        for (int f = 0; f < kFramesPerBlock; ++f) {
            const int channel = f % kChannels;
            const bool key = f < kChannels;
            const WORD words = static_cast<WORD>(4 + f % 3);
            std::vector<BYTE> record(12 + 4 * words + 4, 0);
            record[0] = static_cast<BYTE>(channel);
            record[1] = key ? 0x10 : 0x00;
            WriteBE16(&record[2], words);
            record[4] = out[376];
            record[5] = out[377];
            record[6] = out[378];
            record[7] = out[379];
            record[8] = static_cast<BYTE>((base + f) / 60);
            record[9] = static_cast<BYTE>((base + f) % 60);
            for (std::size_t n = 12; n < 12 + 4u * words; ++n)
                record[n] = static_cast<BYTE>(index + b * 31 + f * 7 + n);
            WriteBE32(&record[12 + 4 * words], Adler32(record.data(), 12 + 4 * words, 0));
            out.insert(out.end(), record.begin(), record.end());
            entries.push_back(static_cast<BYTE>(((key ? 0x10 : 0x00) & 0x70) | channel));
            entries.push_back(static_cast<BYTE>(f));
            entries.push_back(0);
            entries.push_back(0);
            WriteBE16(&entries[entries.size() - 2], static_cast<WORD>(record.size() / 4));
        }
        const DWORD n = kFramesPerBlock + 1;
        m += n;
        const DWORD offset = static_cast<DWORD>(out.size());
        std::vector<BYTE> block(kBlockHead, 0);
        WriteBE32(&block[0], previous);
        WriteBE32(&block[4], n);
        WriteBE32(&block[8], m);
        WriteBE32(&block[12], base);
        block.insert(block.end(), entries.begin(), entries.end());
        block.push_back(0xFF);
        block.push_back(0xFF);
        block.push_back(0);
        block.push_back(0);
        WriteBE16(&block[block.size() - 2], static_cast<WORD>(n + 8));
        out.insert(out.end(), block.begin(), block.end());
        recording.blocks.push_back(offset);
        previous = offset;
    }
    recording.entryCount = m;
    recording.lastBlock = previous;
    return recording;
}

}  // namespace SimRecordings
