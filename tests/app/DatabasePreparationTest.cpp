/*
 * Checks how the program readies its database files: the first start makes the log, main and event
 * files, an older main file gets only what it lacks, and an unusable main file is moved aside only
 * when the operator answers yes. It also covers committing the work copy, the administrator row
 * and per-DVR log files, including several threads asking at once. The fixture sends every
 * question to a scripted prompt, so answers come from the test and each question is recorded. The
 * helpers open the files directly to check tables and rows.
 */
#include "app/AdministratorAccount.h"
#include "db/DatabaseSchema.h"
#include "db/DbTables.h"
#include "platform/CPrompt.h"
#include "platform/CScriptedPrompt.h"
#include "services/DatabasePreparation.h"

#include "../db/DbTestSupport.h"

#include <QDir>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// The seven tables a ready main file holds; compared through Sorted because Tables lists names in
// name order.
const QStringList kMainTables = {"DVR_TABLE", "DVREVENT_TABLE", "USER_TABLE", "FAVORITE_TABLE", "ROTATION_TABLE", "OPTION_TABLE", "USER_MODE_TABLE"};

class DatabasePreparationTest : public DbTest {
public:
    // The base set-up runs first, then the scripted prompt is installed, so no question during the
    // test reaches a real dialog.
    void SetUp() override
    {
        DbTest::SetUp();
        m_prompt = std::make_shared<CScriptedPrompt>();
        CPrompt::SetHandler(m_prompt);
    }
    void TearDown() override
    {
        // The global handler is cleared before the base tear-down, so a later test does not get
        // this test's scripted answers.
        CPrompt::SetHandler(nullptr);
        DbTest::TearDown();
    }

    // Reads names straight from sqlite_master in name order, so the result compares with a
    // QStringList as it stands.
    static QStringList Tables(const QString& path)
    {
        RawDb db(path);
        QStringList names;
        for (const auto& row : db.Rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))
            names << row[0].toString();
        return names;
    }

    // Rows in the order they were written (rowid); column 0 is the type, 1 the description, 2 the
    // remark.
    static QList<QVariantList> LogRows()
    {
        RawDb db(Path("KUVLOG.MDB"));
        return db.Rows("SELECT LOG_TYPE, LOG_DESC, LOG_REMARK FROM KUV_LOG_TABLE ORDER BY rowid");
    }

    // Only the file names are returned, so callers wrap them in Path() before reading or removing.
    static QStringList AsideFiles()
    {
        return QDir(GetAppFolder()).entryList({"*.bad"}, QDir::Files);
    }

protected:
    std::shared_ptr<CScriptedPrompt> m_prompt;
};

// Takes the list by value and returns the sorted copy.
QStringList Sorted(QStringList list)
{
    list.sort();
    return list;
}

}  // namespace

TEST_F(DatabasePreparationTest, FirstStartCreatesTheThreeFilesAndTwoLogRows)
{
    ASSERT_TRUE(EnsureLogDatabase());
    ASSERT_TRUE(EnsureDvrDatabase());
    ASSERT_TRUE(EnsureEventDatabase());

    EXPECT_EQ(Tables(Path("KUVLOG.MDB")), QStringList{"KUV_LOG_TABLE"});
    EXPECT_EQ(Tables(Path("KUVDVRDB.MDB")), Sorted(kMainTables));
    EXPECT_EQ(Tables(Path("KUVEVENT.MDB")), QStringList{"EVENT_LIST_TABLE"});
    EXPECT_EQ(RawDb(Path("KUVDVRDB.MDB")).Rows("SELECT * FROM OPTION_TABLE").size(), 1);

    // The log file gets no row of its own; the main and event files each get one, in the order
    // they were made.
    const auto rows = LogRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][0].toString(), "NDV___G__");
    EXPECT_EQ(rows[0][1].toString(), "Create database file");
    EXPECT_EQ(rows[0][2].toString(), "KUVDVRDB.MDB");
    EXPECT_EQ(rows[1][2].toString(), "KUVEVENT.MDB");

    // A second start changes nothing and asks nothing.
    ASSERT_TRUE(EnsureLogDatabase());
    ASSERT_TRUE(EnsureDvrDatabase());
    ASSERT_TRUE(EnsureEventDatabase());
    EXPECT_EQ(LogRows().size(), 2);
    EXPECT_TRUE(m_prompt->Questions().isEmpty());
}

TEST_F(DatabasePreparationTest, OldMainFileGetsTheUserModeTableOnly)
{
    // Six of the seven main tables exist; preparation must add only USER_MODE_TABLE and write no
    // creation row.
    NewDatabase("KUVDVRDB.MDB", [](CDbSession& s) {
        EXPECT_TRUE(CreateDvrTable(s));
        EXPECT_TRUE(CreateDvrEventTable(s));
        EXPECT_TRUE(CreateUserTable(s));
        EXPECT_TRUE(CreateFavoriteTable(s));
        EXPECT_TRUE(CreateRotationTable(s));
        EXPECT_TRUE(CreateOptionTable(s));
    });
    ASSERT_TRUE(EnsureLogDatabase());
    ASSERT_TRUE(EnsureDvrDatabase());
    EXPECT_EQ(Tables(Path("KUVDVRDB.MDB")), Sorted(kMainTables));
    for (const auto& row : LogRows())
        EXPECT_NE(row[1].toString(), "Create database file");
    EXPECT_TRUE(AsideFiles().isEmpty());
}

TEST_F(DatabasePreparationTest, UnusableFileIsKeptAsideOnlyWhenTheOperatorAgrees)
{
    struct Case { const char* what; std::function<void()> make; };
    const Case cases[] = {
        {"main table missing", [] { NewDatabase("KUVDVRDB.MDB", [](CDbSession& s) { EXPECT_TRUE(CreateUserTable(s)); }); }},
        {"not a database", [] { WriteFile(Path("KUVDVRDB.MDB"), QByteArray(4096, '\x5a')); }},
        {"other password", [] {
             ASSERT_EQ(CreateDatabaseFile(Path("KUVDVRDB.MDB"), "another"), S_OK);
         }},
    };
    // The log file is prepared once; only the main file changes from case to case.
    ASSERT_TRUE(EnsureLogDatabase());
    for (const Case& c : cases) {
        // Files set aside by the previous case are removed, so exactly one can be expected below.
        for (const QString& f : AsideFiles())
            QFile::remove(Path(f));
        QFile::remove(Path("KUVDVRDB.MDB"));
        c.make();
        const QByteArray original = FileBytes(Path("KUVDVRDB.MDB"));

        // No: preparation fails and the file keeps its bytes. Yes: the old bytes survive under a
        // name starting with "KUVDVRDB.MDB." and a new file with all tables takes its place.
        m_prompt->AnswerMessageBox(IDNO);
        EXPECT_FALSE(EnsureDvrDatabase()) << c.what;
        EXPECT_EQ(FileBytes(Path("KUVDVRDB.MDB")), original) << c.what;
        EXPECT_TRUE(AsideFiles().isEmpty()) << c.what;

        m_prompt->AnswerMessageBox(IDYES);
        EXPECT_TRUE(EnsureDvrDatabase()) << c.what;
        const QStringList aside = AsideFiles();
        ASSERT_EQ(aside.size(), 1) << c.what;
        EXPECT_TRUE(aside[0].startsWith("KUVDVRDB.MDB.")) << c.what;
        EXPECT_EQ(FileBytes(Path(aside[0])), original) << c.what;
        EXPECT_EQ(Tables(Path("KUVDVRDB.MDB")), Sorted(kMainTables)) << c.what;
    }
    // Every question was met by a scripted answer.
    EXPECT_EQ(m_prompt->UnexpectedCount(), 0);
}

TEST_F(DatabasePreparationTest, WorkCopyIsCommittedWholeOrNotAtAll)
{
    ASSERT_TRUE(EnsureLogDatabase());
    ASSERT_TRUE(EnsureDvrDatabase());
    ASSERT_TRUE(EnsureAdministrator(0));

    // The work copy is KUVDVRDBK.MDB; making it again discards earlier edits and copies the main
    // file afresh.
    ASSERT_TRUE(MakeWorkCopy());
    {
        RawDb work(Path("KUVDVRDBK.MDB"));
        ASSERT_EQ(work.Exec("UPDATE USER_TABLE SET USER_NAME = 'Changed'"), SQLITE_OK);
    }
    // Cancel: nothing committed; a new copy starts from the main file again.
    ASSERT_TRUE(MakeWorkCopy());
    EXPECT_EQ(RawDb(Path("KUVDVRDBK.MDB")).Rows("SELECT USER_NAME FROM USER_TABLE")[0][0].toString(), "KUV Administrator");
    {
        RawDb work(Path("KUVDVRDBK.MDB"));
        ASSERT_EQ(work.Exec("UPDATE USER_TABLE SET USER_NAME = 'Changed'"), SQLITE_OK);
    }
    // A connection of ours on the main file: the commit is refused, nothing lost.
    {
        // While this table holds the main file open, the commit fails and the main file keeps the
        // old name.
        CUserTable open;
        ASSERT_EQ(open.Open(), S_OK);
        EXPECT_FALSE(CommitWorkCopy());
    }
    EXPECT_EQ(RawDb(Path("KUVDVRDB.MDB")).Rows("SELECT USER_NAME FROM USER_TABLE")[0][0].toString(), "KUV Administrator");
    ASSERT_TRUE(CommitWorkCopy());
    EXPECT_EQ(RawDb(Path("KUVDVRDB.MDB")).Rows("SELECT USER_NAME FROM USER_TABLE")[0][0].toString(), "Changed");
    // A successful commit leaves the work copy in place.
    EXPECT_TRUE(FileExists(Path("KUVDVRDBK.MDB")));
}

TEST_F(DatabasePreparationTest, AdministratorIsAddedOnceAndFollowsThePrimaryDisplay)
{
    ASSERT_TRUE(EnsureLogDatabase());
    ASSERT_TRUE(EnsureDvrDatabase());
    // With display index 1 the single row gets MAIN 1, EVENT 1 and -1 in the other screen columns.
    ASSERT_TRUE(EnsureAdministrator(1));
    // INDEX is an SQL keyword, so it is quoted in brackets and renamed INDEX_.
    auto rows = RawDb(Path("KUVDVRDB.MDB")).Rows("SELECT INDEX_, USER_NAME, USER_ID, USER_PWD, USER_LEVEL, MAIN, EVENT, EXT1, ROT2 FROM "
                                                 "(SELECT [INDEX] AS INDEX_, * FROM USER_TABLE)");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][1].toString(), "KUV Administrator");
    EXPECT_EQ(rows[0][2].toString(), "admin");
    EXPECT_TRUE(IsUserPasswordHash(rows[0][3].toString())) << "never kept as typed";
    EXPECT_TRUE(VerifyUserPassword(rows[0][3].toString(), DefaultAdminPassword()));
    EXPECT_EQ(rows[0][4].toInt(), 1);
    EXPECT_EQ(rows[0][5].toInt(), 1);
    EXPECT_EQ(rows[0][6].toInt(), 1);
    EXPECT_EQ(rows[0][7].toInt(), -1);
    EXPECT_EQ(rows[0][8].toInt(), -1);

    // A second call adds no row; it sets MAIN to the new index (0) and leaves EVENT at 1.
    ASSERT_TRUE(EnsureAdministrator(0));
    rows = RawDb(Path("KUVDVRDB.MDB")).Rows("SELECT MAIN, EVENT FROM USER_TABLE");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toInt(), 0);  // MAIN follows the display
    EXPECT_EQ(rows[0][1].toInt(), 1);  // EVENT stays
}

TEST_F(DatabasePreparationTest, DvrLogDatabaseOnlyForMacNames)
{
    ASSERT_TRUE(EnsureLogDatabase());
    EXPECT_TRUE(EnsureDvrLogDatabase("00a1B2"));
    EXPECT_EQ(Tables(Path("00a1B2.MDB")), (QStringList{"EVENT_LOG", "SYSTEM_LOG"}));
    // Accepted names are six hex digits in either case; a path part, five or seven characters, a
    // non-hex letter or an empty name is refused.
    for (const char* bad : {"../x", "00A1B", "00A1B2C", "G0A1B2", ""})
        EXPECT_FALSE(EnsureDvrLogDatabase(bad)) << bad;
    // Two files: the log file and the one DVR file, so no refused name made a file. The last log
    // row names the new file by its full path.
    EXPECT_EQ(QDir(GetAppFolder()).entryList({"*.MDB"}, QDir::Files).size(), 2);
    EXPECT_EQ(LogRows().back()[2].toString(), Path("00a1B2.MDB"));
}

// The log downloader and the log import can both be the first to need a
// DVR's log file: each of them finds it whole, and it is made once.
TEST_F(DatabasePreparationTest, DvrLogDatabaseAskedForFromSeveralThreadsAtOnceIsMadeOnceForAll)
{
    ASSERT_TRUE(EnsureLogDatabase());
    const int rowsBefore = int(LogRows().size());
    constexpr int kThreads = 6;
    // Each thread counts itself in and spins until all six have, so their calls overlap as closely
    // as possible.
    std::atomic<int> ready{0};
    std::atomic<int> succeeded{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&] {
            ++ready;
            while (ready.load() < kThreads)
                std::this_thread::yield();
            if (EnsureDvrLogDatabase("0A1B2C")) {
                CDvrLogTable table;
                // A thread counts as succeeded only when the file exists and one of its tables
                // opens.
                if (table.Open(Path("0A1B2C.MDB"), DvrLogTableName(1)) == S_OK)
                    ++succeeded;
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(succeeded.load(), kThreads);
    EXPECT_EQ(Tables(Path("0A1B2C.MDB")), (QStringList{"EVENT_LOG", "SYSTEM_LOG"}));
    // Exactly one new log row shows the file was created once for all threads.
    EXPECT_EQ(int(LogRows().size()), rowsBefore + 1);
}
