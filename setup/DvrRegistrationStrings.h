// String ids of the DVR registration page, its checks and its connection
// test (texts in res/strings/dvrreg.str).
#pragma once

#include "platform/WinTypes.h"

namespace DvrRegStrings {
constexpr UINT kName = 61268;           // "NAME" column
constexpr UINT kProperty = 61269;       // "PROPERTY" column
constexpr UINT kRowLabels[13] = {61271, 61272, 61273, 61274, 61275, 61276, 61277,
                                 61278, 61279, 61280, 61312, 61422, 61423};
constexpr UINT kCameraName = 61281;
constexpr UINT kCameraIndex = 61282;
constexpr UINT kNewGroup = 61283;
constexpr UINT kNewDvr = 61284;
constexpr UINT kYes = 61288;
constexpr UINT kNo = 61289;
constexpr UINT kManual = 61363;
constexpr UINT kAutomatic = 20117;
constexpr UINT kUpdate = 61404;
constexpr UINT kDeleteDvr = 61374;
constexpr UINT kDeleteGroup = 61380;
constexpr UINT kNotAllowed = 61206;
constexpr UINT kConnectionFailed = 61207;
constexpr UINT kRegisterAnyway = 61208;
constexpr UINT kDeleteQuestion = 61209;
constexpr UINT kAttempting = 61348;
constexpr UINT kTimeOut = 61371;
}  // namespace DvrRegStrings
