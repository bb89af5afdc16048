// Ids of the texts this program adds to the built-in string table (texts in
// res/strings/own.str). They keep to a range of their own, kFirst-kLast,
// which no text of the original table uses; a new text takes the next free
// id. They are read with LoadLangString like every other text.
#pragma once

#include "platform/WinTypes.h"

namespace OwnStrings {
constexpr UINT kFirst = 40000;
constexpr UINT kLast = 40999;

constexpr UINT kDvrInOtherSession = 40001;
constexpr UINT kLoginFailed = 40002;
constexpr UINT kSetupNotSaved = 40003;  // %1: why
constexpr UINT kWrongLogin = 40004;
constexpr UINT kIdNotUnique = 40005;
constexpr UINT kLoginHeldOff = 40006;       // %1: seconds
constexpr UINT kLoginCheckPending = 40007;  // %1: seconds
constexpr UINT kChangesNotLogged = 40008;
constexpr UINT kAssignTableNotMade = 40009;
constexpr UINT kLogNotSaved = 40010;
constexpr UINT kReportNotWritten = 40011;
constexpr UINT kOptionsNotSaved = 40012;
constexpr UINT kListenerUnavailable = 40013;  // %1: the port
constexpr UINT kNoRotationScreen = 40014;
constexpr UINT kNotAClip = 40015;
constexpr UINT kPictureNotCopied = 40016;   // %1: why
constexpr UINT kPictureNotReadable = 40017; // %1: the path
constexpr UINT kFileNotDeleted = 40018;
// 40019 was a question no longer asked; the id stays unused.
constexpr UINT kWorkCopyMainInUse = 40020;
constexpr UINT kWorkCopyDiskFull = 40021;
constexpr UINT kWorkCopyUnreadable = 40022;
constexpr UINT kWorkCopyFailed = 40023;  // %1: the error code in hex
constexpr UINT kPushesDropped = 40024;
constexpr UINT kPushesDroppedRemark = 40025;  // %1: how many, %2: the limit a second
constexpr UINT kLogNotExported = 40026;       // %1: the file
constexpr UINT kSetupChangesDiscarded = 40027;
constexpr UINT kLiveRefused = 40028;
}  // namespace OwnStrings
