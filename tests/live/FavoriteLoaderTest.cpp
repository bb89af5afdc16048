// The favourite loader: what it posts after a login and in which order
// (the favourites, then per session its DVR node and its connect), a user
// without DVRs, and a logout that stops it after the current entry.
#include "TreeTestSupport.h"

#include "services/CFavoriteLoader.h"

namespace {

// Tests in which messages posted by a CFavoriteLoader land in one shared arrival log, whether they
// go to a logging panel or to recording sessions. Each test builds the loader on the view and
// waits until IsRunning turns false. It pumps the message queue so the posted messages arrive,
// then compares the log. TearDown resets the class-wide entry pause so a pause set in one test
// does not slow later ones.
class FavoriteLoaderTest : public ViewSessionTest {
protected:
    void TearDown() override
    {
        CFavoriteLoader::SetEntryPause(0);
        ViewSessionTest::TearDown();
    }
    // The DVR nodes the panel was asked for, in order.
    std::vector<int> NodesAdded() const
    {
        std::vector<int> nodes;
        for (const ArrivalLog::Arrival& a : log.arrivals)
            if (a.target == &panel && a.msg == UM_TREE_ADD_DVR_NODE)
                nodes.push_back(int(a.wParam));
        return nodes;
    }

    // Declared before panel, because panel is built with &log and members initialise in
    // declaration order.
    ArrivalLog log;
    LoggingTarget panel{&log};
};

TEST_F(FavoriteLoaderTest, PostsTheFavouritesThenEachDvrNodeAndItsConnectInListOrder)
{
    RecordingSession* sessions[3];
    const int dvrs[3] = {7, 3, 5};
    for (int i = 0; i < 3; ++i)
        sessions[i] = AddRecordingSession(*view, dvrs[i], &log);
    {
        // The inner scope destroys the loader before the pump, so only messages it had already
        // posted can arrive.
        CFavoriteLoader loader(view.get(), panel.GetSafeHwnd(), 4);
        ASSERT_TRUE(WaitUntil([&] { return !loader.IsRunning(); }));
    }
    PumpFor(20);
    // The list order is kept rather than sorted: favourites for user 4 first, then DVR 7, 3, 5,
    // each node followed by its session's login-triggered connect.
    std::vector<ArrivalLog::Arrival> expected = {{&panel, UM_TREE_ADD_FAVORITES, 4, 0}};
    for (int i = 0; i < 3; ++i) {
        expected.push_back({&panel, UM_TREE_ADD_DVR_NODE, WPARAM(dvrs[i]), 0});
        expected.push_back({sessions[i], UM_SESSION_CONNECT, 0, CAppDvrSession::kLoginTrigger});
    }
    // Other messages in the log are ignored; only these three kinds are compared.
    std::vector<ArrivalLog::Arrival> seen;
    for (const ArrivalLog::Arrival& a : log.arrivals)
        if (a.msg == UM_TREE_ADD_FAVORITES || a.msg == UM_TREE_ADD_DVR_NODE || a.msg == UM_SESSION_CONNECT)
            seen.push_back(a);
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t k = 0; k < seen.size(); ++k) {
        EXPECT_EQ(seen[k].target, expected[k].target) << k;
        EXPECT_EQ(seen[k].msg, expected[k].msg) << k;
        EXPECT_EQ(seen[k].wParam, expected[k].wParam) << k;
        EXPECT_EQ(seen[k].lParam, expected[k].lParam) << k;
    }
    view->ClearSessions();
}

TEST_F(FavoriteLoaderTest, AUserWithoutDvrsGetsOnlyTheFavourites)
{
    {
        CFavoriteLoader loader(view.get(), panel.GetSafeHwnd(), 2);
        ASSERT_TRUE(WaitUntil([&] { return !loader.IsRunning(); }));
    }
    PumpFor(20);
    // Exactly one arrival means no DVR node and no connect was posted.
    ASSERT_EQ(log.arrivals.size(), 1u);
    EXPECT_EQ(log.arrivals[0].msg, UM_TREE_ADD_FAVORITES);
    EXPECT_EQ(log.arrivals[0].wParam, WPARAM(2));
}

TEST_F(FavoriteLoaderTest, ALogoutWhileItRunsStopsItAfterTheCurrentEntry)
{
    for (int dvr : {1, 2, 3, 4})
        AddRecordingSession(*view, dvr, &log);
    // A 300 ms pause per entry leaves time to destroy the loader between entries.
    CFavoriteLoader::SetEntryPause(300);
    auto loader = std::make_unique<CFavoriteLoader>(view.get(), panel.GetSafeHwnd(), 0);
    ASSERT_TRUE(WaitUntil([&] { return !NodesAdded().empty(); }));
    loader.reset();  // as the logout does
    // 400 ms is longer than one pause, so a second entry would show up here if the loader kept
    // going.
    PumpFor(400);
    EXPECT_EQ(NodesAdded(), std::vector<int>{1});
    int connects = 0;
    for (const ArrivalLog::Arrival& a : log.arrivals)
        connects += a.msg == UM_SESSION_CONNECT;
    EXPECT_EQ(connects, 1);
    view->ClearSessions();
}

}  // namespace
