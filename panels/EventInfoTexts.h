// The texts the Event Information page shows of one stored event: its kind,
// the DVR's MAC, the model and version, the temperatures and the state of
// each disk. Pure functions of the row (texts from the string table).
#pragma once

#include "db/DbRecords.h"

#include <QString>

// The kind of an event row: the label control that names it (0 for none)
// and the icon of the list (0-3).
struct EventKind {
    UINT label = 0;
    int icon = 0;
};
EventKind EventKindOf(std::int16_t eventType);
constexpr int kEventTypeAlive = 16;
constexpr int kEventTypeSensor = 17;
constexpr int kEventTypeMotion = 18;
constexpr int kEventTypeSystem = 20;

// "001A2B": the key of the DVR's session; "02-7A-C1-00-1A-2B" as listed.
QString EventMacText(const std::uint8_t mac[3]);
QString EventMacAddressText(const std::uint8_t mac[3]);
// "2026/07/15 13:14:15" of the local moment.
QString EventLocalTimeText(const EventListRecord& row);
// The DVR's model and version; "Unknown" for a model it does not know.
QString EventModelVersionText(const EventListRecord& row);
// "41°C" of temperature t (0-2), signed.
QString EventTemperatureText(const EventListRecord& row, int t);
// Disk d of a DVR without RAID (0-3 internal, 4-7 external), and disk d
// (0-3) of a RAID-1 DVR whose disks 2 and 3 mirror 0 and 1.
QString FormatDiskStatus(const EventListRecord& row, int d);
QString FormatRaidDiskStatus(const EventListRecord& row, int d);
