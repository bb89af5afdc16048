// The DVR log entry form of the temporary file, the row a stored entry
// becomes, and the import of a temporary file into a DVR's log database.
#include "AppSessionTestSupport.h"

#include "services/CDvrLogImporter.h"
#include "services/DvrLogFile.h"

#include <QFile>

#include <cstring>
#include <vector>

namespace {

// code 0x2105, value 0x1234, 2024-03-15 23:59:58.999, "Door 1".
const BYTE kEntryBytes[64] = {0x05, 0x21, 0x34, 0x12, 0xE8, 0x07, 0, 3, 0, 15, 0, 23, 0, 59, 0, 58, 0xE7, 0x03,
                              'D',  'o',  'o',  'r',  ' ',  '1'};

// Builds an entry field by field. Only the second byte of each two-byte time field is written; the
// first byte stays zero from the value-initialisation.
DvrLogEntry MakeEntry(WORD code, WORD value, int year, int month, int day, int hour, int minute, int second, WORD ms, const char* text)
{
    // Value-initialising first leaves every byte not set below at zero, so two entries built from
    // the same arguments hold the same bytes.
    DvrLogEntry e{};
    e.code = code;
    e.value = value;
    e.year = WORD(year);
    e.month[1] = BYTE(month);
    e.day[1] = BYTE(day);
    e.hour[1] = BYTE(hour);
    e.minute[1] = BYTE(minute);
    e.second[1] = BYTE(second);
    e.milliseconds = ms;
    // strncpy pads a shorter text with zeros to the end of the field; a text as long as the field
    // is copied without a terminating zero.
    std::strncpy(e.text, text, sizeof e.text);
    return e;
}

// A temporary file as a download leaves it: newest first.
void WriteTempFile(const QString& name, const std::vector<DvrLogEntry>& newestFirst)
{
    QFile file(name);
    // ASSERT_TRUE in a void helper returns only from the helper on failure; the failure is
    // recorded but the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Two zero bytes lead the file, then 64 packed bytes per entry in the order given, so the
    // first entry passed is the newest; a file holding only these two bytes counts as empty for
    // the importer.
    file.write("\0\0", 2);
    for (const DvrLogEntry& e : newestFirst) {
        BYTE bytes[64];
        PackLogEntry(e, bytes);
        file.write(reinterpret_cast<const char*>(bytes), 64);
    }
}

// One stored row as the tests compare it: the numeric columns as they are, and the date and time
// columns as text so both their date and time parts can be checked.
struct StoredRow {
    int level, type, value;
    QString date, time;
    int msec;
    QString text;
};

// Reads every row of the log table for kind from the database named after mac; a table or database
// that cannot be opened yields an empty vector rather than a failure.
std::vector<StoredRow> ReadRows(const QString& mac, int kind)
{
    std::vector<StoredRow> rows;
    CDvrLogTable table;
    const QString name = DvrLogTableName(kind);
    // Ordering by rowid returns rows in insertion order, which is what shows the importer stored
    // the oldest entry first.
    if (FAILED(table.Open(DvrLogDatabaseName(mac), name, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(name))))
        return rows;
    // MoveFirst and MoveNext give S_OK while a row is current; any other result, including the one
    // for an empty table, ends the loop.
    for (HRESULT hr = table.MoveFirst(); hr == S_OK; hr = table.MoveNext())
        rows.push_back({table.m_Level, table.m_Type, table.m_Value, table.m_LogDate.ToQDateTime().toString(QStringLiteral("yyyy-MM-dd")),
                        table.m_LogTime.ToQDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), table.m_Msec, FieldText(table.m_Data)});
    return rows;
}

// Database-backed fixture; mac names both the DVR's log database and its temporary files.
class DvrLogFileTest : public AppSessionDbTest {
protected:
    const QString mac = QStringLiteral("00AB12");
};

// The unpacked fields must match the table's comment, and packing them again must give back all 64
// bytes, the zero padding after the text included.
TEST(DvrLogEntryForm, UnpacksAndPacksTheFileBytes)
{
    const DvrLogEntry e = UnpackLogEntry(kEntryBytes);
    EXPECT_EQ(e.code, 0x2105);
    EXPECT_EQ(e.value, 0x1234);
    EXPECT_EQ(e.year, 2024);
    EXPECT_EQ(e.Month(), 3);
    EXPECT_EQ(e.Day(), 15);
    EXPECT_EQ(e.Hour(), 23);
    EXPECT_EQ(e.Minute(), 59);
    EXPECT_EQ(e.Second(), 58);
    EXPECT_EQ(e.milliseconds, 999);
    EXPECT_EQ(LogEntryText(e), QStringLiteral("Door 1"));
    BYTE packed[64];
    PackLogEntry(e, packed);
    EXPECT_EQ(std::memcmp(packed, kEntryBytes, 64), 0);
}

TEST(DvrLogEntryForm, TextWithoutEndIsReadWithinItsField)
{
    BYTE bytes[64];
    std::memcpy(bytes, kEntryBytes, 64);
    // Offsets 18 to 63, the 46 bytes of the text field up to the end of the entry, become 'A', so
    // the text has no terminating zero and must be cut at the field's length.
    std::memset(bytes + 18, 'A', 46);
    const DvrLogEntry e = UnpackLogEntry(bytes);
    EXPECT_EQ(LogEntryText(e), QString(46, QLatin1Char('A')));
    // Bytes behind the field never take part in the comparison.
    struct {
        DvrLogEntry entry;
        char after[4];
    } a{e, {'x', 0, 0, 0}}, b{e, {'y', 0, 0, 0}};
    EXPECT_TRUE(SameLogEntry(a.entry, b.entry));
    // Changing index 45, the field's last byte, must count, so the comparison covers the whole
    // field.
    b.entry.text[45] = 'B';
    EXPECT_FALSE(SameLogEntry(a.entry, b.entry));
}

// Level and type come from the code by kind: under kind 0, 0x2105 splits into level 0x2000 (8192)
// and type 0x105 (261); under kind 1 the level is 1024 and the whole code is the type, so 5122
// stays 5122. A value of 0xFFFF reads back as -1. Entries before 2000, or with month 13, 30
// February or hour 24, are refused, while 2000-01-01 00:00:00.000 is still stored.
TEST(DvrLogEntryForm, RowOfAnEntryByKind)
{
    struct Case {
        int kind;
        DvrLogEntry entry;
        bool stored;
        int level, type, value;
    } cases[] = {
        {0, MakeEntry(0x2105, 7, 2024, 3, 15, 23, 59, 58, 999, "x"), true, 8192, 261, 7},
        {0, MakeEntry(0x0113, 1, 2000, 1, 1, 0, 0, 0, 0, "x"), true, 0, 0x113, 1},
        {1, MakeEntry(5122, 0xFFFF, 2024, 3, 15, 1, 2, 3, 4, "x"), true, 1024, 5122, -1},
        {1, MakeEntry(0x3002, 9, 2024, 3, 15, 1, 2, 3, 4, "x"), true, 1024, 0x3002, 9},
        {0, MakeEntry(0x1001, 1, 1999, 12, 31, 23, 59, 59, 999, "x"), false, 0, 0, 0},
        {1, MakeEntry(5120, 1, 2024, 13, 1, 0, 0, 0, 0, "x"), false, 0, 0, 0},
        {1, MakeEntry(5120, 1, 2024, 2, 30, 0, 0, 0, 0, "x"), false, 0, 0, 0},
        {1, MakeEntry(5120, 1, 2024, 2, 3, 24, 0, 0, 0, "x"), false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        DvrLogRecord row{};
        // The streamed code and year tell which case failed.
        EXPECT_EQ(FillLogRecord(row, c.entry, c.kind), c.stored) << c.entry.code << " " << c.entry.year;
        if (!c.stored)
            continue;
        EXPECT_EQ(row.m_Level, c.level);
        EXPECT_EQ(row.m_Type, c.type);
        EXPECT_EQ(row.m_Value, c.value);
        // The date column carries no time of day, and the time column carries only the time, on a
        // date in 1899.
        EXPECT_EQ(row.m_LogDate.GetHour(), 0);
        EXPECT_EQ(row.m_LogTime.GetYear(), 1899);
        // Back to the entry it came from.
        EXPECT_TRUE(SameLogEntry(LogEntryOfRecord(row, c.kind), c.entry));
    }
}

// The file is written newest first; the import must reverse it, pass over the 1999 entry as
// skipped, and remove the file once the other three are stored.
TEST_F(DvrLogFileTest, ImportStoresOldestFirstSkipsPre2000AndDeletesTheFile)
{
    const QString file = DvrLogTempFileName(mac, kSystemLog);
    WriteTempFile(file, {MakeEntry(0x2105, 3, 2024, 5, 2, 10, 0, 2, 30, "third"), MakeEntry(0x1001, 2, 1999, 12, 31, 23, 0, 0, 0, "unset clock"),
                         MakeEntry(0x3002, 1, 2024, 5, 2, 10, 0, 1, 20, "second"), MakeEntry(0x1001, 0, 2024, 5, 1, 9, 0, 0, 10, "first")});
    ASSERT_TRUE(EnsureDvrLogDatabase(mac));
    int stored = 0, skipped = 0;
    // stored and skipped receive the counts of entries written and passed over.
    EXPECT_EQ(CDvrLogImporter::Import(file, DvrLogDatabaseName(mac), kSystemLog, nullptr, &stored, &skipped), CDvrLogImporter::kImportDone);
    EXPECT_EQ(stored, 3);
    EXPECT_EQ(skipped, 1);
    EXPECT_FALSE(QFile::exists(file));
    const std::vector<StoredRow> rows = ReadRows(mac, kSystemLog);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].text, QStringLiteral("first"));
    EXPECT_EQ(rows[0].date, QStringLiteral("2024-05-01"));
    // A time value reads back on 1899-12-30 followed by the time of day.
    EXPECT_EQ(rows[0].time, QStringLiteral("1899-12-30 09:00:00"));
    EXPECT_EQ(rows[0].msec, 10);
    // Code 0x3002 in the system log splits into level 0x3000 and type 2.
    EXPECT_EQ(rows[1].level, 0x3000);
    EXPECT_EQ(rows[1].type, 2);
    EXPECT_EQ(rows[2].text, QStringLiteral("third"));
    EXPECT_EQ(rows[2].level, 8192);
    EXPECT_EQ(rows[2].type, 261);
    // Only the table of the imported kind is written; the event table stays empty.
    EXPECT_TRUE(ReadRows(mac, kEventLog).empty());
}

TEST_F(DvrLogFileTest, ImportOfEmptyMissingAndUnstorableFiles)
{
    const QString file = DvrLogTempFileName(mac, kEventLog);
    const QString database = DvrLogDatabaseName(mac);
    // Nothing was new: the two leading bytes only.
    WriteTempFile(file, {});
    ASSERT_TRUE(EnsureDvrLogDatabase(mac));
    // A header-only file yields kImportEmpty and is still deleted, so the next call finds no file
    // at all.
    EXPECT_EQ(CDvrLogImporter::Import(file, database, kEventLog), CDvrLogImporter::kImportEmpty);
    EXPECT_FALSE(QFile::exists(file));
    // No file at all.
    EXPECT_EQ(CDvrLogImporter::Import(file, database, kEventLog), CDvrLogImporter::kImportDone);
    // No database to take the entries: the file stays for the next import.
    WriteTempFile(file, {MakeEntry(5122, 1, 2024, 5, 1, 9, 0, 0, 10, "kept")});
    ASSERT_TRUE(QFile::remove(database));
    EXPECT_EQ(CDvrLogImporter::Import(file, database, kEventLog), CDvrLogImporter::kImportFailed);
    EXPECT_TRUE(QFile::exists(file));
    // The failed import does not create the database again.
    EXPECT_FALSE(QFile::exists(database));
    // Once the database is back, the kept file goes in.
    ASSERT_TRUE(EnsureDvrLogDatabase(mac));
    // Once the database is restored the same file imports, and code 5122 becomes level 1024 with
    // the whole code as type, as in the kind 1 case above.
    EXPECT_EQ(CDvrLogImporter::Import(file, database, kEventLog), CDvrLogImporter::kImportDone);
    ASSERT_EQ(ReadRows(mac, kEventLog).size(), 1u);
    EXPECT_EQ(ReadRows(mac, kEventLog)[0].level, 1024);
    EXPECT_EQ(ReadRows(mac, kEventLog)[0].type, 5122);
}

// The importer built from a window handle, mac and kind reports to that window in
// UM_LOG_IMPORT_DONE, with the result in wParam and the kind in lParam.
TEST_F(DvrLogFileTest, ImporterReportsToItsWindowAndNewestEntryBreaksTiesByStoringOrder)
{
    const QString file = DvrLogTempFileName(mac, kEventLog);
    // Two entries of the same moment, then one that is older.
    WriteTempFile(file, {MakeEntry(5123, 2, 2024, 5, 1, 9, 0, 0, 10, "later stored"), MakeEntry(5122, 1, 2024, 5, 1, 9, 0, 0, 10, "stored first"),
                         MakeEntry(5121, 0, 2024, 4, 1, 9, 0, 0, 10, "older")});
    RecordingTarget session;
    {
        // The block keeps the importer alive until its done message has arrived; ASSERT_TRUE stops
        // the test if WaitUntil gives up.
        CDvrLogImporter importer(session.GetSafeHwnd(), mac, kEventLog);
        ASSERT_TRUE(WaitUntil([&] { return session.Count(UM_LOG_IMPORT_DONE) == 1; }));
    }
    EXPECT_EQ(session.Last(UM_LOG_IMPORT_DONE)->wParam, CDvrLogImporter::kImportDone);
    EXPECT_EQ(session.Last(UM_LOG_IMPORT_DONE)->lParam, kEventLog);
    // The first two entries share a moment; since the file is newest first, "stored first" goes in
    // before "later stored", and the newest stored entry is the later row.
    const DvrLogEntry newest = ReadNewestStoredEntry(DvrLogDatabaseName(mac), kEventLog);
    EXPECT_EQ(newest.code, 5123);
    EXPECT_EQ(LogEntryText(newest), QStringLiteral("later stored"));
    // An empty table and a database for a DVR that has none both give an entry with code 0.
    EXPECT_EQ(ReadNewestStoredEntry(DvrLogDatabaseName(mac), kSystemLog).code, 0);
    EXPECT_EQ(ReadNewestStoredEntry(DvrLogDatabaseName(QStringLiteral("FFFFFF")), kEventLog).code, 0);
}

}  // namespace
