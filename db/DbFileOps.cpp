/*
 * Helpers for whole-file database work: side-file names, removal of journal files, renames that
 * replace a file in one step, creation of a new keyed file, and an integrity check. A new file is
 * made with owner-only permissions, then opened and keyed, and QuickCheck can then verify it
 * before RenameOver puts it in place of the target.
 */
#include "db/DbFileOps.h"

#include "db/DatabaseLayer.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString DbSidePath(const QString& path, const QString& tag)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString ext = dot > 0 ? name.mid(dot) : QString();
    // For example, "/a/KUVDVRDB.MDB" with "_tmp" gives "/a/KUVDVRDB_tmp.MDB". A name whose only
    // dot comes first, such as ".db", gets the tag appended at the end.
    return info.absoluteDir().filePath(base + tag + ext);
}

void RemoveDatabaseFiles(const QString& path, bool withFile)
{
    if (withFile)
        QFile::remove(path);
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

void SyncFolderOf(const QString& path)
{
    // The folder itself is synced so that a rename inside it survives a crash. If the folder
    // cannot be opened, nothing is synced and no failure is reported.
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

HRESULT RenameOver(const QString& from, const QString& to, bool sync)
{
    // On POSIX, rename replaces an existing destination in a single step.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return E_FAIL;
    // Whatever journal the replaced file had belongs to it, not to the new one.
    RemoveDatabaseFiles(to, false);
    if (sync)
        SyncFolderOf(to);
    return S_OK;
}

bool CreatePrivateFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // fchmod also sets 0600 on a file that already existed, where the mode given to open has no
    // effect. O_TRUNC empties such a file.
    const bool ok = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    return ok;
}

HRESULT CreateKeyedFile(const QString& path, const QString& password, sqlite3** db)
{
    *db = nullptr;
    if (!CreatePrivateFile(path))
        return DB_E_SQLITE_CANTOPEN;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(*db, DatabaseBusyTimeout());
        const QByteArray pw = password.toUtf8();
        // An empty password leaves the new file unkeyed.
        if (!pw.isEmpty())
            rc = sqlite3_key(*db, pw.constData(), static_cast<int>(pw.size()));
    }
    return HResultFromSqlite(rc);
}

HRESULT QuickCheck(sqlite3* db)
{
    sqlite3_stmt* check = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(check);
    const bool ok = rc == SQLITE_ROW && QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
    sqlite3_finalize(check);
    if (ok)
        return S_OK;
    // Any row other than "ok" means the check found damage. A failed prepare or step returns its
    // own mapped code instead.
    return rc == SQLITE_ROW ? DB_E_SQLITE_CORRUPT : HResultFromSqlite(rc);
}
