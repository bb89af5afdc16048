// Compaction off the UI thread: free pages given back in place, the copy of
// an older file put in place only while nothing holds or wrote the file, the
// worker that picks the files worth it, and files that stay whole and
// owner-only when the process dies in the middle.
#include "DbTestSupport.h"
#include "TestUtil.h"

#include "db/CDbCompaction.h"
#include "db/CDbCompactor.h"
#include "db/DatabaseLayer.h"
#include "db/CDbStatement.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <future>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

class DbCompactionTest : public DbTest {
protected:
    // A file of rows of about 1 KB; keep of them stay, the rest are deleted
    // and leave free pages. older: made as files of earlier versions were,
    // unable to give pages back in place.
    static QString RowsFile(const QString& name, int rows, int keep, bool older = false)
    {
        const QString path = NewDatabase(name, [&](CDbSession& s) {
            ASSERT_EQ(s.ExecuteNative(QStringLiteral("CREATE TABLE T (N INTEGER, PAYLOAD TEXT)")), S_OK);
            ASSERT_EQ(s.ExecuteNative(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < ?) "
                                                     "INSERT INTO T SELECT x, printf('%.1000d', x) FROM n"),
                                      {rows - 1}),
                      S_OK);
            ASSERT_EQ(s.ExecuteNative(QStringLiteral("DELETE FROM T WHERE N >= ?"), {keep}), S_OK);
        });
        if (older) {
            RawDb raw(path);
            EXPECT_EQ(raw.Exec("PRAGMA auto_vacuum = NONE; VACUUM"), SQLITE_OK);
            EXPECT_EQ(raw.Exec("INSERT INTO T SELECT N + 1000000, PAYLOAD FROM T; DELETE FROM T WHERE N >= 1000000"), SQLITE_OK);
        }
        return path;
    }
    static CDbCompaction::Space SpaceOf(const QString& path)
    {
        CDbCompaction::Space space;
        EXPECT_EQ(CDbCompaction::ReadSpace(path, DatabasePassword(), &space), S_OK);
        return space;
    }
    // Rows of T, -1 when the file does not read back whole.
    static qint64 RowsOf(const QString& path)
    {
        RawDb raw(path);
        int rc = 0;
        const auto check = raw.Rows(QStringLiteral("PRAGMA integrity_check"), &rc);
        if (check.isEmpty() || check.first().first().toString() != QLatin1String("ok"))
            return -1;
        return raw.Rows(QStringLiteral("SELECT count(*) FROM T")).first().first().toLongLong();
    }
    // Every file of the data folder, with its mode.
    static QStringList FilesAndModes()
    {
        QStringList out;
        for (const QFileInfo& info : QDir(GetAppFolder()).entryInfoList(QDir::Files, QDir::Name)) {
            struct stat st {};
            ::stat(QFile::encodeName(info.filePath()).constData(), &st);
            out << info.fileName() + QString::asprintf(" %o", unsigned(st.st_mode & 0777));
        }
        return out;
    }
};

TEST_F(DbCompactionTest, OnlyAFileWithEnoughFreePagesIsWorthIt)
{
    struct Case {
        qint64 pages, freePages;
        bool worth;
    } const cases[] = {
        {100000, 0, false},       // nothing to gain
        {100000, 19999, false},   // under a fifth of the file
        {100000, 20000, true},
        {1000, 255, false},       // a fifth, but a few pages only
        {1000, 256, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDbCompaction::IsWorthwhile({c.pages, c.freePages, 1024, true}), c.worth) << c.pages << " " << c.freePages;

    // A file made now gives pages back in place; freshly filled it has no free pages.
    const QString path = RowsFile(QStringLiteral("KUVLOG.MDB"), 400, 400);
    const CDbCompaction::Space space = SpaceOf(path);
    EXPECT_TRUE(space.inPlace);
    EXPECT_GT(space.pages, 400);
    EXPECT_EQ(space.freePages, 0);
}

TEST_F(DbCompactionTest, FreePagesGoBackInPlaceWhileOthersHoldAndWriteTheFile)
{
    const QString path = RowsFile(QStringLiteral("KUVEVENT.MDB"), 3000, 500);
    const qint64 before = QFileInfo(path).size();
    ASSERT_GT(SpaceOf(path).freePages, 2000);

    // A connection holds the file and another keeps writing meanwhile (with
    // the program's own lock wait): none of its rows is lost.
    SetDatabaseBusyTimeout(2000);
    CDbSession holder;
    ASSERT_EQ(OpenDatabase(path, DatabasePassword(), holder), S_OK);
    std::atomic<bool> done{false};
    std::atomic<int> written{0};
    std::thread writer([&] {
        CDbSession s;
        ASSERT_EQ(OpenDatabase(path, DatabasePassword(), s), S_OK);
        while (!done.load()) {
            if (SUCCEEDED(s.ExecuteNative(QStringLiteral("INSERT INTO T VALUES (?, 'w')"), {-1 - written.load()})))
                ++written;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    // Between the steps the writer gets its turn.
    int steps = 0;
    const auto writerGetsATurn = [&] {
        if (++steps <= 3) {
            const int target = written.load() + 1;
            EXPECT_TRUE(WaitUntil([&] { return written.load() >= target; }, 5000));
        }
        return true;
    };
    EXPECT_EQ(CDbCompaction::ReleaseFreePages(path, DatabasePassword(), writerGetsATurn), S_OK);
    EXPECT_GT(steps, 3);
    done = true;
    writer.join();
    EXPECT_GT(written.load(), 0);
    LONG rows = 0;
    EXPECT_EQ(CountRows(holder, QStringLiteral("SELECT * FROM T"), rows), S_OK) << "the holder reads on";
    EXPECT_EQ(rows, 500 + written.load());
    CloseDatabase(holder);

    EXPECT_EQ(SpaceOf(path).freePages, 0);
    EXPECT_LT(QFileInfo(path).size(), before / 3);
    EXPECT_EQ(RowsOf(path), 500 + written.load());
    EXPECT_EQ(FilesAndModes(), QStringList{QStringLiteral("KUVEVENT.MDB 600")});

    // An older file cannot: S_FALSE, untouched.
    const QString older = RowsFile(QStringLiteral("KUVLOG.MDB"), 1000, 100, true);
    const QByteArray bytes = FileBytes(older);
    EXPECT_EQ(CDbCompaction::ReleaseFreePages(older, DatabasePassword()), S_FALSE);
    EXPECT_EQ(FileBytes(older), bytes);
}

TEST_F(DbCompactionTest, AnOlderFileIsCompactedThroughACopyOnlyWhenNothingHoldsOrWroteIt)
{
    const QString path = RowsFile(QStringLiteral("KUVLOG.MDB"), 2000, 300, true);
    ASSERT_FALSE(SpaceOf(path).inPlace);
    const QByteArray original = FileBytes(path);

    CDbCompaction compaction(path, DatabasePassword());
    {
        // Held open: the copy waits, the file is untouched.
        CDbSession holder;
        ASSERT_EQ(OpenDatabase(path, DatabasePassword(), holder), S_OK);
        ASSERT_EQ(compaction.Prepare(), S_OK) << "built while the file is open";
        EXPECT_TRUE(QFileInfo::exists(compaction.CopyPath()));
        EXPECT_EQ(compaction.Commit(), DB_E_FILEINUSE);
        EXPECT_TRUE(compaction.IsReady());
        EXPECT_EQ(FileBytes(path), original);
    }
    ASSERT_EQ(compaction.Commit(), S_OK);
    EXPECT_LT(QFileInfo(path).size(), qint64(original.size()) * 2 / 3);
    EXPECT_EQ(RowsOf(path), 300);
    const CDbCompaction::Space space = SpaceOf(path);
    EXPECT_EQ(space.freePages, 0);
    EXPECT_TRUE(space.inPlace) << "from now on in place";
    EXPECT_EQ(FilesAndModes(), QStringList{QStringLiteral("KUVLOG.MDB 600")});

    // Written after the copy began: the copy is dropped, the row stays.
    const QString second = RowsFile(QStringLiteral("KUVDVRDB.MDB"), 2000, 300, true);
    CDbCompaction stale(second, DatabasePassword());
    ASSERT_EQ(stale.Prepare(), S_OK);
    {
        CDbSession s;
        ASSERT_EQ(OpenDatabase(second, DatabasePassword(), s), S_OK);
        ASSERT_EQ(s.ExecuteNative(QStringLiteral("INSERT INTO T VALUES (-1, 'late')")), S_OK);
    }
    EXPECT_EQ(stale.Commit(), DB_E_FILECHANGED);
    EXPECT_FALSE(QFileInfo::exists(stale.CopyPath()));
    EXPECT_EQ(RowsOf(second), 301);

    // Written while the copy is built: it stops at the next step.
    CDbCompaction interrupted(second, DatabasePassword());
    int steps = 0;
    EXPECT_EQ(interrupted.Prepare([&] {
        if (++steps == 1) {
            CDbSession s;
            EXPECT_EQ(OpenDatabase(second, DatabasePassword(), s), S_OK);
            EXPECT_EQ(s.ExecuteNative(QStringLiteral("INSERT INTO T VALUES (-2, 'late')")), S_OK);
        }
        return true;
    }),
              DB_E_FILECHANGED);
    EXPECT_FALSE(QFileInfo::exists(interrupted.CopyPath()));
    EXPECT_EQ(RowsOf(second), 302);
    EXPECT_FALSE(SpaceOf(second).inPlace);

    // Stopped, or a second compaction of the same file meanwhile: nothing changes.
    CDbCompaction first(second, DatabasePassword());
    EXPECT_EQ(first.Prepare([] { return false; }), DB_E_CANCELED);
    ASSERT_EQ(first.Prepare(), S_OK);
    CDbCompaction other(second, DatabasePassword());
    EXPECT_EQ(other.Prepare(), DB_E_FILEINUSE);
    EXPECT_TRUE(QFileInfo::exists(first.CopyPath())) << "the first one's copy is left alone";
}

// A copy takes its file's place in one short step; a connection opened
// meanwhile waits for it as for a lock, and fails only when it lasts.
TEST_F(DbCompactionTest, AnOpenWaitsForAReplacementToEnd)
{
    const QString path = RowsFile(QStringLiteral("KUVLOG.MDB"), 10, 10);
    SetDatabaseBusyTimeout(5000);
    ASSERT_EQ(CDbSession::BeginReplace(path), S_OK);
    std::atomic<bool> ended{false};
    std::thread replacement([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ended = true;
        CDbSession::EndReplace(path);
    });
    CDbSession waiting;
    EXPECT_EQ(OpenDatabase(path, DatabasePassword(), waiting), S_OK);
    EXPECT_TRUE(ended.load());
    replacement.join();
    CloseDatabase(waiting);

    SetDatabaseBusyTimeout(20);
    ASSERT_EQ(CDbSession::BeginReplace(path), S_OK);
    CDbSession refused;
    EXPECT_EQ(OpenDatabase(path, DatabasePassword(), refused), DB_E_FILEINUSE);
    CDbSession::EndReplace(path);
}

TEST_F(DbCompactionTest, AParkedCopyWaitsForTheHolderToLetGo)
{
    const QString path = RowsFile(QStringLiteral("KUVEVENT.MDB"), 2000, 300, true);
    EXPECT_EQ(CDbCompaction::CommitParked(path), S_FALSE) << "none parked";
    auto compaction = std::make_shared<CDbCompaction>(path, DatabasePassword());
    ASSERT_EQ(compaction->Prepare(), S_OK);
    const QString copy = compaction->CopyPath();
    CDbCompaction::Park(std::move(compaction));
    {
        CDbSession holder;
        ASSERT_EQ(OpenDatabase(path, DatabasePassword(), holder), S_OK);
        EXPECT_EQ(CDbCompaction::CommitParked(path), DB_E_FILEINUSE);
        EXPECT_TRUE(CDbCompaction::HasParked(path)) << "kept for a later try";
    }
    EXPECT_EQ(CDbCompaction::CommitParked(path), S_OK);
    EXPECT_FALSE(CDbCompaction::HasParked(path));
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_EQ(RowsOf(path), 300);

    // A parked copy dropped unused takes its file with it.
    auto dropped = std::make_shared<CDbCompaction>(RowsFile(QStringLiteral("KUVLOG.MDB"), 2000, 300, true), DatabasePassword());
    ASSERT_EQ(dropped->Prepare(), S_OK);
    const QString droppedCopy = dropped->CopyPath();
    const QString droppedPath = dropped->Path();
    CDbCompaction::Park(std::move(dropped));
    CDbCompaction::DropParked(droppedPath);
    EXPECT_FALSE(QFileInfo::exists(droppedCopy));
}

// The process dies in the middle of a compaction, as at a power cut or a
// kill: the file reads back whole with every row, only its owner can read
// what is left, and the next compaction clears up and succeeds.
TEST_F(DbCompactionTest, AProcessKilledMidwayLeavesTheFilesWholeAndPrivate)
{
    struct Case {
        const char* what;
        bool older;
    } const cases[] = {{"through a copy", true}, {"in place", false}};
    const mode_t savedMask = ::umask(022);
    for (const Case& c : cases) {
        const QString path = RowsFile(QStringLiteral("KUVEVENT.MDB"), 6000, 1000, c.older);
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            // Tells the parent at the first step, then works on until killed.
            bool told = false;
            const auto keepGoing = [&] {
                if (!told && ::write(pipeFds[1], "s", 1) == 1)
                    told = true;
                return true;
            };
            for (;;) {
                if (c.older) {
                    CDbCompaction compaction(path, DatabasePassword());
                    compaction.Prepare(keepGoing);
                } else {
                    CDbCompaction::ReleaseFreePages(path, DatabasePassword(), keepGoing);
                }
            }
        }
        ::close(pipeFds[1]);
        char signal = 0;
        ASSERT_EQ(::read(pipeFds[0], &signal, 1), 1) << c.what;
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(pipeFds[0]);

        EXPECT_EQ(RowsOf(path), 1000) << c.what;
        for (const QString& file : FilesAndModes())
            EXPECT_TRUE(file.endsWith(QLatin1String(" 600"))) << c.what << ": " << file.toStdString();

        CDbCompactor compactor(nullptr);
        ASSERT_TRUE(compactor.Start({path}, DatabasePassword()));
        ASSERT_TRUE(compactor.Wait(20000));
        EXPECT_EQ(compactor.Compacted(), 1) << c.what;
        EXPECT_EQ(RowsOf(path), 1000) << c.what;
        EXPECT_EQ(FilesAndModes(), QStringList{QStringLiteral("KUVEVENT.MDB 600")}) << c.what;
        QFile::remove(path);
    }
    ::umask(savedMask);
}

TEST_F(DbCompactionTest, TheWorkerCompactsWhatGainsAndHandsOverWhatIsHeld)
{
    const QString full = RowsFile(QStringLiteral("KUVDVRDB.MDB"), 500, 500);
    const QString inPlace = RowsFile(QStringLiteral("KUVLOG.MDB"), 2000, 200);
    const QString held = RowsFile(QStringLiteral("KUVEVENT.MDB"), 2000, 600, true);
    const QByteArray fullBytes = FileBytes(full);
    CDbSession holder;
    ASSERT_EQ(OpenDatabase(held, DatabasePassword(), holder), S_OK);

    QStringList parked;
    std::mutex mutex;
    CDbCompactor compactor([&](const QString& path) {
        std::lock_guard<std::mutex> lock(mutex);
        parked << path;
    });
    ASSERT_TRUE(compactor.Start({full, held, inPlace, Path(QStringLiteral("MISSING.MDB"))}, DatabasePassword()));
    EXPECT_FALSE(compactor.Start({full}, DatabasePassword())) << "one run at a time";
    ASSERT_TRUE(compactor.Wait(20000));
    EXPECT_EQ(compactor.Skipped(), 1);
    EXPECT_EQ(compactor.Compacted(), 1);
    EXPECT_EQ(FileBytes(full), fullBytes) << "too little to gain";
    EXPECT_EQ(SpaceOf(inPlace).freePages, 0);
    EXPECT_EQ(parked, QStringList{held});

    CloseDatabase(holder);
    EXPECT_EQ(CDbCompaction::CommitParked(held), S_OK);
    EXPECT_EQ(SpaceOf(held).freePages, 0);
    EXPECT_EQ(RowsOf(held), 600);
}

// A copy put in place of a file that may wait for it (the setup's commit of
// its work copy) is not refused while the worker holds the file: here every
// step of the worker waits for another writer, and the worker lets go at
// its next step. A holder that never lets go is waited for only so long.
TEST_F(DbCompactionTest, AReplacementThatWaitsMakesTheWorkerLetGoOfTheFile)
{
    const QString main = RowsFile(QStringLiteral("KUVDVRDB.MDB"), 2000, 200);
    const QString work = RowsFile(QStringLiteral("KUVDVRDBK.MDB"), 300, 300);
    RawDb writer(main);
    ASSERT_EQ(writer.Exec("BEGIN IMMEDIATE"), SQLITE_OK);
    CDbCompactor compactor(nullptr);
    ASSERT_TRUE(compactor.Start({main}, DatabasePassword()));
    ASSERT_TRUE(WaitUntil([&] { return CDbSession::IsFileOpen(main); }));
    EXPECT_EQ(CopyDatabaseFile(work, main, DatabasePassword(), 5000), S_OK);
    EXPECT_EQ(writer.Exec("ROLLBACK"), SQLITE_OK);
    ASSERT_TRUE(compactor.Wait(20000));
    EXPECT_EQ(compactor.Compacted(), 0) << "the file is left for this run";
    EXPECT_EQ(RowsOf(main), 300) << "every row of the copy";

    CDbSession holder;
    ASSERT_EQ(OpenDatabase(main, DatabasePassword(), holder), S_OK);
    EXPECT_EQ(CopyDatabaseFile(Path(QStringLiteral("KUVDVRDBK.MDB")), main, DatabasePassword(), 100), DB_E_FILEINUSE);
    EXPECT_FALSE(CDbSession::IsReplaceWaiting(main));
    CloseDatabase(holder);
    EXPECT_EQ(RowsOf(main), 300);
}

// While a replacement waits for the file's holder, a new connection of
// another thread does not open the file before the replacement is done or
// has given up; a thread that holds the file already opens another
// connection at once, since waiting would only delay both.
TEST_F(DbCompactionTest, NewConnectionsWaitForAReplacementThatWaitsForTheFile)
{
    SetDatabaseBusyTimeout(2000);  // an open that comes once the copy runs waits for it
    const QString main = RowsFile(QStringLiteral("KUVDVRDB.MDB"), 200, 200);
    const QString work = RowsFile(QStringLiteral("KUVDVRDBK.MDB"), 30, 30);
    const struct {
        const char* what;
        bool holderLetsGo;
        HRESULT replaced;
        qint64 rowsSeen;
    } cases[] = {
        {"the holder stays: the replacement gives up first", false, DB_E_FILEINUSE, 200},
        {"the holder lets go: the replacement is done first", true, S_OK, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto holder = std::make_unique<CDbSession>();
        ASSERT_EQ(OpenDatabase(main, DatabasePassword(), *holder), S_OK);
        auto replacement = std::async(std::launch::async, [&] { return CopyDatabaseFile(work, main, DatabasePassword(), 1500); });
        ASSERT_TRUE(WaitUntil([&] { return CDbSession::IsReplaceWaiting(main); }));
        {
            CDbSession second;
            EXPECT_EQ(OpenDatabase(main, DatabasePassword(), second), S_OK);
            EXPECT_TRUE(CDbSession::IsReplaceWaiting(main)) << "the holder's thread is not held back";
        }
        struct Seen {
            HRESULT opened = E_FAIL;
            bool whileWaiting = true;
            qint64 rows = -1;
        };
        auto other = std::async(std::launch::async, [&] {
            Seen seen;
            CDbSession session;
            seen.opened = OpenDatabase(main, DatabasePassword(), session);
            seen.whileWaiting = CDbSession::IsReplaceWaiting(main);
            if (SUCCEEDED(seen.opened)) {
                CDbStatement count;
                if (SUCCEEDED(count.Prepare(session, QStringLiteral("SELECT count(*) FROM T"))) && count.Step() == S_OK)
                    seen.rows = count.Int(0);
            }
            return seen;
        });
        if (c.holderLetsGo)
            holder.reset();
        ASSERT_EQ(other.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "the open ends in a bounded time";
        const Seen seen = other.get();
        EXPECT_EQ(seen.opened, S_OK);
        EXPECT_FALSE(seen.whileWaiting) << "opened while the replacement still waited for the file";
        EXPECT_EQ(seen.rows, c.rowsSeen);
        ASSERT_EQ(replacement.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        EXPECT_EQ(replacement.get(), c.replaced);
        EXPECT_EQ(RowsOf(main), c.rowsSeen);
    }
}

}  // namespace
