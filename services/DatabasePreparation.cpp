#include "services/DatabasePreparation.h"

#include "db/DatabaseLayer.h"
#include "db/DatabaseSchema.h"
#include "db/DbFileOps.h"
#include "db/DbRecords.h"
#include "lang/ClientLog.h"
#include "lang/SchemaUpgrades.h"
#include "lang/LanguageFile.h"
#include "lang/OwnStrings.h"
#include "platform/AppFolder.h"
#include "platform/CPrompt.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <functional>
#include <mutex>

namespace {

constexpr UINT IDS_CREATE_DATABASE_FILE = 61385;
// Besides two waits for a lock, what one step of a task holding the main
// file may take.
constexpr int kWorkCopyCommitSlackMs = 500;

enum class FileState { Missing, Usable, Unusable, Inaccessible };

// Opens path and reads mainTable. Usable leaves the session open.
FileState Probe(const QString& path, const char* mainTable, CDbSession& session, HRESULT* result)
{
    *result = S_OK;
    if (!FileExists(path))
        return FileState::Missing;
    *result = OpenDatabase(path, DatabasePassword(), session);
    if (FAILED(*result)) {
        CloseDatabase(session);
        switch (*result) {
        case DB_E_SQLITE_BUSY:
        case DB_E_FILEINUSE:
        case DB_E_SQLITE_CANTOPEN:
        case DB_E_SQLITE_READONLY:
            return FileState::Inaccessible;
        default:
            return FileState::Unusable;
        }
    }
    DbColumnList columns;
    *result = GetTableColumnInfo(session, QString::fromLatin1(mainTable), columns);
    if (FAILED(*result)) {
        CloseDatabase(session);
        return FileState::Unusable;
    }
    return FileState::Usable;
}

void Tell(const QString& text, UINT icon)
{
    std::fprintf(stderr, "KUV: %s\n", qPrintable(text));
    CPrompt::MessageBox(nullptr, text, icon == MB_ICONERROR ? QStringLiteral("Error") : QStringLiteral("Warning"), MB_OK | icon);
}

// An existing file that cannot be used: keep it under another name when the
// operator agrees, so a new file can take its place. Nothing is deleted.
bool SetAside(const QString& path, FileState state, HRESULT result)
{
    const QString name = QFileInfo(path).fileName();
    if (state == FileState::Inaccessible) {
        Tell(QStringLiteral("The database file %1 cannot be opened now (error 0x%2): another program may be using it, "
                            "or it cannot be read. Nothing was changed.")
                 .arg(path)
                 .arg(static_cast<unsigned>(result), 8, 16, QLatin1Char('0')),
             MB_ICONERROR);
        return false;
    }
    const QString aside = AsideFileName(path);
    const QString question =
        QStringLiteral("The database file %1 cannot be used (wrong password, damaged, or not a database of this "
                       "program; error 0x%2).\n\nMove it aside as %3 and start with a new, empty %4?")
            .arg(path)
            .arg(static_cast<unsigned>(result), 8, 16, QLatin1Char('0'))
            .arg(QFileInfo(aside).fileName(), name);
    if (CPrompt::MessageBox(nullptr, question, QStringLiteral("Question"), MB_YESNO | MB_ICONQUESTION) != IDYES) {
        std::fprintf(stderr, "KUV: the database file %s cannot be used and was left as it is\n", qPrintable(path));
        return false;
    }
    if (!QFile::rename(path, aside)) {
        Tell(QStringLiteral("The database file %1 could not be moved aside. Nothing was changed.").arg(path), MB_ICONERROR);
        return false;
    }
    std::fprintf(stderr, "KUV: the unusable database file %s was moved to %s\n", qPrintable(path), qPrintable(aside));
    return true;
}

// Creates a new file at path and runs createTables on it (false from it
// ends with false). The session is closed in every case.
bool CreateNew(const QString& path, const std::function<bool(CDbSession&)>& createTables)
{
    if (FAILED(CreateDatabaseFile(path, DatabasePassword())))
        return false;
    CDbSession session;
    if (FAILED(OpenDatabase(path, DatabasePassword(), session))) {
        CloseDatabase(session);
        return false;
    }
    const bool ok = createTables(session);
    CloseDatabase(session);
    return ok;
}

// Probes the file; when it is missing or set aside, makes a new one.
// onUsable runs on the open session of a usable file.
bool Ensure(const QString& path, const char* mainTable, const std::function<bool(CDbSession&)>& onUsable,
            const std::function<bool(CDbSession&)>& createTables, bool* created)
{
    *created = false;
    CDbSession session;
    HRESULT result;
    const FileState state = Probe(path, mainTable, session, &result);
    if (state == FileState::Usable) {
        const bool ok = onUsable(session);
        CloseDatabase(session);
        return ok;
    }
    if (state != FileState::Missing && !SetAside(path, state, result))
        return false;
    if (!CreateNew(path, createTables))
        return false;
    *created = true;
    return true;
}

void WriteCreateDatabaseRow(const QString& remark)
{
    ClientLogEntry entry;
    entry.m_Type = MakeClientLogType(0, 3, 4, 0, 0, 0, 1, 0, 0);
    entry.m_Description = LoadLangString(IDS_CREATE_DATABASE_FILE);
    entry.m_Remark = remark;
    WriteClientLog(entry);
}

bool CreateIfMissing(CDbSession& session, const char* table, bool (*creator)(CDbSession&))
{
    return TableExists(session, QString::fromLatin1(table)) || creator(session);
}

// The log is read in date, time and tick order, mostly by a date range: an
// index in that order spares a sort and a scan of the whole table. A file
// without it gets it; failing that it still works, only slower.
void AddClientLogOrderIndex(CDbSession& session)
{
    session.ExecuteNative(QStringLiteral("CREATE INDEX IF NOT EXISTS KUV_LOG_ORDER ON KUV_LOG_TABLE (LOG_DATE, LOG_TIME, LOG_MSEC)"));
}

}  // namespace

QString AsideFileName(const QString& path)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = QStringLiteral("%1.%2.bad").arg(path, stamp);
    for (int n = 2; FileExists(aside); ++n)
        aside = QStringLiteral("%1.%2-%3.bad").arg(path, stamp).arg(n);
    return aside;
}

bool EnsureLogDatabase()
{
    bool created;
    return Ensure(
        DatabasePath(QString::fromLatin1(LOG_DB_FILE)), KUV_LOG_TABLE,
        [](CDbSession& s) {
            AddClientLogOrderIndex(s);
            return true;
        },
        [](CDbSession& s) {
            CreateIfMissing(s, KUV_LOG_TABLE, CreateClientLogTable);
            AddClientLogOrderIndex(s);
            return true;
        },
        &created);
}

bool EnsureDvrDatabase()
{
    const QString path = DatabasePath(QString::fromLatin1(MAIN_DB_FILE));
    bool created;
    const bool ok = Ensure(
        path, DVR_TABLE,
        [&path](CDbSession& session) {
            const int added = UpgradeOptionTable(session);
            CloseDatabase(session);
            if (added != 0)
                FillAddedOptionColumns(added);
            UpgradeOrderColumns();
            CDbSession again;
            if (FAILED(OpenDatabase(path, DatabasePassword(), again))) {
                CloseDatabase(again);
                return false;
            }
            const bool modeTable = CreateIfMissing(again, USER_MODE_TABLE, CreateUserModeTable);
            CloseDatabase(again);
            return modeTable;
        },
        [](CDbSession& s) {
            return CreateIfMissing(s, DVR_TABLE, CreateDvrTable) && CreateIfMissing(s, DVREVENT_TABLE, CreateDvrEventTable)
                && CreateIfMissing(s, USER_TABLE, CreateUserTable) && CreateIfMissing(s, FAVORITE_TABLE, CreateFavoriteTable)
                && CreateIfMissing(s, ROTATION_TABLE, CreateRotationTable) && CreateIfMissing(s, OPTION_TABLE, CreateOptionTable)
                && CreateIfMissing(s, USER_MODE_TABLE, CreateUserModeTable);
        },
        &created);
    if (ok && created) {
        WriteDefaultOptions();
        WriteCreateDatabaseRow(QString::fromLatin1(MAIN_DB_FILE));
    }
    return ok;
}

bool EnsureEventDatabase()
{
    bool created;
    const bool ok = Ensure(
        DatabasePath(QString::fromLatin1(EVENT_DB_FILE)), EVENT_LIST_TABLE,
        [](CDbSession& session) {
            UpgradeEventListTable(session);
            return true;
        },
        [](CDbSession& s) {
            CreateIfMissing(s, EVENT_LIST_TABLE, CreateEventListTable);
            return true;
        },
        &created);
    if (ok && created)
        WriteCreateDatabaseRow(QString::fromLatin1(EVENT_DB_FILE));
    return ok;
}

bool EnsureDvrLogDatabase(const QString& name)
{
    if (!IsMacText(name))
        return false;
    // The log download and the log import may both be the first to need the
    // file: one makes it with its tables while the other waits, so neither
    // finds it half made or fails on the one the other made.
    static std::mutex making;
    const std::lock_guard<std::mutex> lock(making);
    const QString path = DatabasePath(name + QStringLiteral(".MDB"));
    if (FileExists(path))
        return true;
    const bool ok = CreateNew(path, [](CDbSession& s) {
        const bool system = TableExists(s, DvrLogTableName(0)) || CreateDvrLogTable(s, 0);
        const bool events = TableExists(s, DvrLogTableName(1)) || CreateDvrLogTable(s, 1);
        return system && events;
    });
    if (ok)
        WriteCreateDatabaseRow(path);
    return ok;
}

BOOL MakeWorkCopy()
{
    const QString work = DatabasePath(QString::fromLatin1(WORK_DB_FILE));
    if (FileExists(work) && !QFile::remove(work))
        return FALSE;
    return SUCCEEDED(CopyDatabaseFile(DatabasePath(QString::fromLatin1(MAIN_DB_FILE)), work, DatabasePassword())) ? TRUE : FALSE;
}

BOOL CommitWorkCopy(HRESULT* result)
{
    // A task holding the main file for long lets go between two of its
    // steps; a step may itself wait for another connection's lock first.
    const int waitMs = 2 * DatabaseBusyTimeout() + kWorkCopyCommitSlackMs;
    const HRESULT hr = CopyDatabaseFile(DatabasePath(QString::fromLatin1(WORK_DB_FILE)), DatabasePath(QString::fromLatin1(MAIN_DB_FILE)),
                                        DatabasePassword(), waitMs);
    if (result)
        *result = hr;
    return SUCCEEDED(hr) ? TRUE : FALSE;
}

bool RemoveWorkCopy()
{
    const QString work = DatabasePath(QString::fromLatin1(WORK_DB_FILE));
    RemoveDatabaseFiles(work, true);
    return !QFileInfo::exists(work);
}

QString WorkCopyFailureText(HRESULT hr)
{
    if (hr == DB_E_FILEINUSE)
        return LoadLangString(OwnStrings::kWorkCopyMainInUse);
    const int code = SqliteCodeOf(hr);
    if (code == SqliteCodeOf(DB_E_SQLITE_FULL))
        return LoadLangString(OwnStrings::kWorkCopyDiskFull);
    if (code == SqliteCodeOf(DB_E_SQLITE_CANTOPEN) || code == SqliteCodeOf(DB_E_SQLITE_NOTADB) ||
        code == SqliteCodeOf(DB_E_SQLITE_CORRUPT))
        return LoadLangString(OwnStrings::kWorkCopyUnreadable);
    return LoadLangString(OwnStrings::kWorkCopyFailed).arg(static_cast<unsigned>(hr), 8, 16, QLatin1Char('0'));
}
