// The database layer: opening password-protected database files, table
// definition, the counting and deleting statement helpers, creation,
// password change, compaction and whole-file copies of database files.
// Every operation returns an HRESULT-style value (negative = failure).
#pragma once

#include "db/CDbSession.h"
#include "db/DbDefs.h"

#include <QString>

// The database password every file of the program is keyed with: a setting,
// "RUF8163" unless changed. Thread-safe.
QString DatabasePassword();
void SetDatabasePassword(const QString& password);

// How long an operation waits for another connection's lock before it fails
// with DB_E_SQLITE_BUSY (milliseconds, default 2000). Thread-safe.
int DatabaseBusyTimeout();
void SetDatabaseBusyTimeout(int milliseconds);

// Opens an existing database file keyed with the password and checks that it
// reads (a wrong password, a foreign or corrupt file fail here). A missing
// file fails; nothing is ever created. S_OK or the first failure.
HRESULT OpenDatabase(const QString& path, const QString& password, CDbSession& session);
void CloseDatabase(CDbSession& session);

// Table definition. CreateDbTable only checks the connection; the table comes
// into being with its first column, so a table that exists shows as a failure
// of the first AddDbColumn (the column exists). Columns are added in order.
HRESULT CreateDbTable(CDbSession& session, const QString& table);
HRESULT AddDbColumn(CDbSession& session, const QString& table, const QString& column, int size, DBTYPE type);
HRESULT AddTableColumn(CDbSession& session, const QString& table, const QString& column, int size, DBTYPE type);
// Drop and type change rebuild the table, keeping the order of the other columns and every row.
HRESULT DropDbColumn(CDbSession& session, const QString& table, const QString& column);
// Runs "Alter table <table> alter column <column> <type>" with a type name
// such as "Long", "Short", "Byte", "DateTime", "Text(32)", "Binary(16)".
HRESULT AlterColumnType(CDbSession& session, const QString& table, const QString& column, const QString& typeText);
HRESULT DropDbTable(CDbSession& session, const QString& table);
// The table's columns in order; empty with DB_E_NOTABLE when it does not exist.
HRESULT GetTableColumnInfo(CDbSession& session, const QString& table, DbColumnList& columns);
bool TableExists(CDbSession& session, const QString& table);

// The number of rows a "SELECT * FROM ..." statement names (its ORDER BY is
// dropped). count is always written: 0 unless a row came back.
HRESULT CountRows(CDbSession& session, const QString& statement, LONG& count, const DbParams& params = {});
// Deletes the rows a select statement names, or runs a delete statement.
// Any other statement runs nothing and gives S_OK.
HRESULT DeleteRows(CDbSession& session, const QString& statement, const DbParams& params = {});

// Creates a new, empty database file keyed with the password. Fails with
// DB_E_FILEEXISTS when the file exists (it is never overwritten).
HRESULT CreateDatabaseFile(const QString& path, const QString& password);
// Re-keys a file; an empty text means no password. A wrong old password fails
// and changes nothing.
HRESULT ChangeDatabasePassword(const QString& path, const QString& oldPassword, const QString& newPassword);
// Compacts the file in place: 1 when the file does not exist, else S_OK or the
// failure. The file is rebuilt in "<name>_tmp<ext>" next to it and then put in
// its place in one step; on any failure the original stays as it was.
HRESULT CompactDatabase(const QString& path, const QString& password);
// Writes a compacted copy of source to destination (which may be the same
// file), replacing the destination in one step.
HRESULT CompactDatabaseFile(const QString& source, const QString& destination, const QString& password);
// Copies a whole database file (consistent even while others use the source)
// to destination, replacing it in one step; the copy keeps the password.
// Fails with DB_E_FILEINUSE while a connection of this program holds the
// destination open, after waiting up to waitMs for it to let go (a task that
// holds the file for long lets go between two of its steps when it sees the
// wait, CDbSession::IsReplaceWaiting).
HRESULT CopyDatabaseFile(const QString& source, const QString& destination, const QString& password, int waitMs = 0);
// 5 (the engine number of this program's files) when the file opens with
// DatabasePassword(), 0 when it cannot be read.
int ReadDatabaseEngineType(const QString& path);
