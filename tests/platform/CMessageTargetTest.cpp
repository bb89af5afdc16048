#include "platform/CMessageTarget.h"
#include "platform/CMessageHold.h"

#include "TestUtil.h"

#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

class Recorder : public CMessageTarget {
public:
    struct Entry { UINT msg; WPARAM w; LPARAM l; Qt::HANDLE thread; };

    std::vector<Entry> Entries()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entries;
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entries.size();
    }

    // Where several targets note, in one list, which of them got which wParam.
    std::vector<std::pair<const Recorder*, WPARAM>>* shared = nullptr;

protected:
    LRESULT OnMessage(UINT msg, WPARAM w, LPARAM l) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.push_back({msg, w, l, QThread::currentThreadId()});
        if (shared)
            shared->emplace_back(this, w);
        return static_cast<LRESULT>(w + 1000);
    }

private:
    std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

}  // namespace

TEST(CMessageTarget, PostFromManyThreadsKeepsEachThreadsOrderAndRunsOnOwner)
{
    Recorder target;
    const HWND h = target.GetSafeHwnd();
    constexpr int kThreads = 4, kEach = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([h, t] {
            for (int i = 0; i < kEach; ++i)
                ASSERT_TRUE(PostMessage(h, WM_USER + t, static_cast<WPARAM>(i), 0));
        });
    for (auto& th : threads)
        th.join();
    ASSERT_TRUE(WaitUntil([&] { return target.Count() == kThreads * kEach; }));

    std::vector<int> next(kThreads, 0);
    for (const auto& e : target.Entries()) {
        const int t = static_cast<int>(e.msg - WM_USER);
        EXPECT_EQ(static_cast<int>(e.w), next[t]++);
        EXPECT_EQ(e.thread, QThread::currentThreadId());
    }
}

TEST(CMessageTarget, SendIsDirectOnOwnerAndBlockingFromWorker)
{
    Recorder target;
    EXPECT_EQ(target.SendMessage(WM_USER, 5, 0), 1005);
    ASSERT_EQ(target.Count(), 1u);  // ran at once, no event loop needed

    std::atomic<LRESULT> fromWorker{-1};
    std::thread worker([&] { fromWorker = SendMessage(target.GetSafeHwnd(), WM_USER + 1, 7, 0); });
    ASSERT_TRUE(WaitUntil([&] { return fromWorker.load() != -1; }));
    worker.join();
    EXPECT_EQ(fromWorker.load(), 1007);
    EXPECT_EQ(target.Entries().back().thread, QThread::currentThreadId());
}

TEST(CMessageTarget, DeletedTargetDropsMessagesAndReleasesSenders)
{
    auto* target = new Recorder;
    const HWND h = target->GetSafeHwnd();
    EXPECT_TRUE(IsWindow(h));
    EXPECT_TRUE(PostMessage(h, WM_USER, 1, 0));

    // A worker sends while the owner thread never pumps: deleting the target
    // must discard both messages and let the sender go with 0.
    std::atomic<bool> sent{false};
    std::atomic<LRESULT> result{-1};
    std::thread worker([&] {
        sent = true;
        result = SendMessage(h, WM_USER + 2, 0, 0);
    });
    while (!sent)
        std::this_thread::yield();
    QThread::msleep(20);
    delete target;
    worker.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(PostMessage(h, WM_USER, 1, 0));
    EXPECT_EQ(SendMessage(h, WM_USER, 1, 0), 0);
    PumpFor(20);  // nothing may be delivered to the freed object
}

TEST(CMessageTarget, TimersTickRestartAndStop)
{
    Recorder target;
    target.SetTimer(7, 10);
    ASSERT_TRUE(WaitUntil([&] { return target.Count() >= 3; }));
    for (const auto& e : target.Entries()) {
        EXPECT_EQ(e.msg, WM_TIMER);
        EXPECT_EQ(e.w, 7u);
    }
    EXPECT_TRUE(target.KillTimer(7));
    EXPECT_FALSE(target.KillTimer(7));
    const size_t after = target.Count();
    PumpFor(50);
    EXPECT_EQ(target.Count(), after);
}

TEST(CMessageTarget, TargetOnWorkerThreadRunsThere)
{
    QThread thread;
    thread.start();
    Recorder target;
    target.MoveToThread(&thread);
    EXPECT_EQ(target.SendMessage(WM_USER, 1, 0), 1001);
    ASSERT_EQ(target.Count(), 1u);
    EXPECT_NE(target.Entries()[0].thread, QThread::currentThreadId());
    thread.quit();
    thread.wait();
}

// While a hold lives, what is posted to the thread's targets waits and what
// another thread sends gets through; afterwards the kept messages come in
// the order they were posted, before what is posted after the hold.
TEST(CMessageTarget, AHoldKeepsPostedMessagesAndDeliversThemInOrderAfterIt)
{
    std::vector<std::pair<const Recorder*, WPARAM>> got;
    Recorder a, b;
    a.shared = b.shared = &got;
    {
        CMessageHold hold;
        a.PostMessage(WM_USER, 1);
        b.PostMessage(WM_USER, 2);
        a.PostMessage(WM_USER, 3);
        std::thread worker([&] { SendMessage(b.GetSafeHwnd(), WM_USER, 4, 0); });
        // Posted before the sent one, so the three reached their targets first.
        ASSERT_TRUE(WaitUntil([&] { return b.Count() > 0; }));
        worker.join();
        EXPECT_EQ(got, (std::vector<std::pair<const Recorder*, WPARAM>>{{&b, 4}}));
        a.PostMessage(WM_USER, 5);
    }
    b.PostMessage(WM_USER, 6);
    ASSERT_TRUE(WaitUntil([&] { return got.size() == 6; }));
    EXPECT_EQ(got, (std::vector<std::pair<const Recorder*, WPARAM>>{{&b, 4}, {&a, 1}, {&b, 2}, {&a, 3}, {&a, 5}, {&b, 6}}));
}
