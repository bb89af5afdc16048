/*
 * Tests the sync wrappers: CEvent's manual and auto-reset modes and its wake from another thread,
 * CLock's recursion and exclusion through CAutoLock and TryLock, and CWorkerThread's start, wake,
 * bounded stop and destruction. Time limits are seconds against waits of tens of milliseconds, so
 * only a hang fails them.
 */
#include "platform/CEvent.h"
#include "platform/CLock.h"
#include "platform/CWorkerThread.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(CEvent, ManualStaysSetAutoResetsAfterOneWait)
{
    // A true first argument keeps the event set after a wait; a true second argument starts it
    // set, as autoReset's first Wait shows.
    CEvent manual(true, false);
    EXPECT_FALSE(manual.Wait(10));
    manual.Set();
    EXPECT_TRUE(manual.Wait(0));
    EXPECT_TRUE(manual.Wait(0));
    manual.Reset();
    EXPECT_FALSE(manual.Wait(0));

    CEvent autoReset(false, true);
    EXPECT_TRUE(autoReset.Wait(0));
    EXPECT_FALSE(autoReset.Wait(10));
}

TEST(CEvent, WaitWakesWhenSetFromAnotherThread)
{
    CEvent ev(false);
    std::thread t([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ev.Set();
    });
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(ev.Wait(5000));
    EXPECT_LT(timer.elapsed(), 4000);
    t.join();
}

TEST(CLock, IsRecursiveAndExcludesOtherThreads)
{
    CLock lock;
    std::atomic<bool> otherGot{false};
    {
        CAutoLock a(lock);
        CAutoLock b(lock);  // same thread again: no deadlock
        // The other thread's TryLock must fail while this thread holds the lock twice; it unlocks
        // only if it got the lock.
        std::thread t([&] { otherGot = lock.TryLock(); if (otherGot) lock.Unlock(); });
        t.join();
        EXPECT_FALSE(otherGot.load());
    }
    // Both CAutoLocks have gone out of scope, so both holds were undone and the lock is free
    // again.
    std::thread t([&] { otherGot = lock.TryLock(); if (otherGot) lock.Unlock(); });
    t.join();
    EXPECT_TRUE(otherGot.load());
}

TEST(CWorkerThread, StopWakesSleepAndJoins)
{
    CWorkerThread worker("sleeper");
    std::atomic<int> loops{0};
    ASSERT_TRUE(worker.Start([&](CWorkerThread::Control& c) {
        // The loop runs while Sleep returns true; Stop has to make it return false long before the
        // 60 s sleep ends.
        while (c.Sleep(60000))
            ++loops;
    }));
    EXPECT_FALSE(worker.Start([](CWorkerThread::Control&) {}));  // already running
    worker.Wake();
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(worker.Stop(5000));
    EXPECT_LT(timer.elapsed(), 4000);
    EXPECT_FALSE(worker.IsRunning());
    // The one Wake may finish a single sleep early, so there is at most one loop.
    EXPECT_LE(loops.load(), 1);
}

TEST(CWorkerThread, BoundedStopLeavesAStuckThreadAndReturns)
{
    std::atomic<bool> release{false};
    {
        CWorkerThread worker("stuck");
        ASSERT_TRUE(worker.Start([&](CWorkerThread::Control&) {
            // The body never looks at Control, so Stop cannot end it.
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }));
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(worker.Stop(50));
        EXPECT_LT(timer.elapsed(), 2000);
    }  // destructor must not hang either
    // Lets the left-behind thread finish before release, which its lambda refers to, goes off the
    // stack.
    release = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}
