// The bits of the view's uniform-settings word: one per setup grid, set while
// that grid's "ALL" cell is on. The view clears the word whenever a new
// configuration block arrives.
#pragma once

#include "platform/WinTypes.h"

namespace UniformSettingsFlags {
constexpr DWORD kRecordGrid = 1u << 0;
constexpr DWORD kCameraGrid = 1u << 1;
constexpr DWORD kSensorGrid = 1u << 2;
constexpr DWORD kMotionGrid = 1u << 3;
}  // namespace UniformSettingsFlags
