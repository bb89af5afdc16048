/*
 * Checks the profile store against a real INI file in a temporary folder. Values of three kinds
 * are written, read back through a fresh object and found in the raw text. The recent-file list
 * keeps four entries, newest first. CheckProfile tells a missing file from a malformed or
 * unreadable one. SetUp points QSettings' user-scope INI path at each test's own folder, so
 * ProfilePath is where CProfile is expected to write.
 */
#include "platform/CProfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Must run before any CProfile is built, so that user-scope INI files land in the
        // temporary folder and not in the user's own settings.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    }

    // The folder and file name that FileName must report, checked in the first test.
    QString ProfilePath() const { return dir.path() + "/VELQUOR/ZELMO.ini"; }

    void WriteRaw(const QByteArray& content)
    {
        // The folder may not exist yet, because nothing has been written; without it the open
        // below fails.
        QDir().mkpath(QFileInfo(ProfilePath()).path());
        QFile file(ProfilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QByteArray ReadRaw() const
    {
        QFile file(ProfilePath());
        // A missing or unopenable file reads as empty, which the comparisons below count on.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
};
}  // namespace

TEST_F(ProfileTest, ValuesSurviveInTheIniFileUnderVelquorZelmo)
{
    // Seven bytes including a NUL and 0xFF; the length is given explicitly, because the literal's
    // embedded NUL would otherwise end it after the first byte.
    const QByteArray blob("\x00\x01\xFF\x7F" "abc", 7);
    {
        CProfile profile;
        EXPECT_EQ(profile.FileName(), ProfilePath());
        EXPECT_TRUE(profile.WriteProfileInt("Settings", "Volume", -42));
        EXPECT_TRUE(profile.WriteProfileString("Settings", "DownloadFolder", "/data/clips ü"));
        EXPECT_TRUE(profile.WriteProfileBinary("Settings", "PrintSetup", blob));
    }
    // The raw text is read only after the writing object has been destroyed.
    const QByteArray raw = ReadRaw();
    EXPECT_TRUE(raw.contains("[Settings]"));
    EXPECT_TRUE(raw.contains("Volume=-42"));

    CProfile profile;
    EXPECT_EQ(profile.GetProfileInt("Settings", "Volume", 7), -42);
    EXPECT_EQ(profile.GetProfileString("Settings", "DownloadFolder", "x"), "/data/clips ü");
    QByteArray read;
    EXPECT_TRUE(profile.GetProfileBinary("Settings", "PrintSetup", &read));
    EXPECT_EQ(read, blob);

    // Missing values and text that is no number give the defaults.
    EXPECT_EQ(profile.GetProfileInt("Settings", "Missing", 7), 7);
    EXPECT_EQ(profile.GetProfileString("Other", "Missing", "dflt"), "dflt");
    // Seeded so the failed read below can be seen to leave its output alone.
    read = "untouched";
    EXPECT_FALSE(profile.GetProfileBinary("Settings", "Missing", &read));
    EXPECT_EQ(read, "untouched");
    // The key now holds text that is no number, so the integer read falls back to its default.
    EXPECT_TRUE(profile.WriteProfileString("Settings", "Volume", "loud"));
    EXPECT_EQ(profile.GetProfileInt("Settings", "Volume", 7), 7);
}

TEST_F(ProfileTest, RecentFilesKeepTheFourNewestFirst)
{
    {
        CProfile profile;
        // Five names into four slots: /a.zb3, the oldest, falls off.
        for (const char* name : {"/a.zb3", "/b.zb3", "/c.zb3", "/d.zb3", "/e.zb3"})
            EXPECT_TRUE(profile.AddRecentFile(name));
        EXPECT_EQ(profile.RecentFiles(), QStringList({"/e.zb3", "/d.zb3", "/c.zb3", "/b.zb3"}));

        // Opening a listed file again moves it to the front, no duplicate.
        EXPECT_TRUE(profile.AddRecentFile("/c.zb3"));
        // Entries that were ahead of the moved one each shift back by one.
        EXPECT_EQ(profile.RecentFiles(), QStringList({"/c.zb3", "/e.zb3", "/d.zb3", "/b.zb3"}));

        // Index 1 is /e.zb3, leaving c, d, b; index 3 is then past the end of three entries.
        EXPECT_TRUE(profile.RemoveRecentFile(1));
        EXPECT_FALSE(profile.RemoveRecentFile(3));
        EXPECT_FALSE(profile.RemoveRecentFile(-1));
        EXPECT_FALSE(profile.AddRecentFile(QString()));
    }
    // Stored as File1..File4 of "Recent File List"; the freed slot is gone.
    QSettings raw(ProfilePath(), QSettings::IniFormat);
    raw.beginGroup("Recent File List");
    EXPECT_EQ(raw.value("File1").toString(), "/c.zb3");
    EXPECT_EQ(raw.value("File2").toString(), "/d.zb3");
    EXPECT_EQ(raw.value("File3").toString(), "/b.zb3");
    EXPECT_FALSE(raw.contains("File4"));
    EXPECT_EQ(CProfile().RecentFiles(), QStringList({"/c.zb3", "/d.zb3", "/b.zb3"}));
}

TEST_F(ProfileTest, CheckAcceptsMissingAndRejectsUnreadableOrMalformed)
{
    QString error;
    // On a first start there is no file, and that counts as a good profile.
    EXPECT_TRUE(CProfile().CheckProfile(&error));  // first start: no file yet

    WriteRaw("[Settings]\nVolume=3\n");
    EXPECT_TRUE(CProfile().CheckProfile(&error));

    // The section header lacks its closing bracket.
    const QByteArray malformed = "[Settings\nVolume=3\n";
    WriteRaw(malformed);
    {
        CProfile profile;
        EXPECT_FALSE(profile.CheckProfile(&error));
        EXPECT_TRUE(error.contains(ProfilePath())) << error.toStdString();
        EXPECT_TRUE(error.contains("malformed")) << error.toStdString();
        // A damaged profile is left as it is for the operator to look at.
        EXPECT_FALSE(profile.WriteProfileInt("Settings", "Volume", 4));
        // Writes of every kind are refused, and the file below stays byte for byte as written.
        EXPECT_FALSE(profile.AddRecentFile("/a.zb3"));
    }
    EXPECT_EQ(ReadRaw(), malformed);

    // A folder where the file should be cannot be read (holds even for root).
    ASSERT_TRUE(QFile::remove(ProfilePath()));
    // A folder at the file's own path.
    ASSERT_TRUE(QDir().mkpath(ProfilePath()));
    error.clear();
    EXPECT_FALSE(CProfile().CheckProfile(&error));
    EXPECT_TRUE(error.startsWith("Cannot read the profile")) << error.toStdString();
}
