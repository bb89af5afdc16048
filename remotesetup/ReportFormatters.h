// Cell texts of stored setup values, as the setup grids show them: short
// forms for narrow columns, long forms with the words of the string table.
#pragma once

#include "platform/WinTypes.h"

#include <QString>

#include <cstdint>

// Negative: "Off"; else "CAM-%02d" (long) or "%d" (short) of channel + 1.
QString FormatChannelChoice(int channel, bool longForm);
// -1: "INF"; 0 reads as 1; from 60 up whole minutes ("10m", "10 Min"),
// else seconds ("5s", "5 Sec").
QString FormatDuration(int seconds, bool longForm);
// Quarter images per second: "1/4", "1/2", else whole images; " ips" when
// asked.
QString FormatRecordSpeed(BYTE value, bool withIps);
// Pre-record: 255 "Buf"/"Buffer", 0 "Off", else the speed (" ips" in long form).
QString FormatRecordRate(BYTE value, bool longForm);
// -1: "Off"; else "#%d" of input + 1.
QString FormatInputNumber(std::int8_t input, bool longForm);
