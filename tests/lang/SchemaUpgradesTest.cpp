/*
 * Checks the schema upgrades against database files built in older layouts. Each test makes a file
 * through the database layer (NewDatabase, CreateDbTable, AddDbColumn), seeds rows with raw SQL,
 * runs one upgrade function, and then reads the result back. It checks the column list as
 * name:size text through Columns, the stored values through Rows, and the log through LogRows or
 * UpgradeRows. SetUp creates the log database first, so the upgrades have a log to write to and
 * each test can count the rows they wrote.
 */
#include "lang/SchemaUpgrades.h"

#include "db/DbTables.h"
#include "platform/CodePage.h"

#include "LangTestSupport.h"

#include <QDir>

#include <initializer_list>

namespace {

// One column to add through AddDbColumn: its name, its DBTYPE and its size in bytes, the size that
// Columns later reports.
struct Column {
    const char* name;
    DBTYPE type;
    int size;
};

class SchemaUpgradesTest : public LangTest {
protected:
    void SetUp() override
    {
        LangTest::SetUp();
        // Without a log database, the UpgradeRows and LogRows checks would have nothing to read,
        // and the event-list test could not clear KUV_LOG_TABLE.
        CreateLogDatabase();
    }

    // A table of an older version, built column by column through the layer.
    static void OldTable(CDbSession& s, const char* table, std::initializer_list<Column> columns)
    {
        // ASSERT in a void helper returns only from the helper, so a failed column stops the rest
        // of this table but not the calling test; the streamed name shows which column failed.
        ASSERT_EQ(CreateDbTable(s, QLatin1String(table)), S_OK);
        for (const Column& c : columns)
            ASSERT_EQ(AddDbColumn(s, QLatin1String(table), QLatin1String(c.name), c.size, c.type), S_OK) << c.name;
    }

    // Returns the columns in the order GetTableColumnInfo gives them, as "NAME:size" joined by
    // spaces, e.g. "DVR_INDEX:4 DVR_MAC:6 DVR_ORDER:4". Tests compare the whole string or its
    // tail, so column order matters. It opens its own session, and the tests close theirs before
    // calling it.
    static QString Columns(const QString& file, const QString& table)
    {
        CDbSession s;
        EXPECT_EQ(OpenDatabase(Path(file), DatabasePassword(), s), S_OK);
        DbColumnList columns;
        GetTableColumnInfo(s, table, columns);
        QStringList out;
        for (const DbColumnInfo& c : columns)
            out << QStringLiteral("%1:%2").arg(c.name).arg(c.size);
        return out.join(QLatin1Char(' '));
    }

    // Reads through RawDb rather than the layer, so the values are whatever SQLite returns for the
    // query; integers are compared as qlonglong (e.g. 3LL).
    static QList<QVariantList> Rows(const QString& file, const QString& sql)
    {
        RawDb raw(Path(file));
        return raw.Rows(sql);
    }

    // The "Update database file" rows of the log, by remark.
    static QStringList UpgradeRows()
    {
        // Any log row of another kind fails the expectations below, so this also checks that the
        // log holds nothing but upgrade rows.
        QStringList remarks;
        for (const QVariantList& row : LogRows()) {
            EXPECT_EQ(row[kLogType].toString(), QStringLiteral("NDV___A__"));
            EXPECT_EQ(row[kLogDesc].toString(), QStringLiteral("Update database file"));
            // Joining the three fields checks that DVR, IP and MAC are all empty with one
            // comparison.
            EXPECT_EQ(row[kLogDvr].toString() + row[kLogIp].toString() + row[kLogMac].toString(), QString());
            remarks << row[kLogRemark].toString();
        }
        return remarks;
    }

    static QString Main() { return QLatin1String(MAIN_DB_FILE); }
    static QString Events() { return QLatin1String(EVENT_DB_FILE); }
};

// The eight OPTION_TABLE columns, in order, of a table that has neither LIVEUPDATE nor SAVE_AAC;
// tests add these first and then any extra columns.
const Column kOptionColumnsBeforeLiveUpdate[] = {
    {"LANGUAGE", DBTYPE_BYTES, 256}, {"AUTOLOGON", DBTYPE_UI1, 1}, {"IMAGE", DBTYPE_BYTES, 16},        {"DATE_FMT", DBTYPE_UI1, 1},
    {"TIME_FMT", DBTYPE_UI1, 1},     {"CAPTURE", DBTYPE_UI1, 1},   {"CAPTURE_DIR", DBTYPE_BYTES, 256}, {"DIRECTX9", DBTYPE_UI1, 1},
};

}  // namespace

TEST_F(SchemaUpgradesTest, DefaultOptionsReplaceEveryRow)
{
    NewDatabase(Main(), [](CDbSession& s) { ASSERT_TRUE(CreateOptionTable(s)); });
    {
        RawDb raw(Path(Main()));
        // Two rows are seeded, so the single row expected afterwards shows that
        // WriteDefaultOptions replaces rows rather than updating one in place.
        ASSERT_EQ(raw.Exec("INSERT INTO OPTION_TABLE (AUTOLOGON, CAPTURE) VALUES (7, 1), (5, 2)"), SQLITE_OK);
    }
    WriteDefaultOptions();

    const QList<QVariantList> rows = Rows(Main(), QStringLiteral("SELECT * FROM OPTION_TABLE"));
    ASSERT_EQ(rows.size(), 1);
    const QVariantList& r = rows[0];
    // CAPTURE_DIR is expected as the UTF-8 app folder plus "Snapshot/", padded with NUL bytes to
    // the 256-byte column size.
    QByteArray captureDir = (GetAppFolder() + QStringLiteral("Snapshot/")).toUtf8();
    ASSERT_TRUE(captureDir.endsWith("/Snapshot/"));
    captureDir.append(QByteArray(256 - captureDir.size(), '\0'));
    // r[0] to r[9] follow the column order of SELECT * as CreateOptionTable lays it out, so
    // reordering that table breaks these checks.
    EXPECT_EQ(r[0].toByteArray(), QByteArray(256, '\0'));
    EXPECT_EQ(r[1].toLongLong(), 0);
    // The 16-byte IMAGE default is compared byte for byte.
    EXPECT_EQ(r[2].toByteArray(), QByteArray("\x03\x00\x00\x01\x00\x10\x11\x20\x21\x00\x00\x00\xFF\xFF\xFF\xFF", 16));
    EXPECT_EQ(r[3].toLongLong(), 0);
    EXPECT_EQ(r[4].toLongLong(), 0);
    EXPECT_EQ(r[5].toLongLong(), 6);
    EXPECT_EQ(r[6].toByteArray(), captureDir);
    EXPECT_EQ(r[7].toLongLong(), 1);
    EXPECT_EQ(r[8].toLongLong(), 0);
    EXPECT_EQ(r[9].toLongLong(), 1);
    // Writing the defaults adds no log row.
    EXPECT_TRUE(LogRows().isEmpty());
}

TEST_F(SchemaUpgradesTest, DefaultSnapshotFolderKeepsEveryCharacterOfItsPath)
{
    const QString folder = GetAppFolder() + QString::fromUtf8("\u00dcberwachung \u76e3\u8996");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The expected path below is built from this folder, so the default snapshot folder must
    // follow KUV_HOME, including its non-ASCII characters.
    qputenv("KUV_HOME", folder.toUtf8());
    NewDatabase(Main(), [](CDbSession& s) { ASSERT_TRUE(CreateOptionTable(s)); });
    WriteDefaultOptions();

    const QList<QVariantList> rows = Rows(Main(), QStringLiteral("SELECT CAPTURE_DIR FROM OPTION_TABLE"));
    ASSERT_EQ(rows.size(), 1);
    const QByteArray field = rows[0][0].toByteArray();
    const QString expected = folder + QStringLiteral("/Snapshot/");
    // Building a QByteArray from constData stops at the first NUL byte, which drops the padding
    // before the UTF-8 bytes are compared.
    EXPECT_EQ(QByteArray(field.constData()), expected.toUtf8());
    // ReadPathField must turn the padded field back into the same QString.
    EXPECT_EQ(ReadPathField(field.constData(), int(field.size())), expected);
}

TEST_F(SchemaUpgradesTest, OptionTableGainsMissingColumnsAndKeepsItsValues)
{
    // Each case lists the columns after DIRECTX9, the mask UpgradeOptionTable must return, and the
    // column tail expected afterwards.
    const struct {
        const char* what;
        std::vector<Column> extra;  // after DIRECTX9
        int mask;
        const char* columnsAfter;
    } cases[] = {
        {"neither column", {}, kAddedLiveUpdateColumn | kAddedSaveAacColumn, "LIVEUPDATE:1 SAVE_AAC:1"},
        {"no SAVE_AAC", {{"LIVEUPDATE", DBTYPE_UI1, 1}}, kAddedSaveAacColumn, "LIVEUPDATE:1 SAVE_AAC:1"},
        // A LIVEUPDATE of another size counts as missing; its addition fails.
        {"LIVEUPDATE of 4 bytes", {{"LIVEUPDATE", DBTYPE_I4, 4}, {"SAVE_AAC", DBTYPE_UI1, 1}}, kAddedLiveUpdateColumn, "LIVEUPDATE:4 SAVE_AAC:1"},
        {"current table", {{"LIVEUPDATE", DBTYPE_UI1, 1}, {"SAVE_AAC", DBTYPE_UI1, 1}}, 0, "LIVEUPDATE:1 SAVE_AAC:1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing the file gives each case a fresh database.
        QFile::remove(Path(Main()));
        NewDatabase(Main(), [&](CDbSession& s) {
            ASSERT_EQ(CreateDbTable(s, QLatin1String(OPTION_TABLE)), S_OK);
            for (const Column& col : kOptionColumnsBeforeLiveUpdate)
                ASSERT_EQ(AddDbColumn(s, QLatin1String(OPTION_TABLE), QLatin1String(col.name), col.size, col.type), S_OK);
            for (const Column& col : c.extra)
                ASSERT_EQ(AddDbColumn(s, QLatin1String(OPTION_TABLE), QLatin1String(col.name), col.size, col.type), S_OK);
        });
        {
            RawDb raw(Path(Main()));
            // The extra columns are seeded with 9, so a kept column still reads 9 and a filled
            // column reads its default.
            const QString extraValues = c.extra.empty() ? QString() : c.extra.size() == 1 ? QStringLiteral(", 9") : QStringLiteral(", 9, 9");
            const QString extraNames = c.extra.empty() ? QString() : c.extra.size() == 1 ? QStringLiteral(", LIVEUPDATE") : QStringLiteral(", LIVEUPDATE, SAVE_AAC");
            ASSERT_EQ(raw.Exec(QStringLiteral("INSERT INTO OPTION_TABLE (AUTOLOGON, CAPTURE, DIRECTX9%1) VALUES (5, 3, 0%2)")
                                   .arg(extraNames, extraValues).toUtf8().constData()),
                      SQLITE_OK);
        }
        CDbSession s;
        ASSERT_EQ(OpenDatabase(Path(Main()), DatabasePassword(), s), S_OK);
        const int mask = UpgradeOptionTable(s);
        // FillAddedOptionColumns and Columns take no session, so this one is closed before they
        // run.
        CloseDatabase(s);
        EXPECT_EQ(mask, c.mask);
        FillAddedOptionColumns(mask);

        // Only the tail is checked, e.g. "DIRECTX9:1 LIVEUPDATE:4 SAVE_AAC:1" for the 4-byte case,
        // where the column keeps its size.
        EXPECT_TRUE(Columns(Main(), QLatin1String(OPTION_TABLE)).endsWith(QLatin1String("DIRECTX9:1 ") + QLatin1String(c.columnsAfter)));
        const QList<QVariantList> rows = Rows(Main(), QStringLiteral("SELECT AUTOLOGON, CAPTURE, DIRECTX9, LIVEUPDATE, SAVE_AAC FROM OPTION_TABLE"));
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0][0].toLongLong(), 5);
        EXPECT_EQ(rows[0][1].toLongLong(), 3);
        EXPECT_EQ(rows[0][2].toLongLong(), 0);
        // For "no SAVE_AAC" the mask is kAddedSaveAacColumn only, so LIVEUPDATE keeps 9 and
        // SAVE_AAC becomes 1. In the 4-byte case the LIVEUPDATE bit is set, so the 9 is replaced
        // by 0.
        EXPECT_EQ(rows[0][3].toLongLong(), (mask & kAddedLiveUpdateColumn) ? 0 : 9);
        EXPECT_EQ(rows[0][4].toLongLong(), (mask & kAddedSaveAacColumn) ? 1 : 9);
    }
    // Option upgrades write no log row in any case.
    EXPECT_TRUE(LogRows().isEmpty());
}

TEST_F(SchemaUpgradesTest, OptionUpgradeWithoutRowOrTableWritesNothing)
{
    NewDatabase(Main(), [](CDbSession& s) {
        ASSERT_TRUE(CreateDvrTable(s));
        ASSERT_EQ(CreateDbTable(s, QLatin1String(OPTION_TABLE)), S_OK);
        for (const Column& col : kOptionColumnsBeforeLiveUpdate)
            ASSERT_EQ(AddDbColumn(s, QLatin1String(OPTION_TABLE), QLatin1String(col.name), col.size, col.type), S_OK);
        // No row: the columns come, no row is made.
        const int mask = UpgradeOptionTable(s);
        // Both columns are missing, so both bits are set even though the table has no row.
        EXPECT_EQ(mask, kAddedLiveUpdateColumn | kAddedSaveAacColumn);
        FillAddedOptionColumns(mask);
        ASSERT_EQ(DropDbTable(s, QLatin1String(OPTION_TABLE)), S_OK);
        // No table: nothing is added (no table of two columns appears).
        EXPECT_EQ(UpgradeOptionTable(s), 0);
        EXPECT_FALSE(TableExists(s, QLatin1String(OPTION_TABLE)));
    });
}

TEST_F(SchemaUpgradesTest, EventListTableIsWidenedAndCompletedWithLogRows)
{
    static const Column kSensorPort{"SENSOR_PORT", DBTYPE_UI1, 1};
    static const Column kWideSensorPort{"SENSOR_PORT", DBTYPE_I2, 2};
    // Each case gives the DEVICE_STATUS type and size, the SENSOR_PORT column to append (null for
    // none), the expected return of UpgradeEventListTable and the expected number of log rows.
    const struct {
        const char* what;
        DBTYPE deviceStatusType;
        int deviceStatusSize;
        const Column* sensorPort;  // null: missing
        bool changed;
        int logRows;
    } cases[] = {
        {"16-bit status, no sensor port", DBTYPE_I2, 2, nullptr, true, 2},
        {"16-bit status", DBTYPE_I2, 2, &kSensorPort, true, 1},
        {"no sensor port", DBTYPE_I4, 4, nullptr, true, 1},
        {"current table", DBTYPE_I4, 4, &kSensorPort, false, 0},
        // The addition fails (the name exists): not an update.
        {"sensor port of 2 bytes", DBTYPE_I4, 4, &kWideSensorPort, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both the events file and the log are cleared, so each case counts only its own upgrade
        // rows.
        QFile::remove(Path(Events()));
        {
            RawDb raw(Path(QLatin1String(LOG_DB_FILE)));
            ASSERT_EQ(raw.Exec("DELETE FROM KUV_LOG_TABLE"), SQLITE_OK);
        }
        NewDatabase(Events(), [&](CDbSession& s) {
            // The current layout with the older DEVICE_STATUS and SENSOR_PORT.
            ASSERT_EQ(CreateDbTable(s, QLatin1String(EVENT_LIST_TABLE)), S_OK);
            // Builds the table from the current record layout, swapping in the case's
            // DEVICE_STATUS type and size and leaving SENSOR_PORT out. SENSOR_PORT is then
            // appended when present, so it comes last, which the endsWith check below relies on.
            for (const DbColumnDesc& d : EventListRecord::Layout()) {
                const QLatin1String name(d.name);
                if (name == QLatin1String("SENSOR_PORT"))
                    continue;
                const bool status = name == QLatin1String("DEVICE_STATUS");
                ASSERT_EQ(AddDbColumn(s, QLatin1String(EVENT_LIST_TABLE), name, status ? c.deviceStatusSize : d.size,
                                      status ? c.deviceStatusType : d.type),
                          S_OK);
            }
            if (c.sensorPort) {
                ASSERT_EQ(AddDbColumn(s, QLatin1String(EVENT_LIST_TABLE), QLatin1String(c.sensorPort->name), c.sensorPort->size,
                                      c.sensorPort->type),
                          S_OK);
            }
        });
        {
            RawDb raw(Path(Events()));
            // INDEX is quoted because it is an SQL keyword. The -2 in DEVICE_STATUS must survive
            // the widening.
            ASSERT_EQ(raw.Exec("INSERT INTO EVENT_LIST_TABLE (\"INDEX\", DEVICE_STATUS, EVENT_DESC) VALUES (3, -2, 'kept')"), SQLITE_OK);
        }
        CDbSession s;
        ASSERT_EQ(OpenDatabase(Path(Events()), DatabasePassword(), s), S_OK);
        EXPECT_EQ(UpgradeEventListTable(s), c.changed);
        CloseDatabase(s);

        const QString columns = Columns(Events(), QLatin1String(EVENT_LIST_TABLE));
        // DEVICE_STATUS must be 4 bytes in every case, including the two that start with 2 bytes.
        EXPECT_TRUE(columns.contains(QLatin1String("DEVICE_STATUS:4"))) << columns.toStdString();
        // A 2-byte SENSOR_PORT stays at 2, because the addition fails and the column is left as it
        // was.
        EXPECT_TRUE(columns.endsWith(QLatin1String(" SENSOR_PORT:") + QString::number(c.sensorPort ? c.sensorPort->size : 1)))
            << columns.toStdString();
        // QStringList(n, s) makes n copies of s. For "16-bit status, no sensor port", two rows,
        // each with remark EVENT_LIST_TABLE, one for the widening and one for the added column.
        EXPECT_EQ(UpgradeRows(), QStringList(c.logRows, QStringLiteral("EVENT_LIST_TABLE")));
        // The table of an earlier version gains its indexes: the highest
        // INDEX and the list's order are read without reading the rows.
        for (const char* sql : {"EXPLAIN QUERY PLAN SELECT MAX(\"INDEX\") FROM EVENT_LIST_TABLE",
                                "EXPLAIN QUERY PLAN SELECT rowid FROM EVENT_LIST_TABLE ORDER BY LOCAL_DATE ASC, LOCAL_TIME ASC, \"INDEX\" ASC"}) {
            const QList<QVariantList> plan = Rows(Events(), QString::fromLatin1(sql));
            ASSERT_FALSE(plan.isEmpty()) << sql;
            // The last field of the first plan row is the detail text. An index in it, and no
            // temporary B-tree, means an index answered the query.
            const QString step = plan[0].back().toString();
            EXPECT_TRUE(step.contains(QLatin1String("INDEX")) && !step.contains(QLatin1String("TEMP B-TREE"))) << step.toStdString();
        }

        // The row survives, and the widened column holds 32-bit values.
        CEventListTable events;
        ASSERT_EQ(events.Open(), S_OK);
        EXPECT_EQ(events.m_Index, 3);
        EXPECT_EQ(events.m_DeviceStatus, -2);
        EXPECT_EQ(FieldText(events.m_EventDesc), QStringLiteral("kept"));
        // 0x12345678 does not fit in 16 bits, so reading it back unchanged shows the record class
        // stores the full 32-bit width.
        events.m_DeviceStatus = 0x12345678;
        EXPECT_EQ(events.SetData(), S_OK);
        EXPECT_EQ(events.GetData(), S_OK);
        EXPECT_EQ(events.m_DeviceStatus, 0x12345678);
    }
}

TEST_F(SchemaUpgradesTest, OrderColumnsAreAddedNumberedOrTakenOverFromOldOrder)
{
    NewDatabase(Main(), [](CDbSession& s) {
        ASSERT_TRUE(CreateUserTable(s));
        // User 2: a list without order column. User 1: favourites with the old ORDER
        // column, not at the end. User 3: a DVR_ORDER of the wrong size, which
        // cannot be added. User 4: no tables at all. User 5: current tables.
        OldTable(s, "USERDVR_2", {{"DVR_INDEX", DBTYPE_I4, 4}, {"DVR_MAC", DBTYPE_WSTR, 6}});
        OldTable(s, "USERFAV_1", {{"FAV_INDEX", DBTYPE_I4, 4}, {"ORDER", DBTYPE_I4, 4}, {"FAV_NAME", DBTYPE_WSTR, 32}, {"FAV_IMG", DBTYPE_WSTR, 255}});
        OldTable(s, "USERDVR_3", {{"DVR_INDEX", DBTYPE_I4, 4}, {"DVR_MAC", DBTYPE_WSTR, 6}, {"DVR_ORDER", DBTYPE_I2, 2}});
        ASSERT_TRUE(CreateUserDvrTable(s, 5));
        ASSERT_TRUE(CreateUserFavTable(s, 5));
    });
    {
        RawDb raw(Path(Main()));
        // USERDVR_2 rows are inserted as 7, 3, 5, so numbering by DVR_INDEX can be told apart from
        // insertion order.
        ASSERT_EQ(raw.Exec("INSERT INTO USER_TABLE (\"INDEX\") VALUES (3), (1), (2), (4), (5);"
                           "INSERT INTO USERDVR_2 VALUES (7, 'A'), (3, 'B'), (5, 'C');"
                           "INSERT INTO USERFAV_1 VALUES (4, 0, 'four', ''), (2, 1, 'two', ''), (9, 2, 'nine', '');"
                           "INSERT INTO USERDVR_3 VALUES (1, 'D', 8);"
                           "INSERT INTO USERDVR_5 VALUES (1, 'E', 6)"),
                  SQLITE_OK);
    }
    UpgradeOrderColumns();

    EXPECT_EQ(Columns(Main(), QStringLiteral("USERDVR_2")), QStringLiteral("DVR_INDEX:4 DVR_MAC:6 DVR_ORDER:4"));
    // DVR_ORDER is numbered from 0 by ascending DVR_INDEX: 3→0, 5→1, 7→2.
    EXPECT_EQ(Rows(Main(), QStringLiteral("SELECT DVR_INDEX, DVR_ORDER FROM USERDVR_2 ORDER BY DVR_INDEX")),
              (QList<QVariantList>{{3LL, 0LL}, {5LL, 1LL}, {7LL, 2LL}}));
    // The old ORDER column is gone and FAV_ORDER is appended at the end.
    EXPECT_EQ(Columns(Main(), QStringLiteral("USERFAV_1")), QStringLiteral("FAV_INDEX:4 FAV_NAME:32 FAV_IMG:255 FAV_ORDER:4"));
    // The user's order (not the INDEX order) stays, and the table class reads it.
    CUserFavTable favs;
    ASSERT_EQ(favs.Open(1), S_OK);
    QStringList order;
    // The fields are read before the first MoveNext, so the row that Open positions on is
    // included; the loop ends at the first result other than S_OK.
    for (HRESULT hr = S_OK; hr == S_OK; hr = favs.MoveNext())
        order << QStringLiteral("%1:%2:%3").arg(favs.m_FavIndex).arg(FieldText(favs.m_FavName)).arg(favs.m_FavOrder);
    EXPECT_EQ(order, QStringList({"2:two:1", "4:four:0", "9:nine:2"}));
    // The 2-byte DVR_ORDER is left as it was.
    EXPECT_EQ(Columns(Main(), QStringLiteral("USERDVR_3")), QStringLiteral("DVR_INDEX:4 DVR_MAC:6 DVR_ORDER:2"));
    // The current table keeps its stored order value of 6.
    EXPECT_EQ(Rows(Main(), QStringLiteral("SELECT DVR_ORDER FROM USERDVR_5")), (QList<QVariantList>{{6LL}}));

    // One row for the file; a second run finds nothing to do.
    EXPECT_EQ(UpgradeRows(), QStringList{QStringLiteral("USER_TABLE")});
    // A second run must add no log row, so the list is unchanged.
    UpgradeOrderColumns();
    EXPECT_EQ(UpgradeRows(), QStringList{QStringLiteral("USER_TABLE")});
}

TEST_F(SchemaUpgradesTest, FailedOrderAdditionIsNotLogged)
{
    NewDatabase(Main(), [](CDbSession& s) {
        ASSERT_TRUE(CreateUserTable(s));
        OldTable(s, "USERDVR_3", {{"DVR_INDEX", DBTYPE_I4, 4}, {"DVR_MAC", DBTYPE_WSTR, 6}, {"DVR_ORDER", DBTYPE_I2, 2}});
        // The old column, replaced without a log row of its own.
        OldTable(s, "USERFAV_3", {{"FAV_INDEX", DBTYPE_I4, 4}, {"FAV_NAME", DBTYPE_WSTR, 32}, {"FAV_IMG", DBTYPE_WSTR, 255}, {"ORDER", DBTYPE_I4, 4}});
    });
    {
        RawDb raw(Path(Main()));
        // User 3 exists, so its tables are visited.
        ASSERT_EQ(raw.Exec("INSERT INTO USER_TABLE (\"INDEX\") VALUES (3)"), SQLITE_OK);
    }
    UpgradeOrderColumns();
    // The old ORDER column is still replaced by FAV_ORDER at the end, yet the log stays empty
    // because the USERDVR_3 addition failed.
    EXPECT_TRUE(LogRows().isEmpty());
    EXPECT_EQ(Columns(Main(), QStringLiteral("USERFAV_3")), QStringLiteral("FAV_INDEX:4 FAV_NAME:32 FAV_IMG:255 FAV_ORDER:4"));
}

TEST_F(SchemaUpgradesTest, HasOrderColumnProbe)
{
    NewDatabase(Main(), [](CDbSession& s) {
        ASSERT_TRUE(CreateUserDvrTable(s, 1));
        OldTable(s, "USERDVR_2", {{"DVR_INDEX", DBTYPE_I4, 4}, {"DVR_MAC", DBTYPE_WSTR, 6}});
        OldTable(s, "USERDVR_3", {{"DVR_INDEX", DBTYPE_I4, 4}, {"ORDER", DBTYPE_I4, 4}, {"DVR_MAC", DBTYPE_WSTR, 6}});
        OldTable(s, "USERFAV_4", {{"FAV_INDEX", DBTYPE_I4, 4}, {"ORDER", DBTYPE_I2, 2}});
        // True for a current table and for an old 4-byte ORDER; false when there is no order
        // column, for a 2-byte ORDER, and for a missing table.
        EXPECT_TRUE(HasOrderColumn(s, QStringLiteral("USERDVR_1")));
        EXPECT_FALSE(HasOrderColumn(s, QStringLiteral("USERDVR_2")));
        EXPECT_TRUE(HasOrderColumn(s, QStringLiteral("USERDVR_3")));
        EXPECT_FALSE(HasOrderColumn(s, QStringLiteral("USERFAV_4")));  // an ORDER of 2 bytes is not the old column
        EXPECT_FALSE(HasOrderColumn(s, QStringLiteral("USERDVR_9")));
        DbColumnList columns;
        ASSERT_EQ(GetTableColumnInfo(s, QStringLiteral("USERDVR_3"), columns), S_OK);
        ASSERT_EQ(columns.size(), 3u);
        // After the probe, USERDVR_3 still has three columns but DVR_ORDER is last, so a probe
        // that finds the old ORDER column also replaces it.
        EXPECT_EQ(columns[2].name, QStringLiteral("DVR_ORDER"));
        // Probing a missing table does not create it.
        EXPECT_FALSE(TableExists(s, QStringLiteral("USERDVR_9")));
    });
}
