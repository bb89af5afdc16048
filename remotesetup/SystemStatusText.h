// Texts of a DVR's status record as the System Information page shows them:
// temperatures, fans, the span of the recordings, MAC and link speed (the
// disks: DiskStatusText.h).
#pragma once

#include "dvrlib/DvrRecords.h"

#include <QString>

// Module flags of the status record (u32 at byte 4).
namespace DvrStatusFlags {
constexpr DWORD kTemperatureSensors = 0x80;
constexpr DWORD kAudioModule = 0x1000;
constexpr DWORD kScsiModule = 0x2000;
constexpr DWORD kUsbModule = 0x4000;
constexpr DWORD kMirroredDisks = 0x10000;  // RAID-1: disks 0/2 and 1/3 in pairs
}  // namespace DvrStatusFlags

// "-5°C": a signed reading with the degree sign.
QString FormatTemperature(signed char celsius);
// Fan 0-2 of the fan byte: 3 the ok word, 1 or 2 the fail word, 0 "N/A".
QString FormatFanState(BYTE fans, int fan, const QString& okWord, const QString& failWord, const QString& noneWord);
// "yyyy/mm/dd   hh:mm  ~  yyyy/mm/dd   hh:mm", or the "N/A" word when the
// first year byte is 0.
QString FormatRecordSpan(const DvrStatusRecord& status, const QString& noneWord);
// "02-7A-C1-xx-xx-xx  (<speed>Mbps)".
QString FormatMacAndSpeed(const DvrStatusRecord& status);
