// The last view comes back at the next login: a user with a DVR (a
// simulator with 16 cameras on loopback) logs in with the Login button, the
// DVR is shown by itself, the operator pages the 4-pane level to cameras 5-8
// and logs out; the next login shows the same DVR, level and cameras in Live
// View with the simulator's pictures. Event mode chosen before a logout is
// the mode of the next login. A favourite shown at the logout is shown again
// after the next login, in its panes. A restored view answers its split,
// camera, pane and Play/Pause clicks as a fresh one does, and unlocking as
// another user shows that user's last DVR.
#include "MainWindowTestSupport.h"

#include "panels/CDvrTreePane.h"
#include "panels/CFavoriteTreePane.h"
#include "panels/CTreePanel.h"

namespace {

std::vector<int> Range(int first, int count)
{
    std::vector<int> panes(std::size_t(count), 0);
    for (int i = 0; i < count; ++i)
        panes[std::size_t(i)] = first + i;
    return panes;
}

class UserModeRoadTest : public MainWindowRoadTest {
protected:
    void SetUp() override
    {
        MainWindowRoadTest::SetUp();
        CLogoutDialog::SetScript([](CLogoutDialog&) { return IDYES; });
        CLoginDialog::SetScript([](CLoginDialog& dialog) {
            dialog.SetFields("alice", "a1");
            dialog.OnOK();
            return dialog.result();
        });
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
    // The program started, the DVR's 16 cameras shown, then four of them by
    // a real click on the 4-pane button.
    void StartWithFourPanesOfTheDvr()
    {
        StartView();
        LogInAndWaitForTheDvr();
        ASSERT_TRUE(WaitUntil([&] { return PlacedPanes(*view) == Range(0, 16); }, 8000));
        ClickSkinButton(view->m_splitButtons[2]);
        ASSERT_EQ(PlacedPanes(*view), Range(0, 4));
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
    // The logged-in user locks the client and Bob unlocks it.
    void LockAndUnlockAsBob()
    {
        CLogoutDialog::SetScript([](CLogoutDialog&) { return IDNO; });
        view->OnLoginButton();
        ASSERT_EQ(view->m_loginState, 2);
        CLoginDialog::SetScript([](CLoginDialog& dialog) {
            dialog.SetFields("bob", "b2");
            dialog.OnOK();
            return dialog.result();
        });
        view->OnLoginButton();
        ASSERT_EQ(view->m_userIndex, 2);
    }
    void LogOut()
    {
        view->OnLoginButton();
        ASSERT_EQ(view->m_loginState, 3);
        PumpFor(20);
    }

    void StartView()
    {
        simulator = &StartSimulator();
        AddUser(1, "alice", "a1");
        AppSessionDbTest::AddDvr(10, simulator->Port());
        AssignDvrs(1, {{10, 0}});
        OpenMainWindow();
    }

    CDvrSimulator* simulator = nullptr;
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
    ASSERT_NO_FATAL_FAILURE(AppSessionDbTest::AssignFavorite(1, 7, QStringLiteral("Gate")));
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
    StoreUserView(2, 3, -1, 12, 0);  // Bob's
    LogInAndWaitForTheDvr();
    LockAndUnlockAsBob();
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


// How the stored view comes back: a logout and a login (false), or the end
// of the program and a login at its next start (true).
class RestoredViewButtonsTest : public UserModeRoadTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RestoredViewButtonsTest, TheSplitCameraPaneAndPlayPauseButtonsWorkInTheRestoredView)
{
    ASSERT_NO_FATAL_FAILURE(StartWithFourPanesOfTheDvr());
    if (GetParam()) {
        frame.reset();
        view = nullptr;
        OpenMainWindow();
    } else {
        LogOut();
    }

    // The 4-pane level comes back.
    LogInAndWaitForTheDvr();
    ASSERT_EQ(view->m_splitLevelIndex, 2);
    ASSERT_TRUE(WaitUntil([&] { return PlacedPanes(*view) == Range(0, 4) && ShowPictures(Range(0, 4)); }, 8000));
    EXPECT_TRUE(view->m_btnPlayPause.GetCheck());
    for (int k = 1; k <= 4; ++k)
        EXPECT_TRUE(view->m_splitButtons[k].isEnabled()) << "split button " << k;
    for (int c = 0; c < 16; ++c)
        EXPECT_TRUE(view->m_cameraButtons[c].isEnabled()) << "camera button " << c + 1;

    // The 16-pane button.
    ClickSkinButton(view->m_splitButtons[4]);
    EXPECT_EQ(PlacedPanes(*view), Range(0, 16));
    EXPECT_TRUE(WaitUntil([&] { return ShowPictures(Range(0, 16)); }, 8000));

    // A double click on camera 6's pane shows it alone; the 4-pane button
    // brings a grid back.
    CVideoPane& sixth = view->m_panes[5];
    QTest::mouseDClick(&sixth, Qt::LeftButton, {}, sixth.rect().center());
    PumpFor(20);
    ASSERT_EQ(PlacedPanes(*view), std::vector<int>{5});
    ClickSkinButton(view->m_splitButtons[2]);
    EXPECT_EQ(PlacedPanes(*view).size(), 4u) << "not stuck in the single view";

    // Camera button 3: camera 3 alone.
    ClickSkinButton(view->m_cameraButtons[2]);
    EXPECT_EQ(PlacedPanes(*view), std::vector<int>{2});
    EXPECT_TRUE(WaitUntil([&] { return ShowPictures({2}); }, 8000));

    // Play/Pause stops the shown camera's stream and starts it again.
    CAppDvrSession* session = view->m_sessions.front()->session.get();
    ClickSkinButton(view->m_btnPlayPause);
    EXPECT_FALSE(view->m_btnPlayPause.GetCheck());
    EXPECT_EQ(session->GetConsumer(kConsumerView).wantedMask, 0u);
    ClickSkinButton(view->m_btnPlayPause);
    EXPECT_TRUE(view->m_btnPlayPause.GetCheck());
    EXPECT_EQ(session->GetConsumer(kConsumerView).wantedMask, 0x4u);
}

INSTANTIATE_TEST_SUITE_P(LogoutOrRestart, RestoredViewButtonsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Restart" : "Logout"; });

TEST_F(UserModeRoadTest, UnlockingAsAnotherUserShowsThatUsersLastDvr)
{
    StartView();
    // Bob's DVRs: 11 on the first simulator, 12 on a second one. He last
    // watched DVR 12's cameras 5-8 at the 4-pane level.
    CDvrSimulator& second = StartSimulator(0x2C);
    AddUser(2, "bob", "b2");
    AppSessionDbTest::AddDvr(11, simulator->Port());
    AppSessionDbTest::AddDvr(12, second.Port());
    AssignDvrs(2, {{11, 0}, {12, 1}});
    StoreUserView(2, 0, 2, 12, 0, 0xF0);  // Bob's
    LogInAndWaitForTheDvr();
    LockAndUnlockAsBob();

    // DVR 12 is chosen in the tree and its cameras 5-8 fill the 4-pane grid.
    CDvrTreePane* tree = view->m_treePanel->DvrPane();
    EXPECT_TRUE(WaitUntil([&] {
        const TreeItemData* node = view->m_treePanel->SelectedNode();
        return node && node->IsDvr() && node->index == 12;
    }, 8000));
    EXPECT_TRUE(WaitUntil([&] { return tree->FindDvrNode(12) && tree->Tree().GetSelectedItem() == tree->FindDvrNode(12); }));
    const std::vector<int> panes = Range(4, 4);
    EXPECT_TRUE(WaitUntil([&] { return PlacedPanes(*view) == panes && ShowPictures(panes); }, 8000));
    EXPECT_EQ(view->m_functionMode, 0);
    EXPECT_EQ(view->m_splitLevelIndex, 2);
    SessionEntry* entry = view->FindSession(12);
    ASSERT_NE(entry, nullptr);
    for (int p : panes) {
        EXPECT_EQ(view->m_panes[p].GetSession(), entry->session.get()) << p;
        EXPECT_EQ(view->m_panes[p].GetChannel(), p);
    }
}

TEST_F(UserModeRoadTest, UnlockingAsTheSameUserGoesOnWithTheViewAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(StartWithFourPanesOfTheDvr());
    CLogoutDialog::SetScript([](CLogoutDialog&) { return IDNO; });  // lock
    view->OnLoginButton();
    ASSERT_EQ(view->m_loginState, 2);
    view->OnLoginButton();
    ASSERT_EQ(view->m_loginState, 1);
    PumpFor(20);

    // Live View at the 4-pane level, with the buttons of a 16-camera DVR.
    EXPECT_EQ(view->m_functionMode, 0);
    EXPECT_EQ(view->m_splitLevelIndex, 2);
    EXPECT_EQ(PlacedPanes(*view), Range(0, 4));
    EXPECT_FALSE(view->m_splitButtons[5].isEnabled()) << "no 25-pane level for 16 cameras";
    EXPECT_FALSE(view->m_functionTabs[1].GetCheck());

    // The 16-pane button streams and shows all 16 cameras.
    ClickSkinButton(view->m_splitButtons[4]);
    EXPECT_EQ(PlacedPanes(*view), Range(0, 16));
    EXPECT_EQ(view->m_sessions.front()->session->GetConsumer(kConsumerView).wantedMask, 0xFFFFu);
    EXPECT_TRUE(WaitUntil([&] { return ShowPictures(Range(0, 16)); }, 8000));
}

}  // namespace

TEST_F(UserModeRoadTest, TheRememberedSelectedAndShownCamerasComeBackEachAsItself)
{
    // A DVR whose camera 2 this login may not see; the stored view: cameras
    // 1-4 chosen on the 4-pane level, 1, 3 and 4 of them shown.
    DvrSimConfig config;
    config.users = {DvrSimUser{"admin", "1234", 0x00E5, 0xFFFD}};
    simulators.push_back(std::make_unique<CDvrSimulator>(config));
    ASSERT_TRUE(simulators.back()->Start());
    simulator = simulators.back().get();
    AddUser(1, "alice", "a1");
    AppSessionDbTest::AddDvr(10, simulator->Port());
    AssignDvrs(1, {{10, 0}});
    {
        CUserModeTable table;
        ASSERT_EQ(table.Open(1), S_OK);
        table.Rec() = UserModeRecord{};
        table.m_UserIdx = 1;
        table.m_FuncMode = 0;
        table.m_SplitMode = 2;
        table.m_DvrFavIdx = 10;
        table.m_DvrFavType = 0;
        table.m_SelectScreen = 0xD;  // shown
        table.m_SplitScreen = 0xF;   // selected
        ASSERT_EQ(table.Insert(), S_OK);
    }
    OpenMainWindow();
    LogInAndWaitForTheDvr();
    const std::vector<int> shown = {0, 2, 3};
    ASSERT_TRUE(WaitUntil([&] { return PlacedPanes(*view) == shown && ShowPictures(shown); }, 8000));
    EXPECT_EQ(view->m_selectedMask, 0xFu);
    EXPECT_EQ(view->m_shownMask, 0xDu);
    // Each camera in its own cell of the 2 x 2 grid: camera 2's stays empty.
    const QRect first = view->m_panes[0].GetPlacement();
    EXPECT_EQ(view->m_panes[2].GetPlacement().left(), first.left()) << "camera 3 under camera 1";
    EXPECT_GT(view->m_panes[2].GetPlacement().top(), first.top());
    EXPECT_GT(view->m_panes[3].GetPlacement().left(), first.left());
    EXPECT_GT(view->m_panes[3].GetPlacement().top(), first.top());
}
