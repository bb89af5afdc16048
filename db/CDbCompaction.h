// Compaction of one database file off the UI thread. A file made by this
// program gives its free pages back in place, a few at a time
// (ReleaseFreePages). An older file is compacted once through a copy that
// is put in place in one short step, and can do the same from then on. The compacted copy is built next to the file
// ("<name>_cmp<ext>", readable by its owner only) from a few pages at a time,
// so that other connections never wait long; it replaces the file only
// while no connection of this program holds the file and nothing was
// written to it since the copy began. Until then the file itself is never
// touched: whatever happens to the process, it stays whole.
#pragma once

#include "db/DbDefs.h"

#include <QString>

#include <functional>
#include <memory>

class CDbCompaction {
public:
    // The file's pages as the database reports them.
    struct Space {
        qint64 pages = 0;
        qint64 freePages = 0;
        qint64 pageSize = 0;
        bool inPlace = false;  // free pages can be given back in place
    };
    // A compaction is worth its cost (a copy of every used page) only when
    // it frees at least this many pages and this share of the file.
    static constexpr qint64 kMinFreePages = 256;
    static constexpr int kMinFreePercent = 20;
    // Pages copied or given back at a time; other connections wait at most
    // for one step. Between two steps in place the worker pauses this long.
    static constexpr int kStepPages = 256;
    static constexpr int kStepPauseMs = 2;

    static HRESULT ReadSpace(const QString& path, const QString& password, Space* space);
    static bool IsWorthwhile(const Space& space);
    // Gives the file's free pages back in place, a step at a time, each in
    // a short transaction of its own (the file stays whole whatever
    // happens). S_FALSE when the file cannot do that (an older file: it
    // needs a compaction through a copy); DB_E_CANCELED when keepGoing says
    // stop between steps.
    static HRESULT ReleaseFreePages(const QString& path, const QString& password, const std::function<bool()>& keepGoing = {});

    CDbCompaction(const QString& path, const QString& password);
    // A copy that never took the file's place is deleted.
    ~CDbCompaction();
    CDbCompaction(const CDbCompaction&) = delete;
    CDbCompaction& operator=(const CDbCompaction&) = delete;

    // Builds the compacted copy (DB_E_FILEINUSE, nothing touched, while
    // another compaction of the file holds its copy). keepGoing is asked between steps; false
    // stops with DB_E_CANCELED. A write to the file by a connection of this
    // program stops it with DB_E_FILECHANGED. The copy is removed on any
    // failure.
    HRESULT Prepare(const std::function<bool()>& keepGoing = {});
    // Puts the prepared copy in place of the file. DB_E_FILEINUSE while a
    // connection of this program holds the file (the copy stays ready for a
    // later try); DB_E_FILECHANGED when the file was written since Prepare
    // began (the copy is dropped). The file is untouched on every failure.
    HRESULT Commit();
    bool IsReady() const { return m_ready; }
    const QString& Path() const { return m_path; }
    QString CopyPath() const;

    // A prepared copy waiting for the thread that holds its file: that
    // thread lets go of the file and calls CommitParked. A later Park of
    // the same file replaces the waiting one.
    static void Park(std::shared_ptr<CDbCompaction> compaction);
    // Commits and forgets the copy parked for the file: S_FALSE when none
    // waits, else the result of Commit (a copy still in use stays parked).
    static HRESULT CommitParked(const QString& path);
    static bool HasParked(const QString& path);
    // Drops the copy parked for the file (its file goes, unless a commit of
    // it is under way).
    static void DropParked(const QString& path);

private:
    // One compaction at a time owns a file's copy path, from Prepare to the
    // copy's commit or removal.
    bool Claim();
    void Release();
    void Drop();

    QString m_path;
    QString m_password;
    quint64 m_writes = 0;  // the file's write count when Prepare began
    bool m_ready = false;
    bool m_claimed = false;
};
