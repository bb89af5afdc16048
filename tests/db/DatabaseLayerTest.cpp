/*
 * Tests the database layer over SQLite files kept in the test's app folder. It covers opening with
 * the password setting, defining tables and columns, counting and deleting rows through
 * SELECT-style statements, compaction, whole-file copies and changing the key. The DbTest fixture
 * supplies Path, NewDatabase, the file helpers and GetAppFolder, and RawDb reads and writes a file
 * through its own connection, outside the layer. Failure cases also check that the file's bytes
 * stay unchanged and that no temporary or journal file is left in the folder. The last tests check
 * the per-file write and replacement counters, the 0600 mode of each created or replaced file, and
 * that a stale journal cannot replay into a copied file.
 */
#include "db/DatabaseLayer.h"

#include "DbTestSupport.h"
#include "db/DbTables.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace {

// A fixture that uses DbTest's folder and helpers and adds nothing of its own.
class DatabaseLayerTest : public DbTest {};

// A file with DVR_TABLE holding `rows` rows (INDEX 0..rows-1).
QString DvrFile(const QString& name, int rows)
{
    // The callback fills the new file through an open session. BEGIN and COMMIT wrap the inserts
    // in one transaction, and each row's 200-character description makes the file large enough for
    // compaction to shrink it measurably.
    return DbTest::NewDatabase(name, [rows](CDbSession& s) {
        ASSERT_TRUE(CreateDvrTable(s));
        ASSERT_EQ(s.ExecuteNative(QStringLiteral("BEGIN")), S_OK);
        for (int i = 0; i < rows; ++i)
            ASSERT_EQ(s.Execute(QStringLiteral("INSERT INTO DVR_TABLE (INDEX, DVR_NAME, DVR_DESC) VALUES (?, ?, ?)"),
                                {i, QStringLiteral("dvr %1").arg(i), QString(200, QLatin1Char('d'))}),
                      S_OK);
        ASSERT_EQ(s.ExecuteNative(QStringLiteral("COMMIT")), S_OK);
    });
}

}  // namespace

TEST_F(DatabaseLayerTest, PasswordIsASettingWithItsDefault)
{
    // The setting starts at the default password, and SetDatabasePassword changes what later calls
    // return.
    EXPECT_EQ(DatabasePassword(), QStringLiteral("RUF8163"));
    SetDatabasePassword(QStringLiteral("other"));
    EXPECT_EQ(DatabasePassword(), QStringLiteral("other"));
    const QString path = Path(QStringLiteral("A.MDB"));
    ASSERT_EQ(CreateDatabaseFile(path, DatabasePassword()), S_OK);
    // ReadDatabaseEngineType gives 5 for a file that opens with the current setting, and 0 once
    // the setting no longer matches the file's key, as the reset two lines down shows.
    EXPECT_EQ(ReadDatabaseEngineType(path), 5);
    SetDatabasePassword(QStringLiteral("RUF8163"));
    EXPECT_EQ(ReadDatabaseEngineType(path), 0);
}

TEST_F(DatabaseLayerTest, OpenNeedsTheRightPasswordAndARealFile)
{
    const QString path = Path(QStringLiteral("KUVDVRDB.MDB"));
    ASSERT_EQ(CreateDatabaseFile(path, QStringLiteral("RUF8163")), S_OK);
    CDbSession session;
    EXPECT_EQ(OpenDatabase(path, QStringLiteral("RUF8163"), session), S_OK);
    EXPECT_TRUE(session.IsOpen());
    CloseDatabase(session);
    EXPECT_FALSE(session.IsOpen());

    // Twice with the same password (the derived key is reused) and with wrong ones.
    EXPECT_EQ(OpenDatabase(path, QStringLiteral("RUF8163"), session), S_OK);
    CloseDatabase(session);
    // Keys are case sensitive: a change of case fails as not-a-database, and the session stays
    // closed.
    EXPECT_EQ(OpenDatabase(path, QStringLiteral("ruf8163"), session), DB_E_SQLITE_NOTADB);
    EXPECT_FALSE(session.IsOpen());
    EXPECT_EQ(OpenDatabase(path, QString(), session), DB_E_SQLITE_NOTADB);

    // A missing file fails and is not created.
    const QString missing = Path(QStringLiteral("NONE.MDB"));
    // A missing file fails with CANTOPEN, and the open must not create it.
    EXPECT_EQ(OpenDatabase(missing, QStringLiteral("RUF8163"), session), DB_E_SQLITE_CANTOPEN);
    EXPECT_FALSE(QFileInfo::exists(missing));

    // Foreign, empty and plain (unkeyed) files fail and stay byte for byte.
    const QString foreign = Path(QStringLiteral("FOREIGN.MDB"));
    // A foreign header plus 5000 filler bytes is not a readable database; any negative result is
    // accepted.
    const QByteArray junk = QByteArray("Standard Jet DB\0", 16) + QByteArray(5000, '\x5A');
    WriteFile(foreign, junk);
    EXPECT_LT(OpenDatabase(foreign, QStringLiteral("RUF8163"), session), 0);
    EXPECT_EQ(FileBytes(foreign), junk);
    const QString empty = Path(QStringLiteral("EMPTY.MDB"));
    WriteFile(empty, QByteArray());
    // A zero-length file fails too, and it keeps zero length.
    EXPECT_EQ(OpenDatabase(empty, QStringLiteral("RUF8163"), session), DB_E_SQLITE_NOTADB);
    EXPECT_EQ(FileBytes(empty).size(), 0);
    const QString plain = Path(QStringLiteral("PLAIN.MDB"));
    ASSERT_EQ(CreateDatabaseFile(plain, QString()), S_OK);
    EXPECT_EQ(OpenDatabase(plain, QString(), session), S_OK);
    CloseDatabase(session);
    // A file created with an empty password opens only with an empty password.
    EXPECT_EQ(OpenDatabase(plain, QStringLiteral("RUF8163"), session), DB_E_SQLITE_NOTADB);
}

TEST_F(DatabaseLayerTest, CreateNeverOverwrites)
{
    const QString path = DvrFile(QStringLiteral("KUVDVRDB.MDB"), 3);
    const QByteArray before = FileBytes(path);
    // An existing file gives DB_E_FILEEXISTS and keeps its bytes.
    EXPECT_EQ(CreateDatabaseFile(path, QStringLiteral("RUF8163")), DB_E_FILEEXISTS);
    EXPECT_EQ(FileBytes(path), before);
    // A path into folders that do not exist fails with a negative result.
    EXPECT_LT(CreateDatabaseFile(Path(QStringLiteral("no/such/folder/X.MDB")), QStringLiteral("RUF8163")), 0);
    // Nothing but the file itself is left behind.
    EXPECT_EQ(QDir(GetAppFolder()).entryList(QDir::Files), QStringList{QStringLiteral("KUVDVRDB.MDB")});
}

TEST_F(DatabaseLayerTest, TableDefinition)
{
    CDbSession s;
    const QString path = NewDatabase(QStringLiteral("T.MDB"), [](CDbSession&) {});
    ASSERT_EQ(OpenDatabase(path, DatabasePassword(), s), S_OK);

    EXPECT_FALSE(TableExists(s, QStringLiteral("USERFAV_1")));
    ASSERT_EQ(CreateDbTable(s, QStringLiteral("USERFAV_1")), S_OK);
    // The arguments after the column name are a byte size and a DBTYPE; 32 with DBTYPE_WSTR is
    // read back as size 32 further down.
    ASSERT_EQ(AddDbColumn(s, QStringLiteral("USERFAV_1"), QStringLiteral("FAV_INDEX"), 4, DBTYPE_I4), S_OK);
    ASSERT_EQ(AddDbColumn(s, QStringLiteral("USERFAV_1"), QStringLiteral("ORDER"), 4, DBTYPE_I4), S_OK);
    ASSERT_EQ(AddDbColumn(s, QStringLiteral("USERFAV_1"), QStringLiteral("FAV_NAME"), 32, DBTYPE_WSTR), S_OK);
    ASSERT_EQ(AddTableColumn(s, QStringLiteral("USERFAV_1"), QStringLiteral("FLAGS"), 2, DBTYPE_I2), S_OK);
    // Table names compare without case: the table created as USERFAV_1 is found as userfav_1.
    EXPECT_TRUE(TableExists(s, QStringLiteral("userfav_1")));
    // An existing table: creating it again "succeeds", its first column fails.
    EXPECT_EQ(CreateDbTable(s, QStringLiteral("USERFAV_1")), S_OK);
    // Adding FAV_INDEX again fails, and so does the unknown type code 99.
    EXPECT_LT(AddDbColumn(s, QStringLiteral("USERFAV_1"), QStringLiteral("FAV_INDEX"), 4, DBTYPE_I4), 0);
    EXPECT_LT(AddDbColumn(s, QStringLiteral("USERFAV_1"), QStringLiteral("BAD"), 4, 99), 0);

    // Values go in column order: FAV_INDEX, ORDER, FAV_NAME, FLAGS.
    ASSERT_EQ(s.Execute(QStringLiteral("INSERT INTO USERFAV_1 VALUES (?, ?, ?, ?)"), {7, 70, QStringLiteral("seven"), 3}), S_OK);
    ASSERT_EQ(s.Execute(QStringLiteral("INSERT INTO USERFAV_1 VALUES (?, ?, ?, ?)"), {8, 80, QStringLiteral("007"), -4}), S_OK);

    // Drop a middle column and change a type: order and rows are kept.
    ASSERT_EQ(DropDbColumn(s, QStringLiteral("USERFAV_1"), QStringLiteral("ORDER")), S_OK);
    // Long is read back as DBTYPE_I4 with size 4, while an unknown name such as Gizmo fails.
    ASSERT_EQ(AlterColumnType(s, QStringLiteral("USERFAV_1"), QStringLiteral("FLAGS"), QStringLiteral("Long")), S_OK);
    EXPECT_LT(DropDbColumn(s, QStringLiteral("USERFAV_1"), QStringLiteral("NOPE")), 0);
    EXPECT_LT(AlterColumnType(s, QStringLiteral("USERFAV_1"), QStringLiteral("FLAGS"), QStringLiteral("Gizmo")), 0);

    DbColumnList cols;
    ASSERT_EQ(GetTableColumnInfo(s, QStringLiteral("USERFAV_1"), cols), S_OK);
    ASSERT_EQ(cols.size(), 3u);
    const struct {
        const char* name;
        DBTYPE type;
        int size;
    } expected[] = {{"FAV_INDEX", DBTYPE_I4, 4}, {"FAV_NAME", DBTYPE_WSTR, 32}, {"FLAGS", DBTYPE_I4, 4}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cols[i].name, QLatin1String(expected[i].name));
        // Ordinals start at 1 and are renumbered after ORDER is dropped.
        EXPECT_EQ(cols[i].ordinal, i + 1);
        EXPECT_EQ(cols[i].type, expected[i].type);
        EXPECT_EQ(cols[i].size, expected[i].size);
    }
    // Closed here before RawDb reads the file on its own connection.
    CloseDatabase(s);
    RawDb raw(path);
    const QList<QVariantList> rows = raw.Rows(QStringLiteral("SELECT * FROM USERFAV_1 ORDER BY FAV_INDEX"));
    ASSERT_EQ(rows.size(), 2);
    // Integers come back as 64-bit values, and FLAGS keeps 3 and -4 after its type change.
    EXPECT_EQ(rows[0], (QVariantList{7LL, QStringLiteral("seven"), 3LL}));
    EXPECT_EQ(rows[1], (QVariantList{8LL, QStringLiteral("007"), -4LL}));  // text stays text

    ASSERT_EQ(OpenDatabase(path, DatabasePassword(), s), S_OK);
    ASSERT_EQ(DropDbTable(s, QStringLiteral("USERFAV_1")), S_OK);
    EXPECT_FALSE(TableExists(s, QStringLiteral("USERFAV_1")));
    // After the drop, column info fails with DB_E_NOTABLE and empties the list it was given.
    EXPECT_EQ(GetTableColumnInfo(s, QStringLiteral("USERFAV_1"), cols), DB_E_NOTABLE);
    EXPECT_TRUE(cols.empty());
    EXPECT_EQ(DropDbTable(s, QStringLiteral("USERFAV_1")), DB_E_NOTABLE);

    // Nothing works on a connection that is not open.
    CDbSession closed;
    // A default session is closed, so creating a table fails with DB_E_NOTOPEN and TableExists
    // reports false.
    EXPECT_EQ(CreateDbTable(closed, QStringLiteral("X")), DB_E_NOTOPEN);
    EXPECT_FALSE(TableExists(closed, QStringLiteral("X")));
}

TEST_F(DatabaseLayerTest, CountRowsCases)
{
    const QString path = NewDatabase(QStringLiteral("C.MDB"), [](CDbSession& s) {
        ASSERT_TRUE(CreateDvrTable(s));
        ASSERT_TRUE(CreateUserDvrTable(s, 1));
        ASSERT_TRUE(CreateRotationTable(s));
        for (int i = 0; i < 5; ++i) {
            ASSERT_EQ(s.Execute(QStringLiteral("INSERT INTO DVR_TABLE (INDEX) VALUES (?)"), {i}), S_OK);
            // DVR_MAC runs from 00a1b0 to 00a1b4 and DVR_ORDER counts down from 4 to 0, so
            // DVR_ORDER >= 2 matches i = 0, 1 and 2, which is 3 rows.
            ASSERT_EQ(s.Execute(QStringLiteral("INSERT INTO USERDVR_1 VALUES (?, ?, ?)"), {i, QStringLiteral("00a1b%1").arg(i), 4 - i}), S_OK);
        }
        ASSERT_EQ(s.Execute(QStringLiteral("INSERT INTO ROTATION_TABLE VALUES (1, ?)"), {QStringLiteral("Bob's tour")}), S_OK);
    });
    CDbSession s;
    ASSERT_EQ(OpenDatabase(path, DatabasePassword(), s), S_OK);
    const struct {
        const char* statement;
        DbParams params;
        HRESULT hr;
        LONG count;
    } cases[] = {
        {"SELECT * FROM DVR_TABLE ORDER BY INDEX ASC", {}, S_OK, 5},
        {"Select * From DVR_TABLE Where INDEX = 3", {}, S_OK, 1},
        {"Select * From DVR_TABLE Where INDEX = 9", {}, S_OK, 0},
        {"SELECT * FROM USERDVR_1 WHERE DVR_ORDER >= ? ORDER BY DVR_ORDER ASC, DVR_INDEX ASC", {2}, S_OK, 3},
        {"Select * From USERDVR_1 Where DVR_MAC = ?", {QStringLiteral("00A1B2")}, S_OK, 1},  // text compares without case
        {"Select * From ROTATION_TABLE Where POINT_NAME = ?", {QStringLiteral("bob's TOUR")}, S_OK, 1},
        {"SELECT * FROM MISSING_TABLE", {}, DB_E_SQLITE_BASE | 1, 0},
        {"Select * From DVR_TABLE Where INDEX = ?", {}, DB_E_ERRORSINCOMMAND, 0},
    };
    // Each case also fixes the count, and a failing statement leaves it at 0, not the -1 it
    // started with.
    for (const auto& c : cases) {
        LONG count = -1;
        // DB_E_SQLITE_BASE | 1 carries SQLite's generic error 1 for the missing table, and a ?
        // with no bound value gives DB_E_ERRORSINCOMMAND.
        EXPECT_EQ(CountRows(s, QString::fromUtf8(c.statement), count, c.params), c.hr) << c.statement;
        EXPECT_EQ(count, c.count) << c.statement;
    }
    CDbSession closed;
    LONG count = -1;
    EXPECT_EQ(CountRows(closed, QStringLiteral("SELECT * FROM DVR_TABLE"), count), DB_E_NOTOPEN);
    // On a closed session the count is still set to 0.
    EXPECT_EQ(count, 0);
}

TEST_F(DatabaseLayerTest, DeleteRowsCases)
{
    const QString path = NewDatabase(QStringLiteral("D.MDB"), [](CDbSession& s) {
        ASSERT_TRUE(CreateOptionTable(s));
        ASSERT_TRUE(CreateRotationPointTable(s, 3));
        ASSERT_TRUE(CreateUserDvrTable(s, 2));
        ASSERT_TRUE(CreateRotationTable(s));
        ASSERT_EQ(s.Execute(QStringLiteral("INSERT INTO OPTION_TABLE (AUTOLOGON) VALUES (1)")), S_OK);
        ASSERT_EQ(s.Execute(QStringLiteral("INSERT INTO OPTION_TABLE (AUTOLOGON) VALUES (2)")), S_OK);
        for (int i = 0; i < 8; ++i)
            ASSERT_EQ(s.Execute(QStringLiteral("INSERT INTO POINT_3 (INDEX, TIME) VALUES (?, 5)"), {i}), S_OK);
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(s.Execute(QStringLiteral("INSERT INTO USERDVR_2 (DVR_INDEX) VALUES (?)"), {i}), S_OK);
        ASSERT_EQ(s.Execute(QStringLiteral("INSERT INTO ROTATION_TABLE VALUES (1, ?)"), {QStringLiteral("x' OR '1'='1")}), S_OK);
        ASSERT_EQ(s.Execute(QStringLiteral("INSERT INTO ROTATION_TABLE VALUES (2, 'other')")), S_OK);
    });
    CDbSession s;
    ASSERT_EQ(OpenDatabase(path, DatabasePassword(), s), S_OK);
    auto count = [&s](const char* table) {
        LONG n = -1;
        CountRows(s, QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table)), n);
        return n;
    };
    // A SELECT with WHERE and ORDER BY deletes the matching rows: INDEX 5, 6 and 7 out of 0 to 7,
    // leaving 5.
    EXPECT_EQ(DeleteRows(s, QStringLiteral("Select * From POINT_3 Where INDEX >= 5 Order by INDEX desc")), S_OK);
    EXPECT_EQ(count("POINT_3"), 5);
    // Without a WHERE clause, every row goes.
    EXPECT_EQ(DeleteRows(s, QStringLiteral("SELECT * FROM OPTION_TABLE")), S_OK);
    EXPECT_EQ(count("OPTION_TABLE"), 0);
    // The Delete * From form is accepted too.
    EXPECT_EQ(DeleteRows(s, QStringLiteral("Delete * From USERDVR_2")), S_OK);
    EXPECT_EQ(count("USERDVR_2"), 0);
    // A bound value is a value, never statement text.
    EXPECT_EQ(DeleteRows(s, QStringLiteral("Select * From ROTATION_TABLE Where POINT_NAME = ?"), {QStringLiteral("x' OR '1'='1")}), S_OK);
    // Of the two rows, only the one whose name equals the bound string is deleted.
    EXPECT_EQ(count("ROTATION_TABLE"), 1);
    // Neither select nor delete: nothing runs.
    EXPECT_EQ(DeleteRows(s, QStringLiteral("UPDATE POINT_3 SET TIME = 9")), S_OK);
    LONG changed = -1;
    EXPECT_EQ(CountRows(s, QStringLiteral("SELECT * FROM POINT_3 WHERE TIME = 9"), changed), S_OK);
    // Every POINT_3 row keeps TIME 5, so none matches TIME = 9.
    EXPECT_EQ(changed, 0);
    EXPECT_LT(DeleteRows(s, QStringLiteral("SELECT * FROM NO_SUCH_TABLE")), 0);
}

TEST_F(DatabaseLayerTest, CompactionShrinksAndKeepsEverything)
{
    // A missing file: 1, and no temporary file appears.
    const QString missing = Path(QStringLiteral("KUVLOG.MDB"));
    EXPECT_EQ(CompactDatabase(missing, DatabasePassword()), 1);
    EXPECT_TRUE(QDir(GetAppFolder()).entryList(QDir::Files).isEmpty());

    const QString path = DvrFile(QStringLiteral("KUVEVENT.MDB"), 400);
    {
        CDbSession s;
        ASSERT_EQ(OpenDatabase(path, DatabasePassword(), s), S_OK);
        // Deletes 390 of the 400 rows. The session closes at the end of the block so that
        // compaction can take the file.
        ASSERT_EQ(DeleteRows(s, QStringLiteral("SELECT * FROM DVR_TABLE WHERE INDEX >= 10")), S_OK);
    }
    const qint64 before = QFileInfo(path).size();
    ASSERT_EQ(CompactDatabase(path, DatabasePassword()), S_OK);
    // Compaction must drop the freed pages, shrinking the file below a quarter of its size.
    EXPECT_LT(QFileInfo(path).size(), before / 4);
    // The temporary file is named after the base name plus _tmp, and it is gone after success.
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("KUVEVENT_tmp.MDB"))));

    RawDb raw(path);
    const QList<QVariantList> rows = raw.Rows(QStringLiteral("SELECT \"INDEX\", DVR_NAME FROM DVR_TABLE ORDER BY \"INDEX\""));
    ASSERT_EQ(rows.size(), 10);
    EXPECT_EQ(rows[9], (QVariantList{9LL, QStringLiteral("dvr 9")}));
    // Opened with an empty key, the compacted file does not read, so compaction keeps the file
    // keyed.
    RawDb unkeyed(path, QString());
    int rc = 0;
    unkeyed.Rows(QStringLiteral("SELECT count(*) FROM sqlite_master"), &rc);
    EXPECT_EQ(rc, SQLITE_NOTADB);
}

TEST_F(DatabaseLayerTest, CompactionFailureKeepsTheOriginal)
{
    const QString path = DvrFile(QStringLiteral("KUVLOG.MDB"), 20);
    const QByteArray original = FileBytes(path);
    const QString temp = Path(QStringLiteral("KUVLOG_tmp.MDB"));

    // Held open by a connection of this program: refused, untouched.
    {
        CDbSession holder;
        ASSERT_EQ(OpenDatabase(path, DatabasePassword(), holder), S_OK);
        // A connection of this program holding the file makes compaction refuse with
        // DB_E_FILEINUSE.
        EXPECT_EQ(CompactDatabase(path, DatabasePassword()), DB_E_FILEINUSE);
        EXPECT_EQ(FileBytes(path), original);
    }
    // Wrong password.
    EXPECT_EQ(CompactDatabase(path, QStringLiteral("wrong")), DB_E_SQLITE_NOTADB);
    EXPECT_EQ(FileBytes(path), original);
    EXPECT_FALSE(QFileInfo::exists(temp));
    // Locked by another process's write transaction.
    {
        RawDb locker(path);
        ASSERT_EQ(locker.Exec("BEGIN EXCLUSIVE"), SQLITE_OK);
        // SqliteCodeOf takes the SQLite code back out of the HRESULT. Both compaction and a plain
        // open report SQLITE_BUSY while the exclusive transaction is held.
        EXPECT_EQ(SqliteCodeOf(CompactDatabase(path, DatabasePassword())), SQLITE_BUSY);
        CDbSession s;
        EXPECT_EQ(SqliteCodeOf(OpenDatabase(path, DatabasePassword(), s)), SQLITE_BUSY);
        locker.Exec("ROLLBACK");
    }
    EXPECT_EQ(FileBytes(path), original);
    EXPECT_FALSE(QFileInfo::exists(temp));
    // Damaged pages: the copy does not read back whole, the original stays.
    QByteArray damaged = original;
    // XORs the bytes from offset 4196 up to 4695, leaving the first 4096 bytes as they were.
    for (int i = 4096 + 100; i < 4096 + 600; ++i)
        damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
    WriteFile(path, damaged);
    EXPECT_LT(CompactDatabase(path, DatabasePassword()), 0);
    // The damaged file is left exactly as written, and no temporary file remains.
    EXPECT_EQ(FileBytes(path), damaged);
    EXPECT_FALSE(QFileInfo::exists(temp));
}

TEST_F(DatabaseLayerTest, WholeFileCopy)
{
    const QString main = DvrFile(QStringLiteral("KUVDVRDB.MDB"), 5);
    const QString work = Path(QStringLiteral("KUVDVRDBK.MDB"));
    // Gives the row count of DVR_TABLE after a fresh open, or -1 when the file does not open.
    auto rows = [](const QString& path) {
        CDbSession s;
        LONG n = -1;
        if (SUCCEEDED(OpenDatabase(path, DatabasePassword(), s)))
            CountRows(s, QStringLiteral("SELECT * FROM DVR_TABLE"), n);
        return n;
    };
    // The source may be in use; the copy is consistent and keyed alike.
    CDbSession reader;
    ASSERT_EQ(OpenDatabase(main, DatabasePassword(), reader), S_OK);
    // A source held open by reader can still be copied.
    ASSERT_EQ(CopyDatabaseFile(main, work, DatabasePassword()), S_OK);
    EXPECT_EQ(rows(work), 5);
    {
        CDbSession s;
        ASSERT_EQ(OpenDatabase(work, DatabasePassword(), s), S_OK);
        ASSERT_EQ(DeleteRows(s, QStringLiteral("SELECT * FROM DVR_TABLE WHERE INDEX > 1")), S_OK);
        // A destination held open is never replaced under its connection.
        EXPECT_EQ(CopyDatabaseFile(main, work, DatabasePassword()), DB_E_FILEINUSE);
    }
    const QByteArray mainBefore = FileBytes(main);
    // main is still held by reader, so copying onto it is refused and its bytes stay.
    EXPECT_EQ(CopyDatabaseFile(work, main, DatabasePassword()), DB_E_FILEINUSE);
    EXPECT_EQ(FileBytes(main), mainBefore);
    CloseDatabase(reader);
    // Once reader is closed, the copy goes through, and main now holds the 2 rows left in work.
    ASSERT_EQ(CopyDatabaseFile(work, main, DatabasePassword()), S_OK);
    EXPECT_EQ(rows(main), 2);
    EXPECT_EQ(rows(work), 2);
    // A source that does not open: the destination stays.
    EXPECT_LT(CopyDatabaseFile(Path(QStringLiteral("NONE.MDB")), main, DatabasePassword()), 0);
    EXPECT_EQ(rows(main), 2);
    // Only the two database files remain, with no temporary or journal file.
    EXPECT_EQ(QDir(GetAppFolder()).entryList(QDir::Files), (QStringList{QStringLiteral("KUVDVRDB.MDB"), QStringLiteral("KUVDVRDBK.MDB")}));
}

// What reads a file once and keeps its rows reads it again only when another
// file's contents took its place: a compaction, a new key or a copy that
// failed leave the rows as they were.
TEST_F(DatabaseLayerTest, OnlyACopyOfAnotherFileCountsAsNewContents)
{
    const QString main = DvrFile(QStringLiteral("KUVDVRDB.MDB"), 3);
    const QString work = Path(QStringLiteral("KUVDVRDBK.MDB"));
    // work is made here so that the last step has another file to copy over main.
    ASSERT_EQ(CopyDatabaseFile(main, work, DatabasePassword()), S_OK);
    const QString garbage = Path(QStringLiteral("GARBAGE.MDB"));
    // 4096 filler bytes: a source that does not read as a database.
    WriteFile(garbage, QByteArray(4096, 'x'));
    struct Step {
        const char* what;
        std::function<HRESULT()> run;
        HRESULT result;
        quint64 newContents;
    };
    const Step steps[] = {
        {"a compaction in place", [&] { return CompactDatabase(main, DatabasePassword()); }, S_OK, 0},
        {"a new key", [&] { return ChangeDatabasePassword(main, DatabasePassword(), QStringLiteral("other")); }, S_OK, 0},
        {"the old key again", [&] { return ChangeDatabasePassword(main, QStringLiteral("other"), DatabasePassword()); }, S_OK, 0},
        {"a copy of a file that does not read", [&] { return CopyDatabaseFile(garbage, main, DatabasePassword()); }, DB_E_SQLITE_NOTADB, 0},
        {"a copy of another file", [&] { return CopyDatabaseFile(work, main, DatabasePassword()); }, S_OK, 1},
    };
    for (const Step& step : steps) {
        // Both counters are kept per path, and each step compares their values before and after it
        // runs.
        const quint64 before = CDbSession::ContentReplacements(main);
        const quint64 writes = CDbSession::WriteCount(main);
        EXPECT_EQ(step.run(), step.result) << step.what;
        // Only the successful copy from work raises ContentReplacements, by 1; compaction, both
        // key changes and the failed copy leave it as it was.
        EXPECT_EQ(CDbSession::ContentReplacements(main) - before, step.newContents) << step.what;
        // Every step raises WriteCount, the failed copy included.
        EXPECT_GT(CDbSession::WriteCount(main), writes) << step.what << " counts as a write";
    }
}

TEST_F(DatabaseLayerTest, ChangePassword)
{
    const QString path = DvrFile(QStringLiteral("P.MDB"), 3);
    const QByteArray before = FileBytes(path);
    // With a wrong old key the change fails with NOTADB, the bytes stay, and the file still opens
    // with the current setting.
    EXPECT_EQ(ChangeDatabasePassword(path, QStringLiteral("wrong"), QStringLiteral("new")), DB_E_SQLITE_NOTADB);
    EXPECT_EQ(FileBytes(path), before);
    EXPECT_EQ(ReadDatabaseEngineType(path), 5);

    auto opens = [&path](const QString& pw) {
        CDbSession s;
        LONG n = -1;
        // True only when the file opens with pw and DVR_TABLE still holds its 3 rows.
        return SUCCEEDED(OpenDatabase(path, pw, s)) && SUCCEEDED(CountRows(s, QStringLiteral("SELECT * FROM DVR_TABLE"), n)) && n == 3;
    };
    ASSERT_EQ(ChangeDatabasePassword(path, QStringLiteral("RUF8163"), QStringLiteral("n3w pass")), S_OK);
    EXPECT_TRUE(opens(QStringLiteral("n3w pass")));
    EXPECT_FALSE(opens(QStringLiteral("RUF8163")));
    // To no password and back.
    ASSERT_EQ(ChangeDatabasePassword(path, QStringLiteral("n3w pass"), QString()), S_OK);
    EXPECT_TRUE(opens(QString()));
    EXPECT_FALSE(opens(QStringLiteral("n3w pass")));
    ASSERT_EQ(ChangeDatabasePassword(path, QString(), QStringLiteral("RUF8163")), S_OK);
    EXPECT_TRUE(opens(QStringLiteral("RUF8163")));
    EXPECT_FALSE(opens(QString()));
    // Not while a connection holds the file.
    CDbSession holder;
    ASSERT_EQ(OpenDatabase(path, QStringLiteral("RUF8163"), holder), S_OK);
    // An open connection blocks the change, and the folder then holds only P.MDB, so no side file
    // was left.
    EXPECT_EQ(ChangeDatabasePassword(path, QStringLiteral("RUF8163"), QStringLiteral("x")), DB_E_FILEINUSE);
    EXPECT_EQ(QDir(GetAppFolder()).entryList(QDir::Files), QStringList{QStringLiteral("P.MDB")});
}

TEST_F(DatabaseLayerTest, EveryMadeOrReplacedFileIsReadableByItsOwnerOnly)
{
    // The usual umask would leave a plainly created file readable by all.
    const mode_t savedMask = ::umask(022);
    const QString main = Path(QStringLiteral("KUVDVRDB.MDB"));
    const QString work = Path(QStringLiteral("KUVDVRDBK.MDB"));
    auto mode = [](const QString& path) {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
    };
    ASSERT_EQ(CreateDatabaseFile(main, DatabasePassword()), S_OK);
    // Creation itself gives 0600 despite the 022 umask.
    EXPECT_EQ(mode(main), 0600) << "a new file";
    {
        CDbSession s;
        ASSERT_EQ(OpenDatabase(main, DatabasePassword(), s), S_OK);
        // The table gives the later copies and compactions some content to carry.
        ASSERT_TRUE(CreateDvrTable(s));
    }
    struct Step {
        const char* what;
        std::function<HRESULT()> run;
        QString file;
        bool replaces;  // the file is rebuilt, not changed in place
    };
    const Step steps[] = {
        {"the work copy", [&] { return CopyDatabaseFile(main, work, DatabasePassword()); }, work, true},
        {"the work copy replacing the main file", [&] { return CopyDatabaseFile(work, main, DatabasePassword()); }, main, true},
        {"a compaction in place", [&] { return CompactDatabase(main, DatabasePassword()); }, main, true},
        {"a compaction into another file", [&] { return CompactDatabaseFile(main, work, DatabasePassword()); }, work, true},
        {"a rekey", [&] { return ChangeDatabasePassword(main, DatabasePassword(), QStringLiteral("other")); }, main, false},
        {"an export without a password", [&] { return ChangeDatabasePassword(main, QStringLiteral("other"), QString()); }, main, true},
        {"an export with a password", [&] { return ChangeDatabasePassword(main, QString(), DatabasePassword()); }, main, true},
    };
    for (const Step& step : steps) {
        // A file left readable by an older build is tightened by its replacement.
        if (step.replaces && QFileInfo::exists(step.file)) {
            // Loosens the existing file to 0644 first, so a 0600 result shows the replacement set
            // the mode. The in-place key change is not loosened because it keeps the same file.
            ASSERT_EQ(::chmod(QFile::encodeName(step.file).constData(), 0644), 0);
        }
        ASSERT_EQ(step.run(), S_OK) << step.what;
        // Each step's file must end at 0600.
        EXPECT_EQ(mode(step.file), 0600) << step.what;
    }
    ::umask(savedMask);
}

TEST_F(DatabaseLayerTest, StaleJournalOfAReplacedFileIsDropped)
{
    const QString main = DvrFile(QStringLiteral("KUVDVRDB.MDB"), 6);
    const QString work = DvrFile(QStringLiteral("KUVDVRDBK.MDB"), 2);
    // A journal the work copy's last writer left behind when it stopped mid-write.
    const QString journal = work + QStringLiteral("-journal");
    {
        RawDb writer(work);
        // With a one-page cache, the large update spills to the file mid-transaction, so a journal
        // exists on disk to copy aside before ROLLBACK removes it.
        ASSERT_EQ(writer.Exec("PRAGMA cache_size = 1; BEGIN; UPDATE DVR_TABLE SET DVR_DESC = 'x'; DELETE FROM DVR_TABLE;"), SQLITE_OK);
        ASSERT_TRUE(QFile::copy(journal, journal + QStringLiteral(".saved")));
        writer.Exec("ROLLBACK");
    }
    // The saved journal goes back next to work, as if its writer had stopped mid-write.
    ASSERT_TRUE(QFile::rename(journal + QStringLiteral(".saved"), journal));

    ASSERT_EQ(CopyDatabaseFile(main, work, DatabasePassword()), S_OK);
    // Copying over work must delete the journal, because SQLite plays a leftover hot journal back
    // into the file on its next open, which would mix the old pages into the new copy.
    EXPECT_FALSE(QFileInfo::exists(journal));
    RawDb check(work);
    int rc = -1;
    const QList<QVariantList> rows = check.Rows(QStringLiteral("SELECT count(*) FROM DVR_TABLE"), &rc);
    EXPECT_EQ(rc, SQLITE_OK);
    // The copy's 6 rows read back, and the integrity check on the next line passes.
    EXPECT_EQ(rows, (QList<QVariantList>{{6LL}}));
    EXPECT_EQ(check.Rows(QStringLiteral("PRAGMA integrity_check")), (QList<QVariantList>{{QStringLiteral("ok")}}));
}
