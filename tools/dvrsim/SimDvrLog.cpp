#include "SimDvrLog.h"

#include "dvrlib/DvrByteOrder.h"
#include "dvrlib/DvrLogPages.h"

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
    // What a DVR writes: the kind of record by its number, a camera or
    // sensor that moves on every five records. An event record's code is
    // the type of its event: a restored picture is logged as the end of a
    // video loss, an alarm output as what a sensor alarm switched on.
    struct Kind {
        WORD code;
        const char* text;
    };
    static const Kind kSystem[] = {{0x1000, "System started"},
                                   {0x1001, "Recording started, CH 1-16"},
                                   {0x1002, "Setup changed: camera %u"},
                                   {0x1003, "Time set by the NTP server"},
                                   {kLogCodeEscapedText, "Remote login: admi%c?n"}};
    static const Kind kEvent[] = {{DVR_LOG_EVENT_MOTION, "Motion detected on CH %02u"},
                                  {DVR_LOG_EVENT_SENSOR, "Sensor %02u triggered"},
                                  {DVR_LOG_EVENT_VIDEO_LOSS, "Video loss on CH %02u"},
                                  {DVR_LOG_EVENT_VIDEO_LOSS, "Video restored on CH %02u"},
                                  {DVR_LOG_EVENT_SENSOR, "Alarm output %u on"}};
    const Kind& kind = (eventLog ? kEvent : kSystem)[number % 5];
    DvrLogEntry entry{};
    WriteBE16(&entry.code, kind.code);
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
    const unsigned channel = number / 5 % 16 + 1;
    if (kind.code == kLogCodeEscapedText)  // the client turns the escape into the "n" of "admin"
        std::snprintf(entry.text, sizeof(entry.text), kind.text, 0x10);
    else
        std::snprintf(entry.text, sizeof(entry.text), kind.text, eventLog && number % 5 == 4 ? number / 5 % 8 + 1 : channel);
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
