// Runs the real program: bad data folders and profiles end it with a message,
// and a second start hands over to the first and ends.
#include "platform/AppFolder.h"

#include "TestUtil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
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

TEST(Startup, FirstStartMakesFoldersAndSecondStartEnds)
{
    Env e;
    QProcess first;
    e.Start(first);
    const QString home = e.root.path() + "/home/";
    // The first instance is up once its folders exist and it listens.
    ASSERT_TRUE(WaitUntil([&] {
        return QDir(home + "Snapshot").exists() && QDir(home + "Language").exists() && QDir(home + "Update").exists()
            && !QDir(e.root.path() + "/runtime").entryList(QDir::System | QDir::Files).isEmpty();
    }, 20000));
    QThread::msleep(300);

    QProcess second;
    e.Start(second);
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    first.terminate();
    if (!first.waitForFinished(10000))
        first.kill();
}
