/*
 * These tests check how the app folder is located and created. GetAppFolder follows KUV_HOME as an
 * absolute path with exactly one trailing slash, and falls back to a fixed default when the
 * variable is unset. EnsureAppFolder creates missing parent folders, and when it fails it returns
 * false with the failing path in its error. Each test that changes KUV_HOME holds a HomeGuard, so
 * the variable is restored when the test leaves.
 */
#include "platform/AppFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Captures KUV_HOME and whether it was set at construction. The destructor puts back the old value
// or unsets the variable, so a test's change can't leak into later tests, even when an assertion
// ends the test early.
struct HomeGuard {
    QByteArray saved = qgetenv("KUV_HOME");
    bool had = qEnvironmentVariableIsSet("KUV_HOME");
    ~HomeGuard() { had ? qputenv("KUV_HOME", saved) : qunsetenv("KUV_HOME"); }
};
}  // namespace

TEST(AppFolder, FollowsKuvHomeWithTrailingSlash)
{
    HomeGuard guard;
    QTemporaryDir dir;
    qputenv("KUV_HOME", dir.path().toUtf8());
    EXPECT_EQ(GetAppFolder(), QDir(dir.path()).absolutePath() + "/");
    // A path that already ends in a slash must not gain a second one.
    qputenv("KUV_HOME", (dir.path() + "/").toUtf8());
    EXPECT_EQ(GetAppFolder(), QDir(dir.path()).absolutePath() + "/");

    qunsetenv("KUV_HOME");
    EXPECT_TRUE(GetAppFolder().endsWith("/VELQUOR/ZELMO/"));
}

TEST(AppFolder, EnsureCreatesOrReportsUnwritable)
{
    HomeGuard guard;
    QTemporaryDir dir;
    qputenv("KUV_HOME", (dir.path() + "/nested/data").toUtf8());
    QString error;
    EXPECT_TRUE(EnsureAppFolder(&error)) << error.toStdString();
    EXPECT_TRUE(FileExists(dir.path() + "/nested/data"));

    // A plain file where the folder should be cannot become a folder.
    QFile blocker(dir.path() + "/blocker");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("KUV_HOME", (dir.path() + "/blocker/data").toUtf8());
    EXPECT_FALSE(EnsureAppFolder(&error));
    // The error message names the path that could not be made.
    EXPECT_TRUE(error.contains("blocker"));
}

TEST(AppFolder, FileExistsCountsFoldersAndRejectsEmpty)
{
    QTemporaryDir dir;
    EXPECT_TRUE(FileExists(dir.path()));
    EXPECT_FALSE(FileExists(dir.path() + "/missing"));
    // A null QString counts as missing, not as the current folder.
    EXPECT_FALSE(FileExists(QString()));
}
