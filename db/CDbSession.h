// One connection to one database file: the open SQLite handle keyed with the
// database password. Owned by the task that opened it and never shared
// between threads. Opened by OpenDatabase, released by CloseDatabase (or by
// its destructor).
#pragma once

#include "db/DbDefs.h"

#include <QString>
#include <QStringList>

struct sqlite3;

class CDbSession {
public:
    CDbSession() = default;
    ~CDbSession();
    CDbSession(const CDbSession&) = delete;
    CDbSession& operator=(const CDbSession&) = delete;

    bool IsOpen() const { return m_db != nullptr; }
    sqlite3* Handle() const { return m_db; }
    const QString& Path() const { return m_path; }

    // Runs one statement written in the program's SQL (translated by
    // CJetSql) with its parameters; rows it gives are dropped.
    HRESULT Execute(const QString& statement, const DbParams& params = {});
    // The same for a statement already in SQLite's own form.
    HRESULT ExecuteNative(const QString& sql, const DbParams& params = {});

    // Rebuilds a table without the column (newType 0) or with the column's
    // type changed, keeping the order of the columns and every row.
    HRESULT RebuildTable(const QString& table, const QString& column, DBTYPE newType, int newSize);

    // The engine's message for the last failure on this connection (never
    // contains bound values or the password).
    const QString& LastError() const { return m_lastError; }
    HRESULT Fail(HRESULT hr, const QString& message);
    HRESULT FailFromEngine(int rc);

    // Used by OpenDatabase / CloseDatabase. ownReplace: the caller holds
    // BeginReplace on this file and opens it for that replacement. Waits,
    // a bounded time, while the file is being replaced, and while a
    // replacement waits for it (unless this thread holds the file already).
    HRESULT Open(const QString& path, const QString& password, bool ownReplace = false);
    void Close();

    // Derives the keys of these files side by side, each on a thread of its
    // own, so that their first opens find them ready (deriving one costs tens
    // of milliseconds). Missing files are skipped. Returns once all are done.
    static void PrepareKeys(const QStringList& paths, const QString& password);

    // The normalised path every connection registry lookup uses.
    static QString RegistryPath(const QString& path);
    // True while a connection of this process has the file open.
    static bool IsFileOpen(const QString& path);
    // How many connections of this process have the file open.
    static int OpenCount(const QString& path);
    // Keeps new connections away from a file while it is being replaced;
    // fails with DB_E_FILEINUSE when a connection holds it or another
    // replacement runs. With waitMs it first waits that long for them to let
    // go, and meanwhile IsReplaceWaiting tells the holders so and new
    // connections of other threads wait in Open. EndReplace must follow a
    // successful BeginReplace.
    static HRESULT BeginReplace(const QString& path, int waitMs = 0);
    // True while a replacement waits for the file's connections to close: a
    // long task that holds the file lets go between two steps.
    static bool IsReplaceWaiting(const QString& path);
    // The same, and only while the file's write count is still writes
    // (DB_E_FILECHANGED otherwise).
    static HRESULT BeginReplaceIfUnchanged(const QString& path, quint64 writes);
    // Ends a replacement; the file counts as written. sameContents: the file
    // now holds the same rows as before (compacted or keyed anew), not
    // another file's.
    static void EndReplace(const QString& path, bool sameContents = false);
    // How many times connections of this program committed writes to the
    // file, or replaced it, since the program started.
    static quint64 WriteCount(const QString& path);
    // How many times this program replaced the file with another file's
    // contents (EndReplace without sameContents) since it started.
    static quint64 ContentReplacements(const QString& path);
    // How many replacements of the file (EndReplace) ended since the program started.
    static quint64 ReplaceCount(const QString& path);
    // How many connections this program opened on the file since it started.
    static quint64 TimesOpened(const QString& path);

private:
    static int OnCommit(void* session);

    sqlite3* m_db = nullptr;
    QString m_path;
    QString m_registryPath;
    Qt::HANDLE m_openThread = nullptr;  // the thread that opened it
    QString m_lastError;
};
