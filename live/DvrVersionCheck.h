// Whether a DVR's software version suits this program's remote setup.
#pragma once

#include "platform/WinTypes.h"

#include <QString>

// The program's own version byte: major in the low nibble, minor in the
// high one (2.0).
constexpr BYTE kOwnVersionByte = 0x02;

// dvrVersion: major in the high nibble, minor in the low one. The versions
// match when they are the same; a DVR of version 1.5 also suits a
// program of version 2.0.
bool DvrVersionMatches(BYTE dvrVersion, BYTE ownVersion = kOwnVersionByte);
// The lines under the mismatch warning:
// "\n\n-DVR Version : 2.1.x\n-KUV Version : 2.0.x".
QString VersionMismatchDetail(BYTE dvrVersion, BYTE ownVersion = kOwnVersionByte);
