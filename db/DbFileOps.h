// File steps shared by the operations that make or replace whole database
// files: side paths, owner-only creation, the engine's side files, the
// one-step replacement and the check that a new file reads back whole.
#pragma once

#include "db/DbDefs.h"

#include <QString>

struct sqlite3;

// "<folder>/<name><tag><ext>" next to the file.
QString DbSidePath(const QString& path, const QString& tag);
// Removes the engine's side files of that name (journal, WAL), and the file
// itself when withFile: a stale journal left next to a file that is replaced
// would be played into the new one.
void RemoveDatabaseFiles(const QString& path, bool withFile);
// Makes a rename or link in the file's folder last.
void SyncFolderOf(const QString& path);
// Moves from over to in one step, replacing to (and dropping to's journal).
// sync: the folder is synced before returning.
HRESULT RenameOver(const QString& from, const QString& to, bool sync = true);
// An empty file that only its owner may read or write; an existing file of
// that name is emptied.
bool CreatePrivateFile(const QString& path);
// A new owner-only file keyed with the password, opened for writing. The
// caller closes it (also after a failure, when *db is set).
HRESULT CreateKeyedFile(const QString& path, const QString& password, sqlite3** db);
// S_OK when the open database reads back whole.
HRESULT QuickCheck(sqlite3* db);
