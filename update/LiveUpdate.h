// The live-update check: the server's version text against the program's
// own version, and the version texts the update and About dialogs show.
#pragma once

#include "platform/WinTypes.h"

#include <QString>

#include <array>
#include <optional>

// Bits 0-3 major, 4-7 minor, 8-15 revision, 16-31 build: 2.0.1 build 1.
constexpr DWORD ProgramVersion = 0x00010102;

// To the update target (the main view): a newer version is on the server.
constexpr UINT UM_UPDATE_AVAILABLE = WM_USER + 217;

// The most of the version text the check reads.
constexpr int kVersionBufferBytes = 1024;

// Server paths.
constexpr const char* kVersionPath = "/kuv/v1/version.txt";
constexpr const char* kProgramPath = "/kuv/v1/KUV.exe";
constexpr const char* kProgramSignaturePath = "/kuv/v1/KUV.exe.sig";
constexpr const char* kUsageLogPath = "/cgi-bin/kuv_log.cgi?id=";

// "%02d.%02d.%02d.%04d" of major, minor, revision and build.
QString FormatOwnVersion(DWORD version = ProgramVersion);
// A dotted text as "%d.%d.%d(Build %d)"; missing parts show as 0.
QString FormatVersionString(const QString& text);

// Up to four dotted decimal parts (missing ones 0); nothing when the text
// is not such a version.
std::optional<std::array<quint32, 4>> ParseVersionText(const QString& text);
// True when server names a newer version than own, part by part as numbers.
bool IsNewerVersion(const QString& server, const QString& own);

// The two texts of the last check, shared by every check under a lock.
QString OwnVersionText();
QString ServerVersionText();

// While set, every check running gives up its waits at once (and finds
// nothing): for a program that closes.
void AbortUpdateChecks(bool abort);

// A check ends within this time, however slowly the server answers.
constexpr int kUpdateCheckTimeLimitMs = 30000;
// The limit of the checks started from now on (tests shorten it); 0
// restores kUpdateCheckTimeLimitMs.
void SetUpdateCheckTimeLimit(int ms);

// Where CheckForUpdate posts UM_UPDATE_AVAILABLE (0: nowhere).
void SetUpdateTarget(HWND target);
HWND UpdateTarget();

// The check: reads the server's version text, makes the usage request and
// compares. 1 (after posting UM_UPDATE_AVAILABLE) when the server has a
// newer version, else 0. At most kVersionBufferBytes of the version text
// are read, and the whole check (both requests) ends within its time limit. Without a server address set, and in the no-update
// edition, it returns 0 at once and makes no request at all. Blocking: run it off the UI thread.
UINT CheckForUpdate(void* unused);
