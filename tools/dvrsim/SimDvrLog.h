// The logs of the simulated DVR: records made on demand from their number,
// so a log of any length costs nothing. Every fifth record of the system
// log is a login record (code 0x2113) whose text carries a 0x10 escape; the
// others tell of starts, recording, alarm outputs, setup changes and clock
// settings. The event log tells of motion, sensors and video loss, four
// events an hour inside the hour's recording, each with the event type its
// text tells of as its code and the bit of the camera (sensor) it names as
// its value.
//
// Behind these fixed records each log holds the events the DVR made while
// it ran (typed, scheduled, pushed, a sensor input; told to a client or to
// nobody), dated when they were made: motion, sensor and video loss in the
// event log, a system warning in the system log.
#pragma once

#include "SimEvents.h"

#include "dvrlib/DvrRecords.h"

#include <ctime>
#include <vector>

namespace SimDvrLog {

// Ring sizes in records: 1,024 pages of 16 (system log, 0x0A01) and 32,768
// pages (event log, 0x0B01).
constexpr DWORD kRingRecords = 1024 * 16;
constexpr DWORD kRingRecordsExt = 32768 * 16;
constexpr DWORD kNoOldRecord = 0xFFFFFFFF;
constexpr DWORD kEventsPerHour = 4;

// Record number (counted from the log's start) of a log, in wire order.
// wrapped sets bit 7 of byte 16, as a DVR marks a wrapped log. The record
// numbered oldRecord is dated 1999-12-31, as by a DVR whose clock was not set.
DvrLogEntry Record(bool eventLog, DWORD number, bool wrapped, DWORD oldRecord = kNoOldRecord);

// The record of an event the DVR made at this local moment; eventLog tells
// which log it belongs to (a system warning: the system log).
DvrLogEntry MadeRecord(const SimEvent& event, const std::tm& moment);
bool InEventLog(const SimEvent& event);
// The most made records a log keeps; later ones are not logged.
constexpr std::size_t kMostMadeRecords = 65536;

// The camera (from 0) an event record names (a sensor record: the camera
// the hour's motion record names), and its second within its hour: inside
// the recording of its hour, which records that camera.
int EventCamera(DWORD number);
int EventSecond(DWORD number);

// The reply to a page request {first unit, unit count} for a log of total
// fixed records followed by the made ones: the size answer for {0, 0}, else
// the asked records (records past the end are zero).
std::vector<BYTE> PageReply(bool eventLog, DWORD firstUnit, DWORD units, DWORD total, bool wrapped, DWORD oldRecord = kNoOldRecord,
                            const std::vector<DvrLogEntry>& made = {});

}  // namespace SimDvrLog
