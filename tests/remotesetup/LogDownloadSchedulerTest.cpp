// The log download scheduler's queue: which entry a pass starts for a view
// state, and how a stopped download leaves or keeps its entry.
#include "remotesetup/CLogDownloadScheduler.h"

#include <gtest/gtest.h>

namespace {

TEST(LogDownloadScheduler, PassStartsTheFirstEntryWhoseDvrTheOperatorIsNotUsing)
{
    using View = CLogDownloadScheduler::ViewState;
    struct Case {
        std::vector<int> queue;
        View view;
        int started;
    } cases[] = {
        {{3, 5}, View{false, -1, false}, -1},  // no node selected: nothing starts
        {{3, 5}, View{true, 3, false}, 0},
        {{3, 5}, View{true, 3, true}, 1},      // DVR 3's Log Viewer or segment save: DVR 5 goes first
        {{3, 3}, View{true, 3, true}, -1},
        {{3, 5}, View{true, -1, true}, 0},     // a node without a DVR blocks nobody
        {{}, View{true, 3, false}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CLogDownloadScheduler::PickEntry(c.queue, c.view), c.started);
}

TEST(LogDownloadScheduler, StoppedDownloadLeavesOrKeepsItsFirstEntry)
{
    CLogDownloadScheduler scheduler(nullptr);
    for (int id : {4, 7, 4})
        scheduler.SendMessage(UM_LOG_QUEUE_ADD, 0, id);
    EXPECT_EQ(scheduler.Queue(), (std::vector<int>{4, 7, 4}));
    scheduler.RemoveSession(true, 4);
    EXPECT_EQ(scheduler.Queue(), (std::vector<int>{4, 7, 4}));
    scheduler.SendMessage(UM_LOG_QUEUE_REMOVE, 0, 4);
    EXPECT_EQ(scheduler.Queue(), (std::vector<int>{7, 4}));
    scheduler.RemoveSession(false, 9);
    EXPECT_EQ(scheduler.Queue(), (std::vector<int>{7, 4}));
    scheduler.Clear();
    EXPECT_TRUE(scheduler.Queue().empty());
    EXPECT_FALSE(scheduler.IsBusy());
    EXPECT_EQ(scheduler.CurrentSession(), -1);
}

TEST(LogDownloadScheduler, ADvrThatNeverAnswersLetsTheOthersGoFirstAndLeavesAfterItsRetries)
{
    using View = CLogDownloadScheduler::ViewState;
    const View anyNode{true, -1, false};
    CLogDownloadScheduler scheduler(nullptr);
    for (int id : {4, 7, 9})
        scheduler.AddSession(id);
    // DVR 4's download ends without an answer: DVR 7 is started next.
    scheduler.RetryLater(4);
    EXPECT_EQ(scheduler.Queue(), (std::vector<int>{7, 9, 4}));
    EXPECT_EQ(scheduler.Queue()[std::size_t(CLogDownloadScheduler::PickEntry(scheduler.Queue(), anyNode))], 7);
    // DVR 7 completes; DVR 4 fails again, twice: it leaves the queue.
    scheduler.RemoveSession(false, 7);
    scheduler.RetryLater(4);
    EXPECT_EQ(scheduler.Queue(), (std::vector<int>{9, 4}));
    scheduler.AddSession(4);
    scheduler.RetryLater(4);
    scheduler.RetryLater(4);
    EXPECT_EQ(scheduler.Queue(), (std::vector<int>{9, 4, 4}));
    scheduler.RetryLater(4);
    EXPECT_EQ(scheduler.Queue(), (std::vector<int>{9})) << "every entry of a DVR that never answers goes";
    // A new day queues it again with its retries anew.
    scheduler.AddSession(4);
    scheduler.RetryLater(4);
    scheduler.RetryLater(4);
    EXPECT_EQ(scheduler.Queue(), (std::vector<int>{9, 4}));
    scheduler.RetryLater(12);
    EXPECT_EQ(scheduler.Queue(), (std::vector<int>{9, 4}));
}

}  // namespace
