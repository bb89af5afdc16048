/*
 * Tests of the operation log writer against a new log database in each test's own data folder.
 * Rows go in through WriteClientLog and are read back from the file with LogRows, so each check
 * sees what was stored, not what was passed in. The user set with SetClientLogUser is shared state
 * that later writes pick up until ClearClientLogUser. ClientLogLostRows is a count for the whole
 * process, so tests compare it before and after. The nine-letter codes of MakeClientLogType are
 * checked without a database.
 */
#include "lang/ClientLog.h"

#include "LangTestSupport.h"
#include "platform/Tick.h"

#include <QDateTime>
#include <QSet>

#include <climits>
#include <thread>
#include <vector>

namespace {

class ClientLogTest : public LangTest {
protected:
    // The base SetUp gives the test its data folder and clears the language file and the user, so
    // the log database can only be made after it. The writer itself never creates the file, as the
    // lost-rows test shows.
    void SetUp() override
    {
        LangTest::SetUp();
        CreateLogDatabase();
    }

    // Every row from this helper carries the same type code, which the letter cases below expect
    // as "NDVS_____", so tests can vary only the texts.
    static ClientLogEntry Entry(const QString& description, const QString& remark = QString())
    {
        ClientLogEntry e;
        e.m_Type = MakeClientLogType(0, 3, 4, 1, 0, 0, 0, 0, 0);
        e.m_Description = description;
        e.m_Remark = remark;
        return e;
    }
};

// Counts matches that may overlap, because the search resumes one character after each hit: "aa"
// in "aaa" counts 2. The tests use it to check that a message appears exactly once.
int Occurrences(const std::string& text, const char* what)
{
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

}  // namespace

// Each of the nine positions has its own letters, and a value with no letter gives an underscore,
// so the code stays nine characters long. For position 2 the cases expect the remainder by 4 as
// C++ computes it: 7 gives 3 and T, -5 gives -1 and Y, -4 and INT_MIN give 0 and V, and -2 has no
// letter.
TEST(ClientLogTypeTest, LettersPerPosition)
{
    const struct {
        int a[9];
        const char* code;
    } cases[] = {
        {{0, 3, 4, 1, 0, 0, 0, 0, 0}, "NDVS_____"},  // start
        {{0, 3, 4, 2, 0, 0, 0, 0, 0}, "NDVX_____"},  // exit
        {{0, 3, 4, 0, 0, 0, 1, 0, 0}, "NDV___G__"},  // database file created
        {{0, 3, 4, 0, 0, 0, 3, 0, 0}, "NDV___A__"},  // database file updated
        {{1, 1, 0, 0, 1, 1, 0, 1, 1}, "WLV_IM_JQ"},
        {{2, 2, 1, 0, 2, 2, 0, 0, 2}, "ERP_UB__Z"},
        {{3, 3, 2, 0, 3, 3, 0, 0, 0}, "CDO_KF___"},
        {{0, 0, 3, 0, 0, 0, 0, 0, 0}, "N_T______"},
        {{4, 4, -1, 3, 4, 4, 4, 2, 3}, "__Y______"},  // beyond each table
        {{0, 3, 4, 0, 0, 0, 2, 0, 0}, "NDV___H__"},
        {{-1, -1, 5, -1, -1, -1, -1, -1, -1}, "__P______"},
        {{0, 0, -2, 0, 0, 0, 0, 0, 0}, "N________"},  // remainder -2: no letter
        {{0, 0, -5, 0, 0, 0, 0, 0, 0}, "N_Y______"},  // remainder -1
        {{0, 0, -4, 0, 0, 0, 0, 0, 0}, "N_V______"},
        {{0, 0, 7, 0, 0, 0, 0, 0, 0}, "N_T______"},
        {{INT_MAX, INT_MIN, INT_MIN, INT_MAX, INT_MIN, 0, 0, 0, 0}, "__V______"},
    };
    for (const auto& c : cases) {
        const int* a = c.a;
        const QString code = MakeClientLogType(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
        EXPECT_EQ(code, QLatin1String(c.code)) << c.code;
        EXPECT_EQ(code.size(), 9);
    }
}

// Clear empties every text and zeroes m_Spare, but m_ChangeTime keeps its 42.
TEST(ClientLogTypeTest, ClearKeepsTheChangeTime)
{
    ClientLogEntry e;
    e.m_Type = QStringLiteral("t");
    e.m_DvrName = QStringLiteral("d");
    e.m_Address = QStringLiteral("a");
    e.m_Mac = QStringLiteral("m");
    e.m_Description = QStringLiteral("x");
    e.m_Remark = QStringLiteral("r");
    e.m_ChangeTime = 42;
    e.m_Spare = 7;
    e.Clear();
    EXPECT_TRUE(e.m_Type.isEmpty() && e.m_DvrName.isEmpty() && e.m_Address.isEmpty() && e.m_Mac.isEmpty() && e.m_Description.isEmpty() &&
                e.m_Remark.isEmpty());
    EXPECT_EQ(e.m_ChangeTime, 42);
    EXPECT_EQ(e.m_Spare, 0);
}

// Three rows are written: one before a user is set, one while "admin" is set and one after
// ClearClientLogUser. Only the middle row may carry the user's id and name, which shows that the
// user is read when each row is written. The clock and the tick are read before the first write so
// that every row's values can be bounded.
TEST_F(ClientLogTest, RowCarriesMomentTickTypeTextsAndTheUser)
{
    const COleDateTime before = COleDateTime::GetCurrentTime();
    const DWORD tick = GetTickCount();
    ClientLogEntry start = Entry(QStringLiteral("ZELMO start"));
    WriteClientLog(start);

    SetClientLogUser(QStringLiteral("admin"), QStringLiteral("KUV Administrator"));
    ClientLogEntry login;
    login.m_Type = MakeClientLogType(0, 1, 0, 0, 1, 0, 0, 0, 0);
    login.m_DvrName = QStringLiteral("Gate");
    login.m_Address = QStringLiteral("10.0.0.7");
    login.m_Mac = QStringLiteral("00A1B2");
    login.m_Description = QStringLiteral("Login");
    login.m_Remark = QStringLiteral("remark");
    WriteClientLog(login);
    ClearClientLogUser();
    WriteClientLog(Entry(QStringLiteral("ZELMO exit")));
    const COleDateTime after = COleDateTime::GetCurrentTime();

    // LogRows orders by date, time and tick, which here is the order of writing.
    const QList<QVariantList> rows = LogRows();
    ASSERT_EQ(rows.size(), 3);
    const QVariantList& r = rows[1];
    EXPECT_EQ(r[kLogType].toString(), QStringLiteral("NLV_I____"));
    EXPECT_EQ(r[kLogId].toString(), QStringLiteral("admin"));
    EXPECT_EQ(r[kLogName].toString(), QStringLiteral("KUV Administrator"));
    EXPECT_EQ(r[kLogDvr].toString(), QStringLiteral("Gate"));
    EXPECT_EQ(r[kLogIp].toString(), QStringLiteral("10.0.0.7"));
    EXPECT_EQ(r[kLogMac].toString(), QStringLiteral("00A1B2"));
    EXPECT_EQ(r[kLogDesc].toString(), QStringLiteral("Login"));
    EXPECT_EQ(r[kLogRemark].toString(), QStringLiteral("remark"));
    for (int i : {0, 2}) {
        EXPECT_EQ(rows[i][kLogId].toString(), QString()) << i;
        EXPECT_EQ(rows[i][kLogName].toString(), QString()) << i;
    }
    EXPECT_EQ(rows[0][kLogType].toString(), QStringLiteral("NDVS_____"));
    EXPECT_EQ(rows[2][kLogDesc].toString(), QStringLiteral("ZELMO exit"));

    // Date and time halves of the moment, and the tick count (not the millisecond).
    for (const QVariantList& row : rows) {
        // LOG_DATE holds a whole day number and LOG_TIME the fraction of a day, so their sum is
        // the moment as a COleDateTime value. The bounds allow 1.5 seconds, 1.5 / 86400 of a day,
        // on either side of the two clock readings.
        const double date = row[kLogDate].toDouble();
        const double time = row[kLogTime].toDouble();
        EXPECT_EQ(date, static_cast<double>(static_cast<long long>(date)));
        EXPECT_GE(time, 0.0);
        EXPECT_LT(time, 1.0);
        EXPECT_GE(date + time, static_cast<double>(before) - 1.5 / 86400);
        EXPECT_LE(date + time, static_cast<double>(after) + 1.5 / 86400);
        const DWORD msec = static_cast<DWORD>(row[kLogMsec].toLongLong());
        // The unsigned subtraction stays small even if the tick counter wraps between the two
        // readings: a stored 10 after a tick of 4294967290 gives 16.
        EXPECT_LE(msec - tick, 60000u);
    }
}

TEST_F(ClientLogTest, LongTextsAreCutToTheirColumns)
{
    // Every text is longer than its column. Both user texts are 40 characters and must be cut to
    // 32.
    SetClientLogUser(QString(40, QLatin1Char('i')), QString(40, QLatin1Char('n')));
    ClientLogEntry e;
    e.m_Type = QString(20, QLatin1Char('T'));
    e.m_DvrName = QString(40, QLatin1Char('d'));
    e.m_Address = QString(40, QLatin1Char('a'));
    e.m_Mac = QStringLiteral("00A1B2C3D4");
    e.m_Description = QString(300, QChar(0x00E9));
    e.m_Remark = QString(256, QLatin1Char('r'));
    WriteClientLog(e);

    const QList<QVariantList> rows = LogRows();
    ASSERT_EQ(rows.size(), 1);
    const struct {
        LogColumn column;
        int width;
    } widths[] = {{kLogType, 16}, {kLogId, 32}, {kLogName, 32}, {kLogDvr, 32}, {kLogIp, 32}, {kLogMac, 6}, {kLogDesc, 255}, {kLogRemark, 255}};
    for (const auto& w : widths)
        EXPECT_EQ(rows[0][w.column].toString().size(), w.width) << w.column;
    EXPECT_EQ(rows[0][kLogMac].toString(), QStringLiteral("00A1B2"));
    // Widths count characters, not bytes: the 300 copies of é, two bytes each in UTF-8, still keep
    // 255 characters. The MAC keeps its first six characters.
    EXPECT_EQ(rows[0][kLogDesc].toString(), QString(255, QChar(0x00E9)));
}

// Five rows written back to back usually share one second, so only the tick column keeps them in
// order. The descriptions come back as 0 to 4 and the ticks never decrease.
TEST_F(ClientLogTest, RowsOfOneSecondSortByTick)
{
    for (int i = 0; i < 5; ++i)
        WriteClientLog(Entry(QString::number(i)));
    const QList<QVariantList> rows = LogRows();
    ASSERT_EQ(rows.size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(rows[i][kLogDesc].toString(), QString::number(i));
    for (int i = 1; i < 5; ++i)
        EXPECT_LE(rows[i - 1][kLogMsec].toLongLong(), rows[i][kLogMsec].toLongLong());
}

TEST_F(ClientLogTest, ConcurrentWritersAllLand)
{
    // A 10 second busy timeout lets writers that find the database locked by another thread wait
    // for it.
    SetDatabaseBusyTimeout(10000);
    constexpr int kThreads = 6;
    constexpr int kRows = 10;
    const std::uint64_t lostBefore = ClientLogLostRows();
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([t] {
            for (int n = 0; n < kRows; ++n) {
                // Halfway through, each thread sets a user, so user changes run while other
                // threads are writing.
                if (n == kRows / 2)
                    SetClientLogUser(QStringLiteral("u%1").arg(t), QStringLiteral("user"));
                // The remark "t/n" is unique for each thread and row, so 60 distinct remarks mean
                // that no row was lost or stored twice.
                WriteClientLog(Entry(QStringLiteral("row"), QStringLiteral("%1/%2").arg(t).arg(n)));
            }
        });
    }
    for (std::thread& w : writers)
        w.join();
    EXPECT_EQ(ClientLogLostRows(), lostBefore);

    const QList<QVariantList> rows = LogRows();
    ASSERT_EQ(rows.size(), kThreads * kRows);
    QSet<QString> remarks;
    for (const QVariantList& row : rows)
        remarks.insert(row[kLogRemark].toString());
    EXPECT_EQ(remarks.size(), kThreads * kRows);
}

TEST_F(ClientLogTest, LostRowsAreToldOncePerKindOnStderr)
{
    // The lost count covers the whole process and earlier tests may have added to it, so only the
    // increase is checked.
    const std::uint64_t lostBefore = ClientLogLostRows();
    ASSERT_TRUE(QFile::remove(Path(QLatin1String(LOG_DB_FILE))));

    testing::internal::CaptureStderr();
    WriteClientLog(Entry(QStringLiteral("lost 1")));
    WriteClientLog(Entry(QStringLiteral("lost 2")));
    std::string told = testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("operation log row lost: cannot open the log table"), std::string::npos) << told;
    // Two losses of the same kind give one message, but the counter still rises by both.
    EXPECT_EQ(Occurrences(told, "operation log row lost"), 1) << told;
    EXPECT_EQ(ClientLogLostRows(), lostBefore + 2);
    EXPECT_FALSE(QFile::exists(Path(QLatin1String(LOG_DB_FILE))));  // never created by the writer

    // A table that refuses rows: the other kind is told, once.
    CreateLogDatabase();
    {
        // The block ends RawDb before the writer runs again.
        RawDb raw(Path(QLatin1String(LOG_DB_FILE)));
        // The trigger aborts every insert, so opening the table succeeds and adding the row fails,
        // which is the second kind of loss.
        ASSERT_EQ(raw.Exec("CREATE TRIGGER refuse BEFORE INSERT ON KUV_LOG_TABLE BEGIN SELECT RAISE(ABORT, 'refused'); END"), SQLITE_OK);
    }
    testing::internal::CaptureStderr();
    WriteClientLog(Entry(QStringLiteral("lost 3")));
    WriteClientLog(Entry(QStringLiteral("lost 4")));
    told = testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("cannot add the row"), std::string::npos) << told;
    EXPECT_EQ(told.find("cannot open"), std::string::npos) << told;
    EXPECT_EQ(Occurrences(told, "operation log row lost"), 1) << told;
    EXPECT_EQ(ClientLogLostRows(), lostBefore + 4);

    // After a row was written, a new loss is told again.
    {
        RawDb raw(Path(QLatin1String(LOG_DB_FILE)));
        ASSERT_EQ(raw.Exec("DROP TRIGGER refuse"), SQLITE_OK);
    }
    // A row that is written resets what was told, so removing the file again makes the next loss
    // reported anew.
    WriteClientLog(Entry(QStringLiteral("kept")));
    ASSERT_EQ(LogRows().size(), 1);
    ASSERT_TRUE(QFile::remove(Path(QLatin1String(LOG_DB_FILE))));
    testing::internal::CaptureStderr();
    WriteClientLog(Entry(QStringLiteral("lost 5")));
    told = testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("cannot open the log table"), std::string::npos) << told;
}
