// The DVR tree pane and the tree panel: DVRs under their group names, the
// stored order after moves, the state bits of DVR and camera nodes from a
// logged-in simulator's information and status, the pane channels of the
// shown DVR, the balloon texts and the channel counts their model pictures
// name, and the panel's handling of DVR event texts by their first byte.
#include "TreeTestSupport.h"

#include "panels/CDvrTreePane.h"
#include "panels/CNameInputDialog.h"
#include "panels/CTreePanel.h"
#include "dvrlib/DvrProtocol.h"
#include "platform/CodePage.h"
#include "services/DvrModelTable.h"
#include "services/ModelChannelCounts.h"
#include "tools/skingen/SkinDvrModelTags.h"

#include <QCursor>
#include <QScreen>
#include <QLineEdit>
#include <QMenu>

#include <algorithm>
#include <iterator>
#include <set>

namespace {

class DvrTreePaneTest : public ViewSessionTest {
protected:
    void SetUp() override
    {
        ViewSessionTest::SetUp();
        ASSERT_NE(view->m_treePanel, nullptr);
        panel = view->m_treePanel;
        pane = panel->DvrPane();
        view->m_loginState = 1;
        view->EnableUserControls(true);
        // Another node is remembered: the view's own login results select nothing.
        view->m_remembered.nodeIndex = 99;
    }
    void TearDown() override
    {
        pane->ClearTree();
        view->SetCurrentNode(nullptr, nullptr);
        view->ClearSessions();
        ViewSessionTest::TearDown();
    }

    CDvrTreeCtrl& Tree() { return pane->Tree(); }
    TreeItemData* Record(HTREEITEM item) { return Tree().GetNodeRecord(item); }
    // Texts of the top-level items, each followed by its children's.
    QStringList Outline()
    {
        QStringList out;
        for (HTREEITEM group = Tree().GetRootItem(); group; group = Tree().GetNextSiblingItem(group)) {
            QStringList children;
            for (HTREEITEM item = Tree().GetChildItem(group); item; item = Tree().GetNextSiblingItem(item))
                children << Tree().GetItemText(item);
            out << Tree().GetItemText(group) + QStringLiteral(": ") + children.join(QLatin1Char(','));
        }
        return out;
    }

    // A session logged in to a simulator of that model and installed mask.
    // script prepares the simulator before the session connects.
    RecordingSession* LoggedIn(int dvrIndex, BYTE model, WORD installed, const std::function<void(CDvrSimulator&)>& script = {})
    {
        DvrSimConfig config;
        config.modelCode = model;
        config.installedMask = installed;
        config.mac[2] = BYTE(dvrIndex);
        simulators.push_back(std::make_unique<CDvrSimulator>(config));
        if (script)
            script(*simulators.back());
        EXPECT_TRUE(simulators.back()->Start());
        AddDvr(dvrIndex, simulators.back()->Port());
        RecordingSession* session = AddRecordingSession(*view, dvrIndex, &log, QStringLiteral("Site"));
        session->PostMessage(UM_SESSION_CONNECT, 0, 0);
        EXPECT_TRUE(WaitUntil([&] { return session->GetDvrInfo() != nullptr && !session->GetMacText().isEmpty(); }));
        pane->AddDvrNode(dvrIndex);
        return session;
    }

    // USERDVR_<user> with a row per DVR (orders 100, 101, ...).
    static void AssignUserDvrs(int user, const std::vector<int>& dvrs)
    {
        {
            CDbSession session;
            ASSERT_EQ(OpenDatabase(MainDatabasePath(false), DatabasePassword(), session), S_OK);
            if (!TableExists(session, UserDvrTableName(user))) {
                ASSERT_TRUE(CreateUserDvrTable(session, user));
            }
        }
        CUserDvrTable table;
        ASSERT_EQ(table.Open(user), S_OK);
        int order = 100;
        for (int dvr : dvrs) {
            table.Rec() = UserDvrRecord{};
            table.m_DvrIndex = dvr;
            table.m_DvrOrder = order++;
            SetFieldText(table.m_DvrMac, QStringLiteral("000000"));
            ASSERT_EQ(table.Insert(), S_OK);
        }
    }
    // (DVR_INDEX, DVR_ORDER) of every row, by DVR_INDEX.
    static std::vector<std::pair<int, int>> DvrOrders(int user)
    {
        std::vector<std::pair<int, int>> rows;
        CUserDvrTable table;
        LONG count = 0;
        if (FAILED(table.Open(user)) || FAILED(table.CountSelected(count)))
            return rows;
        for (LONG i = 0; i < count; ++i) {
            if (i > 0 && table.MoveNext() != S_OK)
                break;
            rows.emplace_back(table.m_DvrIndex, table.m_DvrOrder);
        }
        return rows;
    }

    int Refreshes(const CAppDvrSession* session) const { return log.Count(session, UM_SESSION_REFRESH); }

    CTreePanel* panel = nullptr;
    CDvrTreePane* pane = nullptr;
    ArrivalLog log;
};

TEST_F(DvrTreePaneTest, DvrsGoUnderTheirGroupNamesCaseSensitively)
{
    const std::pair<int, const char*> dvrs[] = {{1, "North"}, {2, ""}, {3, "North"}, {4, "north"}, {5, ""}};
    for (const auto& [dvr, group] : dvrs)
        AddRecordingSession(*view, dvr, &log, QString::fromLatin1(group));
    AddRecordingSession(*view, 6, &log, QStringLiteral("South"));
    for (const auto& [dvr, group] : dvrs)
        pane->AddDvrNode(dvr);
    pane->AddDvrNode(99);  // no session: no node
    EXPECT_EQ(Outline(), (QStringList{QStringLiteral("North: DVR 1,DVR 3"), QStringLiteral(": DVR 2,DVR 5"),
                                      QStringLiteral("north: DVR 4")}));
    // Groups have no record; DVR nodes a DVR record in state 0 that shows
    // its expand button before any camera is loaded.
    EXPECT_EQ(Record(Tree().GetRootItem()), nullptr);
    HTREEITEM dvr3 = pane->FindDvrNode(3);
    ASSERT_NE(dvr3, nullptr);
    EXPECT_EQ(Record(dvr3)->kind, DWORD(NODE_DVR));
    EXPECT_EQ(Record(dvr3)->index, 3);
    EXPECT_TRUE(Tree().ItemHasChildren(dvr3));
    EXPECT_EQ(pane->FindDvrNode(6), nullptr);  // its group has no node yet
    EXPECT_EQ(pane->FindCameraNode(3, 0, true), nullptr);  // not logged in: nothing loaded
    EXPECT_EQ(Tree().GetChildItem(dvr3), nullptr);
}

TEST_F(DvrTreePaneTest, MovesKeepTheSelectionAndStoreTheOrderAcrossGroups)
{
    constexpr int kUser = 3;
    view->m_userIndex = kUser;
    AssignUserDvrs(kUser, {1, 2, 3, 4});
    AddRecordingSession(*view, 1, &log, QStringLiteral("A"));
    AddRecordingSession(*view, 2, &log, QStringLiteral("A"));
    AddRecordingSession(*view, 3, &log, QStringLiteral("A"));
    AddRecordingSession(*view, 4, &log, QStringLiteral("B"));
    for (int dvr : {1, 2, 3, 4})
        pane->AddDvrNode(dvr);
    panel->SetSelectedNode(Record(pane->FindDvrNode(2)));

    struct Step {
        int dvr;  // 0: the group of the first DVR named
        const char* group;
        UINT command;
        QStringList outline;
    };
    const Step steps[] = {
        {2, nullptr, CDvrTreePane::kCmdMoveUp, {QStringLiteral("A: DVR 2,DVR 1,DVR 3"), QStringLiteral("B: DVR 4")}},
        {3, nullptr, CDvrTreePane::kCmdMoveUp, {QStringLiteral("A: DVR 2,DVR 3,DVR 1"), QStringLiteral("B: DVR 4")}},
        {2, nullptr, CDvrTreePane::kCmdMoveLast, {QStringLiteral("A: DVR 3,DVR 1,DVR 2"), QStringLiteral("B: DVR 4")}},
        {0, "A", CDvrTreePane::kCmdMoveDown, {QStringLiteral("B: DVR 4"), QStringLiteral("A: DVR 3,DVR 1,DVR 2")}},
        {1, nullptr, CDvrTreePane::kCmdMoveFirst, {QStringLiteral("B: DVR 4"), QStringLiteral("A: DVR 1,DVR 3,DVR 2")}},
    };
    for (const Step& step : steps) {
        HTREEITEM item = nullptr;
        if (step.group) {
            for (item = Tree().GetRootItem(); item && Tree().GetItemText(item) != QLatin1String(step.group);)
                item = Tree().GetNextSiblingItem(item);
        } else {
            item = pane->FindDvrNode(step.dvr);
        }
        ASSERT_NE(item, nullptr);
        Tree().SelectItem(item);
        pane->OnCommand(step.command);
        PumpFor(10);
        EXPECT_EQ(Outline(), step.outline);
    }
    // The shown DVR's record was copied with its node: the panel and the
    // view follow the copy.
    HTREEITEM shown = pane->FindDvrNode(2);
    EXPECT_EQ(panel->SelectedNode(), Record(shown));
    EXPECT_EQ(view->m_currentNode, Record(shown));
    // DVR_ORDER 0, 1, 2 ... in display order: 4, 1, 3, 2.
    EXPECT_EQ(DvrOrders(kUser), (std::vector<std::pair<int, int>>{{1, 1}, {2, 3}, {3, 2}, {4, 0}}));

    // Moves that have nowhere to go change nothing.
    Tree().SelectItem(pane->FindDvrNode(4));
    pane->OnCommand(CDvrTreePane::kCmdMoveUp);
    pane->OnCommand(CDvrTreePane::kCmdMoveDown);
    EXPECT_EQ(Outline(), steps[4].outline);
}

TEST_F(DvrTreePaneTest, StateBitsOfDvrAndCameraNodes)
{
    RecordingSession* session = LoggedIn(20, 7, 0x000B);  // 4 channels, camera 3 not installed
    pane->SetConnectionState(20, DVR_STATE_LOGGED_IN);
    HTREEITEM dvr = pane->FindDvrNode(20);
    ASSERT_NE(dvr, nullptr);
    EXPECT_EQ(panel->SelectedNode(), nullptr);
    EXPECT_EQ(Tree().GetItemText(dvr), QStringLiteral("DVR 20 (KUV-SIM)"));
    // The call that loads the camera nodes finds the one asked for.
    HTREEITEM first = pane->FindCameraNode(20, 0, true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Tree().GetItemText(first), QStringLiteral("CAM 01"));
    EXPECT_EQ(pane->FindCameraNode(20, 0, true), first);
    EXPECT_EQ(pane->FindCameraNode(20, 9, true), nullptr);
    ASSERT_EQ(session->GetCameraCount(), 4);
    auto cameraState = [&](int c) {
        HTREEITEM item = pane->FindCameraNode(20, c, false);
        return item ? Record(item)->State() : 0xFFu;
    };
    EXPECT_EQ(Tree().GetItemText(pane->FindCameraNode(20, 1, false)), QStringLiteral("CAM 02"));
    // Without a configuration copy: installed and permitted means video.
    session->m_configValid = 0;
    pane->UpdateCameraStates(20);
    EXPECT_EQ(cameraState(0), DWORD(CAMERA_STATE_INSTALLED | CAMERA_STATE_VIDEO));
    EXPECT_EQ(cameraState(2), DWORD(CAMERA_STATE_NOT_AVAILABLE));
    EXPECT_EQ(Record(dvr)->State(), DWORD(DVR_STATE_LOGGED_IN));

    // With the copy: the status words decide, and a recording camera marks the DVR.
    session->m_configValid = 1;
    session->m_configCopy.status.cameraStatus = 0x0002;
    session->m_configCopy.status.motionMask = 0x0001;
    session->m_configCopy.status.recordVideo = 0x0008;
    pane->UpdateCameraStates(20);
    EXPECT_EQ(cameraState(0), DWORD(CAMERA_STATE_INSTALLED | CAMERA_STATE_MOTION));
    EXPECT_EQ(cameraState(1), DWORD(CAMERA_STATE_INSTALLED | CAMERA_STATE_VIDEO));
    EXPECT_EQ(cameraState(3), DWORD(CAMERA_STATE_INSTALLED | CAMERA_STATE_RECORDING));
    EXPECT_EQ(Record(dvr)->State(), DWORD(DVR_STATE_LOGGED_IN | DVR_STATE_RECORDING));
    int image = -1, selectedImage = -1;
    Tree().GetItemImage(dvr, image, selectedImage);
    EXPECT_EQ(image, CDvrTreeCtrl::IMAGE_DVR_RECORDING);
    session->m_configCopy.status.recordVideo = 0;
    pane->UpdateCameraStates(20);
    EXPECT_EQ(Record(dvr)->State(), DWORD(DVR_STATE_LOGGED_IN));

    // A lost connection: failed, cameras and layout gone, the DVR's own name.
    session->m_manualDisconnect = 1;
    panel->OnConnectionLost(session->GetId());
    EXPECT_EQ(Record(dvr)->State(), DWORD(DVR_STATE_FAILED));
    EXPECT_EQ(Tree().GetChildItem(dvr), nullptr);
    EXPECT_EQ(pane->FindDvrLayout(20), nullptr);
    EXPECT_EQ(Tree().GetItemText(dvr), QStringLiteral("DVR 20"));
    Tree().GetItemImage(dvr, image, selectedImage);
    EXPECT_EQ(image, CDvrTreeCtrl::IMAGE_DVR_FAILED);
}

TEST_F(DvrTreePaneTest, TheFirstDvrToLogInIsShownAndLoggingItOutClosesIt)
{
    RecordingSession* first = LoggedIn(30, 7, 0x000F);
    RecordingSession* second = LoggedIn(31, 7, 0x000F);
    view->m_remembered.nodeIndex = -1;
    view->messages.clear();
    pane->SetConnectionState(30, DVR_STATE_LOGGED_IN);
    HTREEITEM node = pane->FindDvrNode(30);
    ASSERT_NE(panel->SelectedNode(), nullptr);
    EXPECT_EQ(panel->SelectedNode(), Record(node));
    EXPECT_EQ(view->m_currentNode, Record(node));
    ASSERT_NE(view->Last(UM_VIEW_SELECT_NODE), nullptr);
    EXPECT_EQ(view->Last(UM_VIEW_SELECT_NODE)->lParam, 16);
    EXPECT_NE(Tree().GetChildItem(node), nullptr);
    // The shown DVR's panes: camera k in pane k.
    const PaneChannelSelection panes = pane->GetPaneChannels(0x5, -1);
    EXPECT_EQ(panes.count, 1);
    EXPECT_EQ(panes.sessions[0], first);
    EXPECT_EQ(panes.masks[0], 0x5u);
    EXPECT_EQ(panes.sessions[1], nullptr);

    // A second DVR does not take the selection.
    pane->SetConnectionState(31, DVR_STATE_LOGGED_IN);
    EXPECT_EQ(panel->SelectedNode(), Record(node));
    (void)second;

    // Logging the shown DVR out deselects it and closes the target.
    view->messages.clear();
    Tree().SelectItem(node);
    pane->OnCommand(CDvrTreePane::kCmdLogout);
    EXPECT_EQ(first->m_manualDisconnect, 1);
    EXPECT_EQ(panel->SelectedNode(), nullptr);
    EXPECT_EQ(view->m_currentNode, nullptr);
    ASSERT_NE(view->Last(UM_VIEW_SELECT_NODE), nullptr);
    EXPECT_EQ(view->Last(UM_VIEW_SELECT_NODE)->lParam, 17);
    EXPECT_EQ(Tree().GetChildItem(node), nullptr);
    EXPECT_EQ(pane->GetPaneChannels(0x5, -1).count, 0);
}

TEST_F(DvrTreePaneTest, AMenuCommandActsOnTheNodeItWasOpenedForWhereverTheCaretWentMeanwhile)
{
    RecordingSession* shown = LoggedIn(30, 7, 0x000F);
    RecordingSession* other = LoggedIn(31, 7, 0x000F);
    view->m_remembered.nodeIndex = -1;
    pane->SetConnectionState(30, DVR_STATE_LOGGED_IN);
    pane->SetConnectionState(31, DVR_STATE_LOGGED_IN);
    HTREEITEM node = pane->FindDvrNode(31);
    QMenu* menu = pane->OnRightClick(node);
    ASSERT_NE(menu, nullptr);
    // While the menu is open the caret goes to the camera whose sound the
    // view plays (a live connection of the shown DVR came up).
    Tree().SelectItem(pane->FindCameraNode(30, 0, true));
    QAction* logout = nullptr;
    for (QAction* action : menu->actions())
        if (action->data().toUInt() == CDvrTreePane::kCmdLogout)
            logout = action;
    ASSERT_NE(logout, nullptr);
    ASSERT_TRUE(logout->isEnabled());
    logout->trigger();
    menu->close();
    EXPECT_EQ(other->m_manualDisconnect, 1) << "the DVR right-clicked is logged out";
    EXPECT_FALSE(Record(node)->State() & DVR_STATE_LOGGED_IN);
    EXPECT_EQ(shown->m_manualDisconnect, 0);
    EXPECT_TRUE(Record(pane->FindDvrNode(30))->State() & DVR_STATE_LOGGED_IN);
}

TEST_F(DvrTreePaneTest, EventTextsAreDispatchedByTheirFirstByte)
{
    RecordingSession* session = LoggedIn(40, 7, 0x000F);
    pane->SetConnectionState(40, DVR_STATE_LOGGED_IN);
    pane->FindCameraNode(40, 0, true);
    ASSERT_NE(pane->FindCameraNode(40, 2, false), nullptr);
    auto state = [&](int c) { return Record(pane->FindCameraNode(40, c, false))->State(); };

    struct Case {
        const char* what;
        QByteArray text;
        WORD cameraStatus;
        int refreshes;    // UM_SESSION_REFRESH posted to the session
        int motionCamera; // camera that gets the motion bit, -1 none
    };
    const Case cases[] = {
        {"motion without video asks for a refresh", QByteArray("!\x02", 2), 0x0000, 1, 2},
        {"motion with video does not", QByteArray("!\x01", 2), 0x0002, 0, 1},
        {"a channel the DVR cannot have is ignored", QByteArray("!\x20", 2), 0x0000, 0, -1},
        {"a channel byte above 127 is ignored", QByteArray("!\xF0", 2), 0x0000, 0, -1},
        {"a sensor changes no node", QByteArray("\"\x03", 2), 0x0000, 0, -1},
        {"video loss asks for a refresh", QByteArray("#\x11", 2), 0x0000, 1, -1},
        {"other kinds do nothing", QByteArray("#\x02", 2), 0x0000, 0, -1},
        {"kind 0 does nothing", QByteArray("#\x00", 2), 0x0000, 0, -1},
        {"an unknown first byte does nothing", QByteArray("A\x01", 2), 0x0000, 0, -1},
        {"an empty text does nothing", QByteArray(), 0x0000, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int ch = 0; ch < 4; ++ch)
            pane->SetCameraState(40, ch, CAMERA_STATE_INSTALLED);
        PumpFor(5);
        session->m_configCopy.status.cameraStatus = c.cameraStatus;
        const int before = Refreshes(session);
        const QByteArray text = c.text + QByteArray(1, '\0');
        panel->SendMessage(UM_DVR_EVENT, WPARAM(session->GetId()), reinterpret_cast<LPARAM>(text.constData()));
        PumpFor(20);
        EXPECT_EQ(Refreshes(session) - before, c.refreshes);
        for (int ch = 0; ch < 4; ++ch)
            EXPECT_EQ((state(ch) & CAMERA_STATE_MOTION) != 0, ch == c.motionCamera) << ch;
    }
    // A session id that names no entry, and a null text.
    panel->SendMessage(UM_DVR_EVENT, 77, reinterpret_cast<LPARAM>("!\x01"));
    panel->SendMessage(UM_DVR_EVENT, WPARAM(session->GetId()), 0);
    EXPECT_EQ(state(1) & CAMERA_STATE_MOTION, 0u);
}

TEST_F(DvrTreePaneTest, FreshStatusRenamesTheCamerasFromTheConfigurationCopy)
{
    RecordingSession* session = LoggedIn(60, 7, 0x000F);
    pane->SetConnectionState(60, DVR_STATE_LOGGED_IN);
    pane->FindCameraNode(60, 0, true);
    HTREEITEM dvr = pane->FindDvrNode(60);
    session->m_configValid = 1;
    session->m_configPartsValid = 1;
    std::memcpy(session->m_configCopy.CameraTitle(1), "Front door", 11);
    std::memcpy(session->m_configCopy.CameraTitle(3), "YARD 0123456789ABCDEF", 16);  // no NUL
    Tree().SetItemText(dvr, QStringLiteral("old"));
    panel->OnDvrStatusChanged(session->GetId(), 60);
    EXPECT_EQ(Tree().GetItemText(pane->FindCameraNode(60, 1, false)), QStringLiteral("Front door"));
    EXPECT_EQ(Tree().GetItemText(pane->FindCameraNode(60, 3, false)), QStringLiteral("YARD 0123456789A"));
    EXPECT_EQ(Tree().GetItemText(dvr), QStringLiteral("DVR 60 (KUV-SIM)"));
    CCameraTable cameras;
    LONG rows = 0;
    ASSERT_EQ(cameras.Open(session->GetMacText(), QStringLiteral("SELECT * FROM %1 WHERE INDEX = 2").arg(CameraTableName(session->GetMacText()))),
              S_OK);
    ASSERT_EQ(cameras.CountSelected(rows), S_OK);
    ASSERT_EQ(rows, 1);
    EXPECT_EQ(FieldText(cameras.m_CameraName), QStringLiteral("Front door"));

    // A DVR that is not logged in keeps its texts.
    pane->SetConnectionState(60, DVR_STATE_FAILED);
    Tree().SetItemText(dvr, QStringLiteral("old"));
    panel->OnDvrStatusChanged(session->GetId(), 60);
    EXPECT_EQ(Tree().GetItemText(dvr), QStringLiteral("old"));
}

// Status that arrives after a configuration read failed renames nothing:
// the stored camera names stay the DVR's own titles.
TEST_F(DvrTreePaneTest, StatusAfterAFailedConfigurationReadKeepsTheCameraNames)
{
    const struct {
        const char* what;
        WORD status;
        std::vector<BYTE> payload;
    } cases[] = {
        {"read refused", 0x0101, {}},
        {"system part that fails its checksum", 0, std::vector<BYTE>(DvrConfigBlock::kSystemSize, 0x5A)},
    };
    int dvrIndex = 70;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingSession* session = LoggedIn(dvrIndex, 7, 0x000F, [&](CDvrSimulator& simulator) {
            simulator.SetReply(CMD_CONFIG_SYSTEM_READ, c.status, c.payload);
        });
        pane->SetConnectionState(dvrIndex, DVR_STATE_LOGGED_IN);
        pane->FindCameraNode(dvrIndex, 0, true);
        // The status timer's request.
        ASSERT_TRUE(WaitUntil([&] { return simulators.back()->CountReceived(CMD_CONFIG_SYSTEM_READ) > 0; }));
        PumpFor(50);
        ASSERT_TRUE(session->RequestStatusRecord());
        ASSERT_TRUE(WaitUntil([&] { return session->m_configValid != 0; }));
        EXPECT_EQ(session->m_configPartsValid, 0);
        // What the session's UM_DVR_STATUS_CHANGED asks of the panel.
        panel->OnDvrStatusChanged(session->GetId(), dvrIndex);

        CCameraTable cameras;
        LONG rows = 0;
        ASSERT_EQ(cameras.Open(session->GetMacText(),
                               QStringLiteral("SELECT * FROM %1 ORDER BY INDEX ASC").arg(CameraTableName(session->GetMacText()))),
                  S_OK);
        ASSERT_EQ(cameras.CountSelected(rows), S_OK);
        ASSERT_GE(rows, 4);
        for (LONG row = 0; row < 4; ++row) {
            if (row > 0) {
                ASSERT_EQ(cameras.MoveNext(), S_OK);
            }
            const QString title = FromCodePage(session->GetDvrInfo()->titles[cameras.m_Index - 1], 16);
            EXPECT_FALSE(title.isEmpty());
            EXPECT_EQ(FieldText(cameras.m_CameraName).toStdString(), title.toStdString()) << cameras.m_Index;
            EXPECT_EQ(Tree().GetItemText(pane->FindCameraNode(dvrIndex, cameras.m_Index - 1, false)).toStdString(),
                      title.toStdString());
        }
        ++dvrIndex;
    }
}

// What the operator reads over a camera node: until a whole configuration
// block has been read and checked, the camera's title from the DVR's
// information alone; then the camera's settings as the DVR holds them.
TEST_F(DvrTreePaneTest, TheCameraBalloonShowsSettingsOnlyFromAWholeConfiguration)
{
    view->resize(view_layout::kViewWidth, view_layout::kViewHeight);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    // The tree panel on the screen, which may be smaller than the view
    // (800 x 600 on the offscreen platform): the pointer finds windows
    // there only.
    const QRect screen = view->screen()->geometry();
    view->move(std::min(0, screen.right() - view->width() + 1), 0);
    ASSERT_TRUE(screen.contains(pane->mapToGlobal(pane->rect().bottomRight())));
    // The pane's own balloon.
    CBalloonTip* tip = nullptr;
    for (QWidget* child : pane->findChildren<QWidget*>())
        if (auto* balloon = dynamic_cast<CBalloonTip*>(child))
            tip = balloon;
    ASSERT_NE(tip, nullptr);
    const QStringList titleAlone = {QStringLiteral("CAM 03")};
    // The simulator's camera 3: a Pelco D dome, id 3, on the DVR's own port.
    const QStringList settings = {QStringLiteral("CAM 03"),
                                  QStringLiteral("Brightness : 50%"),
                                  QStringLiteral("Contrast : 50%"),
                                  QStringLiteral("Saturation : 50%"),
                                  QStringLiteral("AGC : Off"),
                                  QStringLiteral("PTZ Controller : PELCO D-Type Control"),
                                  QStringLiteral("PTZ ID : 3"),
                                  QStringLiteral("PTZ Port : Int.")};
    const struct {
        const char* what;
        bool readFails;
        WORD status;
        std::vector<BYTE> payload;
        QStringList lines;
    } cases[] = {
        {"read refused", true, 0x0101, {}, titleAlone},
        {"system part that fails its checksum", true, 0, std::vector<BYTE>(DvrConfigBlock::kSystemSize, 0x5A), titleAlone},
        {"whole block", false, 0, {}, settings},
    };
    int dvrIndex = 80;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingSession* session = LoggedIn(dvrIndex, 3, 0xFFFF, [&](CDvrSimulator& simulator) {
            if (c.readFails)
                simulator.SetReply(CMD_CONFIG_SYSTEM_READ, c.status, c.payload);
        });
        pane->SetConnectionState(dvrIndex, DVR_STATE_LOGGED_IN);
        pane->FindCameraNode(dvrIndex, 0, true);
        if (c.readFails) {
            // The login's read has failed; the status that follows alone
            // arrives whole.
            ASSERT_TRUE(WaitUntil([&] { return session->configReadsFailed > 0; }));
            ASSERT_TRUE(session->RequestStatusRecord());
            ASSERT_TRUE(WaitUntil([&] { return session->m_configValid != 0; }));
        } else {
            ASSERT_TRUE(WaitUntil([&] { return session->m_configPartsValid != 0; }));
        }

        // The pointer rests on camera 3's node.
        QCursor::setPos(view->mapToGlobal(QPoint(5, 5)));
        ASSERT_TRUE(WaitUntil([&] { return !tip->IsShowing(); }));
        HTREEITEM camera = pane->FindCameraNode(dvrIndex, 2, false);
        ASSERT_NE(camera, nullptr);
        Tree().Expand(pane->FindDvrNode(dvrIndex), TVE_EXPAND);
        Tree().EnsureVisible(camera);
        QRect r;
        ASSERT_TRUE(Tree().GetItemRect(camera, &r, TRUE));
        // (Not the pixel of the last balloon, where a return shows none.)
        QCursor::setPos(Tree().viewport()->mapToGlobal(r.center() + QPoint(dvrIndex % 4, 0)));
        ASSERT_TRUE(WaitUntil([&] { return tip->IsShowing(); }, 3000));
        EXPECT_EQ(tip->GetText().split(QStringLiteral("\r\n")), c.lines);
        EXPECT_FALSE(tip->GetCurrentTool().bitmap.isNull());
        ++dvrIndex;
    }
    QCursor::setPos(view->mapToGlobal(QPoint(5, 5)));
    EXPECT_TRUE(WaitUntil([&] { return !tip->IsShowing(); }));
}

TEST(TreePanelTest, MotionCameraStateFromTheMasks)
{
    struct Case {
        int channel;
        WORD installed, permitted, cameraStatus, recording;
        DWORD state;
    };
    const Case cases[] = {
        {0, 0x1, 0x1, 0x1, 0x1, CAMERA_STATE_MOTION | CAMERA_STATE_INSTALLED | CAMERA_STATE_VIDEO | CAMERA_STATE_RECORDING},
        {1, 0x2, 0x0, 0x0, 0x0, CAMERA_STATE_MOTION | CAMERA_STATE_INSTALLED | CAMERA_STATE_NOT_AVAILABLE},
        {15, 0x0, 0xFFFF, 0x8000, 0x0, CAMERA_STATE_MOTION | CAMERA_STATE_NOT_AVAILABLE | CAMERA_STATE_VIDEO},
        {16, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0},
        {-1, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTreePanel::MotionCameraState(c.channel, c.installed, c.permitted, c.cameraStatus, c.recording), c.state)
            << c.channel;
}

// A model's balloon picture names no channel count the model lacks: each
// count its label names ("8/16CH" names two) is the camera count of one of
// the model's variants, and every variant's count is named.
TEST(DvrModelPictureTest, ThePictureOfEachModelNamesItsCameraCounts)
{
    for (int model = 0; model < kDvrModels; ++model) {
        const UINT picture = CDvrTreePane::ModelBitmap(model);
        if (picture == CDvrTreePane::kDvrBitmap)
            continue;
        const auto tag = std::find_if(std::begin(skin::kDvrModelTags), std::end(skin::kDvrModelTags),
                                      [&](const skin::DvrModelTag& t) { return t.id == picture; });
        ASSERT_NE(tag, std::end(skin::kDvrModelTags)) << "model " << model << ", picture " << picture;
        const QString label = QString::fromLatin1(tag->tag);
        if (!label.endsWith(QStringLiteral("CH")))
            continue;  // names no count
        std::set<DWORD> named;
        for (const QString& count : label.chopped(2).split(u'/'))
            named.insert(count.toUInt());
        std::set<DWORD> cameras;
        for (const WORD variant : {0x0000, 0x0001})
            cameras.insert(ModelChannelCounts(WORD((model << 8) | variant)).cameras);
        EXPECT_EQ(named, cameras) << "model " << model << ", picture " << picture << " says " << tag->tag;
    }
}

TEST_F(DvrTreePaneTest, BalloonTextsReadTheChannelsBytesWithinTheirTables)
{
    RecordingSession* session = LoggedIn(50, 7, 0x000F);
    session->m_address = QStringLiteral("127.0.0.1");
    pane->SetConnectionState(50, DVR_STATE_LOGGED_IN);
    pane->FindCameraNode(50, 0, true);
    HTREEITEM dvr = pane->FindDvrNode(50);
    UINT bitmap = 0;
    const QStringList dvrLines = pane->BalloonText(dvr, &bitmap).split(QStringLiteral("\r\n"));
    ASSERT_EQ(dvrLines.size(), 6);
    EXPECT_EQ(dvrLines[0], QStringLiteral("KUV-SIM"));
    // The model's name and the version with its build, no revision.
    const DvrInfoRecord* info = session->GetDvrInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(dvrLines[1], QString::asprintf("DVR  %d.%d.%d ", info->version >> 4, info->version & 0x0F, info->version2));
    EXPECT_EQ(dvrLines[2], QStringLiteral("127.0.0.1"));
    EXPECT_EQ(dvrLines[3], QStringLiteral("02-7A-C1-00-1A-32"));
    // The simulator is an NTSC DVR, as its status record tells System Information.
    EXPECT_EQ(dvrLines[4], QStringLiteral("NTSC"));
    EXPECT_EQ(bitmap, 5645u);  // model 7

    HTREEITEM camera = pane->FindCameraNode(50, 2, false);
    // Without a whole configuration block: the DVR's own title alone.
    session->m_configValid = 0;
    session->m_configPartsValid = 0;
    EXPECT_EQ(pane->BalloonText(camera, &bitmap), QStringLiteral("CAM 03"));
    session->m_configValid = 1;
    session->m_configPartsValid = 1;
    DvrConfigBlock& copy = session->m_configCopy;
    std::memcpy(copy.CameraTitle(2), "GATE 0123456789AB", 16);  // no NUL within the 16 bytes
    BYTE* picture = copy.CameraPicture(2);
    picture[0] = 1;    // AGC
    picture[1] = 125;  // brightness: 125 / 25 = 5
    picture[2] = 255;  // contrast: past the table, shown as its top
    picture[3] = 60;   // saturation: 5
    struct Case {
        BYTE type, port;
        QStringList tail;
    };
    const Case cases[] = {
        {0, 0, {QStringLiteral("PTZ Controller : N/A")}},
        {1, 0, {QStringLiteral("PTZ Controller : PELCO D-Type Control"), QStringLiteral("PTZ ID : 9"), QStringLiteral("PTZ Port : Ext.")}},
        {33, 1, {QStringLiteral("PTZ Controller : LG Multix"), QStringLiteral("PTZ ID : 9"), QStringLiteral("PTZ Port : Int.")}},
        {200, 9, {QStringLiteral("PTZ Controller : 200"), QStringLiteral("PTZ ID : 9"), QStringLiteral("PTZ Port : 9")}},
    };
    for (const Case& c : cases) {
        copy.PtzType(2) = c.type;
        copy.PtzId(2) = 9;
        copy.PtzPort(2) = c.port;
        const QStringList lines = pane->BalloonText(camera, &bitmap).split(QStringLiteral("\r\n"));
        ASSERT_GE(lines.size(), 5);
        EXPECT_EQ(lines[0], QStringLiteral("GATE 0123456789A"));
        EXPECT_EQ(lines[1], QStringLiteral("Brightness : 50%"));
        EXPECT_EQ(lines[2], QStringLiteral("Contrast : 100%"));
        EXPECT_EQ(lines[3], QStringLiteral("Saturation : 50%"));
        EXPECT_EQ(lines[4], QStringLiteral("AGC : On"));
        EXPECT_EQ(lines.mid(5), c.tail) << int(c.type);
        EXPECT_EQ(bitmap, CDvrTreePane::kCameraBitmap);
    }
}

TEST(NameInputDialogTest, TakesThirtyCharactersAndKeepsTheNameOnCancel)
{
    CNameInputDialog dialog;
    dialog.m_name = QStringLiteral("Lobby");
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.Edit()->text(), QStringLiteral("Lobby"));
    dialog.Edit()->setText(QString(31, QLatin1Char('x')));
    EXPECT_EQ(dialog.Edit()->text().size(), 30);
    dialog.reject();
    EXPECT_EQ(dialog.m_name, QStringLiteral("Lobby"));
    dialog.Edit()->setText(QStringLiteral("Gate"));
    dialog.accept();
    EXPECT_EQ(dialog.m_name, QStringLiteral("Gate"));
}

}  // namespace
