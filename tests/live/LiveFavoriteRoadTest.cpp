// From the favourite tree to the panes: two simulators logged in, a
// favourite with cameras of both arriving from the loader's message, a real
// double click on its node in the favourite tab, and the view showing each
// camera in its pane slot with the simulators' pictures; fresh status that
// takes one of its cameras away opens it again without that camera, a
// right click on one of its cameras shows that camera alone, a DVR that
// goes away leaves the favourite with the other DVR's cameras, and its
// cameras come back when it logs in again.
//
// Streaming the shown channels is the Play/Pause button's work; the test
// asks each DVR for the favourite's channels itself as well.
#include "PaneGridSupport.h"
#include "TreeTestSupport.h"

#include "panels/CDvrTreePane.h"
#include "panels/CFavoriteTreePane.h"
#include "panels/CTreePanel.h"
#include "services/CFavoriteLoader.h"


namespace {

class LiveFavoriteRoadTest : public ViewSessionTest {
protected:
    static constexpr int kUser = 2;

    void SetUp() override
    {
        ViewSessionTest::SetUp();
        StartLiveViewOfUser(*view, kUser);
        view->m_btnPlayPause.SetCheck(true);
        ASSERT_NE(view->m_treePanel, nullptr);
        pane = view->m_treePanel->FavoritePane();
    }
    void TearDown() override
    {
        pane->ClearTree();
        view->SetCurrentNode(nullptr, nullptr);
        ViewSessionTest::TearDown();
    }

    // The user's favourite with one camera row per (DVR, CAM_ID).
    void AddUserFavorite(int favourite, const QString& name, const std::vector<std::pair<int, int>>& cameras)
    {
        AddFavorite(favourite, cameras);
        ASSERT_NO_FATAL_FAILURE(AssignFavorite(kUser, favourite, name));
    }
    void ClickItem(HTREEITEM item, Qt::MouseButton button, bool twice) { ClickTreeItem(pane->Tree(), item, button, twice); }

    CFavoriteTreePane* pane = nullptr;
};

TEST_F(LiveFavoriteRoadTest, ADoubleClickOnAFavouriteShowsItsCamerasOfBothDvrsInTheirPanes)
{
    DvrSimConfig config;
    config.modelCode = 7;  // four cameras
    config.installedMask = 0x000F;
    config.mac[2] = 0x81;
    CAppDvrSession* a = LoggedInSession(81, config);
    config.mac[2] = 0x82;
    CAppDvrSession* b = LoggedInSession(82, config);
    // Panes 0-3: A's camera 1, B's camera 2, A's camera 3, B's camera 4.
    AddUserFavorite(90, QStringLiteral("Lobby"), {{81, 1}, {82, 2}, {81, 3}, {82, 4}});

    // The loader's messages and the login results, then the favourite tab.
    view->m_treePanel->SendMessage(UM_TREE_ADD_FAVORITES, kUser, 0);
    for (CAppDvrSession* session : {a, b}) {
        session->m_group = QStringLiteral("Site");
        view->m_treePanel->SendMessage(UM_TREE_ADD_DVR_NODE, WPARAM(session->GetDvrIndex()), 0);
        view->m_treePanel->DvrPane()->SetConnectionState(session->GetDvrIndex(), DVR_STATE_LOGGED_IN);
    }
    view->RunButtonHandler(3402);
    ASSERT_FALSE(pane->isHidden());
    HTREEITEM node = pane->FindNode(90, -1, 0);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(view->m_treePanel->SelectedNode(), nullptr);

    ClickItem(node, Qt::LeftButton, true);
    ASSERT_EQ(view->m_treePanel->SelectedNode(), pane->Tree().GetNodeRecord(node));
    ASSERT_EQ(view->m_currentLayout, pane->FindFavoriteLayout(90));
    ASSERT_TRUE(WaitUntil([&] { return view->m_splitSide == 2; }, 3000));
    EXPECT_EQ(view->m_availableMask, 0xFu);
    EXPECT_EQ(PlacedPanes(*view), (std::vector<int>{0, 1, 2, 3}));
    const std::pair<CAppDvrSession*, int> sources[] = {{a, 0}, {b, 1}, {a, 2}, {b, 3}};
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(view->m_panes[p].GetSession(), sources[p].first) << p;
        EXPECT_EQ(view->m_panes[p].GetChannel(), sources[p].second) << p;
    }
    a->SetConsumerMask(kConsumerView, 0x5);  // Play/Pause
    b->SetConsumerMask(kConsumerView, 0xA);
    EXPECT_TRUE(WaitUntil([&] { return PanesShowTestPictures(*view, 4); }, 8000));

    // The first status marks B's recording: the favourite stays as it is.
    // (The opening's posted steps, split level to Play/Pause, are over
    // first: the pictures may show before them.)
    PumpFor(100);
    view->messages.clear();
    // (The mark comes from B's configuration copy, read after its login.)
    ASSERT_TRUE(WaitUntil([&] { return b->m_configValid != 0; }, 5000));
    view->m_treePanel->OnDvrStatusChanged(b->GetId(), 82);
    PumpFor(50);
    ASSERT_EQ(view->m_availableMask, 0xFu);
    ASSERT_TRUE(view->m_treePanel->DvrPane()->Tree().GetNodeRecord(view->m_treePanel->DvrPane()->FindDvrNode(82))->State() &
                DVR_STATE_RECORDING);
    EXPECT_EQ(view->Count(UM_RESTORE_SPLIT), 0) << "not opened again";

    // B no longer permits its camera 2, which pane 1 streams: fresh status
    // opens the favourite again without it.
    b->GetDvrInfo()->permittedMask &= ~WORD(0x2);
    view->m_treePanel->OnDvrStatusChanged(b->GetId(), 82);
    EXPECT_EQ(view->m_availableMask, 0xDu);
    b->GetDvrInfo()->permittedMask |= 0x2;
    // The reopened favourite is laid out again (a posted split) before the
    // next click, however busy the machine is.
    EXPECT_TRUE(WaitUntil([&] { return view->Count(UM_RESTORE_SPLIT) >= 1; }, 3000));
    PumpFor(50);

    // A right click on the favourite's third camera: its pane alone.
    pane->Tree().Expand(node, TVE_EXPAND);
    HTREEITEM third = pane->FindNode(90, 2, 0);
    ASSERT_NE(third, nullptr);
    ClickItem(third, Qt::RightButton, false);
    EXPECT_EQ(view->m_splitLevelIndex, 1);
    EXPECT_EQ(PlacedPanes(*view), (std::vector<int>{2}));
    EXPECT_TRUE(WaitUntil([&] { return IsTestPicture(ShownPicture(view->m_panes[2])); }, 8000));

    // B goes away: the lost connection reaches the real panel, B's cameras
    // in the favourite turn not available and the favourite is opened again
    // with A's cameras alone.
    view->m_treePanelTarget = view->m_treePanel->GetSafeHwnd();
    const WORD port = simulators[1]->Port();
    ASSERT_TRUE(simulators[1]->StopHoldingPorts());
    ASSERT_TRUE(WaitUntil([&] { return view->m_availableMask == 0x5u; }, 5000));
    auto state = [&](int order) { return pane->Tree().GetNodeRecord(pane->FindNode(90, order, 0))->State(); };
    for (int order = 0; order < 4; ++order)
        EXPECT_EQ(state(order) == CAMERA_STATE_NOT_AVAILABLE, order % 2 == 1) << order;

    // B back (as when the favourite was remembered and its DVRs log in
    // after it was selected): its cameras join the open favourite.
    ASSERT_TRUE(simulators[1]->Start(port));
    b->PostMessage(UM_SESSION_CONNECT, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return view->m_availableMask == 0xFu; }, 5000));
    EXPECT_NE(state(1), DWORD(CAMERA_STATE_NOT_AVAILABLE));

    // The operator logs B out from the DVR tree: the favourite keeps A's cameras.
    CDvrTreePane* dvrs = view->m_treePanel->DvrPane();
    dvrs->Tree().SelectItem(dvrs->FindDvrNode(82));
    dvrs->OnCommand(CDvrTreePane::kCmdLogout);
    EXPECT_EQ(view->m_availableMask, 0x5u);
    PumpFor(20);
    EXPECT_EQ(view->m_availableMask, 0x5u);
    if (qEnvironmentVariableIsSet("KUV_TEST_SHOTS"))
        view->grab().save(qEnvironmentVariable("KUV_TEST_SHOTS") + QStringLiteral("/favourite-road.png"));
}

}  // namespace
