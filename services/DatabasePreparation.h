// Preparing the database files at start-up, the per-DVR log databases and
// the work copy of the main database that the setup dialog edits.
#pragma once

#include "platform/WinTypes.h"

#include <QString>

// Each makes its file of the data folder usable: an existing file is opened,
// checked and brought up to date; a missing one is created with its tables.
// An existing file that cannot be used is never overwritten: the operator is
// asked whether to move it aside (kept under a dated name) and start with a
// new one. False when the file cannot be made usable (the start then ends).
bool EnsureLogDatabase();
bool EnsureDvrDatabase();
bool EnsureEventDatabase();

// Creates the log database "<name>.MDB" of one DVR (name: its six-digit MAC
// text) with SYSTEM_LOG and EVENT_LOG. True when the file exists afterwards
// with both tables; a name of any other form creates nothing.
bool EnsureDvrLogDatabase(const QString& name);

// Replaces KUVDVRDBK.MDB by a copy of KUVDVRDB.MDB.
BOOL MakeWorkCopy();
// Puts a complete copy of KUVDVRDBK.MDB in place of KUVDVRDB.MDB in one step,
// waiting a bounded time for a task that holds the main file (the
// compaction worker lets go between two steps; new connections wait). On
// failure the main file stays as it was and result, when given, tells why.
// The work copy stays.
BOOL CommitWorkCopy(HRESULT* result = nullptr);
// Deletes KUVDVRDBK.MDB and the engine's side files of it; true when none
// is left.
bool RemoveWorkCopy();
// What the operator is told of a commit that failed with hr.
QString WorkCopyFailureText(HRESULT hr);

// The path an unusable file is moved to: "<name>.<yyyyMMdd-HHmmss>.bad" in
// the same folder (a number is added when that name is taken).
QString AsideFileName(const QString& path);
