// A favourite made on the setup page reaches the live view: a simulator
// logged in, the favourite built on the work copy by dropping the DVR onto
// it, the work copy committed as the setup dialog's OK does, and a double
// click on the favourite in the main window's favourite tab showing the
// simulator's pictures in the favourite's panes.
#include "PaneGridSupport.h"
#include "TreeTestSupport.h"

#include "db/DatabaseLayer.h"
#include "db/RecordLoaders.h"
#include "panels/CDvrTreePane.h"
#include "panels/CFavoriteTreePane.h"
#include "panels/CTreePanel.h"
#include "services/CFavoriteLoader.h"
#include "services/DatabasePreparation.h"
#include "setup/CFavoriteSetupPage.h"

namespace {

class FavoriteSetupRoadTest : public ViewSessionTest {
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

    CFavoriteTreePane* pane = nullptr;
};

TEST_F(FavoriteSetupRoadTest, AFavouriteBuiltOnTheSetupPageOpensInTheLiveView)
{
    DvrSimConfig config;
    config.modelCode = 7;  // four cameras
    config.installedMask = 0x000F;
    CAppDvrSession* dvr = LoggedInSession(81, config);
    // The DVR in a group, with the camera table its login fills.
    {
        CDbSession s;
        ASSERT_EQ(OpenDatabase(MainDatabasePath(false), DatabasePassword(), s), S_OK);
        ASSERT_EQ(s.Execute(QStringLiteral("UPDATE DVR_TABLE SET DVR_GROUP = 'Site', DVR_MAC = ? WHERE INDEX = 81"), {dvr->GetMacText()}), S_OK);
        LONG cameras = 0;
        ASSERT_EQ(::CountRows(s, QStringLiteral("SELECT * FROM %1").arg(CameraTableName(dvr->GetMacText())), cameras), S_OK);
        ASSERT_EQ(cameras, 4);
    }
    DvrRowsWritten();

    // The setup page: a new favourite, the DVR dropped onto it.
    ASSERT_TRUE(MakeWorkCopy());
    {
        QWidget dialog;
        CFavoriteSetupPage page(&dialog);
        ASSERT_TRUE(CFavoriteSetupPage::CreateFavorite(90, QStringLiteral("Lobby")));
        page.RefreshTrees();
        CSetupTreePane* dvrs = page.Source();
        HTREEITEM root = dvrs->Tree().GetRootItem();
        dvrs->Tree().Expand(root, TVE_EXPAND);
        HTREEITEM group = dvrs->FindItemByName(QStringLiteral("Site"), root, 0);
        ASSERT_NE(group, nullptr);
        dvrs->Tree().Expand(group, TVE_EXPAND);
        HTREEITEM node = dvrs->FindItemByName(QStringLiteral("DVR 81"), group, 0);
        ASSERT_NE(node, nullptr);
        page.Assignments()->Tree().Expand(page.FavoriteRoot(), TVE_EXPAND);
        ASSERT_NE(page.FindFavoriteNode(90), nullptr);
        page.DropOn(node, page.FindFavoriteNode(90));
    }
    ASSERT_TRUE(CommitWorkCopy());
    {
        CDbSession s;
        ASSERT_EQ(OpenDatabase(MainDatabasePath(false), DatabasePassword(), s), S_OK);
        ASSERT_TRUE(CreateUserFavTable(s, kUser));
    }
    {
        CUserFavTable table;
        ASSERT_EQ(table.Open(kUser), S_OK);
        table.Rec() = UserFavRecord{};
        table.m_FavIndex = 90;
        SetFieldText(table.m_FavName, QStringLiteral("Lobby"));
        ASSERT_EQ(table.Insert(), S_OK);
    }

    // The main window's favourite tab: a double click shows the cameras.
    view->m_treePanel->SendMessage(UM_TREE_ADD_FAVORITES, kUser, 0);
    dvr->m_group = QStringLiteral("Site");
    view->m_treePanel->SendMessage(UM_TREE_ADD_DVR_NODE, WPARAM(dvr->GetDvrIndex()), 0);
    view->m_treePanel->DvrPane()->SetConnectionState(dvr->GetDvrIndex(), DVR_STATE_LOGGED_IN);
    view->RunButtonHandler(3402);
    HTREEITEM favourite = pane->FindNode(90, -1, 0);
    ASSERT_NE(favourite, nullptr);
    ClickTreeItem(pane->Tree(), favourite, Qt::LeftButton, true);
    ASSERT_EQ(view->m_currentLayout, pane->FindFavoriteLayout(90));
    ASSERT_TRUE(WaitUntil([&] { return view->m_splitSide == 2; }, 3000));
    EXPECT_EQ(PlacedPanes(*view), (std::vector<int>{0, 1, 2, 3}));
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(view->m_panes[p].GetSession(), dvr) << p;
        EXPECT_EQ(view->m_panes[p].GetChannel(), p) << p;
    }
    dvr->SetConsumerMask(kConsumerView, 0xF);
    EXPECT_TRUE(WaitUntil([&] { return PanesShowTestPictures(*view, 4); }, 8000));
}

}  // namespace
