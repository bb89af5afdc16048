// The last view comes back at the next login: a user with a DVR (a
// simulator with 16 cameras on loopback) logs in with the Login button, the
// DVR is shown by itself, the operator pages the 4-pane level to cameras 5-8
// and logs out; the next login shows the same DVR, level and cameras in Live
// View with the simulator's pictures. Event mode chosen before a logout is
// the mode of the next login. A favourite shown at the logout is shown again
// after the next login, in its panes.
#include "AppSessionTestSupport.h"
#include "LoginTestSupport.h"
#include "PaneGridSupport.h"

#include "app/CMainFrame.h"
#include "panels/CFavoriteTreePane.h"
#include "panels/CTreePanel.h"
#include "platform/CPrompt.h"
#include "platform/CScriptedPrompt.h"

namespace {

class UserModeRoadTest : public LoginDbTest {
protected:
    void SetUp() override
    {
        LoginDbTest::SetUp();
        QApplication::setQuitOnLastWindowClosed(false);
        prompt = std::make_shared<CScriptedPrompt>();
        CPrompt::SetHandler(prompt);
        CLogoutDialog::SetScript([](CLogoutDialog&) { return IDYES; });
        CLoginDialog::SetScript([](CLoginDialog& dialog) {
            dialog.SetFields("alice", "a1");
            dialog.OnOK();
            return dialog.result();
        });
    }
    void TearDown() override
    {
        frame.reset();
        view = nullptr;
        CPrompt::SetHandler(nullptr);
        simulator.reset();
        LoginDbTest::TearDown();
    }

    bool ShowPictures(const std::vector<int>& panes) const
    {
        for (int p : panes)
            if (!IsTestPicture(ShownPicture(view->m_panes[p])))
                return false;
        return true;
    }
    // The Login button, and the DVR shown by itself once it is connected.
    void LogInAndWaitForTheDvr()
    {
        view->OnLoginButton();
        ASSERT_EQ(view->m_loginState, 1);
        ASSERT_TRUE(WaitUntil([&] {
            const TreeItemData* node = view->m_treePanel->SelectedNode();
            return node && node->IsDvr() && node->index == 10 && view->m_functionMode >= 0;
        }, 8000));
        PumpFor(50);
    }
    void LogInAndWaitForFavorite(int favIndex)
    {
        view->OnLoginButton();
        ASSERT_EQ(view->m_loginState, 1);
        ASSERT_TRUE(WaitUntil([&] {
            const TreeItemData* node = view->m_treePanel->SelectedNode();
            return node && node->IsFavorite() && node->favIndex == favIndex && view->m_functionMode >= 0;
        }, 8000));
        PumpFor(50);
    }
    void LogOut()
    {
        view->OnLoginButton();
        ASSERT_EQ(view->m_loginState, 3);
        PumpFor(20);
    }

    void StartView()
    {
        simulator = std::make_unique<CDvrSimulator>(DvrSimConfig());
        ASSERT_TRUE(simulator->Start());
        AddUser(1, "alice", "a1");
        AppSessionDbTest::AddDvr(10, simulator->Port());
        AssignDvrs(1, {{10, 0}});
        frame = std::make_unique<CMainFrame>();
        view = new CKUVView(frame.get());
        frame->SetView(view);
        view->OnInitialUpdate();
        frame->show();
        PumpFor(20);
    }

    std::shared_ptr<CScriptedPrompt> prompt;
    std::unique_ptr<CDvrSimulator> simulator;
    std::unique_ptr<CMainFrame> frame;
    CKUVView* view = nullptr;
};

TEST_F(UserModeRoadTest, LoggingOutAndInAgainRestoresTheLastView)
{
    StartView();

    // First login: nothing remembered, the DVR's 16 cameras in Live View.
    LogInAndWaitForTheDvr();
    ASSERT_EQ(view->m_functionMode, 0);
    std::vector<int> all(16);
    for (int c = 0; c < 16; ++c)
        all[c] = c;
    ASSERT_TRUE(WaitUntil([&] { return PlacedPanes(*view) == all && ShowPictures(all); }, 8000));

    // The 4-pane level, paged to cameras 5-8.
    view->RunButtonHandler(3017);
    view->RunButtonHandler(3017);
    const std::vector<int> second = {4, 5, 6, 7};
    ASSERT_EQ(PlacedPanes(*view), second);
    ASSERT_TRUE(WaitUntil([&] { return ShowPictures(second); }, 8000));
    LogOut();
    EXPECT_EQ(PlacedPanes(*view), std::vector<int>{});

    LogInAndWaitForTheDvr();
    EXPECT_EQ(view->m_functionMode, 0);
    EXPECT_EQ(view->m_splitLevelIndex, 2);
    EXPECT_TRUE(view->m_splitButtons[2].GetCheck());
    EXPECT_TRUE(WaitUntil([&] { return PlacedPanes(*view) == second && ShowPictures(second); }, 8000));
    for (int c : second)
        EXPECT_EQ(view->m_panes[c].GetChannel(), c);

    // Event mode before the logout is Event mode after the login.
    view->RunButtonHandler(3074);
    ASSERT_EQ(view->m_functionMode, 3);
    PumpFor(20);
    LogOut();
    LogInAndWaitForTheDvr();
    EXPECT_EQ(view->m_functionMode, 3);
    EXPECT_TRUE(view->m_functionTabs[3].GetCheck());
}

TEST_F(UserModeRoadTest, AFavouriteShownAtTheLogoutIsShownAfterTheNextLogin)
{
    // Alice's favourite "Gate": cameras 3 and 9 of the DVR in panes 1 and 2.
    AppSessionDbTest::AddFavorite(7, {{10, 3}, {10, 9}});
    {
        CDbSession db;
        ASSERT_EQ(OpenDatabase(MainDatabasePath(false), DatabasePassword(), db), S_OK);
        ASSERT_TRUE(CreateUserFavTable(db, 1));
    }
    {
        CUserFavTable favourites;
        ASSERT_EQ(favourites.Open(1), S_OK);
        favourites.Rec() = UserFavRecord{};
        favourites.m_FavIndex = 7;
        SetFieldText(favourites.m_FavName, QStringLiteral("Gate"));
        ASSERT_EQ(favourites.Insert(), S_OK);
    }
    StartView();
    LogInAndWaitForTheDvr();
    CFavoriteTreePane* pane = view->m_treePanel->FavoritePane();
    ASSERT_TRUE(WaitUntil([&] { return pane->FindNode(7, -1, 0) != nullptr; }));
    view->RunButtonHandler(3402);
    pane->SelectFavorite(pane->FindNode(7, -1, 0));
    const std::vector<int> favouritePanes = {0, 1};
    ASSERT_TRUE(WaitUntil([&] { return PlacedPanes(*view) == favouritePanes && ShowPictures(favouritePanes); }, 8000));
    LogOut();

    LogInAndWaitForFavorite(7);
    EXPECT_EQ(view->m_functionMode, 0);
    EXPECT_TRUE(view->m_treeTabs[1].GetCheck()) << "the favourite tab";
    EXPECT_TRUE(pane->isVisible());
    EXPECT_TRUE(WaitUntil([&] { return PlacedPanes(*view) == favouritePanes && ShowPictures(favouritePanes); }, 8000));
    EXPECT_EQ(view->m_panes[0].GetChannel(), 2);
    EXPECT_EQ(view->m_panes[1].GetChannel(), 8);
}

TEST_F(UserModeRoadTest, UnlockingAsAnotherUserKeepsThatUsersStoredView)
{
    StartView();
    AddUser(2, "bob", "b2");
    {
        CUserModeTable table;
        ASSERT_EQ(table.Open(2), S_OK);
        table.Rec() = UserModeRecord{};
        table.m_UserIdx = 2;
        table.m_FuncMode = 3;
        table.m_SplitMode = -1;
        table.m_DvrFavIdx = 12;
        table.m_DvrFavType = 0;
        ASSERT_EQ(table.Insert(), S_OK);
    }
    LogInAndWaitForTheDvr();
    CLogoutDialog::SetScript([](CLogoutDialog&) { return IDNO; });  // lock
    view->OnLoginButton();
    ASSERT_EQ(view->m_loginState, 2);
    CLoginDialog::SetScript([](CLoginDialog& dialog) {
        dialog.SetFields("bob", "b2");
        dialog.OnOK();
        return dialog.result();
    });
    view->OnLoginButton();
    ASSERT_EQ(view->m_userIndex, 2);
    PumpFor(50);
    EXPECT_EQ(view->m_remembered.functionMode, 3);
    EXPECT_EQ(view->m_remembered.nodeIndex, 12);
    CUserModeTable stored;
    LONG rows = 0;
    ASSERT_EQ(stored.Open(2), S_OK);
    ASSERT_EQ(stored.CountSelected(rows), S_OK);
    ASSERT_EQ(rows, 1);
    EXPECT_EQ(stored.m_FuncMode, 3) << "Alice's view is not written into Bob's row";
    EXPECT_EQ(stored.m_DvrFavIdx, 12);
    EXPECT_EQ(stored.m_DvrFavType, 0);
}

}  // namespace
