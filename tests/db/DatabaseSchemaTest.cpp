/*
 * Checks that the schema creators build each table with exactly the expected columns in order,
 * with the expected type and width. It covers the main file, the per-entity tables and the other
 * files. It also checks that a creator refuses an existing table or a closed session, that text
 * widths and text types hold, and that the date helpers split a timestamp into day and time parts.
 * Table lists come straight from sqlite_master through RawDb. Columns are read back through
 * OpenDatabase and compared with ExpectedColumns, and the external sqlcipher client must read the
 * file only with the right key.
 */
#include "db/DatabaseSchema.h"

#include "DbTestSupport.h"
#include "ExpectedSchema.h"
#include "db/DbRecords.h"

#include <QDate>
#include <cmath>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

class DatabaseSchemaTest : public DbTest {};

// Maps the expected kind text to a DBTYPE and a fixed byte width. A zero width means the width
// comes from the expected column, so "I2" expects DBTYPE_I2 and size 2, while "W" with e.size 32
// expects DBTYPE_WSTR and size 32.
void ExpectKindAndSize(const ExpectedColumn& e, const DbColumnInfo& c, const QString& where)
{
    const struct {
        const char* kind;
        DBTYPE type;
        int size;
    } kinds[] = {{"I4", DBTYPE_I4, 4}, {"I2", DBTYPE_I2, 2}, {"UI1", DBTYPE_UI1, 1}, {"DATE", DBTYPE_DATE, 8}, {"W", DBTYPE_WSTR, 0}, {"B", DBTYPE_BYTES, 0}};
    for (const auto& k : kinds) {
        if (e.kind == QLatin1String(k.kind)) {
            EXPECT_EQ(c.type, k.type) << where.toStdString();
            EXPECT_EQ(c.size, k.size ? k.size : e.size) << where.toStdString();
            return;
        }
    }
    // An unmatched kind fails the test rather than passing with nothing checked.
    ADD_FAILURE() << "unknown kind " << e.kind.toStdString();
}

// The table has exactly the expected columns, in order, with kind and width.
void ExpectTable(CDbSession& s, const QString& table)
{
    const QList<ExpectedColumn> expected = ExpectedColumns(table);
    // Without this, a table with no expectation would compare zero columns against zero and pass.
    ASSERT_FALSE(expected.isEmpty()) << table.toStdString();
    DbColumnList columns;
    ASSERT_EQ(GetTableColumnInfo(s, table, columns), S_OK) << table.toStdString();
    // Cast because the column list's size is a std::size_t, while the QList size is an int.
    ASSERT_EQ(columns.size(), static_cast<std::size_t>(expected.size())) << table.toStdString();
    for (int i = 0; i < expected.size(); ++i) {
        const QString where = table + QLatin1Char('.') + expected[i].name;
        EXPECT_EQ(columns[i].name, expected[i].name) << where.toStdString();
        // Ordinals are 1-based, so the first column has ordinal 1.
        EXPECT_EQ(columns[i].ordinal, i + 1);
        ExpectKindAndSize(expected[i], columns[i], where);
    }
}

// Reads table names from sqlite_master with the raw handle, sorted by name, so callers compare
// against alphabetical lists.
QStringList TablesOf(const QString& path)
{
    RawDb raw(path);
    QStringList names;
    for (const QVariantList& row : raw.Rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")))
        names << row[0].toString();
    return names;
}

// Alphabetical, to match the ORDER BY name of TablesOf, not the creation order used below.
const QStringList kMainTables = {"DVREVENT_TABLE", "DVR_TABLE", "FAVORITE_TABLE", "OPTION_TABLE", "ROTATION_TABLE", "USER_MODE_TABLE", "USER_TABLE"};

QString NewMainDatabase()
{
    return DbTest::NewDatabase(QLatin1String(MAIN_DB_FILE), [](CDbSession& s) {
        // In the order the start-up creates them.
        EXPECT_TRUE(CreateDvrTable(s));
        EXPECT_TRUE(CreateDvrEventTable(s));
        EXPECT_TRUE(CreateUserTable(s));
        EXPECT_TRUE(CreateFavoriteTable(s));
        EXPECT_TRUE(CreateRotationTable(s));
        EXPECT_TRUE(CreateOptionTable(s));
        EXPECT_TRUE(CreateUserModeTable(s));
    });
}

// Runs the command-line client on a file with the given input.
QString RunCli(const QString& path, const QString& input, int* exitCode)
{
    // Output and errors are merged so messages such as "not a database" reach the returned text.
    // If the client does not start within 5 s, it returns an empty string and leaves *exitCode as
    // the caller set it.
    QProcess cli;
    cli.setProcessChannelMode(QProcess::MergedChannels);
    cli.start(QStringLiteral("sqlcipher"), {path});
    if (!cli.waitForStarted(5000))
        return QString();
    cli.write(input.toUtf8());
    // Closing input gives the client end of file, so it exits after the last command.
    cli.closeWriteChannel();
    cli.waitForFinished(10000);
    *exitCode = cli.exitCode();
    return QString::fromUtf8(cli.readAll());
}

}  // namespace

TEST_F(DatabaseSchemaTest, MainFileHoldsTheSevenTablesInColumnOrder)
{
    const QString path = NewMainDatabase();
    EXPECT_EQ(TablesOf(path), kMainTables);
    CDbSession s;
    ASSERT_EQ(OpenDatabase(path, DatabasePassword(), s), S_OK);
    for (const QString& table : kMainTables)
        ExpectTable(s, table);

    // A creator on an existing table fails at its first column and changes nothing.
    EXPECT_FALSE(CreateDvrTable(s));
    // The table still matches its expectation, so the failed second creator added or dropped no
    // column.
    ExpectTable(s, QStringLiteral("DVR_TABLE"));
    // The connection is left open by a creator.
    EXPECT_TRUE(s.IsOpen());
}

TEST_F(DatabaseSchemaTest, PerEntityAndOtherFiles)
{
    const QString path = NewDatabase(QLatin1String(MAIN_DB_FILE), [](CDbSession& s) {
        EXPECT_TRUE(CreateCameraTable(s, QStringLiteral("00A1B2")));
        // The MAC is upper-cased into the table name, so lower case names the existing
        // CAMERA_00A1B2 and creation fails.
        EXPECT_FALSE(CreateCameraTable(s, QStringLiteral("00a1b2")));  // the same table
        EXPECT_TRUE(CreateFavCameraTable(s, 3));
        EXPECT_TRUE(CreateUserDvrTable(s, 2));
        EXPECT_TRUE(CreateUserFavTable(s, 2));
        EXPECT_TRUE(CreateUserRotTable(s, 2));
        EXPECT_TRUE(CreateRotationPointTable(s, 4));
        // A MAC text that is not six hexadecimal digits names no table.
        for (const char* mac : {"00A1B", "00A1B23", "GGGGGG", "00A1B2\"", "a1b2;x", ""})
            EXPECT_FALSE(CreateCameraTable(s, QString::fromUtf8(mac))) << mac;
    });
    // Each per-entity table is named by a prefix plus the MAC or number passed to its creator.
    EXPECT_EQ(TablesOf(path), (QStringList{"CAMERA_00A1B2", "FAV_3", "POINT_4", "USERDVR_2", "USERFAV_2", "USERROT_2"}));
    {
        CDbSession s;
        ASSERT_EQ(OpenDatabase(path, DatabasePassword(), s), S_OK);
        for (const QString& table : TablesOf(path))
            ExpectTable(s, table);
    }

    const QString log = NewDatabase(QStringLiteral("00A1B2.MDB"), [](CDbSession& s) {
        EXPECT_TRUE(CreateDvrLogTable(s, 0));
        EXPECT_TRUE(CreateDvrLogTable(s, 1));
        // Only indices 0 and 1 name a log table; 2 is refused and creates nothing.
        EXPECT_FALSE(CreateDvrLogTable(s, 2));
    });
    const QString events = NewDatabase(QLatin1String(EVENT_DB_FILE), [](CDbSession& s) { EXPECT_TRUE(CreateEventListTable(s)); });
    const QString client = NewDatabase(QLatin1String(LOG_DB_FILE), [](CDbSession& s) { EXPECT_TRUE(CreateClientLogTable(s)); });
    EXPECT_EQ(TablesOf(log), (QStringList{"EVENT_LOG", "SYSTEM_LOG"}));
    EXPECT_EQ(TablesOf(events), QStringList{"EVENT_LIST_TABLE"});
    EXPECT_EQ(TablesOf(client), QStringList{"KUV_LOG_TABLE"});
    for (const QString& file : {log, events, client}) {
        CDbSession s;
        ASSERT_EQ(OpenDatabase(file, DatabasePassword(), s), S_OK);
        for (const QString& table : TablesOf(file))
            ExpectTable(s, table);
    }

    // A creator without a usable connection fails (and leaves it closed).
    CDbSession closed;
    // A default-constructed session was never opened.
    EXPECT_FALSE(CreateUserTable(closed));
    EXPECT_FALSE(closed.IsOpen());
}

TEST_F(DatabaseSchemaTest, TextColumnWidthAndTextStaysText)
{
    const QString path = NewDatabase(QLatin1String(MAIN_DB_FILE), [](CDbSession& s) { ASSERT_TRUE(CreateDvrTable(s)); });
    // 33 char16_t slots hold 32 characters plus a terminator, matching the 32-character column
    // width.
    static_assert(sizeof(DvrRecord::m_DvrName) / sizeof(char16_t) == 33, "32 characters and the terminator");
    CDbSession s;
    ASSERT_EQ(OpenDatabase(path, DatabasePassword(), s), S_OK);
    const QString insert = QStringLiteral("INSERT INTO DVR_TABLE (INDEX, DVR_NAME, DVR_MAC) VALUES (?, ?, ?)");
    // Thirty-two U+00C4 characters are accepted although they take 64 UTF-8 bytes, so the limit
    // counts characters, not bytes.
    EXPECT_EQ(s.Execute(insert, {1, QString(32, QChar(0x00C4)), QStringLiteral("007000")}), S_OK);
    // One character over the width is refused by a constraint, not truncated.
    EXPECT_EQ(SqliteCodeOf(s.Execute(insert, {2, QString(33, QLatin1Char('n')), QStringLiteral("007001")})), SQLITE_CONSTRAINT);
    // A seven-character MAC breaks the column's constraint as well.
    EXPECT_EQ(SqliteCodeOf(s.Execute(insert, {3, QStringLiteral("x"), QStringLiteral("0070012")})), SQLITE_CONSTRAINT);
    LONG n = 0;
    EXPECT_EQ(CountRows(s, QStringLiteral("SELECT * FROM DVR_TABLE"), n), S_OK);
    EXPECT_EQ(n, 1);
    RawDb raw(path);
    const QList<QVariantList> rows = raw.Rows(QStringLiteral("SELECT DVR_NAME, DVR_MAC, typeof(DVR_MAC) FROM DVR_TABLE"));
    ASSERT_EQ(rows.size(), 1);
    // typeof reports text, so "007000" keeps its leading zeros instead of becoming the number
    // 7000.
    EXPECT_EQ(rows[0], (QVariantList{QString(32, QChar(0x00C4)), QStringLiteral("007000"), QStringLiteral("text")}));
}

TEST_F(DatabaseSchemaTest, DateAndTimeHalves)
{
    // The date is read before and after, so a midnight rollover between the calls still passes.
    const QDate before = QDate::currentDate();
    const COleDateTime today = GetTodayDate();
    const COleDateTime now = GetTimeOfDay();
    const QDate after = QDate::currentDate();
    EXPECT_TRUE(today.ToQDate() == before || today.ToQDate() == after);
    // Today's value has no fraction, so it is a whole day with its time at midnight.
    EXPECT_EQ(today.m_dt, static_cast<double>(static_cast<long long>(today.m_dt)));
    EXPECT_GE(now.m_dt, 0.0);
    EXPECT_LT(now.m_dt, 1.0);
    // Day 0 of the OLE date scale is 30 December 1899, so a value in [0, 1) carries only a time of
    // day.
    EXPECT_EQ(now.GetYear(), 1899);
    EXPECT_EQ(now.GetMonth(), 12);
    EXPECT_EQ(now.GetDay(), 30);
    // Whole seconds.
    EXPECT_NEAR(now.m_dt * 86400.0, std::round(now.m_dt * 86400.0), 1e-6);
}

TEST_F(DatabaseSchemaTest, CommandLineClientReadsOurFileOnlyWithThePassword)
{
    // Skips rather than fails where the client is not installed.
    if (QStandardPaths::findExecutable(QStringLiteral("sqlcipher")).isEmpty())
        GTEST_SKIP() << "sqlcipher command-line client not installed";
    const QString path = NewMainDatabase();
    QString input = QStringLiteral("PRAGMA key = 'RUF8163';\n.tables\n");
    for (const QString& table : kMainTables)
        input += QStringLiteral("SELECT '#%1';\nPRAGMA table_info(%1);\n").arg(table);
    int exitCode = -1;
    const QString out = RunCli(path, input, &exitCode);
    EXPECT_EQ(exitCode, 0) << out.toStdString();
    for (const QString& table : kMainTables)
        EXPECT_TRUE(out.contains(table)) << table.toStdString();
    // Column names in order per table, from the client's own listing.
    QMap<QString, QStringList> seen;
    QString current;
    // table_info rows print six '|'-separated fields (cid, name, type, notnull, default, pk).
    // Lines with at least five bars are column rows, and field 1 is the column name.
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('#')))
            current = line.mid(1).trimmed();
        else if (!current.isEmpty() && line.count(QLatin1Char('|')) >= 5)
            seen[current] << line.section(QLatin1Char('|'), 1, 1);
    }
    for (const QString& table : kMainTables) {
        QStringList expected;
        for (const ExpectedColumn& c : ExpectedColumns(table))
            expected << c.name;
        EXPECT_EQ(seen.value(table), expected) << table.toStdString();
    }

    // Without a key, the client cannot read the header and lists no table.
    const QString denied = RunCli(path, QStringLiteral(".tables\nSELECT count(*) FROM sqlite_master;\n"), &exitCode);
    EXPECT_TRUE(denied.contains(QStringLiteral("not a database"))) << denied.toStdString();
    EXPECT_FALSE(denied.contains(QStringLiteral("DVR_TABLE")));
    // A different key fails in the same way as no key.
    const QString wrong = RunCli(path, QStringLiteral("PRAGMA key = 'RUF8164';\nSELECT count(*) FROM sqlite_master;\n"), &exitCode);
    EXPECT_TRUE(wrong.contains(QStringLiteral("not a database"))) << wrong.toStdString();
}
