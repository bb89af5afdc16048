#include "platform/CSingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QElapsedTimer>
#include <QProcess>
#include <QSysInfo>
#include <QUuid>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {
// Each test uses names of its own, so runs never meet the real program.
struct Names {
    QString guid = QUuid::createUuid().toString();
    QString lock = "KUV-test-" + guid;
};

// Runs a second start's request on a thread of its own while this (UI) thread
// keeps its event loop going, as the first instance's would.
bool BringToFrontFromOtherThread(CSingleInstance& second, int timeoutMs = 2000)
{
    std::atomic<bool> done = false;
    bool result = false;
    std::thread worker([&] {
        result = second.BringRunningToFront(timeoutMs);
        done = true;
    });
    const QDeadlineTimer deadline(10000);
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    return result;
}
}  // namespace

TEST(SingleInstance, SecondStartRaisesTheFirstOnlyAfterPublish)
{
    Names names;
    CSingleInstance first(names.lock, names.guid);
    CSingleInstance second(names.lock, names.guid);
    int activations = 0;
    std::thread::id activatedOn;
    first.SetActivateHandler([&] {
        ++activations;
        activatedOn = std::this_thread::get_id();
    });

    ASSERT_TRUE(first.TryAcquire());
    EXPECT_TRUE(first.TryAcquire());  // asking again keeps ownership
    EXPECT_FALSE(second.TryAcquire());
    EXPECT_FALSE(second.Publish());

    // First instance still starting: nothing to raise, the second just ends.
    EXPECT_FALSE(BringToFrontFromOtherThread(second));
    EXPECT_EQ(activations, 0);

    ASSERT_TRUE(first.Publish());
    EXPECT_TRUE(BringToFrontFromOtherThread(second));
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(activatedOn, std::this_thread::get_id());
    EXPECT_TRUE(BringToFrontFromOtherThread(second));
    EXPECT_EQ(activations, 2);
}

TEST(SingleInstance, SilentFirstInstanceDoesNotHangTheSecond)
{
    Names names;
    CSingleInstance first(names.lock, names.guid);
    CSingleInstance second(names.lock, names.guid);
    ASSERT_TRUE(first.TryAcquire());
    ASSERT_TRUE(first.Publish());
    // The first instance's loop does not run while we wait on this thread.
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(second.BringRunningToFront(200));
    EXPECT_LT(clock.elapsed(), 2000);
}

TEST(SingleInstance, ReleaseOnDestructionAndStaleLocksAreTakenOver)
{
    Names names;
    {
        CSingleInstance first(names.lock, names.guid);
        ASSERT_TRUE(first.TryAcquire());
        ASSERT_TRUE(first.Publish());
    }
    CSingleInstance third(names.lock, names.guid);
    EXPECT_TRUE(third.TryAcquire());
    EXPECT_FALSE(QFile::exists(third.ServerPath()));  // socket file removed too

    // A crashed run: a lock naming a process that is gone, and its socket file.
    Names crashed;
    CSingleInstance next(crashed.lock, crashed.guid);
    QProcess gone;
    gone.start("true");
    ASSERT_TRUE(gone.waitForStarted());
    const qint64 deadPid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished());
    QFile lock(next.LockFilePath());
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(deadPid) + "\nkuv\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    QFile socketFile(next.ServerPath());
    ASSERT_TRUE(socketFile.open(QIODevice::WriteOnly));
    socketFile.close();

    ASSERT_TRUE(next.TryAcquire());
    ASSERT_TRUE(next.Publish());
    bool activated = false;
    next.SetActivateHandler([&] { activated = true; });
    CSingleInstance later(crashed.lock, crashed.guid);
    EXPECT_FALSE(later.TryAcquire());
    EXPECT_TRUE(BringToFrontFromOtherThread(later));
    EXPECT_TRUE(activated);
}
