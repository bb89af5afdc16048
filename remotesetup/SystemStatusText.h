// Texts of a DVR's status record as the System Information page and the
// configuration report show them: disks, temperatures, fans, the span of
// the recordings. "translated" chooses the language file's words
// (LoadLangString) over the built-in ones (LoadResString).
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

constexpr UINT kStrError = 20002;
constexpr UINT kStrFree = 20007;
constexpr UINT kStrNotAvailable = 20008;
constexpr UINT kStrSmartAlert = 20081;
constexpr UINT kStrRaid1 = 20082;

QString StatusWord(UINT id, bool translated);

// Disk 0-7: "N/A" when absent, else "<size>GB" and the error, the SMART
// alert or the free space in parentheses.
QString FormatDiskText(int disk, const DvrStatusRecord& status, bool translated);
// Disk 0-3 of a mirrored pair (the partner of d is d + 2 below 2, else
// d - 2); presence comes from the mirror-member byte.
QString FormatMirroredDiskText(int disk, const DvrStatusRecord& status, bool translated);
// "-5°C": a signed reading with the degree sign.
QString FormatTemperature(signed char celsius);
// Fan 0-2 of the fan byte: 3 the ok word, 1 or 2 the fail word, 0 "N/A".
QString FormatFanState(BYTE fans, int fan, const QString& okWord, const QString& failWord, const QString& noneWord);
// "yyyy/mm/dd   hh:mm  ~  yyyy/mm/dd   hh:mm", or the "N/A" word when the
// first year byte is 0.
QString FormatRecordSpan(const DvrStatusRecord& status, const QString& noneWord);
// "02-7A-C1-xx-xx-xx  (<speed>Mbps)".
QString FormatMacAndSpeed(const DvrStatusRecord& status);
