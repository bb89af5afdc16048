// Opening a live target in the view: what each code does in each function
// mode (the posted split actions, the tabs and buttons, the channels lent to
// the panes, the target list, the operation log), the remembered layout
// after login, the split level applied again, one camera alone.
#include "AppSessionTestSupport.h"

#include "db/DbTables.h"
#include "panels/CDvrTreePane.h"
#include "panels/CFavoriteTreePane.h"
#include "panels/CTreePanel.h"
#include "services/FavoriteLayout.h"

namespace {

class LiveTargetTest : public ViewSessionTest {
protected:
    void SetUp() override
    {
        ViewSessionTest::SetUp();
        view->m_loginState = 1;
        view->EnableUserControls(true);
    }
    void TearDown() override
    {
        view->SetCurrentNode(nullptr, nullptr);
        ViewSessionTest::TearDown();
    }

    // A session logged in to a DVR of that model (cameras of the installed
    // mask) with a MAC of its own.
    CAppDvrSession* LoggedInSession(int dvrIndex, BYTE model, BYTE variant, WORD installed)
    {
        DvrSimConfig config;
        config.modelCode = model;
        config.modelVariant = variant;
        config.installedMask = installed;
        config.mac[2] = BYTE(dvrIndex);
        return ViewSessionTest::LoggedInSession(dvrIndex, config);
    }

    // The split actions the view posted to itself since the last clear.
    std::vector<WPARAM> RestoreActions()
    {
        std::vector<WPARAM> actions;
        for (const RecordedMessage& m : view->messages)
            if (m.msg == UM_RESTORE_SPLIT)
                actions.push_back(m.wParam);
        return actions;
    }
    // Button and tab handlers run, in order.
    std::vector<UINT> HandlersRun()
    {
        std::vector<UINT> ids;
        for (const RecordedMessage& m : view->messages)
            if ((m.msg >= 3015 && m.msg <= 3020) || (m.msg >= 3071 && m.msg <= 3074))
                ids.push_back(m.msg);
        return ids;
    }
};

TEST_F(LiveTargetTest, SelectingADvrAsATableOfFunctionModes)
{
    CAppDvrSession* session = LoggedInSession(60, 3, 0, 0x0FFF);  // 12 cameras installed
    CAppDvrSession other(9, 61, view->GetSafeHwnd());
    TreeItemData node = DvrNode(session);
    view->SetCurrentNode(&node, nullptr);
    // Only their posting is checked here.
    view->swallowed = {UM_RESTORE_SPLIT};

    struct Case {
        const char* what;
        int mode;
        int rememberedMode;
        bool fresh;
        CAppDvrSession* playback;
        CAppDvrSession* setup;
        std::vector<WPARAM> actions;
        std::vector<UINT> handlers;
        bool assigned;  // consumer 1 holds the DVR's channels
        int splitLevel = -1;  // -1: nothing laid out since the start
    };
    const Case cases[] = {
        {"nothing shown since login", -1, -1, true, nullptr, nullptr, {1}, {}, false},
        {"login, remembered Playback", -1, 1, true, nullptr, nullptr, {100}, {}, false},
        {"login, remembered Control", -1, 2, true, nullptr, nullptr, {1000}, {}, false},
        {"login, remembered Event", -1, 3, true, nullptr, nullptr, {10000}, {}, false},
        {"Live View", 0, -1, false, nullptr, nullptr, {2}, {}, true},
        // Live View again, playing: as left, or every camera when it laid
        // nothing out yet (a start into Event).
        {"Event, fresh", 3, -1, true, nullptr, nullptr, {kRestoreLiveLayout}, {}, true},
        {"Event, fresh, a layout shown before", 3, -1, true, nullptr, nullptr, {3}, {}, true, 2},
        {"Event, not fresh", 3, -1, false, nullptr, nullptr, {}, {}, true},
        {"Playback of another DVR", 1, -1, true, &other, nullptr, {100}, {}, false},
        {"Playback of this DVR", 1, -1, true, session, nullptr, {}, {}, false},
        {"Control of another DVR", 2, -1, false, nullptr, &other, {}, {3073}, false},
        {"Control of this DVR", 2, -1, false, nullptr, session, {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session->ClearConsumerChannels(kConsumerView, 0xFFFF);
        view->m_functionMode = c.mode;
        view->m_remembered.functionMode = c.rememberedMode;
        view->m_playbackSession = c.playback;
        view->m_setupSession = c.setup;
        view->m_functionTabs[2].Enable(false);
        view->m_availableMask = 0;
        view->m_splitLevelIndex = c.splitLevel;
        view->m_btnPlayPause.SetCheck(false);
        view->messages.clear();
        view->OpenLiveTarget(&node, 16, c.fresh);
        // Handlers run at once; posted actions arrive with the next pump.
        const std::vector<UINT> handlers = HandlersRun();
        PumpFor(10);
        EXPECT_EQ(RestoreActions(), c.actions);
        EXPECT_EQ(handlers, c.handlers);
        EXPECT_EQ(view->m_btnPlayPause.GetCheck() != 0, c.mode == 3 && c.fresh) << "Play/Pause put down";
        // The target's own request; the split level laid out afterwards asks again.
        ASSERT_GE(view->Count(UM_SAVE_USER_MODE), 1);
        EXPECT_EQ(view->Last(UM_SAVE_USER_MODE)->lParam, 2);
        EXPECT_TRUE(view->m_functionTabs[2].isEnabled());
        EXPECT_TRUE(view->m_btnMessage.isEnabled());
        if (c.assigned) {
            EXPECT_EQ(session->GetConsumer(kConsumerView).assignedMask, 0x0FFFu);
            EXPECT_EQ(view->m_availableMask, 0x0FFFu);
            EXPECT_EQ(TargetSessionLists[0].count, 1);
            EXPECT_EQ(TargetSessionLists[0].ids[0], session->GetId());
            EXPECT_EQ(view->m_paneMask, 0xFFFFu);
        } else if (c.mode != 3) {
            EXPECT_EQ(session->GetConsumer(kConsumerView).assignedMask, 0u);
        }
    }
    view->m_playbackSession = nullptr;
    view->m_setupSession = nullptr;
    EXPECT_EQ(LogRowCount(QStringLiteral("Select item"), QStringLiteral("DVR 60")), int(std::size(cases)));

    // Deselecting takes the panes back and closes the Control tab.
    view->m_functionMode = 0;
    view->OpenLiveTarget(&node, 16, false);
    ASSERT_EQ(session->GetConsumer(kConsumerView).assignedMask, 0x0FFFu);
    view->messages.clear();
    view->m_functionTabs[2].Enable(true);
    view->OpenLiveTarget(&node, 17, false);
    PumpFor(10);
    EXPECT_EQ(session->GetConsumer(kConsumerView).assignedMask, 0u);
    EXPECT_EQ(session->GetChannelMasks(0), 0u);
    EXPECT_FALSE(view->m_functionTabs[2].isEnabled());
    EXPECT_FALSE(view->m_btnMessage.isEnabled());
    ASSERT_NE(view->Last(UM_PTZ_CONTROLS), nullptr);
    EXPECT_EQ(view->Last(UM_PTZ_CONTROLS)->wParam, 0u);
    EXPECT_EQ(LogRowCount(QStringLiteral("Deselect item"), QStringLiteral("DVR 60")), 1);
}

TEST_F(LiveTargetTest, FavouriteTargetLendsEachSessionItsPositions)
{
    CAppDvrSession* a = LoggedInSession(62, 3, 0, 0xFFFF);
    CAppDvrSession* b = LoggedInSession(63, 7, 0, 0x000F);  // 4 cameras
    FavoriteLayout layout;
    layout.index = 5;
    const std::pair<CAppDvrSession*, int> positions[] = {{a, 4}, {b, 0}, {a, 9}, {b, 7}};  // b has no channel 7
    for (int p = 0; p < 4; ++p) {
        layout.sessions[p] = positions[p].first;
        layout.channels[p] = positions[p].second;
    }
    layout.sessionCount = 2;
    layout.distinctSessions[0] = a;
    layout.distinctSessions[1] = b;
    TreeItemData node;
    node.kind = NODE_FAVORITE;
    node.favIndex = 5;
    view->SetCurrentNode(&node, &layout);
    view->m_functionMode = 0;
    view->m_btnMessage.Enable(true);
    view->m_functionTabs[2].Enable(true);
    view->messages.clear();
    view->swallowed = {UM_RESTORE_SPLIT};

    view->OpenLiveTarget(&node, 48, false);
    EXPECT_EQ(view->m_availableMask, 0x7u);  // position 3 names a camera b does not have
    EXPECT_EQ(view->m_paneMask, 0x1FFFFFFu);
    EXPECT_EQ(view->m_targetIsFavorite, 1);
    EXPECT_EQ(TargetSessionLists[0].count, 2);
    EXPECT_EQ(TargetSessionLists[0].ids[0], a->GetId());
    EXPECT_EQ(TargetSessionLists[0].ids[1], b->GetId());
    EXPECT_EQ(a->GetConsumer(kConsumerView).assignedMask, (1u << 4) | (1u << 9));
    EXPECT_EQ(a->GetConsumer(kConsumerView).panes[9], &view->m_panes[2]);
    EXPECT_EQ(b->GetConsumer(kConsumerView).assignedMask, 0x1u);
    EXPECT_EQ(view->m_panes[1].GetSession(), b);
    EXPECT_FALSE(view->m_functionTabs[2].isEnabled());
    EXPECT_FALSE(view->m_btnMessage.isEnabled());
    PumpFor(10);
    EXPECT_EQ(RestoreActions(), std::vector<WPARAM>{2});

    // Released from both sessions.
    view->ReleaseConsumer(kConsumerView);
    EXPECT_EQ(a->GetConsumer(kConsumerView).assignedMask, 0u);
    EXPECT_EQ(b->GetConsumer(kConsumerView).assignedMask, 0u);
}

TEST_F(LiveTargetTest, RememberedLayoutIsRestoredOnceAfterLogin)
{
    CAppDvrSession* four = LoggedInSession(64, 7, 0, 0x000F);  // 4 cameras
    TreeItemData node = DvrNode(four);
    view->SetCurrentNode(&node, nullptr);

    struct Case {
        const char* what;
        int level;
        DWORD selected;
        int expectLevel;
        int expectCount;
    };
    const Case cases[] = {
        {"25 panes for 4 cameras becomes 4 panes", 5, 0x000F, 2, 4},
        {"a selection smaller than the level fills that many", 2, 0x0005, 2, 2},
        {"one pane", 1, 0x0002, 1, 1},
        {"the custom layout shows the shown mask", 0, 0x0003, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view->m_functionMode = -1;
        view->m_remembered = RememberedMode{};
        view->m_remembered.nodeKind = 0;
        view->m_remembered.nodeIndex = 64;
        view->m_remembered.splitMode = c.level;
        // As the row keeps them: SPLIT_SCREEN the selected mask,
        // SELECT_SCREEN the shown one.
        view->m_remembered.splitScreen = int(c.selected);
        view->m_remembered.selectScreen = 0x0007;
        for (CSkinButton& b : view->m_splitButtons)
            b.SetCheck(false);
        view->OnRestoreSplit(1);
        EXPECT_EQ(view->m_splitLevelIndex, c.expectLevel);
        EXPECT_TRUE(view->m_splitButtons[c.expectLevel].GetCheck());
        EXPECT_EQ(int(view->m_paneOrderCount), c.expectCount);
        EXPECT_TRUE(view->m_btnPlayPause.GetCheck());
        EXPECT_EQ(four->GetConsumer(kConsumerView).assignedMask, 0x000Fu);
    }

    // Another target than the remembered one: the Live View tab and Split X.
    view->m_remembered.nodeIndex = 99;
    view->messages.clear();
    view->OnRestoreSplit(1);
    EXPECT_EQ(HandlersRun(), (std::vector<UINT>{3071, 3015}));
    EXPECT_EQ(view->m_shownMask, view->m_availableMask);
}

TEST_F(LiveTargetTest, ApplyingTheSplitLevelAgainPicksTheHandlerByChannelCount)
{
    CAppDvrSession* four = LoggedInSession(65, 7, 0, 0x000F);      // 4 cameras
    CAppDvrSession* eight = LoggedInSession(66, 3, 1, 0x00FF);     // 8 cameras
    CAppDvrSession* sixteen = LoggedInSession(67, 3, 0, 0xFFFF);   // 16 cameras
    TreeItemData nodes[3] = {DvrNode(four), DvrNode(eight), DvrNode(sixteen)};
    TreeItemData favourite;
    favourite.kind = NODE_FAVORITE;

    struct Case {
        TreeItemData* node;
        int level;
        UINT handler;
        // Before the handler (the stubbed handler keeps it); never the
        // level of the handler, whose press would then lay nothing out.
        int indexAfter;
    };
    const Case cases[] = {
        {&nodes[2], -1, 3015, -1}, {&nodes[2], 0, 3015, 1}, {&nodes[2], 1, 3016, 2},  {&nodes[2], 2, 3017, 3},
        {&nodes[0], 3, 3017, 4},   {&nodes[1], 3, 3018, 4}, {&nodes[0], 4, 3017, 5},  {&nodes[1], 4, 3018, 5},
        {&nodes[2], 4, 3019, 5},   {&nodes[2], 5, 3015, -1}, {&favourite, 5, 3020, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " node " << (c.node - nodes));
        view->SetCurrentNode(c.node, nullptr);
        view->m_availableMask = 0x000F;
        view->m_selectedMask = 0x0001;
        view->m_splitLevelIndex = c.level;
        view->messages.clear();
        view->OnRestoreSplit(3);
        EXPECT_EQ(HandlersRun(), std::vector<UINT>{c.handler});
        EXPECT_EQ(view->m_splitLevelIndex, c.indexAfter);
        EXPECT_EQ(view->m_selectedMask, c.level == 0 ? 0x000Fu : 0u);
    }
    // Nothing available: nothing happens.
    view->m_availableMask = 0;
    view->messages.clear();
    view->OnRestoreSplit(3);
    EXPECT_TRUE(HandlersRun().empty());
}

TEST_F(LiveTargetTest, SingleCameraAudioSourceAndDroppedFiles)
{
    view->m_splitLevelIndex = 3;
    view->m_splitButtons[3].SetCheck(true);
    view->messages.clear();
    view->SendMessage(UM_SHOW_SINGLE_CAMERA, 5, 0);
    EXPECT_FALSE(view->m_splitButtons[3].GetCheck());
    EXPECT_EQ(view->m_splitLevelIndex, 1);
    EXPECT_EQ(view->m_selectedMask, 1u << 4);
    EXPECT_EQ(HandlersRun(), std::vector<UINT>{3016});
    view->ShowSingleCamera(0);
    EXPECT_EQ(view->m_selectedMask, 0u);

    CAppDvrSession* session = LoggedInSession(68, 3, 0, 0xFFFF);
    view->m_volume = 0;
    view->SetAudioSource(session, 2);
    EXPECT_EQ(view->m_audioSession, session);
    EXPECT_EQ(view->m_audioChannel, 2);
    EXPECT_EQ(view->m_audioBank, 0);
    // Volume 0: silent, yet the source is remembered.
    EXPECT_EQ(session->GetAudioChannel(0), -1);
    view->SetAudioSource(nullptr, -1);
    EXPECT_EQ(view->m_audioSession, nullptr);

    // A dropped file needs a logged-in user.
    view->m_loginState = 2;
    view->OnDropFiles({QStringLiteral("/tmp/clip.zb3")});
    EXPECT_EQ(view->m_playbackSession, nullptr);
}

}  // namespace

namespace {

// The audio camera's node becomes the caret of the shown target's tree, but
// only where every node above it is open.
TEST_F(LiveTargetTest, TheAudioCameraIsTheCaretWhereItsNodeCanBeSeen)
{
    view->m_userIndex = 2;
    view->m_remembered.nodeIndex = 99;  // the login result selects nothing by itself
    CAppDvrSession* session = LoggedInSession(69, 3, 0, 0x00FF);
    session->m_group = QStringLiteral("Site");
    CDvrTreePane* dvrPane = view->m_treePanel->DvrPane();
    dvrPane->AddDvrNode(69);
    dvrPane->SetConnectionState(69, DVR_STATE_LOGGED_IN);
    HTREEITEM dvr = dvrPane->FindDvrNode(69);
    ASSERT_NE(dvr, nullptr);
    dvrPane->SelectDvrNode(dvr);
    ASSERT_EQ(view->m_currentNode, dvrPane->Tree().GetNodeRecord(dvr));
    CDvrTreeCtrl& dvrTree = dvrPane->Tree();

    dvrTree.SelectItem(nullptr);
    view->SetAudioSource(session, 3);
    EXPECT_EQ(dvrTree.GetSelectedItem(), nullptr) << "the DVR is closed";
    dvrTree.Expand(dvrTree.GetParentItem(dvr), TVE_EXPAND);
    dvrTree.Expand(dvr, TVE_EXPAND);
    view->SetAudioSource(session, 3);
    EXPECT_EQ(dvrTree.GetSelectedItem(), dvrPane->FindCameraNode(69, 3, false));
    view->SetAudioSource(nullptr, -1);
    EXPECT_EQ(dvrTree.GetSelectedItem(), dvr) << "no audio: the DVR itself";

    // A favourite with camera 2 of another DVR and cameras 4 and 2 of this one.
    AddFavorite(7, {{70, 2}, {69, 4}, {69, 2}});
    ASSERT_NO_FATAL_FAILURE(AssignFavorite(2, 7, QStringLiteral("Gate")));
    CFavoriteTreePane* favouritePane = view->m_treePanel->FavoritePane();
    favouritePane->AddUserFavorites(2);
    HTREEITEM favourite = favouritePane->FindNode(7, -1, 0);
    ASSERT_NE(favourite, nullptr);
    favouritePane->SelectFavorite(favourite);
    ASSERT_TRUE(view->m_currentNode && view->m_currentNode->IsFavorite());
    CDvrTreeCtrl& favouriteTree = favouritePane->Tree();
    favouriteTree.Expand(favourite, TVE_EXPAND);
    view->SetAudioSource(session, 1);
    EXPECT_EQ(favouriteTree.GetSelectedItem(), favouritePane->FindNode(7, 2, 0)) << "its row of camera 2, not the other DVR's";
    view->SetAudioSource(nullptr, -1);
    EXPECT_EQ(favouriteTree.GetSelectedItem(), favourite);
    favouritePane->ClearTree();
    dvrPane->ClearTree();
}

}  // namespace
