// The favourite tree pane: a favourite's cameras and links read from its
// table into nodes and a pane layout (cameras of DVRs the user does not have,
// camera numbers out of range, more cameras than panes), the stored order
// after moves, the remembered favourite at login, the camera states from
// logged-in simulators by the pane's own rule, motion events and status,
// and the camera balloon.
#include "TreeTestSupport.h"

#include "panels/CDvrTreePane.h"
#include "panels/CFavoriteTreePane.h"
#include "panels/CTreePanel.h"

#include "services/CFavoriteLoader.h"

#include <QMenu>
#include <QStringList>

namespace {

// One row of a favourite's table.
struct FavRow {
    int dvr;
    int camId;
    int type = CFavoriteTreePane::kRowCamera;
    const char* name = "";
};

class FavoriteTreePaneTest : public ViewSessionTest {
protected:
    static constexpr int kUser = 3;

    void SetUp() override
    {
        ViewSessionTest::SetUp();
        ASSERT_NE(view->m_treePanel, nullptr);
        panel = view->m_treePanel;
        pane = panel->FavoritePane();
        ASSERT_NE(pane, nullptr);
        view->m_loginState = 1;
        view->m_userIndex = kUser;
        view->EnableUserControls(true);
        // Another DVR is remembered: login results select nothing by themselves.
        view->m_remembered.nodeIndex = 99;
    }
    void TearDown() override
    {
        pane->ClearTree();
        panel->DvrPane()->ClearTree();
        view->SetCurrentNode(nullptr, nullptr);
        view->ClearSessions();
        ViewSessionTest::TearDown();
    }

    CDvrTreeCtrl& Tree() { return pane->Tree(); }
    TreeItemData* Record(HTREEITEM item) { return Tree().GetNodeRecord(item); }
    std::vector<HTREEITEM> Children(HTREEITEM item)
    {
        std::vector<HTREEITEM> out;
        for (HTREEITEM child = Tree().GetChildItem(item); child; child = Tree().GetNextSiblingItem(child))
            out.push_back(child);
        return out;
    }
    QStringList TopTexts()
    {
        QStringList out;
        for (HTREEITEM item = Tree().GetRootItem(); item; item = Tree().GetNextSiblingItem(item))
            out << Tree().GetItemText(item);
        return out;
    }

    static void Exec(const QString& statement)
    {
        CDbSession session;
        ASSERT_EQ(OpenDatabase(MainDatabasePath(false), DatabasePassword(), session), S_OK);
        ASSERT_EQ(session.Execute(statement), S_OK) << statement.toStdString();
    }
    // FAV_<favourite> with its rows in order (INDEX 0, 1, ...).
    static void WriteFavorite(int favourite, const std::vector<FavRow>& rows)
    {
        {
            CDbSession session;
            ASSERT_EQ(OpenDatabase(MainDatabasePath(false), DatabasePassword(), session), S_OK);
            if (!TableExists(session, FavCameraTableName(favourite))) {
                ASSERT_TRUE(CreateFavCameraTable(session, favourite));
            }
        }
        CFavCameraTable table;
        ASSERT_EQ(table.Open(favourite), S_OK);
        int index = 0;
        for (const FavRow& row : rows) {
            table.Rec() = FavCameraRecord{};
            table.m_Index = index++;
            table.m_DvrIndex = row.dvr;
            table.m_CamId = row.camId;
            table.m_CamType = row.type;
            SetFieldText(table.m_CamName, QString::fromLatin1(row.name));
            ASSERT_EQ(table.Insert(), S_OK);
        }
    }
    // A FAVORITE_TABLE row and the user's USERFAV row for it.
    static void AddUserFavorite(int favourite, const QString& name, int order, const QString& picture = QString())
    {
        {
            CDbSession session;
            ASSERT_EQ(OpenDatabase(MainDatabasePath(false), DatabasePassword(), session), S_OK);
            if (!TableExists(session, UserFavTableName(kUser))) {
                ASSERT_TRUE(CreateUserFavTable(session, kUser));
            }
        }
        CFavoriteTable favorites;
        ASSERT_EQ(favorites.Open(), S_OK);
        favorites.Rec() = FavoriteRecord{};
        favorites.m_Index = favourite;
        SetFieldText(favorites.m_FavName, name);
        ASSERT_EQ(favorites.Insert(), S_OK);
        CUserFavTable table;
        ASSERT_EQ(table.Open(kUser), S_OK);
        table.Rec() = UserFavRecord{};
        table.m_FavIndex = favourite;
        table.m_FavOrder = order;
        SetFieldText(table.m_FavName, name);
        SetFieldText(table.m_FavImg, picture);
        ASSERT_EQ(table.Insert(), S_OK);
    }
    // (FAV_INDEX, FAV_ORDER) of every USERFAV row, by FAV_INDEX.
    static std::vector<std::pair<int, int>> FavOrders()
    {
        std::vector<std::pair<int, int>> rows;
        CUserFavTable table;
        LONG count = 0;
        if (FAILED(table.Open(kUser)) || FAILED(table.CountSelected(count)))
            return rows;
        for (LONG i = 0; i < count; ++i) {
            if (i > 0 && table.MoveNext() != S_OK)
                break;
            rows.emplace_back(table.m_FavIndex, table.m_FavOrder);
        }
        return rows;
    }

    // A session of the view for a DVR row, not connected.
    RecordingSession* Offline(int dvrIndex) { return AddRecordingSession(*view, dvrIndex, &log); }
    // A session logged in to a simulator with that installed mask, and its
    // DVR node in the DVR tree, logged in.
    RecordingSession* LoggedIn(int dvrIndex, WORD installed)
    {
        DvrSimConfig config;
        config.modelCode = 7;  // four cameras
        config.installedMask = installed;
        config.mac[2] = BYTE(dvrIndex);
        simulators.push_back(std::make_unique<CDvrSimulator>(config));
        EXPECT_TRUE(simulators.back()->Start());
        AddDvr(dvrIndex, simulators.back()->Port());
        RecordingSession* session = AddRecordingSession(*view, dvrIndex, &log, QStringLiteral("Site"));
        session->PostMessage(UM_SESSION_CONNECT, 0, 0);
        EXPECT_TRUE(WaitUntil([&] { return session->GetDvrInfo() != nullptr && !session->GetMacText().isEmpty(); }));
        panel->DvrPane()->AddDvrNode(dvrIndex);
        panel->DvrPane()->SetConnectionState(dvrIndex, DVR_STATE_LOGGED_IN);
        return session;
    }
    // A top-level favourite node of the pane, loaded.
    HTREEITEM Loaded(int favourite)
    {
        HTREEITEM node = pane->FindNode(favourite, -1, 0);
        EXPECT_NE(node, nullptr);
        if (node && !Tree().GetChildItem(node))
            pane->LoadFavorite(node, favourite);
        return node;
    }
    DWORD StateOf(HTREEITEM item) { return item ? Record(item)->State() : 0xFFu; }

    CTreePanel* panel = nullptr;
    CFavoriteTreePane* pane = nullptr;
    ArrivalLog log;
};

TEST(FavoriteCameraStateTest, TheFavouriteTreesOwnRule)
{
    struct Case {
        const char* what;
        int channel;
        WORD installed, permitted, live, cameraStatus, recording, motion;
        DWORD state;
    };
    const Case cases[] = {
        {"installed, permitted, no signal", 0, 0x1, 0x1, 0x0, 0x0, 0x0, 0x0, CAMERA_STATE_INSTALLED},
        {"the live mask alone means video", 0, 0x1, 0x1, 0x1, 0x0, 0x0, 0x0, CAMERA_STATE_INSTALLED | CAMERA_STATE_VIDEO},
        {"the camera-status word alone means video", 1, 0x2, 0x2, 0x0, 0x2, 0x0, 0x0,
         CAMERA_STATE_INSTALLED | CAMERA_STATE_VIDEO},
        {"not permitted: not available, the status still shows", 2, 0x4, 0x0, 0x4, 0x0, 0x4, 0x4,
         CAMERA_STATE_INSTALLED | CAMERA_STATE_NOT_AVAILABLE | CAMERA_STATE_VIDEO | CAMERA_STATE_RECORDING |
             CAMERA_STATE_MOTION},
        {"not installed", 15, 0x0, 0xFFFF, 0x0, 0x0, 0x0, 0x0, CAMERA_STATE_NOT_AVAILABLE},
        {"other channels' bits do not count", 3, 0xFFF7, 0xFFFF, 0xFFF7, 0xFFF7, 0xFFF7, 0xFFF7,
         CAMERA_STATE_NOT_AVAILABLE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CFavoriteTreePane::CameraState(c.channel, c.installed, c.permitted, c.live, c.cameraStatus,
                                                 c.recording, c.motion),
                  c.state)
            << c.what;
}

TEST_F(FavoriteTreePaneTest, AFavouritesRowsBecomeNodesAndItsPaneLayout)
{
    RecordingSession* s1 = Offline(1);
    RecordingSession* s2 = Offline(2);
    AddUserFavorite(5, QStringLiteral("Gate"), 0, QStringLiteral("gate.bmp"));
    AddUserFavorite(7, QStringLiteral("Yard"), 1);
    WriteFavorite(5, {
                         {1, 1, CFavoriteTreePane::kRowCamera, "Entry"},
                         {2, 3, CFavoriteTreePane::kRowCamera, "Lane"},
                         {1, 4, CFavoriteTreePane::kRowCamera, "Hall"},
                         {9, 2, CFavoriteTreePane::kRowCamera, "Elsewhere"},  // a DVR the user does not have
                         {1, 0, CFavoriteTreePane::kRowCamera, "Zero"},       // no such camera
                         {1, 17, CFavoriteTreePane::kRowCamera, "Seventeen"}, // no such camera
                         {2, 2, CFavoriteTreePane::kRowCamera, "Dock"},
                         {7, 7, CFavoriteTreePane::kRowMapLink},               // link to Yard's map
                         {-1, 7, CFavoriteTreePane::kRowMapLink},              // a link to nothing
                         {1, 1, 5, "other type"},
                     });
    pane->AddUserFavorites(kUser);
    EXPECT_EQ(TopTexts(), (QStringList{QStringLiteral("Gate"), QStringLiteral("Yard")}));
    HTREEITEM gate = pane->FindNode(5, -1, 0);
    ASSERT_NE(gate, nullptr);
    int image = -1, selectedImage = -1;
    Tree().GetItemImage(gate, image, selectedImage);
    EXPECT_EQ(image, CDvrTreeCtrl::IMAGE_FAVORITE_WITH_MAP);
    Tree().GetItemImage(pane->FindNode(7, -1, 0), image, selectedImage);
    EXPECT_EQ(image, CDvrTreeCtrl::IMAGE_FAVORITE);
    EXPECT_TRUE(Tree().ItemHasChildren(gate));
    EXPECT_EQ(Tree().GetChildItem(gate), nullptr);  // read on demand

    pane->LoadFavorite(gate, 5);
    struct Node {
        const char* text;
        LONG dvr, fav, camera, order;
        DWORD kind;
        CAppDvrSession* session;
    };
    const DWORD camera16 = DWORD(NODE_CAMERA) | CAMERA_STATE_NOT_AVAILABLE;
    const Node expected[] = {
        {"Entry", 1, 5, 1, 0, camera16, s1},  {"Lane", 2, 5, 3, 1, camera16, s2},
        {"Hall", 1, 5, 4, 2, camera16, s1},   {"Elsewhere", -1, 5, 2, 3, camera16, nullptr},
        {"Dock", 2, 5, 2, 6, camera16, s2},   {"Yard", -1, 7, -1, -1, NODE_FAVORITE, nullptr},
    };
    const std::vector<HTREEITEM> children = Children(gate);
    ASSERT_EQ(children.size(), std::size(expected));
    for (size_t i = 0; i < children.size(); ++i) {
        SCOPED_TRACE(expected[i].text);
        const TreeItemData* r = Record(children[i]);
        EXPECT_EQ(Tree().GetItemText(children[i]), QString::fromLatin1(expected[i].text));
        EXPECT_EQ(r->index, expected[i].dvr);
        EXPECT_EQ(r->favIndex, expected[i].fav);
        EXPECT_EQ(r->camera, expected[i].camera);
        EXPECT_EQ(r->order, expected[i].order);
        EXPECT_EQ(r->kind, expected[i].kind);
        EXPECT_EQ(r->object, expected[i].session);
    }
    EXPECT_EQ(pane->FindNode(5, 6, 0), children[4]);
    EXPECT_EQ(pane->FindNode(5, 7, 1), children[5]);
    EXPECT_EQ(pane->FindNode(5, 6, 2), nullptr);

    // Slots by the camera counter; out-of-range camera numbers take a slot
    // number but write nothing, and a DVR without a session fills no slot.
    const FavoriteLayout* layout = pane->FindFavoriteLayout(5);
    ASSERT_NE(layout, nullptr);
    const CAppDvrSession* sessions[] = {s1, s2, s1, nullptr, nullptr, nullptr, s2};
    const int channels[] = {0, 2, 3, 0, 0, 0, 1};
    for (int k = 0; k < FavoriteLayout::kPositions; ++k) {
        EXPECT_EQ(layout->sessions[k], k < 7 ? sessions[k] : nullptr) << k;
        EXPECT_EQ(layout->channels[k], k < 7 ? channels[k] : 0) << k;
    }
    // Two cameras of one DVR: one distinct session with both bits.
    EXPECT_EQ(layout->sessionCount, 2);
    EXPECT_EQ(layout->distinctSessions[0], s1);
    EXPECT_EQ(layout->distinctMasks[0], 0x9u);
    EXPECT_EQ(layout->distinctSessions[1], s2);
    EXPECT_EQ(layout->distinctMasks[1], 0x6u);

    const PaneChannelSelection some = pane->GetPaneChannels(0x5 | (1u << 3), 5);  // panes 0, 2 and the empty 3
    EXPECT_EQ(some.count, 2);
    EXPECT_EQ(some.sessions[0], s1);
    EXPECT_EQ(some.masks[0], 0x9u);
    EXPECT_EQ(some.masks[1], 0u);
    EXPECT_EQ(pane->GetPaneChannels(0x1FFFFFF, 5).masks[1], 0x6u);
    EXPECT_EQ(pane->GetPaneChannels(0x1FFFFFF, 8).count, 0);  // no layout
    EXPECT_EQ(pane->GetPaneChannels(0x1FFFFFF, -1).count, 0);  // nothing selected

    // A favourite whose table is missing: no children, an empty layout.
    HTREEITEM yard = pane->FindNode(7, -1, 0);
    pane->LoadFavorite(yard, 7);
    EXPECT_EQ(Tree().GetChildItem(yard), nullptr);
    ASSERT_NE(pane->FindFavoriteLayout(7), nullptr);
    EXPECT_EQ(pane->FindFavoriteLayout(7)->sessionCount, 0);

    pane->FreeFavoriteLayouts(5);
    EXPECT_EQ(pane->FindFavoriteLayout(5), nullptr);
    EXPECT_NE(pane->FindFavoriteLayout(7), nullptr);
    pane->FreeFavoriteLayouts(-1);
    EXPECT_EQ(pane->FindFavoriteLayout(7), nullptr);
}

TEST_F(FavoriteTreePaneTest, OnlyTheFirstTwentyFiveCamerasGetPanes)
{
    RecordingSession* s1 = Offline(1);
    RecordingSession* s2 = Offline(2);
    AddUserFavorite(4, QStringLiteral("Many"), 0);
    std::vector<FavRow> rows;
    for (int i = 0; i < 28; ++i)
        rows.push_back({i < 25 ? 1 : 2, i % 16 + 1});
    WriteFavorite(4, rows);
    pane->AddUserFavorites(kUser);
    HTREEITEM node = Loaded(4);
    EXPECT_EQ(Children(node).size(), 28u);  // every camera has its node
    const FavoriteLayout* layout = pane->FindFavoriteLayout(4);
    ASSERT_NE(layout, nullptr);
    for (int k = 0; k < FavoriteLayout::kPositions; ++k) {
        EXPECT_EQ(layout->sessions[k], s1) << k;
        EXPECT_EQ(layout->channels[k], k % 16) << k;
        EXPECT_EQ(layout->panes[k], nullptr) << k;
    }
    // The later DVR's cameras had no pane: the favourite does not use it.
    EXPECT_EQ(layout->sessionCount, 1);
    EXPECT_EQ(layout->DistinctIndexOf(s2), -1);
    EXPECT_EQ(layout->distinctMasks[0], 0xFFFFu);
}

TEST_F(FavoriteTreePaneTest, MovesStoreTheOrderAndKeepTheShownFavourite)
{
    Offline(1);
    const char* names[] = {"A", "B", "C", "D"};
    for (int i = 0; i < 4; ++i)
        AddUserFavorite(10 + i, QString::fromLatin1(names[i]), 40 - i * 10);  // stored in reverse
    WriteFavorite(11, {{1, 1, CFavoriteTreePane::kRowCamera, "one"}, {1, 2, CFavoriteTreePane::kRowCamera, "two"}});
    pane->AddUserFavorites(kUser);
    ASSERT_EQ(TopTexts(), (QStringList{QStringLiteral("D"), QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")}));
    // B shown, its cameras loaded.
    Tree().SelectItem(pane->FindNode(11, -1, 0));
    pane->OnCommand(CFavoriteTreePane::kCmdSelectFavorite);
    FavoriteLayout* shownLayout = pane->FindFavoriteLayout(11);
    ASSERT_NE(shownLayout, nullptr);
    ASSERT_EQ(view->m_currentLayout, shownLayout);

    struct Step {
        int fav;
        UINT command;
        const char* order;
    };
    const Step steps[] = {
        {11, CFavoriteTreePane::kCmdMoveUp, "DBCA"},
        {11, CFavoriteTreePane::kCmdMoveUp, "BDCA"},
        {11, CFavoriteTreePane::kCmdMoveUp, "BDCA"},  // already first
        {13, CFavoriteTreePane::kCmdMoveDown, "BCDA"},
        {10, CFavoriteTreePane::kCmdMoveFirst, "ABCD"},
        {11, CFavoriteTreePane::kCmdMoveLast, "ACDB"},
        {12, CFavoriteTreePane::kCmdMoveUp, "CADB"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.order);
        Tree().SelectItem(pane->FindNode(step.fav, -1, 0));
        pane->OnCommand(step.command);
        PumpFor(10);
        EXPECT_EQ(TopTexts().join(QString()), QString::fromLatin1(step.order));
        EXPECT_EQ(Tree().GetSelectedItem(), pane->FindNode(step.fav, -1, 0));
    }
    // FAV_ORDER 0, 1, 2 ... in display order: C A D B.
    EXPECT_EQ(FavOrders(), (std::vector<std::pair<int, int>>{{10, 1}, {11, 3}, {12, 0}, {13, 2}}));
    // The shown favourite moved with its cameras; the panel and the view
    // follow the copy and keep its layout.
    HTREEITEM b = pane->FindNode(11, -1, 0);
    EXPECT_EQ(panel->SelectedNode(), Record(b));
    EXPECT_EQ(view->m_currentNode, Record(b));
    EXPECT_EQ(view->m_currentLayout, shownLayout);
    const std::vector<HTREEITEM> cameras = Children(b);
    ASSERT_EQ(cameras.size(), 2u);
    EXPECT_EQ(Tree().GetItemText(cameras[1]), QStringLiteral("two"));
    EXPECT_EQ(Record(cameras[1])->order, 1);
    // A favourite never loaded can still be expanded after its move.
    EXPECT_TRUE(Tree().ItemHasChildren(pane->FindNode(12, -1, 0)));

    // The menu of the shown favourite, now first: neither selected again
    // nor moved up; the last one's: not moved down.
    auto enabled = [](QMenu* menu) {
        QStringList on;
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && action->isEnabled())
                on << action->text();
        menu->close();
        return on;
    };
    Tree().SelectItem(b);
    pane->OnCommand(CFavoriteTreePane::kCmdMoveFirst);
    PumpFor(10);
    b = pane->FindNode(11, -1, 0);
    QMenu* menu = pane->OnRightClick(b);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(enabled(menu), (QStringList{QStringLiteral("Move Down"), QStringLiteral("Move Last")}));
    menu = pane->OnRightClick(pane->FindNode(13, -1, 0));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(enabled(menu), (QStringList{QStringLiteral("Select Favorite"), QStringLiteral("Move First"), QStringLiteral("Move Up")}));
    EXPECT_EQ(pane->OnRightClick(Children(b)[0]), nullptr);  // a camera: no menu
    PumpFor(10);

    // A missing USERFAV row is skipped, the others still stored.
    Exec(QStringLiteral("DELETE FROM %1 WHERE FAV_INDEX = 12").arg(UserFavTableName(kUser)));
    Tree().SelectItem(pane->FindNode(13, -1, 0));
    pane->OnCommand(CFavoriteTreePane::kCmdMoveFirst);
    PumpFor(10);
    EXPECT_EQ(TopTexts().join(QString()), QStringLiteral("DBCA"));
    EXPECT_EQ(FavOrders(), (std::vector<std::pair<int, int>>{{10, 3}, {11, 1}, {13, 0}}));
}

TEST_F(FavoriteTreePaneTest, TheRememberedFavouriteIsShownAtLoginOrForgotten)
{
    Offline(1);
    AddUserFavorite(20, QStringLiteral("Front"), 0);
    AddUserFavorite(21, QStringLiteral("Back"), 1);
    WriteFavorite(21, {{1, 2}});

    auto remember = [&](int favourite) {
        view->m_remembered.selectScreen = 5;
        view->m_remembered.splitMode = 3;
        view->m_remembered.splitScreen = 7;
        view->m_remembered.nodeIndex = favourite;
        view->m_remembered.nodeKind = 1;
        view->m_remembered.functionMode = 0;
    };
    // Remembered but gone: nothing selected, the remembered values reset.
    remember(22);
    view->messages.clear();
    panel->SendMessage(UM_TREE_ADD_FAVORITES, kUser, 0);
    PumpFor(10);
    EXPECT_EQ(TopTexts(), (QStringList{QStringLiteral("Front"), QStringLiteral("Back")}));
    EXPECT_EQ(panel->SelectedNode(), nullptr);
    const RememberedMode defaults;
    EXPECT_EQ(view->m_remembered.selectScreen, defaults.selectScreen);
    EXPECT_EQ(view->m_remembered.splitMode, -1);
    EXPECT_EQ(view->m_remembered.splitScreen, defaults.splitScreen);
    EXPECT_EQ(view->m_remembered.nodeIndex, -1);
    EXPECT_EQ(view->m_remembered.nodeKind, 2);
    EXPECT_EQ(view->m_remembered.functionMode, -1);
    EXPECT_EQ(view->Count(UM_VIEW_SELECT_NODE), 0);
    pane->ClearTree();

    // Remembered and there: selected, shown, and the favourite tab comes up.
    remember(21);
    view->messages.clear();
    panel->SendMessage(UM_TREE_ADD_FAVORITES, kUser, 0);
    PumpFor(20);
    HTREEITEM back = pane->FindNode(21, -1, 0);
    ASSERT_NE(panel->SelectedNode(), nullptr);
    EXPECT_EQ(panel->SelectedNode(), Record(back));
    EXPECT_EQ(Tree().GetSelectedItem(), back);
    EXPECT_EQ(view->m_currentLayout, pane->FindFavoriteLayout(21));
    EXPECT_EQ(Children(back).size(), 1u);
    ASSERT_NE(view->Last(UM_VIEW_SELECT_NODE), nullptr);
    EXPECT_EQ(view->Last(UM_VIEW_SELECT_NODE)->lParam, 48);
    EXPECT_EQ(view->Count(3402), 1);
    EXPECT_FALSE(pane->isHidden());
    EXPECT_TRUE(panel->DvrPane()->isHidden());

    // A list posted for another user (one who logged out since) adds nothing.
    pane->ClearTree();
    panel->SendMessage(UM_TREE_ADD_FAVORITES, kUser + 1, 0);
    EXPECT_EQ(Tree().GetRootItem(), nullptr);
}

TEST_F(FavoriteTreePaneTest, CameraStatesFollowTheDvrsAndMotionMarksEveryNodeOfTheCamera)
{
    RecordingSession* session = LoggedIn(40, 0x0007);  // cameras 1-3 of 4 installed
    Offline(41);
    AddUserFavorite(30, QStringLiteral("One"), 0);
    AddUserFavorite(31, QStringLiteral("Two"), 1);
    WriteFavorite(30, {{40, 1}, {40, 2}, {9, 1}, {41, 1}});
    WriteFavorite(31, {{40, 1}, {40, 4}});
    pane->AddUserFavorites(kUser);
    HTREEITEM one = Loaded(30);
    // Expanding a favourite reads it.
    HTREEITEM two = pane->FindNode(31, -1, 0);
    Tree().Expand(two, TVE_EXPAND);
    const std::vector<HTREEITEM> a = Children(one);
    const std::vector<HTREEITEM> b = Children(two);
    ASSERT_EQ(a.size(), 4u);
    ASSERT_EQ(b.size(), 2u);

    // From the information and the status words as they stand, also while
    // the configuration copy holds no data; the live mask means video.
    session->m_configValid = 0;
    session->GetDvrInfo()->signalMask = 0x0001;
    session->m_configCopy.status = DvrStatusRecord{};
    session->m_configCopy.status.cameraStatus = 0x0002;
    session->m_configCopy.status.recordVideo = 0x0002;
    pane->UpdateCameraStates(40, true);
    const DWORD cam1 = CAMERA_STATE_INSTALLED | CAMERA_STATE_VIDEO;
    const DWORD cam2 = CAMERA_STATE_INSTALLED | CAMERA_STATE_VIDEO | CAMERA_STATE_RECORDING;
    EXPECT_EQ(StateOf(a[0]), cam1);
    EXPECT_EQ(StateOf(a[1]), cam2);
    EXPECT_EQ(StateOf(b[0]), cam1);
    EXPECT_EQ(StateOf(b[1]), DWORD(CAMERA_STATE_NOT_AVAILABLE));
    int image = -1, selectedImage = -1;
    Tree().GetItemImage(a[0], image, selectedImage);
    EXPECT_EQ(image, CDvrTreeCtrl::IMAGE_CAMERA_VIDEO);

    // Motion on channel 0: every node of camera 1 of that DVR, in both
    // favourites, and the DVR tree's camera too.
    panel->DvrPane()->FindCameraNode(40, 0, true);
    const QByteArray motion("!\x00", 3);
    panel->SendMessage(UM_DVR_EVENT, WPARAM(session->GetId()), reinterpret_cast<LPARAM>(motion.constData()));
    EXPECT_TRUE(StateOf(a[0]) & CAMERA_STATE_MOTION);
    EXPECT_TRUE(StateOf(b[0]) & CAMERA_STATE_MOTION);
    EXPECT_FALSE(StateOf(a[1]) & CAMERA_STATE_MOTION);
    HTREEITEM dvrCamera = panel->DvrPane()->FindCameraNode(40, 0, false);
    ASSERT_NE(dvrCamera, nullptr);
    EXPECT_TRUE(panel->DvrPane()->Tree().GetNodeRecord(dvrCamera)->State() & CAMERA_STATE_MOTION);

    // Fresh status recomputes the favourite's cameras with the motion word.
    session->m_configCopy.status.motionMask = 0x0002;
    panel->OnDvrStatusChanged(session->GetId(), 40);
    EXPECT_EQ(StateOf(a[0]), cam1);
    EXPECT_EQ(StateOf(a[1]), cam2 | CAMERA_STATE_MOTION);

    // The DVR drops out (failed): its cameras are not available.
    session->m_manualDisconnect = 1;
    panel->OnConnectionLost(session->GetId());
    EXPECT_EQ(StateOf(a[0]), DWORD(CAMERA_STATE_NOT_AVAILABLE));
    EXPECT_EQ(StateOf(a[1]), DWORD(CAMERA_STATE_NOT_AVAILABLE));
    EXPECT_EQ(StateOf(b[0]), DWORD(CAMERA_STATE_NOT_AVAILABLE));

    // The camera of a DVR the user does not have never changes; nor does
    // one of an offline DVR on another DVR's news.
    for (int dvr : {40, 41, -1, 9})
        pane->SetCameraState(dvr, 0, CAMERA_STATE_INSTALLED | CAMERA_STATE_VIDEO);
    pane->SetCameraState(-1, -1, CAMERA_STATE_VIDEO);
    EXPECT_EQ(StateOf(a[2]), DWORD(CAMERA_STATE_NOT_AVAILABLE));
    EXPECT_EQ(Record(a[2])->index, -1);
    EXPECT_EQ(StateOf(a[3]), DWORD(CAMERA_STATE_INSTALLED | CAMERA_STATE_VIDEO));  // DVR 41's camera 1
}

TEST_F(FavoriteTreePaneTest, CameraBalloonsAndTheEMapsCameraChoice)
{
    RecordingSession* session = LoggedIn(50, 0x000F);
    Offline(51);
    AddUserFavorite(60, QStringLiteral("Lot"), 0);
    AddUserFavorite(61, QStringLiteral("Roof"), 1);
    WriteFavorite(60, {{51, 3}, {50, 3}, {50, 2}});
    WriteFavorite(61, {{50, 3}});
    pane->AddUserFavorites(kUser);
    HTREEITEM lot = Loaded(60);
    Loaded(61);
    const std::vector<HTREEITEM> cameras = Children(lot);

    session->m_configValid = 1;
    session->m_configPartsValid = 1;
    std::memcpy(session->m_configCopy.CameraTitle(2), "Car park", 9);
    UINT bitmap = 0;
    const QString text = pane->BalloonText(cameras[1], &bitmap);
    EXPECT_EQ(bitmap, 5644u);
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines[0], QStringLiteral("Car park"));
    // The same text as the DVR tree's camera node of that channel.
    panel->DvrPane()->FindCameraNode(50, 0, true);
    UINT dvrBitmap = 0;
    EXPECT_EQ(panel->DvrPane()->BalloonText(panel->DvrPane()->FindCameraNode(50, 2, false), &dvrBitmap), text);
    EXPECT_EQ(dvrBitmap, bitmap);
    // No text for a camera of an offline DVR or a favourite; without a
    // whole configuration block the DVR's own title alone.
    EXPECT_TRUE(pane->BalloonText(cameras[0], &bitmap).isEmpty());
    EXPECT_EQ(bitmap, 0u);
    EXPECT_TRUE(pane->BalloonText(lot, &bitmap).isEmpty());
    session->m_configValid = 0;
    session->m_configPartsValid = 0;
    EXPECT_EQ(pane->BalloonText(cameras[1], &bitmap), QStringLiteral("CAM 03"));

    // The E-Map viewer's camera choice moves the caret within the shown
    // favourite only, and never changes the shown node.
    HTREEITEM roof = pane->FindNode(61, -1, 0);
    Tree().SelectItem(roof);
    pane->SendMessage(CFavoriteTreePane::UM_FAVTREE_SELECT_CAMERA, 50, 2);
    EXPECT_EQ(Tree().GetSelectedItem(), roof);  // nothing shown yet
    Tree().SelectItem(lot);
    pane->OnCommand(CFavoriteTreePane::kCmdSelectFavorite);
    Tree().Expand(lot, TVE_EXPAND);
    pane->SendMessage(CFavoriteTreePane::UM_FAVTREE_SELECT_CAMERA, 50, 2);
    EXPECT_EQ(Tree().GetSelectedItem(), cameras[1]);
    EXPECT_EQ(panel->SelectedNode(), Record(lot));
    pane->SendMessage(CFavoriteTreePane::UM_FAVTREE_SELECT_CAMERA, 50, 1);
    EXPECT_EQ(Tree().GetSelectedItem(), cameras[2]);
}

}  // namespace
