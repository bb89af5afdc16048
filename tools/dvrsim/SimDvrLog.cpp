#include "SimDvrLog.h"

#include "SimRecordings.h"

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

struct Kind {
    WORD code;
    const char* text;
};

// The event log's kinds: a sensor alarm, a motion, a video loss and its end.
const Kind kEvent[] = {{DVR_LOG_EVENT_SENSOR, "Sensor %02u triggered"},
                       {DVR_LOG_EVENT_MOTION, "Motion detected on CH %02u"},
                       {DVR_LOG_EVENT_VIDEO_LOSS, "Video loss on CH %02u"},
                       {DVR_LOG_EVENT_VIDEO_LOSS, "Video restored on CH %02u"}};
// A disk's SMART alert, in the system log.
const Kind kWarning = {0x1005, "SMART alert of disk 1"};
static_assert(1 + 2 * (kEventsPerHour - 1) < SimRecordings::kSeconds, "every event lies inside its hour's recording");

}  // namespace

DvrLogEntry Record(bool eventLog, DWORD number, bool wrapped, DWORD oldRecord)
{
    DvrLogEntry entry{};
    const bool old = number == oldRecord;
    if (eventLog) {
        // Four events an hour from 2024-01-01 00:00, each while the hour's
        // recording runs, so that its pictures show what the event tells
        // of: a sensor alarm, a motion, a video loss and its end. Motion
        // and video loss name a camera the hour records; the value is the
        // bit of the camera or sensor the text names.
        const DWORD hour = number / kEventsPerHour;
        const int kind = static_cast<int>(number % kEventsPerHour);
        const int camera = EventCamera(number);
        const unsigned named = kind == 0 ? hour % 16 : static_cast<unsigned>(camera);
        WriteBE16(&entry.code, kEvent[kind].code);
        WriteBE16(&entry.value, static_cast<WORD>(1u << named));
        std::snprintf(entry.text, sizeof(entry.text), kEvent[kind].text, named + 1);
        WriteBE16(&entry.year, old ? 1999 : 2024);
        WriteBE16(entry.month, old ? 12 : 1);
        WriteBE16(entry.day, static_cast<WORD>(old ? 31 : 1 + hour / 24 % 28));
        WriteBE16(entry.hour, static_cast<WORD>(hour % 24));
        WriteBE16(entry.minute, 0);
        WriteBE16(entry.second, static_cast<WORD>(EventSecond(number)));
    } else {
        // One record a minute from 2024-01-01 00:00: the kind of record by
        // its number, a camera that moves on every five records; every
        // tenth record tells of an alarm output a sensor alarm switched on.
        static const Kind kSystem[] = {{0x1000, "System started"},
                                       {0x1001, "Recording started, CH 1-16"},
                                       {0x1002, "Setup changed: camera %u"},
                                       {0x1003, "Time set by the NTP server"},
                                       {kLogCodeEscapedText, "Remote login: admi%c?n"}};
        static const Kind kAlarmOutput = {0x1004, "Alarm output %u on"};
        const Kind& kind = number % 10 == 6 ? kAlarmOutput : kSystem[number % 5];
        WriteBE16(&entry.code, kind.code);
        WriteBE16(&entry.value, static_cast<WORD>(number));
        const DWORD minutes = number;
        WriteBE16(&entry.year, old ? 1999 : 2024);
        WriteBE16(entry.month, old ? 12 : 1);
        WriteBE16(entry.day, static_cast<WORD>(old ? 31 : 1 + minutes / 1440 % 28));
        WriteBE16(entry.hour, static_cast<WORD>(minutes / 60 % 24));
        WriteBE16(entry.minute, static_cast<WORD>(minutes % 60));
        WriteBE16(entry.second, static_cast<WORD>(number % 60));
        if (kind.code == kLogCodeEscapedText)  // the client turns the escape into the "n" of "admin"
            std::snprintf(entry.text, sizeof(entry.text), kind.text, 0x10);
        else if (&kind == &kAlarmOutput)
            std::snprintf(entry.text, sizeof(entry.text), kind.text, number / 10 % 4 + 1);
        else
            std::snprintf(entry.text, sizeof(entry.text), kind.text, number / 5 % 16 + 1);
    }
    WriteBE16(&entry.milliseconds, static_cast<WORD>(number % 1000));
    if (wrapped)
        reinterpret_cast<BYTE*>(&entry)[16] |= 0x80;
    return entry;
}

bool InEventLog(const SimEvent& event)
{
    return event.kind != SimEvent::Warning;
}

DvrLogEntry MadeRecord(const SimEvent& event, const std::tm& moment)
{
    DvrLogEntry entry{};
    const int named = std::clamp(event.number, 0, 15);
    const Kind& kind = event.kind == SimEvent::Sensor   ? kEvent[0]
                       : event.kind == SimEvent::Motion ? kEvent[1]
                       : event.kind == SimEvent::VideoLoss ? kEvent[2]
                                                           : kWarning;
    WriteBE16(&entry.code, kind.code);
    WriteBE16(&entry.value, static_cast<WORD>(InEventLog(event) ? 1u << named : 0u));
    std::snprintf(entry.text, sizeof(entry.text), kind.text, static_cast<unsigned>(named + 1));
    WriteBE16(&entry.year, static_cast<WORD>(moment.tm_year + 1900));
    WriteBE16(entry.month, static_cast<WORD>(moment.tm_mon + 1));
    WriteBE16(entry.day, static_cast<WORD>(moment.tm_mday));
    WriteBE16(entry.hour, static_cast<WORD>(moment.tm_hour));
    WriteBE16(entry.minute, static_cast<WORD>(moment.tm_min));
    WriteBE16(entry.second, static_cast<WORD>(std::min(moment.tm_sec, 59)));
    return entry;
}

int EventCamera(DWORD number)
{
    // The hour's recorded cameras in turn, the lost one the next after the
    // moving one.
    const DWORD hour = number / kEventsPerHour;
    const WORD recorded = SimRecordings::RecordedCameras(hour);
    int cameras[16];
    int count = 0;
    for (int c = 0; c < 16; ++c)
        if (recorded & (1u << c))
            cameras[count++] = c;
    if (!count)
        return 0;
    const DWORD step = number % kEventsPerHour >= 2 ? 1 : 0;
    return cameras[(hour + step) % static_cast<DWORD>(count)];
}

int EventSecond(DWORD number)
{
    return static_cast<int>(1 + 2 * (number % kEventsPerHour));
}

std::vector<BYTE> PageReply(bool eventLog, DWORD firstUnit, DWORD units, DWORD total, bool wrapped, DWORD oldRecord,
                            const std::vector<DvrLogEntry>& made)
{
    units = std::min(units, kMaxUnits);
    std::vector<BYTE> reply(12 + static_cast<std::size_t>(units) * 8 * sizeof(DvrLogEntry), 0);
    const DWORD ring = eventLog ? kRingRecordsExt : kRingRecords;
    const DWORD madeCount = static_cast<DWORD>(std::min<std::size_t>(made.size(), ring));
    WriteBE32(&reply[0], firstUnit);
    WriteBE32(&reply[4], units);
    WriteBE32(&reply[8], total + madeCount);
    const DWORD first = firstUnit * 8;
    for (DWORD n = 0; n < units * 8; ++n) {
        const DWORD number = (first + n) % ring;
        // The made records follow the fixed ones round the ring. Without a
        // wrap the ring holds records 0 .. total - 1 and the made ones;
        // after one it is full.
        const DWORD afterFixed = (number + ring - total % ring) % ring;
        DvrLogEntry entry{};
        if (afterFixed < madeCount) {
            entry = made[afterFixed];
            if (wrapped)
                reinterpret_cast<BYTE*>(&entry)[16] |= 0x80;
        } else if (wrapped || number < total) {
            entry = Record(eventLog, number, wrapped, oldRecord);
        } else {
            continue;
        }
        std::memcpy(&reply[12 + n * sizeof(DvrLogEntry)], &entry, sizeof(entry));
    }
    return reply;
}

}  // namespace SimDvrLog
