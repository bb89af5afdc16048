// Names of the DVR models and the model/version text shown for a DVR.
#pragma once

#include "platform/WinTypes.h"

#include <QString>

constexpr UINT kStrUnknownModel = 20004;

// String id of the model name by variant (0 or 1) and model number (0-9);
// numbers 0-2 give "Unknown".
extern const UINT ModelNameTable[2][10];

// The string id for a model number and variant: "Unknown" for a number
// outside the table.
UINT ModelNameId(int model, int variant);
// The model's name in the current language ("Unknown" for numbers outside 3-9).
QString ModelName(int model, int variant);

// "<name>  <major>.<minor>.<build> " when revision is 0xFFFF, else
// "<name>  <major>.<minor>.<build> (Rev <revision / 16 + 1>.<revision & 15>)";
// for model numbers outside 3-9 "Unknown" alone. version: major in the high
// nibble, minor in the low one.
QString FormatModelVersion(WORD model, WORD variant, BYTE version, BYTE build, WORD revision);
