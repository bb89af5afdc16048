// The texts of the view's clock and bit-rate labels.
#pragma once

#include "platform/WinTypes.h"

#include <QDateTime>
#include <QString>

#include <cstdint>

// "<date> <time>" in the date format chosen by dateFormat (0-11) and the time
// format chosen by timeFormat (0-2); a number out of range takes format 0.
QString FormatClockText(const QDateTime& now, int dateFormat, int timeFormat);
// Its two halves: the date alone, the time alone.
QString FormatClockDate(const QDateTime& now, int dateFormat);
QString FormatClockTime(const QDateTime& now, int timeFormat);

// One step of the bit-rate label. tick and rates (0 total, 1 selected DVR)
// carry the state from one call to the next; totalBytes and selectedBytes are
// the bytes received since the last step, selectedBytes below 0 when no DVR is
// selected. Returns the label's text.
QString NextBitRateText(DWORD& tick, DWORD rates[2], DWORD now, std::int64_t totalBytes, std::int64_t selectedBytes);
// The label's text for these rates in Kbps: "<total> Kbps", or with a
// selected DVR (selected 0 or more) "<selected> Kbps / <total> Kbps".
QString BitRateText(DWORD total, std::int64_t selected);
