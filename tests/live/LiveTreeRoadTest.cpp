// From the DVR tree to the panes: a simulator with 16 cameras logged in,
// its node in the real tree panel, a double click on the node showing its
// cameras in the 4 x 4 grid, the split buttons laying the panes out again
// (1, 4 with paging, 9, 16 panes), and a right click on a camera node
// showing that camera alone; each checked by the pane rectangles and the
// simulator's pictures in the panes.
//
// The view starts in Live View with Play/Pause down, as after a login whose
// first target was restored: every layout then streams the shown channels.
#include "AppSessionTestSupport.h"
#include "PaneGridSupport.h"
#include "TreeTestSupport.h"

#include "live/PaneSplitModel.h"
#include "panels/CDvrTreePane.h"
#include "panels/CTreePanel.h"
#include "services/CFavoriteLoader.h"

#include <QTest>

namespace {

class LiveTreeRoadTest : public ViewSessionTest {
protected:
    void SetUp() override
    {
        ViewSessionTest::SetUp();
        view->resize(view_layout::kViewWidth, view_layout::kViewHeight);
        view->show();
        view->m_loginState = 1;
        view->EnableUserControls(true);
        view->m_functionMode = 0;
        view->m_btnPlayPause.SetCheck(true);
        view->m_remembered.nodeIndex = 99;  // another node is remembered: nothing is shown by itself
        ASSERT_NE(view->m_treePanel, nullptr);
        pane = view->m_treePanel->DvrPane();
    }
    void TearDown() override
    {
        pane->ClearTree();
        view->SetCurrentNode(nullptr, nullptr);
        ViewSessionTest::TearDown();
    }

    // Each pane of cameras at grid position i of the grid of side.
    void ExpectGrid(const std::vector<int>& cameras, int side)
    {
        EXPECT_EQ(view->m_splitSide, side);
        EXPECT_EQ(PlacedPanes(*view), cameras);
        for (size_t i = 0; i < cameras.size(); ++i) {
            const QRect r = PaneSplitModel::PaneRect(int(i), side);
            EXPECT_EQ(view->m_panes[cameras[i]].geometry(), QRect(r.left(), r.top(), r.right() - r.left(), r.bottom() - r.top()))
                << "camera " << cameras[i];
        }
    }
    bool ShowPictures(const std::vector<int>& cameras)
    {
        for (int c : cameras)
            if (!IsTestPicture(ShownPicture(view->m_panes[c])))
                return false;
        return true;
    }

    CDvrTreePane* pane = nullptr;
};

TEST_F(LiveTreeRoadTest, TheTreeOpensTheDvrAndTheSplitButtonsLayThePanesOut)
{
    DvrSimConfig config;
    config.modelCode = 3;
    config.installedMask = 0xFFFF;
    CAppDvrSession* session = LoggedInSession(80, config);
    session->m_group = QStringLiteral("Site");
    // The loader's node, then the login result as the view reports it.
    view->m_treePanel->SendMessage(UM_TREE_ADD_DVR_NODE, 80, 0);
    pane->SetConnectionState(80, DVR_STATE_LOGGED_IN);
    HTREEITEM node = pane->FindDvrNode(80);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(view->m_treePanel->SelectedNode(), nullptr);

    // A double click on the DVR: its 16 cameras in the 4 x 4 grid.
    ClickTreeItem(pane->Tree(), node, Qt::LeftButton, true);
    ASSERT_EQ(view->m_treePanel->SelectedNode(), pane->Tree().GetNodeRecord(node));
    ASSERT_TRUE(WaitUntil([&] { return view->m_splitSide == 4; }, 3000));
    EXPECT_EQ(view->m_availableMask, 0xFFFFu);
    std::vector<int> all(16);
    for (int c = 0; c < 16; ++c)
        all[c] = c;
    ExpectGrid(all, 4);
    EXPECT_TRUE(WaitUntil([&] { return ShowPictures(all); }, 8000));
    EXPECT_EQ(view->m_functionMode, 0);
    EXPECT_EQ(session->GetConsumer(kConsumerView).wantedMask, 0xFFFFu);

    // The split buttons: 4 panes, paging to the next four, 9, then 1.
    struct Press {
        UINT button;
        std::vector<int> cameras;
        int side;
    };
    const Press presses[] = {
        {3017, {0, 1, 2, 3}, 2},
        {3017, {4, 5, 6, 7}, 2},
        {3018, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 3},
        {3016, {0}, 1},
        {3016, {1}, 1},
        {3015, {1}, 1},
        {3019, all, 4},
    };
    for (const Press& press : presses) {
        SCOPED_TRACE(press.button);
        view->RunButtonHandler(press.button);
        ExpectGrid(press.cameras, press.side);
        EXPECT_TRUE(WaitUntil([&] { return ShowPictures(press.cameras); }, 8000));
    }

    // A right click on camera 6's node: that camera alone.
    HTREEITEM camera = pane->FindCameraNode(80, 5, false);
    ASSERT_NE(camera, nullptr);
    pane->Tree().Expand(node, TVE_EXPAND);
    ClickTreeItem(pane->Tree(), camera, Qt::RightButton, false);
    EXPECT_EQ(view->m_splitLevelIndex, 1);
    ExpectGrid({5}, 1);
    EXPECT_TRUE(WaitUntil([&] { return ShowPictures({5}); }, 8000));
    if (qEnvironmentVariableIsSet("KUV_TEST_SHOTS"))
        view->grab().save(qEnvironmentVariable("KUV_TEST_SHOTS") + QStringLiteral("/tree-road.png"));
}

}  // namespace
