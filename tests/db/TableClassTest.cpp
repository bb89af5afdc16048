/*
 * Checks the table classes of DbTables against files built in SetUp: a main file with every fixed
 * table and one of each per-entity table, the event file, the client log file, and a per-DVR log
 * file named by a MAC. RoundTrip writes one record through a class, reads it back through a second
 * object, then reads the same row by ordinal through RawDb and compares it with the value
 * generators, so a column bound to the wrong width or place fails. The other tests walk the
 * rowset, run the class's own statements with bound parameters, use the work copy, cut texts, make
 * opens fail and check that a write reaches only the row that was read.
 */
#include "db/DbTables.h"

#include "DbTestSupport.h"
#include "ExpectedSchema.h"

#include <QFileInfo>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Distinct values per column ordinal k, one form per column kind; each kind's
// range lies outside the narrower kinds so a value bound to the wrong width shows.
std::int32_t I4v(int k) { return 70000 + k; }
// With k = 3 the values are I4 70003, which needs more than 16 bits, and I2 -303, which needs a
// sign and more than 8 bits.
std::int16_t I2v(int k) { return static_cast<std::int16_t>(-300 - k); }
// UI1 values stay below 256 for every k used here, at most 241 for k = 41, and above 127, where a
// signed byte would turn negative.
std::uint8_t UI1v(int k) { return static_cast<std::uint8_t>(200 + k); }
// The .25 is a quarter day, 06:00, so a column that kept only the date part would lose it.
double Datev(int k) { return 45000.25 + k; }
// Fills the whole column width: "c%1 " padded with é, so text measured in bytes rather than
// characters would not fit or match; Textv(2, 6) is "c2 ééé".
QString Textv(int k, int width) { return QStringLiteral("c%1 ").arg(k).leftJustified(width, QChar(0x00E9)); }
QByteArray Bytesv(int k, int size)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = static_cast<char>((k * 31 + i * 7 + 1) & 0xFF);
    return b;
}

template <std::size_t N>
void T(char16_t (&field)[N], int k)
{
    // N - 1 leaves room for the terminator a text field keeps at its end.
    SetFieldText(field, Textv(k, static_cast<int>(N - 1)));
}
template <class Byte, std::size_t N>
void B(Byte (&field)[N], int k)
{
    // Binary fields are filled to all N bytes, with no terminator.
    std::memcpy(field, Bytesv(k, static_cast<int>(N)).constData(), N);
}
void D(COleDateTime& field, int k)
{
    field = COleDateTime(Datev(k));
}

QVariant ExpectedValue(const ExpectedColumn& c, int k)
{
    // All integer kinds are expected as qlonglong because RawDb::Rows returns every SQLite integer
    // that way.
    if (c.kind == QLatin1String("I4"))
        return QVariant(static_cast<qlonglong>(I4v(k)));
    if (c.kind == QLatin1String("I2"))
        return QVariant(static_cast<qlonglong>(I2v(k)));
    if (c.kind == QLatin1String("UI1"))
        return QVariant(static_cast<qlonglong>(UI1v(k)));
    // A date is expected as a REAL day number, the double that Rows returns for a float column.
    if (c.kind == QLatin1String("DATE"))
        return QVariant(Datev(k));
    if (c.kind == QLatin1String("W"))
        return QVariant(Textv(k, c.size));
    return QVariant(Bytesv(k, c.size));
}

// Field by field (dates by value: a date field has padding bytes).
template <class Record>
void ExpectSameRecord(const Record& a, const Record& b, const DbLayout& layout)
{
    for (const DbColumnDesc& c : layout) {
        // Layout gives each column's byte offset in the record, so one loop serves every record
        // type.
        const char* pa = reinterpret_cast<const char*>(&a) + c.offset;
        const char* pb = reinterpret_cast<const char*>(&b) + c.offset;
        if (c.type == DBTYPE_DATE) {
            EXPECT_EQ(reinterpret_cast<const COleDateTime*>(pa)->m_dt, reinterpret_cast<const COleDateTime*>(pb)->m_dt) << c.name;
            EXPECT_EQ(reinterpret_cast<const COleDateTime*>(pa)->GetStatus(), COleDateTime::valid) << c.name;
        } else {
            // Text and binary fields compare their whole width, terminator and trailing bytes
            // included.
            EXPECT_EQ(std::memcmp(pa, pb, c.fieldBytes), 0) << c.name;
        }
    }
}

class TableClassTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Each test starts from fresh files: every fixed table plus CAMERA_00A1B2, FAV_3,
        // USERDVR_2, USERFAV_2, USERROT_2 and POINT_4, then the event list, the client log and two
        // DVR log tables in 00A1B2.MDB.
        NewDatabase(QLatin1String(MAIN_DB_FILE), [](CDbSession& s) {
            ASSERT_TRUE(CreateDvrTable(s));
            ASSERT_TRUE(CreateDvrEventTable(s));
            ASSERT_TRUE(CreateUserTable(s));
            ASSERT_TRUE(CreateFavoriteTable(s));
            ASSERT_TRUE(CreateRotationTable(s));
            ASSERT_TRUE(CreateOptionTable(s));
            ASSERT_TRUE(CreateUserModeTable(s));
            ASSERT_TRUE(CreateCameraTable(s, QStringLiteral("00A1B2")));
            ASSERT_TRUE(CreateFavCameraTable(s, 3));
            ASSERT_TRUE(CreateUserDvrTable(s, 2));
            ASSERT_TRUE(CreateUserFavTable(s, 2));
            ASSERT_TRUE(CreateUserRotTable(s, 2));
            ASSERT_TRUE(CreateRotationPointTable(s, 4));
        });
        NewDatabase(QLatin1String(EVENT_DB_FILE), [](CDbSession& s) { ASSERT_TRUE(CreateEventListTable(s)); });
        NewDatabase(QLatin1String(LOG_DB_FILE), [](CDbSession& s) { ASSERT_TRUE(CreateClientLogTable(s)); });
        NewDatabase(QStringLiteral("00A1B2.MDB"), [](CDbSession& s) {
            ASSERT_TRUE(CreateDvrLogTable(s, 0));
            ASSERT_TRUE(CreateDvrLogTable(s, 1));
        });
    }

    // Inserts a record filled by `fill`, reads it back through a second
    // object and checks every column straight from the file by ordinal.
    template <class Table, class Open, class Fill>
    void RoundTrip(const QString& file, const QString& table, Open open, Fill fill)
    {
        // SCOPED_TRACE adds the table name to every failure raised inside this call.
        SCOPED_TRACE(table.toStdString());
        Table writer;
        // `open` is called on both objects, so writer and reader run the same statement.
        ASSERT_EQ(open(writer), S_OK);
        LONG count = -1;
        ASSERT_EQ(writer.CountSelected(count), S_OK);
        // The table must start empty, so the single row found later is the one inserted here.
        ASSERT_EQ(count, 0);
        fill(writer.Rec());
        ASSERT_EQ(writer.Insert(), S_OK);

        Table reader;
        ASSERT_EQ(open(reader), S_OK);
        ASSERT_EQ(reader.CountSelected(count), S_OK);
        ASSERT_EQ(count, 1);
        ExpectSameRecord(reader.Rec(), writer.Rec(), Table::Layout());

        const QList<ExpectedColumn> expected = ExpectedColumns(table);
        // The class must bind exactly as many columns as the table is expected to have.
        ASSERT_EQ(static_cast<std::size_t>(expected.size()), Table::Layout().size());
        RawDb raw(Path(file));
        // SELECT * returns the columns in table order, which the fill lambdas and ExpectedColumns
        // both follow.
        const QList<QVariantList> rows = raw.Rows(QStringLiteral("SELECT * FROM %1").arg(table));
        ASSERT_EQ(rows.size(), 1);
        // A file with a column more or less fails here, before any value is compared.
        ASSERT_EQ(rows[0].size(), expected.size());
        // k starts at 1 because each fill lambda passes the column's 1-based position to the
        // generators, so column k must hold the value made from k.
        for (int k = 1; k <= expected.size(); ++k)
            EXPECT_EQ(rows[0][k - 1], ExpectedValue(expected[k - 1], k)) << expected[k - 1].name.toStdString();
    }
};

QString MainFile() { return QLatin1String(MAIN_DB_FILE); }

}  // namespace

TEST_F(TableClassTest, EveryTableClassRoundTripsEveryColumn)
{
    // Each fill gives the field in column j the value for k = j, using the generator for that
    // column's kind in ExpectedSchema.
    RoundTrip<CDvrTable>(MainFile(), "DVR_TABLE", [](auto& t) { return t.Open(); }, [](DvrRecord& r) {
        r.m_Index = I4v(1);
        T(r.m_DvrName, 2);
        T(r.m_DvrAddr, 3);
        T(r.m_DvrMac, 4);
        T(r.m_LoginId, 5);
        T(r.m_LoginPwd, 6);
        r.m_DvrPort = I4v(7);
        r.m_DvrConfig = I4v(8);
        T(r.m_DvrDesc, 9);
        T(r.m_DvrGroup, 10);
        r.m_Sensor = I2v(11);
    });
    RoundTrip<CDvrEventTable>(MainFile(), "DVREVENT_TABLE", [](auto& t) { return t.Open(); }, [](DvrEventRecord& r) {
        T(r.m_DvrMac, 1);
        // The four groups of five columns follow DVR_MAC: k = 2 + kind * 5 puts S at 2-6, M at
        // 7-11, C at 12-16 and W at 17-21.
        for (int kind = 0; kind < 4; ++kind) {
            const int k = 2 + kind * 5;
            r.m_Action[kind].m_View = UI1v(k);
            r.m_Action[kind].m_Duration = I4v(k + 1);
            r.m_Action[kind].m_Beep = UI1v(k + 2);
            T(r.m_Action[kind].m_Exe, k + 3);
            T(r.m_Action[kind].m_Param, k + 4);
        }
    });
    // A lower-case MAC still has to reach CAMERA_00A1B2, the table the raw check reads.
    RoundTrip<CCameraTable>(MainFile(), "CAMERA_00A1B2", [](auto& t) { return t.Open(QStringLiteral("00a1b2")); }, [](CameraRecord& r) {
        r.m_Index = I4v(1);
        T(r.m_DvrMac, 2);
        T(r.m_CameraName, 3);
        T(r.m_CameraDesc, 4);
    });
    RoundTrip<CFavoriteTable>(MainFile(), "FAVORITE_TABLE", [](auto& t) { return t.Open(); }, [](FavoriteRecord& r) {
        r.m_Index = I4v(1);
        T(r.m_FavName, 2);
        T(r.m_FavImg, 3);
        T(r.m_FavDesc, 4);
    });
    RoundTrip<CFavCameraTable>(MainFile(), "FAV_3", [](auto& t) { return t.Open(3); }, [](FavCameraRecord& r) {
        r.m_Index = I4v(1);
        r.m_DvrIndex = I4v(2);
        T(r.m_DvrMac, 3);
        r.m_CamId = I4v(4);
        r.m_PosX = I4v(5);
        r.m_PosY = I4v(6);
        r.m_CamType = I4v(7);
        r.m_CamImg = I4v(8);
        T(r.m_CamName, 9);
    });
    RoundTrip<CUserTable>(MainFile(), "USER_TABLE", [](auto& t) { return t.Open(); }, [](UserRecord& r) {
        r.m_Index = I4v(1);
        T(r.m_UserName, 2);
        T(r.m_UserId, 3);
        T(r.m_UserPwd, 4);
        r.m_UserLevel = I4v(5);
        T(r.m_UserDesc, 6);
        r.m_Main = I4v(7);
        r.m_Event = I4v(8);
        r.m_Ext1 = I4v(9);
        r.m_Ext2 = I4v(10);
        r.m_Rot0 = I4v(11);
        r.m_Rot1 = I4v(12);
        r.m_Rot2 = I4v(13);
    });
    RoundTrip<CUserDvrTable>(MainFile(), "USERDVR_2", [](auto& t) { return t.Open(2); }, [](UserDvrRecord& r) {
        r.m_DvrIndex = I4v(1);
        T(r.m_DvrMac, 2);
        r.m_DvrOrder = I4v(3);
    });
    RoundTrip<CUserFavTable>(MainFile(), "USERFAV_2", [](auto& t) { return t.Open(2); }, [](UserFavRecord& r) {
        r.m_FavIndex = I4v(1);
        T(r.m_FavName, 2);
        T(r.m_FavImg, 3);
        r.m_FavOrder = I4v(4);
    });
    RoundTrip<CUserRotTable>(MainFile(), "USERROT_2", [](auto& t) { return t.Open(2); }, [](UserRotRecord& r) {
        r.m_RotIndex = I4v(1);
        T(r.m_RotName, 2);
    });
    RoundTrip<CRotationTable>(MainFile(), "ROTATION_TABLE", [](auto& t) { return t.Open(); }, [](RotationRecord& r) {
        r.m_Index = I4v(1);
        T(r.m_PointName, 2);
    });
    RoundTrip<CRotationPointTable>(MainFile(), "POINT_4", [](auto& t) { return t.Open(4); }, [](RotationPointRecord& r) {
        r.m_Index = I4v(1);
        r.m_DvrFav = I4v(2);
        r.m_CamId = I4v(3);
        r.m_Type = I4v(4);
        r.m_Time = I4v(5);
    });
    RoundTrip<COptionTable>(MainFile(), "OPTION_TABLE", [](auto& t) { return t.Open(); }, [](OptionRecord& r) {
        B(r.m_Language, 1);
        r.m_AutoLogon = UI1v(2);
        B(r.m_Image, 3);
        r.m_DateFmt = UI1v(4);
        r.m_TimeFmt = UI1v(5);
        r.m_Capture = UI1v(6);
        B(r.m_CaptureDir, 7);
        r.m_DirectX9 = UI1v(8);
        r.m_LiveUpdate = UI1v(9);
        r.m_SaveAac = UI1v(10);
    });
    // Open takes a user index and selects that user's rows, so it must be the m_UserIdx the fill
    // writes, I4v(1).
    RoundTrip<CUserModeTable>(MainFile(), "USER_MODE_TABLE", [](auto& t) { return t.Open(I4v(1)); }, [](UserModeRecord& r) {
        r.m_UserIdx = I4v(1);
        r.m_FuncMode = I4v(2);
        r.m_SplitMode = I4v(3);
        r.m_DvrFavIdx = I4v(4);
        r.m_SelectScreen = I4v(5);
        r.m_SplitScreen = I4v(6);
        r.m_DvrFavType = UI1v(7);
        r.m_Rot0 = UI1v(8);
        r.m_Rot1 = UI1v(9);
        r.m_Rot2 = UI1v(10);
    });
    RoundTrip<CEventListTable>(QLatin1String(EVENT_DB_FILE), "EVENT_LIST_TABLE", [](auto& t) { return t.Open(); }, [](EventListRecord& r) {
        r.m_Index = I4v(1);
        D(r.m_LocalDate, 2);
        D(r.m_LocalTime, 3);
        D(r.m_RemoteDate, 4);
        D(r.m_RemoteTime, 5);
        r.m_EventType = I2v(6);
        r.m_HwModel = I2v(7);
        r.m_SwVersion = UI1v(8);
        r.m_SwVerPatch = UI1v(9);
        r.m_SystemRev = UI1v(10);
        B(r.m_DvrMac, 11);
        B(r.m_Temperature, 12);
        r.m_FanStatus = UI1v(13);
        r.m_DeviceStatus = I4v(14);
        r.m_CameraStatus = I2v(15);
        r.m_MotionChannel = I2v(16);
        r.m_SensorChannel = I2v(17);
        r.m_RecordVideo = I2v(18);
        r.m_RecordAudio = I2v(19);
        r.m_HddStatus = UI1v(20);
        r.m_HddStatusAlt = UI1v(21);
        r.m_HddSmart = UI1v(22);
        r.m_HddError = UI1v(23);
        // The four arrays lie in schema order: internal sizes at 24-27, external sizes at 28-31,
        // internal free at 32-35, external free at 36-39.
        for (int i = 0; i < 4; ++i) {
            r.m_IntHddSize[i] = I2v(24 + i);
            r.m_ExtHddSize[i] = I2v(28 + i);
            r.m_IntHddFree[i] = I2v(32 + i);
            r.m_ExtHddFree[i] = I2v(36 + i);
        }
        T(r.m_EventDesc, 40);
        r.m_SensorPort = UI1v(41);
    });
    // A DVR log table opens by file path and table name, here EVENT_LOG in the per-DVR file built
    // in SetUp.
    RoundTrip<CDvrLogTable>(QStringLiteral("00A1B2.MDB"), "EVENT_LOG",
                            [this](auto& t) { return t.Open(Path(QStringLiteral("00A1B2.MDB")), QStringLiteral("EVENT_LOG")); },
                            [](DvrLogRecord& r) {
                                r.m_Level = I4v(1);
                                r.m_Type = I4v(2);
                                r.m_Value = I2v(3);
                                D(r.m_LogDate, 4);
                                D(r.m_LogTime, 5);
                                r.m_Msec = I2v(6);
                                T(r.m_Data, 7);
                            });
    RoundTrip<CClientLogTable>(QLatin1String(LOG_DB_FILE), "KUV_LOG_TABLE", [](auto& t) { return t.Open(); }, [](ClientLogRecord& r) {
        D(r.m_LogDate, 1);
        D(r.m_LogTime, 2);
        r.m_LogMsec = I4v(3);
        T(r.m_LogType, 4);
        T(r.m_LogId, 5);
        T(r.m_LogName, 6);
        T(r.m_LogDvr, 7);
        T(r.m_LogIp, 8);
        T(r.m_LogMac, 9);
        T(r.m_LogDesc, 10);
        T(r.m_LogRemark, 11);
    });
}

namespace {

// Rows of POINT_4 with INDEX 0..n-1 (TIME = 10 * INDEX), inserted in a mixed order.
void FillPoints(int n)
{
    CRotationPointTable t;
    ASSERT_EQ(t.Open(4), S_OK);
    for (int i = 0; i < n; ++i) {
        // i * 3 mod n visits each INDEX once: n = 5 gives 0, 3, 1, 4, 2, and n = 4 gives 0, 3, 2,
        // 1, leaving INDEX 1 as the last insert.
        t.m_Index = (i * 3) % n;  // n is not a multiple of 3
        t.m_Time = 10 * t.m_Index;
        ASSERT_EQ(t.Insert(), S_OK);
    }
}

}  // namespace

TEST_F(TableClassTest, EmptyTableOpensWithZeroRecord)
{
    CDvrTable t;
    ASSERT_EQ(t.Open(), S_OK);
    // Statement() returns the Jet-form text with INDEX unquoted, not the quoted form Translate
    // produces.
    EXPECT_EQ(t.Statement(), QStringLiteral("SELECT * FROM DVR_TABLE ORDER BY INDEX ASC"));
    LONG n = -1;
    EXPECT_EQ(CountRows(t.Session(), t.Statement(), n), S_OK);
    EXPECT_EQ(n, 0);
    // With no row to read, every byte of every field stays zero.
    for (const DbColumnDesc& c : CDvrTable::Layout()) {
        const char* field = reinterpret_cast<const char*>(&t.Rec()) + c.offset;
        EXPECT_EQ(QByteArray(field, static_cast<qsizetype>(c.fieldBytes)), QByteArray(static_cast<qsizetype>(c.fieldBytes), '\0')) << c.name;
    }
    EXPECT_EQ(t.MoveNext(), DB_S_ENDOFROWSET);
    EXPECT_EQ(t.MoveLast(), DB_S_ENDOFROWSET);
    // With no current row, SetData and Delete have no row to reach.
    EXPECT_EQ(t.SetData(), DB_E_BADROWHANDLE);
    EXPECT_EQ(t.Delete(), DB_E_BADROWHANDLE);
}

TEST_F(TableClassTest, MovesReadsWritesAndDeletes)
{
    FillPoints(5);
    CRotationPointTable t;
    ASSERT_EQ(t.Open(4), S_OK);
    // The rows went in as 0, 3, 1, 4, 2, but the default statement orders by INDEX.
    EXPECT_EQ(t.m_Index, 0);  // positioned on the first row, in INDEX order
    for (int i = 1; i < 5; ++i) {
        ASSERT_EQ(t.MoveNext(), S_OK);
        EXPECT_EQ(t.m_Index, i);
        EXPECT_EQ(t.m_Time, 10 * i);
    }
    // Past the end: the record keeps the last row, a step back gives it again.
    EXPECT_EQ(t.MoveNext(), DB_S_ENDOFROWSET);
    EXPECT_EQ(t.m_Index, 4);
    ASSERT_EQ(t.MovePrev(), S_OK);
    EXPECT_EQ(t.m_Index, 4);
    ASSERT_EQ(t.MoveFirst(), S_OK);
    EXPECT_EQ(t.MovePrev(), DB_S_ENDOFROWSET);
    // A failed step back keeps the first row in the record, just as the failed step forward kept
    // the last.
    EXPECT_EQ(t.m_Index, 0);
    ASSERT_EQ(t.MoveTo(3), S_OK);
    EXPECT_EQ(t.m_Index, 3);

    // Write the current row; the change is in the file.
    t.m_Time = 333;
    ASSERT_EQ(t.SetData(), S_OK);
    t.m_Time = 0;
    // GetData rereads the current row from the file, so 333 shows that the write reached it.
    ASSERT_EQ(t.GetData(), S_OK);
    EXPECT_EQ(t.m_Time, 333);

    // Delete row 2: the next move gives row 3, a step back row 1.
    ASSERT_EQ(t.MoveTo(2), S_OK);
    ASSERT_EQ(t.Delete(), S_OK);
    // Once the current row is deleted, reads and writes on it fail until the object moves on.
    EXPECT_EQ(t.GetData(), DB_E_DELETEDROW);
    EXPECT_EQ(t.SetData(), DB_E_DELETEDROW);
    ASSERT_EQ(t.MoveNext(), S_OK);
    EXPECT_EQ(t.m_Index, 3);
    ASSERT_EQ(t.Delete(), S_OK);
    // The step back passes over the deleted rows 3 and 2 and lands on 1.
    ASSERT_EQ(t.MovePrev(), S_OK);
    EXPECT_EQ(t.m_Index, 1);

    // A row deleted by another connection is skipped.
    {
        CDbSession other;
        ASSERT_EQ(OpenDatabase(MainDatabasePath(false), DatabasePassword(), other), S_OK);
        // DeleteRows takes a Jet-form SELECT and deletes the rows that it selects.
        ASSERT_EQ(DeleteRows(other, QStringLiteral("Select * From POINT_4 Where INDEX = 4")), S_OK);
    }
    // Inserted rows join the end of the rowset.
    t.m_Index = 9;
    t.m_Time = 90;
    ASSERT_EQ(t.Insert(), S_OK);
    EXPECT_EQ(t.m_Index, 9);
    // From row 1 the next move skips row 4, deleted by the other connection, and reaches the row
    // just inserted.
    ASSERT_EQ(t.MoveNext(), S_OK);
    EXPECT_EQ(t.m_Index, 9);
    EXPECT_EQ(t.MoveNext(), DB_S_ENDOFROWSET);

    RawDb raw(MainDatabasePath(false));
    const QList<QVariantList> rows = raw.Rows(QStringLiteral("SELECT \"INDEX\", TIME FROM POINT_4 ORDER BY \"INDEX\""));
    // Rows 2 and 3 (3 holding the written 333) were deleted through t, and row 4 through the other
    // connection.
    EXPECT_EQ(rows, (QList<QVariantList>{{0LL, 0LL}, {1LL, 10LL}, {9LL, 90LL}}));

    // Close, then the object opens again.
    t.Close();
    EXPECT_FALSE(t.IsOpen());
    EXPECT_EQ(t.MoveNext(), DB_E_NOTOPEN);
    ASSERT_EQ(t.Open(4), S_OK);
    LONG n = 0;
    EXPECT_EQ(t.CountSelected(n), S_OK);
    // Reopening reads the file afresh and finds three rows: 0, 1 and 9.
    EXPECT_EQ(n, 3);
}

TEST_F(TableClassTest, OwnStatementsAndDeleteSelected)
{
    FillPoints(8);
    CRotationPointTable t;
    // A caller's own Jet-form statement, INDEX unquoted and in descending order; the object opens
    // on its first row, INDEX 7.
    ASSERT_EQ(t.Open(4, QStringLiteral("Select * From POINT_%1 Where INDEX >= %2 Order by INDEX desc").arg(4).arg(5)), S_OK);
    EXPECT_EQ(t.m_Index, 7);
    ASSERT_EQ(t.MoveNext(), S_OK);
    EXPECT_EQ(t.m_Index, 6);
    LONG n = 0;
    EXPECT_EQ(t.CountSelected(n), S_OK);
    EXPECT_EQ(n, 3);
    // DeleteSelected removes exactly the rows the statement selects, 5 to 7, leaving 0 to 4.
    ASSERT_EQ(t.DeleteSelected(), S_OK);
    t.Close();
    ASSERT_EQ(t.Open(4), S_OK);
    EXPECT_EQ(t.CountSelected(n), S_OK);
    EXPECT_EQ(n, 5);
    ASSERT_EQ(t.MoveLast(), S_OK);
    EXPECT_EQ(t.m_Index, 4);

    // Values from users are bound parameters.
    CRotationTable rot;
    ASSERT_EQ(rot.Open(), S_OK);
    for (int i = 1; i <= 2; ++i) {
        // Both names go in through the record, so the apostrophe and the quotes need no doubling.
        rot.m_Index = i;
        SetFieldText(rot.m_PointName, i == 1 ? QStringLiteral("Bob's tour") : QStringLiteral("x' OR 'a'='a"));
        ASSERT_EQ(rot.Insert(), S_OK);
    }
    CRotationTable find;
    // The ? is filled from the list as a bound value; the text in another case still finds Bob's
    // tour, so this match ignores case.
    ASSERT_EQ(find.Open(QStringLiteral("Select * From ROTATION_TABLE Where POINT_NAME = ?"), false, {QStringLiteral("BOB'S TOUR")}), S_OK);
    EXPECT_EQ(find.CountSelected(n), S_OK);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(find.m_Index, 1);
    // The same object is opened again without Close; the value full of quotes is compared as plain
    // text and selects nothing.
    ASSERT_EQ(find.Open(QStringLiteral("Select * From ROTATION_TABLE Where POINT_NAME = ?"), false, {QStringLiteral("nobody' OR '1'='1")}), S_OK);
    EXPECT_EQ(find.CountSelected(n), S_OK);
    EXPECT_EQ(n, 0);

    // A user's mode row only.
    CUserModeTable mode;
    // The mode table is opened for user 0, which has no rows, only to insert rows for users 3, 5
    // and 7.
    ASSERT_EQ(mode.Open(0), S_OK);
    for (int user : {3, 5, 7}) {
        mode.m_UserIdx = user;
        mode.m_FuncMode = user * 10;
        ASSERT_EQ(mode.Insert(), S_OK);
    }
    CUserModeTable five;
    // Opened for user 5, the rowset holds that user's row alone.
    ASSERT_EQ(five.Open(5), S_OK);
    EXPECT_EQ(five.CountSelected(n), S_OK);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(five.m_UserIdx, 5);
    EXPECT_EQ(five.m_FuncMode, 50);
    EXPECT_EQ(five.MoveNext(), DB_S_ENDOFROWSET);
}

// Rows go in out of order, the main file is copied to the work copy, and a delete in the copy must
// leave the main file as it was.
TEST_F(TableClassTest, WorkCopyIsItsOwnFile)
{
    {
        CFavCameraTable t;
        ASSERT_EQ(t.Open(3), S_OK);
        for (int slot : {24, 0, 100, 7}) {
            t.m_Index = slot;
            SetFieldText(t.m_CamName, QStringLiteral("slot %1").arg(slot));
            ASSERT_EQ(t.Insert(), S_OK);
        }
    }
    ASSERT_EQ(CopyDatabaseFile(MainDatabasePath(false), MainDatabasePath(true), DatabasePassword()), S_OK);
    {
        CFavCameraTable work;
        // An empty statement with the work-copy flag set runs the class's default statement on the
        // copy.
        ASSERT_EQ(work.Open(3, QString(), true), S_OK);
        ASSERT_EQ(work.MoveLast(), S_OK);
        ASSERT_EQ(work.Delete(), S_OK);  // slot 100 leaves the work copy only
    }
    // A failed open yields an empty list; otherwise the INDEX values are collected in rowset order
    // from MoveFirst until a move stops returning S_OK.
    auto indexes = [](bool workCopy) {
        QList<int> seen;
        CFavCameraTable t;
        if (SUCCEEDED(t.Open(3, QString(), workCopy))) {
            for (HRESULT hr = t.MoveFirst(); hr == S_OK; hr = t.MoveNext())
                seen << t.m_Index;
        }
        return seen;
    };
    // Both lists come out in INDEX order, although the rows went in as 24, 0, 100, 7.
    EXPECT_EQ(indexes(false), (QList<int>{0, 7, 24, 100}));
    EXPECT_EQ(indexes(true), (QList<int>{0, 7, 24}));
}

TEST_F(TableClassTest, TextsAreCutToTheColumnWidthOnWrite)
{
    {
        CDbSession s;
        ASSERT_EQ(OpenDatabase(MainDatabasePath(false), DatabasePassword(), s), S_OK);
        // This table's ROT_NAME is only 5 characters wide while the record field holds 32, so the
        // cut on write follows the table, not the record.
        ASSERT_EQ(s.Execute(QStringLiteral("CREATE TABLE USERROT_9 (ROT_INDEX Long, ROT_NAME Text(5))")), S_OK);
    }
    CUserRotTable t;
    ASSERT_EQ(t.Open(9), S_OK);
    t.m_RotIndex = 1;
    SetFieldText(t.m_RotName, QStringLiteral("abcdefgh"));
    ASSERT_EQ(t.Insert(), S_OK);
    // A surrogate pair is never split.
    t.m_RotIndex = 2;
    // The emoji takes UTF-16 units 5 and 6; a cut after 5 units would split it, so it is dropped
    // whole and abcd is stored.
    SetFieldText(t.m_RotName, QStringLiteral("abcd") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("z"));
    ASSERT_EQ(t.Insert(), S_OK);
    // A record field holds its width and the terminator.
    SetFieldText(t.m_RotName, QString(40, QLatin1Char('q')));
    EXPECT_EQ(FieldText(t.m_RotName), QString(32, QLatin1Char('q')));
    EXPECT_EQ(t.m_RotName[32], 0);

    RawDb raw(MainDatabasePath(false));
    EXPECT_EQ(raw.Rows(QStringLiteral("SELECT ROT_NAME FROM USERROT_9 ORDER BY ROT_INDEX")),
              (QList<QVariantList>{{QStringLiteral("abcde")}, {QStringLiteral("abcd")}}));
}

TEST_F(TableClassTest, FailedOpensHoldNothing)
{
    CDvrTable t;
    // A statement on a missing table, or no table for a MAC text.
    EXPECT_EQ(t.Open(QStringLiteral("SELECT * FROM NO_TABLE")), DB_E_NOTABLE);
    EXPECT_FALSE(t.IsOpen());
    LONG n = -1;
    EXPECT_EQ(t.CountSelected(n), DB_E_NOTOPEN);
    EXPECT_EQ(n, 0);
    CCameraTable cam;
    // A MAC text of another form is not turned into a table name; it gives DB_E_NOTABLE, just as a
    // well-formed MAC without a table does.
    EXPECT_EQ(cam.Open(QStringLiteral("00A1B2' OR 1")), DB_E_NOTABLE);
    EXPECT_EQ(cam.Open(QStringLiteral("0A1B2C")), DB_E_NOTABLE);  // valid form, no such table
    // Not a whole-row select of one table.
    EXPECT_EQ(t.Open(QStringLiteral("SELECT INDEX FROM DVR_TABLE")), DB_E_ERRORSINCOMMAND);
    EXPECT_EQ(t.Open(QStringLiteral("UPDATE DVR_TABLE SET SENSOR = 1")), DB_E_ERRORSINCOMMAND);
    // A table with fewer columns than the record binds.
    {
        CDbSession s;
        ASSERT_EQ(OpenDatabase(MainDatabasePath(false), DatabasePassword(), s), S_OK);
        // With SAVE_AAC dropped, OPTION_TABLE has one column fewer than the ten the record binds.
        ASSERT_EQ(DropDbColumn(s, QStringLiteral("OPTION_TABLE"), QStringLiteral("SAVE_AAC")), S_OK);
    }
    COptionTable opt;
    EXPECT_EQ(opt.Open(), DB_E_BADORDINAL);
    // The work copy does not exist yet: the open fails and creates nothing.
    EXPECT_EQ(t.Open(QString(), true), DB_E_SQLITE_CANTOPEN);
    EXPECT_FALSE(QFileInfo::exists(MainDatabasePath(true)));
    // Another database password than the file's.
    SetDatabasePassword(QStringLiteral("changed"));
    EXPECT_EQ(t.Open(), DB_E_SQLITE_NOTADB);
    SetDatabasePassword(QStringLiteral("RUF8163"));

    // An open table object keeps its file from being compacted; closed, it does not.
    ASSERT_EQ(t.Open(), S_OK);
    EXPECT_EQ(CompactDatabase(MainDatabasePath(false), DatabasePassword()), DB_E_FILEINUSE);
    t.Close();
    EXPECT_EQ(CompactDatabase(MainDatabasePath(false), DatabasePassword()), S_OK);
}

TEST_F(TableClassTest, WritesReachOnlyTheRowThatWasRead)
{
    FillPoints(4);
    // INDEX 1 is the row inserted last (the highest rowid).
    CRotationPointTable a;
    // Opening on INDEX = 1 places a on that single row, with TIME 10 in the record.
    ASSERT_EQ(a.Open(4, QStringLiteral("SELECT * FROM POINT_4 WHERE INDEX = 1")), S_OK);
    ASSERT_EQ(a.m_Index, 1);
    {
        // Another object changes the row meanwhile.
        CRotationPointTable b;
        ASSERT_EQ(b.Open(4, QStringLiteral("SELECT * FROM POINT_4 WHERE INDEX = 1")), S_OK);
        b.m_Time = 222;
        ASSERT_EQ(b.SetData(), S_OK);
    }
    a.m_Time = 999;
    // a's record still holds what it read before b's write, so both the write and the delete are
    // refused.
    EXPECT_EQ(a.SetData(), DB_E_CONCURRENCYVIOLATION);
    EXPECT_EQ(a.Delete(), DB_E_CONCURRENCYVIOLATION);
    // GetData rereads the row, TIME 222, and makes it the state the next write is checked against.
    ASSERT_EQ(a.GetData(), S_OK);
    EXPECT_EQ(a.m_Time, 222);
    a.m_Time = 999;
    EXPECT_EQ(a.SetData(), S_OK);
    a.m_CamId = 5;
    EXPECT_EQ(a.SetData(), S_OK);  // its own write does not count as a change

    // The row is deleted elsewhere and its rowid goes to a new row: the old
    // reader's write must not land on the new row.
    {
        CDbSession other;
        ASSERT_EQ(OpenDatabase(MainDatabasePath(false), DatabasePassword(), other), S_OK);
        ASSERT_EQ(DeleteRows(other, QStringLiteral("SELECT * FROM POINT_4 WHERE INDEX = 1")), S_OK);
        ASSERT_EQ(other.Execute(QStringLiteral("INSERT INTO POINT_4 (INDEX, TIME) VALUES (50, 500)")), S_OK);
    }
    a.m_Time = 1;
    // The row with a's old rowid is now INDEX 50; a must neither write nor delete it, and the raw
    // read shows it untouched.
    EXPECT_EQ(a.SetData(), DB_E_CONCURRENCYVIOLATION);
    EXPECT_EQ(a.Delete(), DB_E_CONCURRENCYVIOLATION);
    RawDb raw(MainDatabasePath(false));
    EXPECT_EQ(raw.Rows(QStringLiteral("SELECT \"INDEX\", TIME FROM POINT_4 WHERE \"INDEX\" = 50")), (QList<QVariantList>{{50LL, 500LL}}));

    // A column added later is empty (NULL) in old rows; they read as 0 and can be written.
    {
        CDbSession s;
        ASSERT_EQ(OpenDatabase(MainDatabasePath(false), DatabasePassword(), s), S_OK);
        ASSERT_EQ(s.Execute(QStringLiteral("CREATE TABLE USERDVR_5 (DVR_INDEX Long, DVR_MAC Text(6))")), S_OK);
        ASSERT_EQ(s.Execute(QStringLiteral("INSERT INTO USERDVR_5 VALUES (7, '00a1b2')")), S_OK);
        // AddTableColumn adds DVR_ORDER as a 4-byte DBTYPE_I4 column, which holds NULL in the
        // existing row.
        ASSERT_EQ(AddTableColumn(s, QStringLiteral("USERDVR_5"), QStringLiteral("DVR_ORDER"), 4, DBTYPE_I4), S_OK);
    }
    CUserDvrTable u;
    ASSERT_EQ(u.Open(5), S_OK);
    // The NULL in the old row reads as 0 in the record.
    EXPECT_EQ(u.m_DvrOrder, 0);
    u.m_DvrOrder = 3;
    EXPECT_EQ(u.SetData(), S_OK);
    // raw, opened earlier, still sees this write: the NULL has become 3.
    EXPECT_EQ(raw.Rows(QStringLiteral("SELECT DVR_ORDER FROM USERDVR_5")), (QList<QVariantList>{{3LL}}));
}
