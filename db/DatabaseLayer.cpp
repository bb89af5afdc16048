/*
 * Provides table- and file-level database operations on top of CDbSession, CDbStatement and
 * CJetSql. These are process-wide password and busy-timeout settings, table and column changes,
 * column listing, row counting and deleting through CJetSql rewrites, and whole-file creation,
 * rekeying, compaction and copying. Copy, compact and password addition or removal build a
 * temporary file next to the target. That file is renamed over the target only after its content
 * is complete, inside a CDbSession::BeginReplace/EndReplace pair. Functions that take a session
 * record refusals through session.Fail; file-level functions return the HRESULT directly.
 */
#include "db/DatabaseLayer.h"

#include "db/CDbStatement.h"
#include "db/CJetSql.h"
#include "db/DbFileOps.h"
#include "platform/AppFolder.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QTemporaryFile>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Marks the files this program creates (written into the file header).
constexpr int kApplicationId = 0x4B555644;  // "KUVD"
// The engine number reported for every file this program keeps.
constexpr int kEngineType = 5;

// The settings live in function-local statics, so they exist on first use from any thread with no
// ordering issue between translation units.
QMutex& PasswordMutex()
{
    static QMutex mutex;
    return mutex;
}

QString& PasswordValue()
{
    // The default until SetDatabasePassword replaces it. Reads and writes take PasswordMutex.
    static QString password = QStringLiteral("RUF8163");
    return password;
}

std::atomic<int>& BusyTimeout()
{
    // Atomic, so readers need no lock. The default is 2000 milliseconds.
    static std::atomic<int> timeout{2000};
    return timeout;
}

// "<folder>/<name>_tmp<ext>" next to the file.
QString TempPathFor(const QString& path)
{
    return DbSidePath(path, QStringLiteral("_tmp"));
}

// Whole-file copy of source into destination through a temporary file next
// to the destination, which then takes the destination's place in one step.
// compact: the copy is rebuilt without free space. waitMs: how long to wait
// for the destination's connections to let go.
HRESULT ReplaceWithCopy(const QString& source, const QString& destination, const QString& password, bool compact, int waitMs = 0)
{
    if (!FileExists(source) || destination.isEmpty())
        return DB_E_SQLITE_CANTOPEN;
    // From here on, every path reaches EndReplace for this destination.
    HRESULT hr = CDbSession::BeginReplace(destination, waitMs);
    if (FAILED(hr))
        return hr;
    // True when source and destination are one file, as in an in-place compact. It is passed to
    // the source's Open and to EndReplace.
    const bool inPlace = CDbSession::RegistryPath(source) == CDbSession::RegistryPath(destination);
    const QString temp = TempPathFor(destination);
    // Clears a temporary copy left by an earlier failed run.
    RemoveDatabaseFiles(temp, true);

    CDbSession src;
    sqlite3* dst = nullptr;
    hr = src.Open(source, password, inPlace);
    if (SUCCEEDED(hr))
        hr = CreateKeyedFile(temp, password, &dst);
    if (SUCCEEDED(hr)) {
        sqlite3_backup* backup = sqlite3_backup_init(dst, "main", src.Handle(), "main");
        if (!backup) {
            hr = HResultFromSqlite(sqlite3_errcode(dst));
        } else {
            // -1 copies every page in one call. finish is always called to release the backup
            // object, and an error from step takes precedence over one from finish.
            const int step = sqlite3_backup_step(backup, -1);
            const int finish = sqlite3_backup_finish(backup);
            hr = step != SQLITE_DONE ? HResultFromSqlite(step) : HResultFromSqlite(finish);
        }
    }
    if (SUCCEEDED(hr) && compact)
        hr = HResultFromSqlite(sqlite3_exec(dst, "VACUUM", nullptr, nullptr, nullptr));
    // The copy must read back whole before it takes the file's place.
    if (SUCCEEDED(hr))
        hr = QuickCheck(dst);
    if (dst) {
        // A close error is reported only when nothing failed before it.
        const int rc = sqlite3_close(dst);
        if (SUCCEEDED(hr) && rc != SQLITE_OK)
            hr = HResultFromSqlite(rc);
    }
    // The source is closed before the rename, so an in-place replace never renames over an open
    // connection.
    src.Close();
    if (SUCCEEDED(hr))
        hr = RenameOver(temp, destination);
    // On any failure the temporary copy goes and the destination keeps its old content.
    if (FAILED(hr))
        QFile::remove(temp);
    CDbSession::EndReplace(destination, inPlace || FAILED(hr));
    return hr;
}

}  // namespace

QString DatabasePassword()
{
    // Returns a copy taken under the lock.
    QMutexLocker lock(&PasswordMutex());
    return PasswordValue();
}

void SetDatabasePassword(const QString& password)
{
    QMutexLocker lock(&PasswordMutex());
    PasswordValue() = password;
}

int DatabaseBusyTimeout()
{
    return BusyTimeout().load();
}

void SetDatabaseBusyTimeout(int milliseconds)
{
    // Negative values are clamped to 0.
    BusyTimeout().store(milliseconds < 0 ? 0 : milliseconds);
}

HRESULT OpenDatabase(const QString& path, const QString& password, CDbSession& session)
{
    return session.Open(path, password);
}

void CloseDatabase(CDbSession& session)
{
    session.Close();
}

// Only checks the arguments. The table itself is created by AddDbColumn with its first column,
// since an SQLite table needs at least one column.
HRESULT CreateDbTable(CDbSession& session, const QString& table)
{
    if (!session.IsOpen())
        return session.Fail(DB_E_NOTOPEN, QStringLiteral("the connection is not open"));
    if (table.isEmpty())
        return session.Fail(DB_E_NOTABLE, QStringLiteral("no table name"));
    return S_OK;
}

HRESULT AddDbColumn(CDbSession& session, const QString& table, const QString& column, int size, DBTYPE type)
{
    if (!session.IsOpen())
        return session.Fail(DB_E_NOTOPEN, QStringLiteral("the connection is not open"));
    if (table.isEmpty() || column.isEmpty())
        return session.Fail(DB_E_ERRORSINCOMMAND, QStringLiteral("no table or column name"));
    const QString definition = CJetSql::ColumnDefinition(column, type, size);
    if (definition.isEmpty())
        return session.Fail(DB_E_ERRORSINCOMMAND, QStringLiteral("unknown column type"));
    // An existing table gets ADD COLUMN; otherwise the table is created with this one column.
    const QString sql = TableExists(session, table) ? QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(CJetSql::QuoteName(table), definition)
                                                    : QStringLiteral("CREATE TABLE %1 (%2)").arg(CJetSql::QuoteName(table), definition);
    return session.ExecuteNative(sql);
}

HRESULT AddTableColumn(CDbSession& session, const QString& table, const QString& column, int size, DBTYPE type)
{
    const HRESULT hr = CreateDbTable(session, table);
    return FAILED(hr) ? hr : AddDbColumn(session, table, column, size, type);
}

HRESULT DropDbColumn(CDbSession& session, const QString& table, const QString& column)
{
    if (!session.IsOpen())
        return session.Fail(DB_E_NOTOPEN, QStringLiteral("the connection is not open"));
    return session.RebuildTable(table, column, 0, 0);
}

HRESULT AlterColumnType(CDbSession& session, const QString& table, const QString& column, const QString& typeText)
{
    // Written in the Jet ALTER form that CJetSql::Translate parses, so typeText must be one type
    // word with an optional (n), such as Text(64).
    return session.Execute(QStringLiteral("Alter table %1 alter column %2 %3").arg(CJetSql::QuoteName(table), CJetSql::QuoteName(column), typeText));
}

HRESULT DropDbTable(CDbSession& session, const QString& table)
{
    if (!session.IsOpen())
        return session.Fail(DB_E_NOTOPEN, QStringLiteral("the connection is not open"));
    // Checked first, so a missing table reports DB_E_NOTABLE rather than an engine error.
    if (!TableExists(session, table))
        return session.Fail(DB_E_NOTABLE, QStringLiteral("no such table"));
    return session.ExecuteNative(QStringLiteral("DROP TABLE %1").arg(CJetSql::QuoteName(table)));
}

HRESULT GetTableColumnInfo(CDbSession& session, const QString& table, DbColumnList& columns)
{
    columns.clear();
    if (!session.IsOpen())
        return session.Fail(DB_E_NOTOPEN, QStringLiteral("the connection is not open"));
    if (table.isEmpty())
        return session.Fail(DB_E_NOTABLE, QStringLiteral("no table name"));
    CDbStatement stmt;
    // table_info gives one row per column. Result column 1 is the name and column 2 the declared
    // type.
    HRESULT hr = stmt.Prepare(session, QStringLiteral("PRAGMA table_info(%1)").arg(CJetSql::QuoteName(table)));
    // The assignment inside the condition keeps the last Step result in hr, so a failing step is
    // caught below. DB_S_ENDOFROWSET simply ends the loop.
    while (SUCCEEDED(hr) && (hr = stmt.Step()) == S_OK) {
        DbColumnInfo c;
        // Ordinals count from 1 in the order the columns are declared.
        c.ordinal = static_cast<int>(columns.size()) + 1;
        c.name = stmt.Text(1);
        // A declared type ParseTypeName does not know gives type 0 and size 0 rather than failing
        // the listing.
        if (!CJetSql::ParseTypeName(stmt.Text(2), &c.type, &c.size)) {
            c.type = 0;
            c.size = 0;
        }
        columns.push_back(c);
    }
    if (FAILED(hr)) {
        columns.clear();
        return hr;
    }
    // table_info returns no rows for an unknown table, so an empty list means there is no such
    // table.
    if (columns.empty())
        return session.Fail(DB_E_NOTABLE, QStringLiteral("no such table"));
    return S_OK;
}

bool TableExists(CDbSession& session, const QString& table)
{
    DbColumnList columns;
    // Any failure, a closed session included, counts as not existing.
    return SUCCEEDED(GetTableColumnInfo(session, table, columns));
}

HRESULT CountRows(CDbSession& session, const QString& statement, LONG& count, const DbParams& params)
{
    count = 0;
    if (!session.IsOpen())
        return session.Fail(DB_E_NOTOPEN, QStringLiteral("the connection is not open"));
    const CJetSql::Result t = CJetSql::CountStatement(statement);
    if (FAILED(t.hr))
        return session.Fail(t.hr, QStringLiteral("not a select statement"));
    CDbStatement stmt;
    HRESULT hr = stmt.Prepare(session, t.sql);
    if (SUCCEEDED(hr))
        hr = stmt.Bind(params);
    if (SUCCEEDED(hr))
        hr = stmt.Step();
    // count is set only when a row came back. hr is returned as it is, so an empty result gives
    // DB_S_ENDOFROWSET.
    if (hr == S_OK)
        count = static_cast<LONG>(stmt.Int(0));
    return hr;
}

HRESULT DeleteRows(CDbSession& session, const QString& statement, const DbParams& params)
{
    if (!session.IsOpen())
        return session.Fail(DB_E_NOTOPEN, QStringLiteral("the connection is not open"));
    bool run = false;
    const CJetSql::Result t = CJetSql::DeleteStatement(statement, &run);
    if (FAILED(t.hr))
        return session.Fail(t.hr, QStringLiteral("the statement cannot be translated"));
    // A statement that is neither a select nor a delete does nothing and succeeds.
    if (!run)
        return S_OK;
    return session.ExecuteNative(t.sql, params);
}

HRESULT CreateDatabaseFile(const QString& path, const QString& password)
{
    if (path.isEmpty())
        return DB_E_SQLITE_CANTOPEN;
    if (QFileInfo::exists(path))
        return DB_E_FILEEXISTS;
    // Built under a temporary name and linked into place, so a failure leaves
    // nothing behind and an existing file is never replaced.
    QString temp;
    {
        // The XXXXXX pattern reserves a unique name in the target's folder. Auto-removal is off so
        // the reserved file outlives this block, and CreateKeyedFile writes into it.
        QTemporaryFile reserve(path + QStringLiteral(".XXXXXX"));
        reserve.setAutoRemove(false);
        if (!reserve.open())
            return DB_E_SQLITE_CANTOPEN;
        temp = reserve.fileName();
    }
    sqlite3* db = nullptr;
    HRESULT hr = CreateKeyedFile(temp, password, &db);
    // Free pages can later be given back a few at a time, with no copy of
    // the file (set before the first table).
    if (SUCCEEDED(hr))
        hr = HResultFromSqlite(sqlite3_exec(db, "PRAGMA auto_vacuum = INCREMENTAL", nullptr, nullptr, nullptr));
    if (SUCCEEDED(hr)) {
        // Marks the header so files made here can be recognized.
        const QByteArray sql = "PRAGMA application_id = " + QByteArray::number(kApplicationId);
        hr = HResultFromSqlite(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr));
    }
    if (db) {
        const int rc = sqlite3_close(db);
        if (SUCCEEDED(hr) && rc != SQLITE_OK)
            hr = HResultFromSqlite(rc);
    }
    if (SUCCEEDED(hr)) {
        const QByteArray from = QFile::encodeName(temp);
        const QByteArray to = QFile::encodeName(path);
        if (!QFileInfo::exists(path))
            RemoveDatabaseFiles(path, false);  // no file of that name: its side files are stale
        // link refuses an existing name, so a file that appeared in the meantime is never
        // overwritten. On success the folder is synced so the new entry lasts.
        if (::link(from.constData(), to.constData()) == 0) {
            SyncFolderOf(path);
        } else if (errno == EEXIST) {
            hr = DB_E_FILEEXISTS;
        } else if (QFileInfo::exists(path)) {
            hr = DB_E_FILEEXISTS;
        } else {
            // A file system without hard links.
            hr = RenameOver(temp, path);
        }
    }
    // Removes the temporary name in every case. After a successful link, the file remains under
    // path.
    QFile::remove(temp);
    return hr;
}

HRESULT ChangeDatabasePassword(const QString& path, const QString& oldPassword, const QString& newPassword)
{
    if (!FileExists(path))
        return DB_E_SQLITE_CANTOPEN;
    // Other connections would keep the old key: the file must be free.
    HRESULT hr = CDbSession::BeginReplace(path);
    if (FAILED(hr))
        return hr;
    CDbSession session;
    // The file is opened with the old key. The same password on both sides then does nothing and
    // succeeds.
    hr = session.Open(path, oldPassword, true);
    const QByteArray pw = newPassword.toUtf8();
    if (SUCCEEDED(hr) && oldPassword != newPassword) {
        if (!oldPassword.isEmpty() && !newPassword.isEmpty()) {
            // When both passwords are set, the file is rekeyed in place.
            hr = HResultFromSqlite(sqlite3_rekey(session.Handle(), pw.constData(), static_cast<int>(pw.size())));
        } else {
            // Encrypting a plain file or removing the password: export into a
            // new file keyed as wanted, which then takes the file's place.
            const QString temp = TempPathFor(path);
            RemoveDatabaseFiles(temp, true);
            // The connection may not create files: the new one starts empty.
            if (!CreatePrivateFile(temp))
                hr = DB_E_SQLITE_CANTOPEN;
            if (SUCCEEDED(hr))
                hr = session.ExecuteNative(QStringLiteral("ATTACH DATABASE ? AS kuv_target KEY ?"), {temp, newPassword});
            if (SUCCEEDED(hr)) {
                // Copies the schema and all data into the attached file.
                hr = session.ExecuteNative(QStringLiteral("SELECT sqlcipher_export('kuv_target')"));
                // Detach runs whenever the attach succeeded. Its error is reported only if the
                // export succeeded.
                const HRESULT detach = session.ExecuteNative(QStringLiteral("DETACH DATABASE kuv_target"));
                if (SUCCEEDED(hr))
                    hr = detach;
            }
            // Closed before the rename, so the old file is not held open while it is replaced.
            session.Close();
            if (SUCCEEDED(hr))
                hr = RenameOver(temp, path);
            if (FAILED(hr))
                QFile::remove(temp);
        }
    }
    // Closes the session in the rekey and unchanged-password cases before the file is released.
    session.Close();
    CDbSession::EndReplace(path, true);
    return hr;
}

HRESULT CompactDatabase(const QString& path, const QString& password)
{
    if (!FileExists(path))
        return 1;
    // Source and destination are the same file, so ReplaceWithCopy works in place.
    return ReplaceWithCopy(path, path, password, true);
}

HRESULT CompactDatabaseFile(const QString& source, const QString& destination, const QString& password)
{
    return ReplaceWithCopy(source, destination, password, true);
}

HRESULT CopyDatabaseFile(const QString& source, const QString& destination, const QString& password, int waitMs)
{
    // A plain copy with no VACUUM. waitMs is how long BeginReplace waits for the destination's
    // connections.
    return ReplaceWithCopy(source, destination, password, false, waitMs);
}

int ReadDatabaseEngineType(const QString& path)
{
    if (path.isEmpty())
        return 0;
    CDbSession session;
    // The engine number is reported only when the file opens with the current password; any
    // failure gives 0.
    return SUCCEEDED(session.Open(path, DatabasePassword())) ? kEngineType : 0;
}
