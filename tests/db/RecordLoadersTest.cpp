/*
 * Checks the RecordLoaders functions, which read a single name or number by key from the main
 * database file or its work copy. SetUp builds both files through NewDatabase and then fills them
 * through the table classes, with values that differ between the two so each case shows which file
 * was read. Each case gives a label, a call wrapped in a QVariant and the expected result: the
 * value, an empty string for a name not found, or -1 for a rotation not found. A second test
 * removes tables and then the main file to reach the not-found path.
 */
#include "db/RecordLoaders.h"

#include "db/DbTables.h"

#include "DbTestSupport.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

class RecordLoadersTest : public DbTest {
protected:
    void SetUp() override
    {
        // The base SetUp must run first: it points the data folder at this test's own directory
        // and sets the password that NewDatabase and the table classes use.
        DbTest::SetUp();
        // The main file: two DVRs (one with a lower-case MAC and a camera
        // table), a favourite, rotations sharing a name and one with an
        // apostrophe.
        NewDatabase(QLatin1String(MAIN_DB_FILE), [](CDbSession& s) {
            ASSERT_TRUE(CreateDvrTable(s));
            ASSERT_TRUE(CreateFavoriteTable(s));
            ASSERT_TRUE(CreateRotationTable(s));
            ASSERT_TRUE(CreateCameraTable(s, QStringLiteral("00A1B2")));
        });
        // DVR 4 keeps its MAC in lower case while its camera table is named in upper case, so the
        // loaders have to bring the two together; DVR 9 gets no camera table.
        AddDvr(false, 4, "Gate", "00a1b2", "North");
        AddDvr(false, 9, "Yard", "0C0D0E", "South");
        AddFavorite(false, 2, "Lobby cams");
        AddRotation(false, 5, "Night");
        // Rotation 8 goes in before rotation 1 under the same name, Day; the expected 8 below
        // shows that FindRotationByName returns the earlier insert, not the lowest INDEX.
        AddRotation(false, 8, "Day");
        AddRotation(false, 1, "Day");
        AddRotation(false, 3, "Joe's round");
        AddCamera(QStringLiteral("00A1B2"), 0, "Door");
        AddCamera(QStringLiteral("00A1B2"), 3, "Till");

        // The work copy differs where the flag matters.
        NewDatabase(QLatin1String(WORK_DB_FILE), [](CDbSession& s) {
            ASSERT_TRUE(CreateDvrTable(s));
            ASSERT_TRUE(CreateFavoriteTable(s));
            ASSERT_TRUE(CreateRotationTable(s));
        });
        // The work copy reuses INDEX values from the main file with another name, MAC and group,
        // so each result shows which file was read.
        AddDvr(true, 4, "Gate (edited)", "AABBCC", "West");
        AddFavorite(true, 2, "Lobby (edited)");
        AddRotation(true, 5, "Night (edited)");
    }

    // Inserts one row into a fixed table of the main file or work copy.
    template <class Table, class Fill>
    static void Add(bool workCopy, Fill fill)
    {
        // An empty statement makes Open use the class's own statement on the file chosen by
        // workCopy.
        Table t;
        ASSERT_EQ(t.Open(QString(), workCopy), S_OK);
        // The record is cleared before fill, so fields the caller leaves unset are inserted as
        // zeros rather than values left over from opening on an existing row.
        t.Rec() = {};
        fill(t);
        ASSERT_EQ(t.Insert(), S_OK);
    }
    static void AddDvr(bool workCopy, int index, const char* name, const char* mac, const char* group)
    {
        Add<CDvrTable>(workCopy, [&](CDvrTable& t) {
            t.m_Index = index;
            SetFieldText(t.m_DvrName, QString::fromUtf8(name));
            SetFieldText(t.m_DvrMac, QString::fromUtf8(mac));
            SetFieldText(t.m_DvrGroup, QString::fromUtf8(group));
        });
    }
    static void AddFavorite(bool workCopy, int index, const char* name)
    {
        Add<CFavoriteTable>(workCopy, [&](CFavoriteTable& t) {
            t.m_Index = index;
            SetFieldText(t.m_FavName, QString::fromUtf8(name));
        });
    }
    static void AddRotation(bool workCopy, int index, const char* name)
    {
        Add<CRotationTable>(workCopy, [&](CRotationTable& t) {
            t.m_Index = index;
            SetFieldText(t.m_PointName, QString::fromUtf8(name));
        });
    }
    static void AddCamera(const QString& mac, int index, const char* name)
    {
        CCameraTable t;
        // Open(mac) reaches the camera table of that MAC in the main file; this helper has no
        // work-copy flag.
        ASSERT_EQ(t.Open(mac), S_OK);
        t.Rec() = CameraRecord{};
        t.m_Index = index;
        SetFieldText(t.m_CameraName, QString::fromUtf8(name));
        ASSERT_EQ(t.Insert(), S_OK);
    }
};

// load returns a QVariant so string and integer loaders fit one table; expected holds an empty
// QString for a name not found and -1 for a rotation not found.
struct LoaderCase {
    const char* what;
    std::function<QVariant()> load;
    QVariant expected;
};

}  // namespace

TEST_F(RecordLoadersTest, FoundAndNotFoundResults)
{
    const QString none;
    // LoadCameraName takes the camera INDEX first and the DVR INDEX second: (3, 4) finds DVR 4,
    // its MAC 00a1b2, table CAMERA_00A1B2 and camera 3, Till. A MAC text not of MAC form and a
    // rotation name written as SQL find nothing, while the name with an apostrophe finds its row.
    const LoaderCase cases[] = {
        {"DVR name", [] { return QVariant(LoadDvrName(4)); }, QStringLiteral("Gate")},
        {"DVR name, work copy", [] { return QVariant(LoadDvrName(4, true)); }, QStringLiteral("Gate (edited)")},
        {"DVR name, no such INDEX", [] { return QVariant(LoadDvrName(5)); }, none},
        {"DVR MAC stored in lower case", [] { return QVariant(LoadDvrMac(4)); }, QStringLiteral("00A1B2")},
        {"DVR MAC, no such INDEX", [] { return QVariant(LoadDvrMac(77)); }, none},
        {"DVR group", [] { return QVariant(LoadDvrGroup(9)); }, QStringLiteral("South")},
        {"DVR group, work copy", [] { return QVariant(LoadDvrGroup(4, true)); }, QStringLiteral("West")},
        {"favourite name", [] { return QVariant(LoadFavoriteName(2)); }, QStringLiteral("Lobby cams")},
        {"favourite name, work copy", [] { return QVariant(LoadFavoriteName(2, true)); }, QStringLiteral("Lobby (edited)")},
        {"favourite name, no such INDEX", [] { return QVariant(LoadFavoriteName(3)); }, none},
        {"camera name through the DVR", [] { return QVariant(LoadCameraName(3, 4)); }, QStringLiteral("Till")},
        {"camera name, no such camera", [] { return QVariant(LoadCameraName(1, 4)); }, none},
        {"camera name, DVR without camera table", [] { return QVariant(LoadCameraName(0, 9)); }, none},
        {"camera name, no such DVR", [] { return QVariant(LoadCameraName(0, 12)); }, none},
        {"camera name by lower-case MAC", [] { return QVariant(LoadCameraNameByMac(0, QStringLiteral("00a1b2"))); }, QStringLiteral("Door")},
        {"camera name, MAC text of another form", [] { return QVariant(LoadCameraNameByMac(0, QStringLiteral("00A1B2 OR 1=1"))); }, none},
        {"camera name, work copy has no camera table", [] { return QVariant(LoadCameraNameByMac(0, QStringLiteral("00A1B2"), true)); }, none},
        {"rotation name", [] { return QVariant(LoadRotationName(5)); }, QStringLiteral("Night")},
        {"rotation name, work copy", [] { return QVariant(LoadRotationName(5, true)); }, QStringLiteral("Night (edited)")},
        {"rotation name, no such INDEX", [] { return QVariant(LoadRotationName(2)); }, none},
        {"rotation by name", [] { return QVariant(FindRotationByName(QStringLiteral("Night"))); }, 5},
        {"rotation by a name two share: the first delivered", [] { return QVariant(FindRotationByName(QStringLiteral("Day"))); }, 8},
        {"rotation by a name with an apostrophe", [] { return QVariant(FindRotationByName(QStringLiteral("Joe's round"))); }, 3},
        {"rotation by a name no rotation has", [] { return QVariant(FindRotationByName(QStringLiteral("Dusk"))); }, -1},
        {"rotation by a name that is SQL", [] { return QVariant(FindRotationByName(QStringLiteral("x' OR '1'='1"))); }, -1},
        {"rotation by name, work copy", [] { return QVariant(FindRotationByName(QStringLiteral("Day"), true)); }, -1},
    };
    // Each failure carries its case label, since all cases run in one test.
    for (const LoaderCase& c : cases)
        EXPECT_EQ(c.load(), c.expected) << c.what;
}

// Missing tables and a missing file must give the same results as a missing row, not an error.
TEST_F(RecordLoadersTest, MissingTableOrFileGivesTheNotFoundResult)
{
    CDbSession s;
    ASSERT_EQ(OpenDatabase(Path(QLatin1String(WORK_DB_FILE)), DatabasePassword(), s), S_OK);
    // Only the DVR and rotation tables go. The favourite table stays, so its load below shows the
    // work copy itself is still read.
    ASSERT_EQ(DropDbTable(s, QLatin1String(DVR_TABLE)), S_OK);
    ASSERT_EQ(DropDbTable(s, QLatin1String(ROTATION_TABLE)), S_OK);
    CloseDatabase(s);
    EXPECT_EQ(LoadDvrName(4, true), QString());
    EXPECT_EQ(LoadDvrMac(4, true), QString());
    EXPECT_EQ(FindRotationByName(QStringLiteral("Night (edited)"), true), -1);
    EXPECT_EQ(LoadFavoriteName(2, true), QStringLiteral("Lobby (edited)"));

    // With the main file gone, every main-file loader gives its not-found result.
    ASSERT_TRUE(QFile::remove(Path(QLatin1String(MAIN_DB_FILE))));
    EXPECT_EQ(LoadDvrName(4), QString());
    EXPECT_EQ(LoadCameraName(0, 4), QString());
    EXPECT_EQ(LoadRotationName(5), QString());
    EXPECT_EQ(FindRotationByName(QStringLiteral("Night")), -1);
    // The loaders must not create the main file again when it is missing.
    EXPECT_FALSE(QFile::exists(Path(QLatin1String(MAIN_DB_FILE))));
}
