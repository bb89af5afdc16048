// The DVR log files of one DVR on the client: the temporary file a download
// fills (two zero bytes, then 64-byte entries, newest first) and the DVR's
// own log database ("<MAC>.MDB" with SYSTEM_LOG and EVENT_LOG), with the
// 64-byte entry form both sides use.
//
// Entry form: code, value and year little-endian at 0, 2, 4; month, day,
// hour, minute and second big-endian at 6-15 (the value in the odd byte);
// milliseconds little-endian at 16; the text, 46 bytes NUL-terminated when
// shorter, at 18.
#pragma once

#include "db/DbRecords.h"
#include "dvrlib/DvrRecords.h"

#include <QString>

#include <cstddef>

// The temporary file's leading zero bytes.
constexpr std::size_t kLogFileHeader = 2;

// Kinds of log.
constexpr int kSystemLog = 0;
constexpr int kEventLog = 1;

// The 64 bytes of an entry in the file's form.
void PackLogEntry(const DvrLogEntry& entry, BYTE* out);
DvrLogEntry UnpackLogEntry(const BYTE* in);

// Code, value, date and time parts, milliseconds and text (up to its NUL,
// at most 46 bytes) all equal.
bool SameLogEntry(const DvrLogEntry& a, const DvrLogEntry& b);

// The entry's text up to its NUL, never beyond its 46 bytes.
QString LogEntryText(const DvrLogEntry& entry);

// The name a saved log text proposes: "<DVR name>@SystemLog.txt" or
// "<DVR name>@EventLog.txt" (the name as part of a file name).
QString DvrLogTextFileName(const QString& dvrName, int kind);

// "<program folder><MAC>LOG_<kind>.TMP" and "<program folder><MAC>.MDB".
QString DvrLogTempFileName(const QString& macText, int kind);
QString DvrLogDatabaseName(const QString& macText);

// Fills a row of the kind's table from an entry. False (the row is not to
// be stored) for an entry dated before 2000-01-01 or whose date or time
// parts are not a real date and time.
bool FillLogRecord(DvrLogRecord& row, const DvrLogEntry& entry, int kind);
// The entry a stored row of the kind's table came from (the inverse of
// FillLogRecord).
DvrLogEntry LogEntryOfRecord(const DvrLogRecord& row, int kind);

// The newest entry stored in the kind's table of the database at path:
// latest date, time and milliseconds, and of equal ones the last stored.
// All zero when there is none or the database cannot be read.
DvrLogEntry ReadNewestStoredEntry(const QString& path, int kind);
