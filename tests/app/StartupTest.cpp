// Runs the real program: bad data folders and profiles end it with a message,
// and a second start hands over to the first and ends.
#include "platform/AppFolder.h"
#include "platform/CSingleInstance.h"

#include "TestUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Env {
    QTemporaryDir root;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();

    Env()
    {
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("KUV_HOME", root.path() + "/home");
        env.insert("XDG_CONFIG_HOME", root.path() + "/config");
        QDir().mkpath(root.path() + "/runtime");
        env.insert("XDG_RUNTIME_DIR", root.path() + "/runtime");
    }

    void Start(QProcess& p) const
    {
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KUV_BINARY), {});
        ASSERT_TRUE(p.waitForStarted(5000));
    }
};

}  // namespace

TEST(Startup, UnusableDataFolderOrProfileEndsWithAMessage)
{
    struct Case { const char* what; std::function<void(Env&)> prepare; const char* says; };
    const Case cases[] = {
        {"data folder under a plain file", [](Env& env) { env.env.insert("KUV_HOME", env.root.path() + "/file/home"); }, "data folder"},
        {"profile that is not a file", [](Env& env) { QDir().mkpath(env.root.path() + "/config/VELQUOR/ZELMO.ini"); }, "ZELMO.ini"},
        {"an administrator password the login cannot take", [](Env& env) { env.env.insert("KUV_ADMIN_PASSWORD", "123456789"); },
         "KUV_ADMIN_PASSWORD must hold 1 to 8 characters"},
    };
    for (const Case& c : cases) {
        Env env;
        QFile f(env.root.path() + "/file");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        c.prepare(env);
        QProcess p;
        env.Start(p);
        ASSERT_TRUE(p.waitForFinished(20000)) << c.what;
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << c.what;
        EXPECT_NE(p.exitCode(), 0) << c.what;
        EXPECT_TRUE(QString::fromLocal8Bit(p.readAllStandardError()).contains(c.says)) << c.what;
    }
}

namespace {

// What the sqlcipher command-line client prints for a query on a file keyed
// with the built-in database password.
QString Query(const QString& path, const QString& sql)
{
    QProcess cli;
    cli.start(QStringLiteral("sqlcipher"), {path});
    if (!cli.waitForStarted(5000))
        return QStringLiteral("<no sqlcipher>");
    cli.write(("PRAGMA key = 'RUF8163';\n" + sql + ";\n").toUtf8());
    cli.closeWriteChannel();
    cli.waitForFinished(10000);
    return QString::fromUtf8(cli.readAllStandardOutput()).trimmed();
}

// A first start that prepares the data folder, stopped once it wrote its start row.
void FirstStartAndStop(const Env& e, const QString& log)
{
    QProcess first;
    e.Start(first);
    ASSERT_TRUE(WaitUntil([&] { return FileExists(log) && Query(log, "SELECT count(*) FROM KUV_LOG_TABLE WHERE LOG_TYPE = 'NDVS_____'") == "1"; },
                          30000));
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(20000));
}

}  // namespace

TEST(Startup, FirstStartPreparesEverythingAndExitsCleanly)
{
    if (QStandardPaths::findExecutable("sqlcipher").isEmpty())
        GTEST_SKIP() << "sqlcipher command-line client not installed";
    Env e;
    QProcess first;
    e.Start(first);
    const QString home = e.root.path() + "/home/";
    const QString log = home + "KUVLOG.MDB";
    // The first instance is up once it wrote its start row.
    ASSERT_TRUE(WaitUntil([&] { return FileExists(log) && Query(log, "SELECT count(*) FROM KUV_LOG_TABLE WHERE LOG_TYPE = 'NDVS_____'") == "1"; },
                          30000));
    for (const char* sub : {"Snapshot", "Language", "Update"})
        EXPECT_TRUE(QDir(home + sub).exists()) << sub;
    // Each file holds its tables, read by the command-line client with the password.
    const QString tables = "SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name)";
    EXPECT_EQ(Query(log, tables), "KUV_LOG_TABLE");
    EXPECT_EQ(Query(home + "KUVDVRDB.MDB", tables),
              "DVREVENT_TABLE DVR_TABLE FAVORITE_TABLE OPTION_TABLE ROTATION_TABLE USER_MODE_TABLE USER_TABLE");
    EXPECT_EQ(Query(home + "KUVEVENT.MDB", tables), "EVENT_LIST_TABLE");
    EXPECT_EQ(Query(home + "KUVDVRDB.MDB", "SELECT USER_ID, USER_NAME, USER_LEVEL FROM USER_TABLE"), "admin|KUV Administrator|1");
    // The offscreen platform's only screen is the primary one.
    EXPECT_EQ(Query(home + "KUVDVRDB.MDB", "SELECT MAIN, EVENT, EXT1, EXT2, ROT0, ROT1, ROT2 FROM USER_TABLE"), "0|0|-1|-1|-1|-1|-1");
    EXPECT_EQ(Query(home + "KUVDVRDB.MDB", "SELECT count(*) FROM OPTION_TABLE"), "1");
    EXPECT_EQ(Query(home + "KUVEVENT.MDB", "SELECT count(*) FROM EVENT_LIST_TABLE"), "0");
    EXPECT_EQ(Query(log, "SELECT LOG_TYPE, LOG_DESC, LOG_REMARK FROM KUV_LOG_TABLE ORDER BY rowid"),
              "NDV___G__|Create database file|KUVDVRDB.MDB\n"
              "NDV___G__|Create database file|KUVEVENT.MDB\n"
              "NDVS_____|ZELMO start|");

    // A second start while the first runs ends at once, with no row of its own.
    QProcess second;
    e.Start(second);
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(QString::fromLocal8Bit(second.readAllStandardError()).contains("KUV:"));  // no message of its own
    EXPECT_EQ(first.state(), QProcess::Running);

    // A stop request ends the first one through its normal shut-down.
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(20000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_EQ(Query(log, "SELECT LOG_TYPE, LOG_DESC, LOG_ID FROM KUV_LOG_TABLE WHERE LOG_TYPE LIKE 'NDV%' ORDER BY rowid"),
              "NDV___G__|Create database file|\n"
              "NDV___G__|Create database file|\n"
              "NDVS_____|ZELMO start|\n"
              "NDVX_____|ZELMO exit|");
}

// A stop request while a user is logged in ends the program too: the exit
// password guards the operator's Exit, not the end of the session.
TEST(Startup, AStopRequestEndsTheProgramWhileAUserIsLoggedIn)
{
    if (QStandardPaths::findExecutable("sqlcipher").isEmpty())
        GTEST_SKIP() << "sqlcipher command-line client not installed";
    Env e;
    const QString home = e.root.path() + "/home/";
    const QString log = home + "KUVLOG.MDB";
    const QString main = home + "KUVDVRDB.MDB";
    FirstStartAndStop(e, log);
    // The administrator logs in by himself at the next start.
    Query(main, "UPDATE USER_TABLE SET USER_LEVEL = USER_LEVEL | 4; UPDATE OPTION_TABLE SET AUTOLOGON = 1");
    QProcess second;
    e.Start(second);
    ASSERT_TRUE(WaitUntil([&] { return Query(log, "SELECT count(*) FROM KUV_LOG_TABLE WHERE LOG_DESC = 'ZELMO login'") == "1"; }, 30000));
    second.terminate();
    ASSERT_TRUE(second.waitForFinished(20000)) << "still running after the stop request";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(Query(log, "SELECT count(*) FROM KUV_LOG_TABLE WHERE LOG_DESC = 'ZELMO exit'"), "2");
    // Logged out as at an automatic exit: no longer marked logged in.
    EXPECT_EQ(Query(log, "SELECT count(*) FROM KUV_LOG_TABLE WHERE LOG_DESC = 'ZELMO logout'"), "1");
    EXPECT_EQ(Query(main, "SELECT USER_LEVEL FROM USER_TABLE"), "5");
}

namespace {

// The process has the file open.
bool HoldsOpen(qint64 pid, const QString& path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System))
        if (fd.symLinkTarget() == target)
            return true;
    return false;
}

}  // namespace

// A stop request that comes while the program starts (here: while it waits
// for its operation log, which another program holds) ends it through its
// normal shut-down once it is up: its start row has its exit row.
TEST(Startup, AStopRequestWhileTheProgramStartsEndsItThroughItsShutDown)
{
    if (QStandardPaths::findExecutable("sqlcipher").isEmpty())
        GTEST_SKIP() << "sqlcipher command-line client not installed";
    Env e;
    const QString log = e.root.path() + "/home/KUVLOG.MDB";
    FirstStartAndStop(e, log);
    QProcess holder;
    holder.start(QStringLiteral("sqlcipher"), {log});
    ASSERT_TRUE(holder.waitForStarted(5000));
    holder.write("PRAGMA key = 'RUF8163';\nBEGIN EXCLUSIVE;\nSELECT 'held';\n");
    QByteArray said;
    ASSERT_TRUE(WaitUntil([&] { return (said += holder.readAllStandardOutput()).contains("held"); }, 20000));

    QProcess second;
    e.Start(second);
    ASSERT_TRUE(WaitUntil([&] { return HoldsOpen(second.processId(), log); }, 20000));
    second.terminate();
    holder.write("COMMIT;\n");
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(10000));
    ASSERT_TRUE(second.waitForFinished(20000)) << "still running after the stop request";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(Query(log, "SELECT LOG_DESC FROM KUV_LOG_TABLE WHERE LOG_TYPE LIKE 'NDV%' ORDER BY rowid"),
              "Create database file\nCreate database file\nZELMO start\nZELMO exit\nZELMO start\nZELMO exit");
}

// The start shows the window first and compacts behind it: a file of an
// older version with much free space is still as it was when the window
// first answers, and is compacted (owner-only, no copy left) a little later.
TEST(Startup, TheDatabaseFilesAreCompactedBehindTheWindow)
{
    if (QStandardPaths::findExecutable("sqlcipher").isEmpty())
        GTEST_SKIP() << "sqlcipher command-line client not installed";
    Env e;
    const QString home = e.root.path() + "/home/";
    const QString log = home + "KUVLOG.MDB";
    const QString events = home + "KUVEVENT.MDB";
    FirstStartAndStop(e, log);
    Query(events, "PRAGMA auto_vacuum = NONE; VACUUM; CREATE TABLE FILLER (X TEXT); "
                  "WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < 3999) "
                  "INSERT INTO FILLER SELECT printf('%.1000d', x) FROM n; DROP TABLE FILLER");
    const qint64 bloated = QFileInfo(events).size();
    ASSERT_GT(Query(events, "PRAGMA freelist_count").toInt(), 3000);

    QProcess second;
    e.Start(second);
    qputenv("XDG_RUNTIME_DIR", e.env.value("XDG_RUNTIME_DIR").toUtf8());
    CSingleInstance probe;
    ASSERT_TRUE(WaitUntil([&] { return probe.BringRunningToFront(1000); }, 30000));
    EXPECT_EQ(QFileInfo(events).size(), bloated) << "nothing compacted in front of the window";
    EXPECT_TRUE(WaitUntil([&] { return QFileInfo(events).size() < bloated / 4; }, 30000));
    EXPECT_EQ(Query(events, "PRAGMA freelist_count"), "0");
    EXPECT_EQ(Query(events, "PRAGMA auto_vacuum"), "2") << "gives free pages back in place from now on";
    EXPECT_EQ(QFileInfo(events).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    EXPECT_FALSE(QFileInfo::exists(home + "KUVEVENT_cmp.MDB"));
    second.terminate();
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 0);
}
