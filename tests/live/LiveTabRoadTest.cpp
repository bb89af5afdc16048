// The Live View tab pressed while Live View already is the mode: over a page
// (the E-Map Screen of a favourite of both DVRs, or an Event Information page
// left over a lit Live View tab) it brings the View Screen back with live
// video, as the View Screen tab does: the page goes, each DVR on screen is
// asked again for its cameras (the simulators' logs tell it) and the panes
// show their pictures. Over the View Screen itself it only checks the tab
// again: the operator's layout stays as it is.
// On the real main window with two simulators of 16 cameras on loopback.
#include "LiveWalkSupport.h"

#include "panels/CFavoriteTreePane.h"

#include <mutex>
#include <string>
#include <vector>

namespace {

enum class Page { EMapScreen, EventInformation };

class LiveTabRoadTest : public TwoDvrRoadTest, public ::testing::WithParamInterface<Page> {
protected:
    static constexpr int kFavourite = 7;

    // Every simulator's log, kept line by line with its DVR.
    void KeepLogs()
    {
        for (int dvr : {10, 11})
            Simulator(dvr).SetLogSink([this, dvr](const std::string& line) {
                std::lock_guard<std::mutex> lock(logMutex);
                logs.push_back({dvr, line});
            });
    }
    std::size_t LogSize()
    {
        std::lock_guard<std::mutex> lock(logMutex);
        return logs.size();
    }
    // The cameras the DVR's log last said it was asked to stream, from the
    // line `from` on ("" when it said nothing of them).
    std::string AskedInLog(int dvr, std::size_t from)
    {
        static const std::string kAsked = "live video of cameras ";
        std::lock_guard<std::mutex> lock(logMutex);
        std::string asked;
        for (std::size_t n = from; n < logs.size(); ++n)
            if (logs[n].first == dvr)
                if (const std::size_t at = logs[n].second.find(kAsked); at != std::string::npos)
                    asked = logs[n].second.substr(at + kAsked.size());
        return asked;
    }

    // Alice's favourite of both DVRs: cameras 1 and 2 of DVR 10 and cameras
    // 3 and 4 of DVR 11.
    void StoreFavourite()
    {
        AppSessionDbTest::AddFavorite(kFavourite, {{10, 1}, {10, 2}, {11, 3}, {11, 4}});
        ASSERT_NO_FATAL_FAILURE(AppSessionDbTest::AssignFavorite(1, kFavourite, QStringLiteral("Both")));
    }

    // The View Screen in Live View: its tab down, no page over the panes,
    // the placed panes showing the DVRs' pictures and each DVR asked for
    // exactly its cameras on screen.
    bool ShowsLiveViewScreen()
    {
        if (view->m_functionMode != 0 || !view->m_functionTabs[0].GetCheck() || view->m_panelMode != 0 ||
            !view->m_panelTabs[0].GetCheck() || view->EMapPage() || view->m_openPage || PlacedPanes(*view).empty())
            return false;
        for (int p : PlacedPanes(*view))
            if (!IsTestPicture(ShownPicture(view->m_panes[p])))
                return false;
        return AskedCameras(10) == ShownCameras(10) && AskedCameras(11) == ShownCameras(11);
    }

    std::mutex logMutex;
    std::vector<std::pair<int, std::string>> logs;
};

TEST_P(LiveTabRoadTest, LiveViewOverAPageShowsTheViewScreenLive)
{
    const Page page = GetParam();
    if (page == Page::EMapScreen) {
        ASSERT_NO_FATAL_FAILURE(StoreFavourite());
    }
    ASSERT_NO_FATAL_FAILURE(StartDvrs(10));
    ASSERT_TRUE(WaitUntil([&] { return NodeLoggedIn(10) && NodeLoggedIn(11) && Shows(10); }, 10000));
    KeepLogs();
    // The DVRs on screen: the favourite of both, or DVR 10.
    std::vector<int> onScreen = {10};
    if (page == Page::EMapScreen) {
        onScreen = {10, 11};
        CFavoriteTreePane* favourites = view->m_treePanel->FavoritePane();
        ASSERT_TRUE(WaitUntil([&] { return favourites->FindNode(kFavourite, -1, 0) != nullptr; }));
        ClickSkinButton(view->m_treeTabs[1]);
        ClickTreeItem(favourites->Tree(), favourites->FindNode(kFavourite, -1, 0), Qt::LeftButton, true);
        ASSERT_TRUE(WaitUntil([&] { return PlacedPanes(*view) == std::vector<int>{0, 1, 2, 3} && ShowsLiveViewScreen(); }, 10000))
            << DescribedInFull();
        ASSERT_TRUE(view->m_panelTabs[1].isEnabled());
        ClickSkinButton(view->m_panelTabs[1]);
        ASSERT_EQ(view->m_panelMode, 1);
        ASSERT_NE(view->EMapPage(), nullptr);
    } else {
        ASSERT_TRUE(WaitUntil([&] { return ShowsLiveViewScreen(); }, 10000)) << DescribedInFull();
        // The page under a lit Live View tab, as a click on an Event
        // Information tab left enabled opens it.
        view->RunButtonHandler(3092);
        PumpFor(20);
        ASSERT_EQ(view->m_panelMode, 2);
        ASSERT_NE(view->m_openPage, nullptr);
    }
    ASSERT_EQ(view->m_functionMode, 0);
    // Nothing on screen: every DVR is asked for no camera.
    ASSERT_TRUE(WaitUntil([&] { return PlacedPanes(*view).empty() && AskedCameras(10) == 0 && AskedCameras(11) == 0; }))
        << DescribedInFull();

    const std::size_t before = LogSize();
    ClickSkinButton(view->m_functionTabs[0]);
    EXPECT_TRUE(WaitUntil([&] { return ShowsLiveViewScreen(); }, 10000)) << DescribedInFull();
    for (int dvr : onScreen) {
        EXPECT_NE(ShownCameras(dvr), 0) << "DVR " << dvr;
        EXPECT_TRUE(WaitUntil([&] { return !AskedInLog(dvr, before).empty() && AskedInLog(dvr, before) != "none"; }))
            << "DVR " << dvr << " asked again, its log says: \"" << AskedInLog(dvr, before) << "\"";
    }

    // Over the View Screen the tab is only checked again: the operator's
    // layout stays as it is.
    ClickSkinButton(view->m_splitButtons[1]);
    ASSERT_TRUE(WaitUntil([&] { return PlacedPanes(*view).size() == 1 && ShowsLiveViewScreen(); }, 10000)) << DescribedInFull();
    const std::vector<int> layout = PlacedPanes(*view);
    const int level = view->m_splitLevelIndex;
    ClickSkinButton(view->m_functionTabs[0]);
    EXPECT_TRUE(view->m_functionTabs[0].GetCheck());
    EXPECT_EQ(PlacedPanes(*view), layout);
    EXPECT_EQ(view->m_splitLevelIndex, level);
    EXPECT_TRUE(ShowsLiveViewScreen()) << DescribedInFull();
}

INSTANTIATE_TEST_SUITE_P(Pages, LiveTabRoadTest, ::testing::Values(Page::EMapScreen, Page::EventInformation),
                         [](const ::testing::TestParamInfo<Page>& info) {
                             return std::string(info.param == Page::EMapScreen ? "EMapScreen" : "EventInformation");
                         });

}  // namespace
