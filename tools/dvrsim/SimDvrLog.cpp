#include "SimDvrLog.h"

#include "dvrlib/DvrByteOrder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace SimDvrLog {

namespace {

// Units asked for at once are capped as a DVR caps them (the downloader asks
// for 32).
constexpr DWORD kMaxUnits = 32;

}  // namespace

DvrLogEntry Record(bool eventLog, DWORD number, bool wrapped, DWORD oldRecord)
{
    DvrLogEntry entry{};
    const bool escaped = !eventLog && number % 5 == 4;
    const WORD code = escaped ? 0x2113 : static_cast<WORD>((eventLog ? 0x3000 : 0x1000) + number % 5);
    WriteBE16(&entry.code, code);
    WriteBE16(&entry.value, static_cast<WORD>(number));
    // One record a minute from 2024-01-01 00:00.
    const DWORD minutes = number;
    const bool old = number == oldRecord;
    WriteBE16(&entry.year, old ? 1999 : 2024);
    WriteBE16(entry.month, old ? 12 : 1);
    WriteBE16(entry.day, static_cast<WORD>(old ? 31 : 1 + minutes / 1440 % 28));
    WriteBE16(entry.hour, static_cast<WORD>(minutes / 60 % 24));
    WriteBE16(entry.minute, static_cast<WORD>(minutes % 60));
    WriteBE16(entry.second, static_cast<WORD>(number % 60));
    WriteBE16(&entry.milliseconds, static_cast<WORD>(number % 1000));
    if (wrapped)
        reinterpret_cast<BYTE*>(&entry)[16] |= 0x80;
    // What a DVR writes: the kind of record by its number, a camera or
    // sensor that moves on every five records.
    const unsigned channel = number / 5 % 16 + 1;
    static const char* const kSystem[] = {"System started", "Recording started, CH 1-16", "Setup changed: camera %u",
                                          "Time set by the NTP server"};
    static const char* const kEvent[] = {"Motion detected on CH %02u", "Sensor %02u triggered", "Video loss on CH %02u",
                                         "Video restored on CH %02u", "Alarm output %u on"};
    if (escaped)  // the client turns the escape into the "n" of "admin"
        std::snprintf(entry.text, sizeof(entry.text), "Remote login: admi%c?n", 0x10);
    else if (eventLog)
        std::snprintf(entry.text, sizeof(entry.text), kEvent[number % 5], number % 5 == 4 ? number / 5 % 8 + 1 : channel);
    else
        std::snprintf(entry.text, sizeof(entry.text), kSystem[number % 5], channel);
    return entry;
}

std::vector<BYTE> PageReply(bool eventLog, DWORD firstUnit, DWORD units, DWORD total, bool wrapped, DWORD oldRecord)
{
    units = std::min(units, kMaxUnits);
    std::vector<BYTE> reply(12 + static_cast<std::size_t>(units) * 8 * sizeof(DvrLogEntry), 0);
    WriteBE32(&reply[0], firstUnit);
    WriteBE32(&reply[4], units);
    WriteBE32(&reply[8], total);
    const DWORD ring = eventLog ? kRingRecordsExt : kRingRecords;
    const DWORD first = firstUnit * 8;
    for (DWORD n = 0; n < units * 8; ++n) {
        const DWORD number = (first + n) % ring;
        // Without a wrap the ring holds records 0 .. total - 1; after one it
        // is full.
        if (!wrapped && number >= total)
            continue;
        const DvrLogEntry entry = Record(eventLog, number, wrapped, oldRecord);
        std::memcpy(&reply[12 + n * sizeof(DvrLogEntry)], &entry, sizeof(entry));
    }
    return reply;
}

}  // namespace SimDvrLog
