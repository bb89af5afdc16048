// Value texts of the HTML configuration report, in the built-in English
// words whatever the language file says.
#pragma once

#include "platform/WinTypes.h"

#include <QString>

// The built-in text of a string id; english when the table has none.
QString ReportWord(UINT id, const char* english);

// "On" / "Off".
QString FormatOnOff(bool on);
// "Off" for 0, else "0x" and the value in upper-case hexadecimal,
// zero-padded to digits.
QString FormatHexOrOff(DWORD value, int digits);
// "Off" when bit 7 of the preset camera byte is set, else
// "<camera + 1> : <A + 1> / <B + 1>".
QString FormatPresetText(BYTE camera, BYTE presetA, BYTE presetB);
// The broadcast bandwidth (units of 10 kbit/s) as the System Setup page
// names it; "Off" for a value no choice has.
QString FormatBroadcastText(WORD value);
// The File Delete choice of a stored number of days (32767 automatic).
QString FormatFileDeleteText(WORD value);
// "<minutes>m", "Off" for 0.
QString FormatKeylockText(BYTE minutes);
// The letters of the rights a user has at the DVR (S-F-R-L-P-D-B-T) and
// through the network (S-F-L-P-V-I-C), joined by hyphens.
QString FormatLocalRights(DWORD rights);
QString FormatNetworkRights(DWORD rights);
// A window of a display group: "<camera + 1>" for 0-15, else "N/A".
QString FormatSplitCamera(BYTE camera);
// "#<program>", empty for 0.
QString FormatScheduleValue(BYTE value);
// "GMT+hh:mm" of minutes from GMT; 0 and below carry the minus sign.
QString FormatTimeZoneText(int minutes);
// The texts of the DST zone, serial device and sensor port choices;
// "Unknown" past the end of each list.
QString FormatDstZoneText(BYTE zone);
QString FormatSerialDeviceText(BYTE device);
QString FormatSensorPortText(BYTE port);
