/*
 * Shrinks an SQLite file in one of two ways. A file already in incremental auto-vacuum gives free
 * pages back in place, a step at a time. Otherwise Prepare backs the file up into a side copy,
 * vacuums and checks it, and Commit renames the copy over the original only if the file's write
 * count has not moved since. A process-wide parking table under one mutex holds ready copies by
 * registry path for a later CommitParked, and a claimed set stops two compactions from sharing one
 * copy path.
 */
#include "db/CDbCompaction.h"

#include "db/CDbSession.h"
#include "db/CDbStatement.h"
#include "db/DbFileOps.h"

#include <sqlite3.h>

#include <QFile>
#include <QHash>
#include <QSet>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

namespace {

// Only in this auto_vacuum mode can free pages be released without rebuilding the file.
constexpr qint64 kIncrementalVacuum = 2;  // PRAGMA auto_vacuum
// Busy results in a row that ReleaseFreePages tolerates, each after a tenfold pause, before it
// returns the error.
constexpr int kBusyTries = 100;           // steps in a row that may find the file busy

struct Parking {
    QMutex mutex;
    // A shared_ptr, so CommitParked can take a copy out and commit it outside the lock.
    QHash<QString, std::shared_ptr<CDbCompaction>> copies;  // by the file's registry path
    QSet<QString> claimed;                                   // copy paths a compaction owns
};

Parking& TheParking()
{
    static Parking parking;
    return parking;
}

// Engine steps between two looks at a stop request during a rebuild.
constexpr int kProgressSteps = 100000;

int StopRequested(void* keepGoing)
{
    // SQLite interrupts the running statement when the progress handler returns non-zero, so a
    // false keepGoing becomes a stop.
    return (*static_cast<std::function<bool()>*>(keepGoing))() ? 0 : 1;
}

HRESULT ReadPragma(CDbSession& session, const char* pragma, qint64* value)
{
    CDbStatement stmt;
    HRESULT hr = stmt.Prepare(session, QStringLiteral("PRAGMA %1").arg(QLatin1String(pragma)));
    if (SUCCEEDED(hr))
        hr = stmt.Step();
    if (hr != S_OK)
        return FAILED(hr) ? hr : E_FAIL;
    *value = stmt.Int(0);
    return S_OK;
}

}  // namespace

HRESULT CDbCompaction::ReadSpace(const QString& path, const QString& password, Space* space)
{
    *space = Space();
    CDbSession session;
    HRESULT hr = session.Open(path, password);
    if (SUCCEEDED(hr))
        hr = ReadPragma(session, "page_count", &space->pages);
    if (SUCCEEDED(hr))
        hr = ReadPragma(session, "freelist_count", &space->freePages);
    if (SUCCEEDED(hr))
        hr = ReadPragma(session, "page_size", &space->pageSize);
    qint64 mode = 0;
    if (SUCCEEDED(hr))
        hr = ReadPragma(session, "auto_vacuum", &mode);
    space->inPlace = mode == kIncrementalVacuum;
    return hr;
}

HRESULT CDbCompaction::ReleaseFreePages(const QString& path, const QString& password, const std::function<bool()>& keepGoing)
{
    CDbSession session;
    HRESULT hr = session.Open(path, password);
    qint64 mode = 0;
    if (SUCCEEDED(hr))
        hr = ReadPragma(session, "auto_vacuum", &mode);
    if (FAILED(hr) || mode != kIncrementalVacuum)
        return FAILED(hr) ? hr : S_FALSE;
    const QString step = QStringLiteral("PRAGMA incremental_vacuum(%1)").arg(kStepPages);
    int busy = 0;
    for (;;) {
        if (keepGoing && !keepGoing())
            return DB_E_CANCELED;
        qint64 freePages = 0;
        hr = ReadPragma(session, "freelist_count", &freePages);
        if (SUCCEEDED(hr) && freePages == 0)
            return S_OK;
        // One short write transaction per step: other connections wait at
        // most for one. A step that finds another writer busy waits its turn.
        if (SUCCEEDED(hr))
            hr = session.ExecuteNative(step);
        // Only consecutive busy results count: busy is reset after every successful step.
        if (SqliteCodeOf(hr) == SQLITE_BUSY && ++busy < kBusyTries) {
            QThread::msleep(kStepPauseMs * 10);
            continue;
        }
        if (FAILED(hr))
            return hr;
        busy = 0;
        QThread::msleep(kStepPauseMs);
    }
}

bool CDbCompaction::IsWorthwhile(const Space& space)
{
    // Multiplying avoids integer division: 10000 pages with 600 free meet a 5 percent limit, since
    // 600*100 = 60000 ≥ 10000*5 = 50000.
    return space.freePages >= kMinFreePages && space.freePages * 100 >= space.pages * kMinFreePercent;
}

CDbCompaction::CDbCompaction(const QString& path, const QString& password) : m_path(path), m_password(password) {}

CDbCompaction::~CDbCompaction()
{
    // A claimed compaction that goes away deletes its copy files and gives up its claim.
    if (m_claimed)
        Drop();
}

QString CDbCompaction::CopyPath() const
{
    return DbSidePath(m_path, QStringLiteral("_cmp"));
}

bool CDbCompaction::Claim()
{
    if (m_claimed)
        return true;
    Parking& p = TheParking();
    QMutexLocker lock(&p.mutex);
    // The claim uses the same registry form of a path as the parking table.
    const QString copy = CDbSession::RegistryPath(CopyPath());
    if (p.claimed.contains(copy))
        return false;
    p.claimed.insert(copy);
    m_claimed = true;
    return true;
}

void CDbCompaction::Release()
{
    if (!m_claimed)
        return;
    Parking& p = TheParking();
    QMutexLocker lock(&p.mutex);
    p.claimed.remove(CDbSession::RegistryPath(CopyPath()));
    m_claimed = false;
}

void CDbCompaction::Drop()
{
    m_ready = false;
    if (m_claimed)
        RemoveDatabaseFiles(CopyPath(), true);
    Release();
}

HRESULT CDbCompaction::Prepare(const std::function<bool()>& keepGoing)
{
    m_ready = false;
    // Another compaction of the file builds or holds its copy.
    if (!Claim())
        return DB_E_FILEINUSE;
    RemoveDatabaseFiles(CopyPath(), true);  // what a killed earlier run left behind
    // The baseline: any write to the original after this point makes the copy stale and ends
    // Prepare or Commit with DB_E_FILECHANGED.
    m_writes = CDbSession::WriteCount(m_path);
    const QString copy = CopyPath();

    CDbSession source;
    sqlite3* target = nullptr;
    HRESULT hr = source.Open(m_path, m_password);
    if (SUCCEEDED(hr))
        hr = CreateKeyedFile(copy, m_password, &target);
    if (SUCCEEDED(hr)) {
        sqlite3_backup* backup = sqlite3_backup_init(target, "main", source.Handle(), "main");
        if (!backup)
            hr = HResultFromSqlite(sqlite3_errcode(target));
        while (backup) {
            // Each step holds the file's read lock only while it copies its pages.
            const int rc = sqlite3_backup_step(backup, kStepPages);
            if (rc == SQLITE_DONE)
                break;
            // SQLITE_BUSY and SQLITE_LOCKED are retried after a short sleep; any other code ends
            // the copy.
            if (rc != SQLITE_OK && rc != SQLITE_BUSY && rc != SQLITE_LOCKED) {
                hr = HResultFromSqlite(rc);
                break;
            }
            if (CDbSession::WriteCount(m_path) != m_writes) {
                hr = DB_E_FILECHANGED;
                break;
            }
            if (keepGoing && !keepGoing()) {
                hr = DB_E_CANCELED;
                break;
            }
            if (rc != SQLITE_OK)
                QThread::msleep(5);  // a writer holds the file: let it finish
        }
        // Finish runs even after a break so the handle is freed; its code replaces hr only when
        // nothing has failed yet.
        if (backup) {
            const int rc = sqlite3_backup_finish(backup);
            if (SUCCEEDED(hr))
                hr = HResultFromSqlite(rc);
        }
    }
    source.Close();
    if (SUCCEEDED(hr) && CDbSession::WriteCount(m_path) != m_writes)
        hr = DB_E_FILECHANGED;
    if (SUCCEEDED(hr) && keepGoing && !keepGoing())
        hr = DB_E_CANCELED;
    // The copy is rebuilt without free pages, able from now on to give free
    // pages back in place, and must read back whole; a stop request ends
    // the rebuild too.
    if (target && keepGoing)
        sqlite3_progress_handler(target, kProgressSteps, &StopRequested, const_cast<std::function<bool()>*>(&keepGoing));
    // The mode set just before VACUUM takes effect on the rebuilt copy, and the rebuild drops
    // every free page.
    if (SUCCEEDED(hr))
        hr = HResultFromSqlite(sqlite3_exec(target, "PRAGMA auto_vacuum = INCREMENTAL; VACUUM", nullptr, nullptr, nullptr));
    if (SUCCEEDED(hr))
        hr = QuickCheck(target);
    if (SUCCEEDED(hr) && keepGoing && !keepGoing())
        hr = DB_E_CANCELED;
    if (target) {
        // The handler points at the caller's keepGoing, so it is removed before the copy is
        // closed.
        sqlite3_progress_handler(target, 0, nullptr, nullptr);
        const int rc = sqlite3_close(target);
        if (SUCCEEDED(hr) && rc != SQLITE_OK)
            hr = HResultFromSqlite(rc);
    }
    if (FAILED(hr)) {
        Drop();
        return hr;
    }
    m_ready = true;
    return S_OK;
}

HRESULT CDbCompaction::Commit()
{
    if (!m_ready)
        return E_FAIL;
    HRESULT hr = CDbSession::BeginReplaceIfUnchanged(m_path, m_writes);
    // A busy original leaves the copy and claim in place so the commit can be tried again.
    if (hr == DB_E_FILEINUSE)
        return hr;
    if (SUCCEEDED(hr)) {
        // The copy was made while nothing wrote to the file: the same rows.
        hr = RenameOver(CopyPath(), m_path, false);
        CDbSession::EndReplace(m_path, true);
    }
    if (FAILED(hr)) {
        Drop();
        return hr;
    }
    m_ready = false;
    Release();
    // The claim goes without deleting files, since the copy is now the original.
    SyncFolderOf(m_path);
    return S_OK;
}

void CDbCompaction::Park(std::shared_ptr<CDbCompaction> compaction)
{
    if (!compaction)
        return;
    const QString key = CDbSession::RegistryPath(compaction->Path());
    std::shared_ptr<CDbCompaction> replaced;
    Parking& p = TheParking();
    QMutexLocker lock(&p.mutex);
    replaced = p.copies.value(key);
    p.copies.insert(key, std::move(compaction));
    lock.unlock();  // a replaced copy goes outside the lock (its destructor takes it)
}

HRESULT CDbCompaction::CommitParked(const QString& path)
{
    const QString key = CDbSession::RegistryPath(path);
    Parking& p = TheParking();
    std::shared_ptr<CDbCompaction> copy;
    {
        QMutexLocker lock(&p.mutex);
        copy = p.copies.take(key);
    }
    if (!copy)
        return S_FALSE;
    const HRESULT hr = copy->Commit();
    if (hr == DB_E_FILEINUSE) {
        QMutexLocker lock(&p.mutex);
        // A copy parked by someone else in the meantime stays; the one retried here is then
        // dropped as copy leaves scope.
        if (!p.copies.contains(key))
            p.copies.insert(key, copy);
    }
    return hr;
}

bool CDbCompaction::HasParked(const QString& path)
{
    Parking& p = TheParking();
    QMutexLocker lock(&p.mutex);
    return p.copies.contains(CDbSession::RegistryPath(path));
}

void CDbCompaction::DropParked(const QString& path)
{
    std::shared_ptr<CDbCompaction> copy;
    Parking& p = TheParking();
    QMutexLocker lock(&p.mutex);
    copy = p.copies.take(CDbSession::RegistryPath(path));
    // Unlocking first makes the taken copy's destructor, which needs the mutex in Release, run
    // outside the lock.
    lock.unlock();
}
