// The cell texts of the setup grids (and of the reports and panels that show
// the same values). "long" is the grid's long-label mode: long texts come
// from the string table in the current language, short ones are fixed.
#pragma once

#include "platform/WinTypes.h"

#include <QString>

// A camera choice: negative "Off"; else long "CAM-%02d", short "%d" of
// channel + 1.
QString FormatChannelChoice(int channel, bool longForm);
// A duration in seconds: -1 "INF"; 0 shown as 1 second; whole minutes
// (seconds / 60) from 60 on, with " Min" (long) or "m" (short); else the
// seconds with " Sec" or "s".
QString FormatDuration(int seconds, bool longForm);
// A record speed in quarter images per second: above 3 the whole images
// ("%d" of value / 4), 1 "1/4", 2 and 3 "1/2"; " ips" appended when asked.
QString FormatRecordSpeed(BYTE quarterIps, bool withIps);
// A pre-record rate: 255 "Buf" ("Buffer" long), 0 "Off", else the speed
// (with " ips" in long form).
QString FormatRecordRate(BYTE rate, bool longForm);
// A quality level 0-8 shown 1-9; long form names the ends: 1(High Quality),
// 9(Low Quality).
QString FormatQualityLevel(int level, bool longForm);
// A motion sensitivity 0-8 shown 1-9; long form names the ends:
// 1(Low Sensitivity), 9(High Sensitivity).
QString FormatSensitivity(int level, bool longForm);
// An input number: -1 "Off", else "#%d" of input + 1.
QString FormatInputNumber(signed char input, bool longForm);
