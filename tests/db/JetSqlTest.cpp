/*
 * Checks CJetSql, which turns Jet-style SQL text into statements the SQLCipher layer can run, or
 * into column-change requests. Translate is tested on whole statements: quoting of INDEX, dropping
 * the * after DELETE, date literals turned into day numbers, and column types turned into checked
 * definitions. CountStatement and DeleteStatement are tested on rewrites of a SELECT, and
 * ParseTypeName and SplitSelectAll on their own. Each case table gives input and expected output,
 * and a null output marks input that must be refused.
 */
#include "db/CJetSql.h"

#include "DbTestSupport.h"
#include "platform/COleDateTime.h"

#include <gtest/gtest.h>

namespace {

// One Translate case; `in` is also streamed into each failure message, so a failing row names
// itself.
struct Case {
    const char* in;
    const char* out;  // nullptr: the statement cannot be translated
};

}  // namespace

TEST(JetSql, TranslatesStatementsAsWritten)
{
    // INDEX is quoted when it stands as a bare name, in any case, but not inside brackets, string
    // literals or longer names such as DVR_INDEX_X; DELETE * loses its *. The #...# dates become
    // day numbers from 30 December 1899: #12/30/1899 06:00 PM# is 18/24 = 0.75, and 23:59:59 adds
    // 86399/86400 of a day to 45352. Text(n) and Binary(n) gain a length CHECK, and text also
    // gains COLLATE NOCASE. An open quote, month 13, an unknown type and blank text are refused.
    const Case cases[] = {
        {"SELECT * FROM DVR_TABLE ORDER BY INDEX ASC", "SELECT * FROM DVR_TABLE ORDER BY \"INDEX\" ASC"},
        {"Select * From POINT_3 Where index >= 5 Order by INDEX desc", "Select * From POINT_3 Where \"index\" >= 5 Order by \"INDEX\" desc"},
        // Quoted names, literals and parameter markers stay as they are.
        {"Select * From ROTATION_TABLE Where [INDEX] = 1 AND POINT_NAME = 'INDEX ''x'''", "Select * From ROTATION_TABLE Where [INDEX] = 1 AND POINT_NAME = 'INDEX ''x'''"},
        {"Select * From USERDVR_2 Where DVR_MAC = ?", "Select * From USERDVR_2 Where DVR_MAC = ?"},
        {"SELECT * FROM FAV_1 WHERE DVR_INDEX_X = 1", "SELECT * FROM FAV_1 WHERE DVR_INDEX_X = 1"},
        {"Delete * From USERDVR_7", "Delete From USERDVR_7"},
        {"delete   *   from point_2 where index >= 4 ", "delete   from point_2 where \"index\" >= 4 "},
        {"SELECT * FROM EVENT_LOG WHERE LOG_DATE BETWEEN #2024-02-29 00:00:00# AND #2024-03-01 23:59:59# ",
         "SELECT * FROM EVENT_LOG WHERE LOG_DATE BETWEEN 45351 AND 45352.999988425923 "},
        {"SELECT * FROM T WHERE D = #12/30/1899 06:00 PM#", "SELECT * FROM T WHERE D = 0.75"},
        {"ALTER TABLE T ADD COLUMN SENSOR_PORT Byte", "ALTER TABLE \"T\" ADD COLUMN \"SENSOR_PORT\" BYTE"},
        {"alter table T add NAME text(12)", "ALTER TABLE \"T\" ADD COLUMN \"NAME\" TEXT(12) COLLATE NOCASE CHECK (length(\"NAME\") <= 12)"},
        {"CREATE TABLE X (INDEX Long, NAME VarChar(8), WHEN_ DateTime, RAW Binary(3), N Short, B Byte)",
         "CREATE TABLE \"X\" (\"INDEX\" LONG, \"NAME\" TEXT(8) COLLATE NOCASE CHECK (length(\"NAME\") <= 8), \"WHEN_\" DATETIME, "
         "\"RAW\" BINARY(3) CHECK (length(\"RAW\") <= 3), \"N\" SHORT, \"B\" BYTE)"},
        {"SELECT * FROM T WHERE A = 'open", nullptr},
        {"SELECT * FROM T WHERE D = #2024-13-01#", nullptr},
        {"ALTER TABLE T ALTER COLUMN C Gizmo", nullptr},
        {"   ", nullptr},
    };
    for (const Case& c : cases) {
        const CJetSql::Result r = CJetSql::Translate(QString::fromUtf8(c.in));
        // For refused input only the error code is checked; the other result fields are not looked
        // at.
        if (!c.out) {
            EXPECT_EQ(r.hr, DB_E_ERRORSINCOMMAND) << c.in;
            continue;
        }
        EXPECT_EQ(r.hr, S_OK) << c.in;
        // Every accepted case here must come back as a plain statement, not as a column-change
        // request.
        EXPECT_EQ(r.kind, CJetSql::Kind::Statement) << c.in;
        EXPECT_EQ(r.sql, QString::fromUtf8(c.out)) << c.in;
    }
}

// For ALTER COLUMN and DROP COLUMN, Translate returns no SQL but the table, the column and, for a
// change, the parsed type: Long gives DBTYPE_I4 of 4 bytes.
TEST(JetSql, AlterAndDropColumnBecomeRebuilds)
{
    CJetSql::Result r = CJetSql::Translate(QStringLiteral("Alter table EVENT_LIST_TABLE alter column DEVICE_STATUS Long"));
    EXPECT_EQ(r.hr, S_OK);
    EXPECT_EQ(r.kind, CJetSql::Kind::AlterColumn);
    EXPECT_EQ(r.table, QStringLiteral("EVENT_LIST_TABLE"));
    EXPECT_EQ(r.column, QStringLiteral("DEVICE_STATUS"));
    EXPECT_EQ(r.type, DBTYPE_I4);
    EXPECT_EQ(r.size, 4);

    // Quoted table names and bracketed column names come back bare, so [ORDER] is returned as
    // ORDER.
    r = CJetSql::Translate(QStringLiteral("ALTER TABLE \"USERFAV_1\" DROP COLUMN [ORDER]"));
    EXPECT_EQ(r.hr, S_OK);
    EXPECT_EQ(r.kind, CJetSql::Kind::DropColumn);
    EXPECT_EQ(r.table, QStringLiteral("USERFAV_1"));
    EXPECT_EQ(r.column, QStringLiteral("ORDER"));
}

// CountStatement swaps the * for COUNT ( * ) and drops ORDER BY; DeleteStatement keeps FROM and
// WHERE under DELETE. Keywords are found only as whole words outside string literals, so
// DVR_ORDER, FROM_X and the quoted text are left alone.
TEST(JetSql, CountAndDeleteRewrites)
{
    struct Rewrite {
        const char* in;
        const char* count;   // nullptr: not countable
        const char* remove;  // nullptr: nothing runs
    };
    const Rewrite cases[] = {
        {"SELECT * FROM DVR_TABLE ORDER BY INDEX ASC", "SELECT COUNT ( * ) FROM DVR_TABLE", "DELETE FROM DVR_TABLE"},
        {"Select * From POINT_3 Where INDEX >= 5 Order by INDEX desc", "Select COUNT ( * ) From POINT_3 Where \"INDEX\" >= 5",
         "DELETE From POINT_3 Where \"INDEX\" >= 5"},
        // Column names that contain ORDER, SELECT or FROM are names, not keywords.
        {"SELECT * FROM USERDVR_1 WHERE DVR_ORDER > 2 ORDER BY DVR_ORDER ASC, DVR_INDEX ASC",
         "SELECT COUNT ( * ) FROM USERDVR_1 WHERE DVR_ORDER > 2", "DELETE FROM USERDVR_1 WHERE DVR_ORDER > 2"},
        {"SELECT * FROM T WHERE NAME = 'select x from y order by z' AND FROM_X = ?",
         "SELECT COUNT ( * ) FROM T WHERE NAME = 'select x from y order by z' AND FROM_X = ?",
         "DELETE FROM T WHERE NAME = 'select x from y order by z' AND FROM_X = ?"},
        {"Delete * From USERDVR_4", nullptr, "Delete From USERDVR_4"},
        {"UPDATE T SET A = 1", nullptr, nullptr},
    };
    for (const Rewrite& c : cases) {
        const CJetSql::Result count = CJetSql::CountStatement(QString::fromUtf8(c.in));
        if (c.count) {
            EXPECT_EQ(count.hr, S_OK) << c.in;
            EXPECT_EQ(count.sql, QString::fromUtf8(c.count)) << c.in;
        } else {
            // Anything not countable, here an UPDATE, must fail with a negative HRESULT; this test
            // does not fix which code.
            EXPECT_LT(count.hr, 0) << c.in;
        }
        // run starts true so the UPDATE case shows that DeleteStatement cleared it, while it still
        // returns S_OK.
        bool run = true;
        const CJetSql::Result del = CJetSql::DeleteStatement(QString::fromUtf8(c.in), &run);
        EXPECT_EQ(del.hr, S_OK) << c.in;
        EXPECT_EQ(run, c.remove != nullptr) << c.in;
        if (c.remove) {
            EXPECT_EQ(del.sql, QString::fromUtf8(c.remove)) << c.in;
        }
    }
}

// Text without a size means 255 characters; a size on Long, a zero text width and an unknown name
// such as Blob are refused.
TEST(JetSql, TypeNamesAndSelectAllSplit)
{
    struct TypeCase {
        const char* text;
        DBTYPE type;
        int size;
    };
    const TypeCase types[] = {
        {"Long", DBTYPE_I4, 4},         {"INTEGER", DBTYPE_I4, 4},   {"Short", DBTYPE_I2, 2},        {"Byte", DBTYPE_UI1, 1},
        {"DATETIME", DBTYPE_DATE, 8},   {"TEXT(32)", DBTYPE_WSTR, 32}, {"Text", DBTYPE_WSTR, 255},  {"BINARY(256)", DBTYPE_BYTES, 256},
        {"Long(4)", 0, 0},              {"Text(0)", 0, 0},           {"Blob", 0, 0},
    };
    for (const TypeCase& t : types) {
        DBTYPE type = 0;
        int size = 0;
        EXPECT_EQ(CJetSql::ParseTypeName(QString::fromUtf8(t.text), &type, &size), t.type != 0) << t.text;
        if (t.type != 0) {
            EXPECT_EQ(type, t.type) << t.text;
            EXPECT_EQ(size, t.size) << t.text;
        }
    }

    // SplitSelectAll accepts only SELECT * of one table. It returns the bare table name and the
    // text from FROM onwards, and it refuses column lists, comma lists and JOINs.
    QString table, from;
    EXPECT_TRUE(CJetSql::SplitSelectAll(QStringLiteral("SELECT * FROM \"FAV_3\" ORDER BY \"INDEX\" ASC"), &table, &from));
    EXPECT_EQ(table, QStringLiteral("FAV_3"));
    EXPECT_EQ(from, QStringLiteral("FROM \"FAV_3\" ORDER BY \"INDEX\" ASC"));
    EXPECT_FALSE(CJetSql::SplitSelectAll(QStringLiteral("SELECT INDEX FROM T"), &table, &from));
    EXPECT_FALSE(CJetSql::SplitSelectAll(QStringLiteral("SELECT * FROM A, B"), &table, &from));
    EXPECT_FALSE(CJetSql::SplitSelectAll(QStringLiteral("SELECT * FROM A JOIN B ON A.X = B.X"), &table, &from));
}
