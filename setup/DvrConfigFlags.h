// The bits of DVR_TABLE.DVR_CONFIG. A new DVR has all of them clear; the
// registration page never sets Broadcast.
#pragma once

#include "platform/WinTypes.h"

enum DvrConfigFlags : DWORD {
    DVR_CONFIG_BROADCAST = 0x1,           // shown "Yes" when set
    DVR_CONFIG_NO_AUTO_LOGIN = 0x2,       // Auto Login "No"
    DVR_CONFIG_MANUAL_LOG_BACKUP = 0x4,   // Backup Event Log "Manual"
    DVR_CONFIG_NO_EVENT_SAVE = 0x8,       // Save Event to DB "No"
};
