// The choice lists of the System Setup page and what each choice stores in
// the system part, and the texts of its read-only network fields.
#pragma once

#include "platform/WinTypes.h"

#include <QList>
#include <QString>

struct SystemChoice {
    QString text;
    int value;  // stored value (item data)
};

// Broadcast bandwidth in units of 10 kbit/s.
QList<SystemChoice> BroadcastChoices();
// Minutes from GMT, shown "GMT+hh:mm" ("GMT-00:00" for 0, FormatTimeZoneText).
QList<SystemChoice> TimeZoneChoices();
QList<SystemChoice> DstZoneChoices();
// Days kept, 32767 automatic, 0 off.
QList<SystemChoice> FileDeleteChoices();
// Minutes, 0 off.
QList<SystemChoice> KeylockChoices();
QList<SystemChoice> SerialDeviceChoices();
QList<SystemChoice> SensorPortChoices();

// "%3d.%3d.%3d.%3d", first octet from the most significant byte.
QString FormatPaddedAddress(DWORD address);
// "<port>(<port + 1>)", "2710(2711)" for 0.
QString FormatPortPair(WORD port);
