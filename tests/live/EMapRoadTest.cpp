// The E-Map page of the real view against a DVR simulator on loopback: a
// favourite of the user is shown on its map; a sensor event the simulator
// pushes makes the sensor's point and the link to a map holding that
// sensor blink (seen in the drawn icons), while the cameras stay still; a
// click on a camera point shows that camera's live picture in the preview
// and names it in the header, a click on empty map space takes it back; a
// camera point out of range shows nothing; a right click on a camera of
// the favourite tree selects its point. Links lead to other maps with
// Previous and Next E-Map, and the trees and the view follow.
#include "PaneGridSupport.h"
#include "TreeTestSupport.h"

#include "live/CDvrMessageDialog.h"
#include "live/CPresetPopup.h"
#include "live/CPtzKeypadPopup.h"
#include "panels/CDvrTreePane.h"
#include "panels/CEMapViewPanel.h"
#include "panels/CFavoriteTreePane.h"
#include "panels/CTreePanel.h"
#include "services/CFavoriteLoader.h"

#include "controls/ControlDefs.h"
#include "dvrlib/DvrProtocol.h"
#include "platform/CPrompt.h"
#include "platform/CScriptedPrompt.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QPointer>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>

namespace {

class EMapRoadTest : public ViewSessionTest {
protected:
    static constexpr int kUser = 2;
    static constexpr int kDvr = 81;

    void SetUp() override
    {
        ViewSessionTest::SetUp();
        StartLiveViewOfUser(*view, kUser);
        view->m_treePanelTarget = view->m_treePanel->GetSafeHwnd();
        tree = view->m_treePanel->FavoritePane();
        {
            CDbSession session;
            ASSERT_EQ(OpenDatabase(MainDatabasePath(false), DatabasePassword(), session), S_OK);
            ASSERT_TRUE(CreateUserFavTable(session, kUser));
        }
    }
    void TearDown() override
    {
        view->DestroyEMapPage();
        tree->ClearTree();
        view->SetCurrentNode(nullptr, nullptr);
        ViewSessionTest::TearDown();
    }

    struct Row {
        int slot, dvr, camId, type, x, y;
        const char* name;
    };
    // A favourite of the user with its picture and its map points.
    void AddMap(int favourite, const char* name, const QString& picture, const std::vector<Row>& rows)
    {
        {
            CFavoriteTable table;
            ASSERT_EQ(table.Open(), S_OK);
            table.Rec() = FavoriteRecord{};
            table.m_Index = favourite;
            SetFieldText(table.m_FavName, QString::fromLatin1(name));
            SetFieldText(table.m_FavImg, picture);
            ASSERT_EQ(table.Insert(), S_OK);
            CUserFavTable user;
            ASSERT_EQ(user.Open(kUser), S_OK);
            user.Rec() = UserFavRecord{};
            user.m_FavIndex = favourite;
            user.m_FavOrder = favourite;
            SetFieldText(user.m_FavName, QString::fromLatin1(name));
            ASSERT_EQ(user.Insert(), S_OK);
            CDbSession session;
            ASSERT_EQ(OpenDatabase(MainDatabasePath(false), DatabasePassword(), session), S_OK);
            ASSERT_TRUE(CreateFavCameraTable(session, favourite));
        }
        CFavCameraTable table;
        ASSERT_EQ(table.Open(favourite), S_OK);
        for (const Row& row : rows) {
            table.Rec() = FavCameraRecord{};
            table.m_Index = row.slot;
            table.m_DvrIndex = row.dvr;
            table.m_CamId = row.camId;
            table.m_CamType = row.type;
            table.m_PosX = row.x;
            table.m_PosY = row.y;
            SetFieldText(table.m_DvrMac, QStringLiteral("0000%1").arg(row.dvr));
            SetFieldText(table.m_CamName, QString::fromLatin1(row.name));
            ASSERT_EQ(table.Insert(), S_OK);
        }
    }
    // The DVR of four cameras (kDvr) on a simulator, logged in.
    CAppDvrSession* FourCameraDvr()
    {
        DvrSimConfig config;
        config.modelCode = 7;
        config.installedMask = 0x000F;
        config.mac[2] = 0x81;
        return LoggedInSession(kDvr, config);
    }
    // The user's favourites in the tree, the DVR logged in, favourite 90
    // chosen with a double click and the E-Map page opened on it.
    CEMapViewPanel* OpenPageOnFavourite(CAppDvrSession* session)
    {
        view->m_treePanel->SendMessage(UM_TREE_ADD_FAVORITES, kUser, 0);
        view->m_treePanel->SendMessage(UM_TREE_ADD_DVR_NODE, WPARAM(kDvr), 0);
        view->m_treePanel->DvrPane()->SetConnectionState(session->GetDvrIndex(), DVR_STATE_LOGGED_IN);
        view->RunButtonHandler(3402);
        HTREEITEM node = tree->FindNode(90, -1, 0);
        EXPECT_NE(node, nullptr);
        ClickTreeItem(tree->Tree(), node, Qt::LeftButton, true);
        EXPECT_EQ(view->m_treePanel->SelectedNode(), tree->Tree().GetNodeRecord(node));
        PumpFor(50);
        // What the E-Map Screen tab does: the panes go, the page comes.
        view->HideAllPanes();
        view->m_panelMode = 1;
        view->CreateEMapPage();
        PumpFor(50);
        return dynamic_cast<CEMapViewPanel*>(view->EMapPage());
    }
    // The drawn icon of a point, from a grab of the canvas.
    static QImage Icon(CEMapCanvas& canvas, int point)
    {
        const QRect label = canvas.LabelRect(canvas.m_points[size_t(point)]);
        const int left = label.x() - (CEMapCanvas::kCell - label.width()) / 2;
        return canvas.grab(QRect(left, label.y() - CEMapCanvas::kCell, CEMapCanvas::kCell, CEMapCanvas::kCell)).toImage();
    }
    static int FindPoint(CEMapCanvas& canvas, const char* label)
    {
        for (size_t i = 0; i < canvas.m_points.size(); ++i)
            if (canvas.m_points[i].label == QLatin1String(label))
                return int(i);
        return -1;
    }
    void Click(CEMapCanvas& canvas, QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(&canvas, button, {}, at);
        PumpFor(20);
    }

    QTemporaryDir pictures;
    CFavoriteTreePane* tree = nullptr;
};

TEST_F(EMapRoadTest, ASensorEventBlinksItsPointsAndACameraPointShowsItsLivePicture)
{
    CAppDvrSession* session = FourCameraDvr();
    const QString picture = pictures.filePath(QStringLiteral("floor.png"));
    QImage plan(700, 480, QImage::Format_RGB32);
    plan.fill(QColor(40, 60, 40));
    ASSERT_TRUE(plan.save(picture));
    AddMap(90, "Lobby", picture,
           {{0, kDvr, 1, EMAP_CAMERA, 120, 120, "Door"},
            {1, kDvr, 2, EMAP_CAMERA, 320, 120, "Desk"},
            {2, kDvr, 20, EMAP_CAMERA, 520, 120, "Bad"},
            {100, 91, 91, EMAP_LINK, 420, 320, "Yard"},
            {200, kDvr, 1, EMAP_SENSOR, 220, 320, "Bell"}});
    AddMap(91, "Yard", QString(), {{200, kDvr, 1, EMAP_SENSOR, 100, 100, "Bell"}});

    CEMapViewPanel* page = OpenPageOnFavourite(session);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->geometry(), QRect(32, 20, 714, 586));
    EXPECT_EQ(page->Title(), QStringLiteral("Lobby"));
    CEMapCanvas& canvas = page->Canvas();
    ASSERT_EQ(canvas.m_points.size(), 5u);
    EXPECT_TRUE(canvas.PictureLoaded());
    // The floor plan is what the map shows, stretched over the canvas, with
    // its points on it.
    const QImage map = canvas.grab().toImage();
    EXPECT_EQ(map.size(), QSize(714, 486));
    EXPECT_EQ(QColor(map.pixel(650, 200)), QColor(40, 60, 40));
    EXPECT_EQ(QColor(map.pixel(30, 470)), QColor(40, 60, 40));
    // Availability: camera 20 names no camera of the DVR.
    EXPECT_EQ(canvas.m_points[size_t(FindPoint(canvas, "Door"))].unavailable, 0);
    EXPECT_EQ(canvas.m_points[size_t(FindPoint(canvas, "Bad"))].unavailable, 1);

    // The simulator pushes "sensor 0": the sensor's point and the link to
    // the map that holds it blink; the cameras stay as they are.
    const int bell = FindPoint(canvas, "Bell"), yard = FindPoint(canvas, "Yard"), door = FindPoint(canvas, "Door");
    const QImage bellStill = Icon(canvas, bell), yardStill = Icon(canvas, yard), doorStill = Icon(canvas, door);
    simulators[0]->SendPacket(CMD_DVR_TEXT, 0, {0x02, 0x00, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(WaitUntil([&] { return canvas.m_points[size_t(bell)].blinkCounter > 1; }, 5000));
    EXPECT_GT(canvas.m_points[size_t(yard)].blinkCounter, 1);
    EXPECT_EQ(canvas.m_points[size_t(door)].blinkCounter, 0);
    EXPECT_TRUE(canvas.BlinkTimerRunning());
    const QImage bell1 = Icon(canvas, bell), bell2 = Icon(canvas, bell);
    EXPECT_NE(bell1, bell2) << "each painting shows the other image";
    EXPECT_TRUE(bell1 == bellStill || bell2 == bellStill);
    EXPECT_NE(Icon(canvas, yard) == yardStill, Icon(canvas, yard) == yardStill);
    EXPECT_EQ(Icon(canvas, door), doorStill);

    // A click on the camera point "Desk": its line texts and its live
    // picture in the preview, through consumer 4.
    const int desk = FindPoint(canvas, "Desk");
    Click(canvas, canvas.LabelRect(canvas.m_points[size_t(desk)]).center());
    EXPECT_EQ(page->PreviewSession(), session);
    EXPECT_EQ(page->Preview().GetChannel(), 1);
    // (The DVR's camera nodes are made by this first look, which names
    // the camera by its node.)
    EXPECT_EQ(page->Line(0), QStringLiteral("DVR/CAM Name : DVR 81 / CAM 02"));
    const QString mac = session->GetMacText();
    EXPECT_EQ(page->Line(2), QStringLiteral("MAC Address : 02-7A-C1-%1-%2-%3").arg(mac.mid(0, 2), mac.mid(2, 2), mac.mid(4, 2)));
    EXPECT_EQ(view->m_selectedPane, 1);
    EXPECT_TRUE(WaitUntil([&] { return IsTestPicture(ShownPicture(page->Preview())); }, 8000));
    EXPECT_EQ(session->GetConsumer(kConsumerEMap).panes[1], &page->Preview());

    // Empty map space: the preview is given back, the lines are reset.
    Click(canvas, QPoint(650, 440));
    EXPECT_EQ(page->Preview().GetSession(), nullptr);
    EXPECT_EQ(page->Line(0), QStringLiteral("DVR/CAM Name : "));
    EXPECT_EQ(session->GetConsumer(kConsumerEMap).assignedMask, 0u);

    // A camera point whose number is out of range shows nothing.
    const int bad = FindPoint(canvas, "Bad");
    Click(canvas, canvas.LabelRect(canvas.m_points[size_t(bad)]).center());
    EXPECT_EQ(page->Preview().GetSession(), nullptr);
    EXPECT_EQ(page->Line(0), QStringLiteral("DVR/CAM Name : "));

    // A right click on the favourite's first camera in the tree selects
    // its point on the map and previews it.
    HTREEITEM favourite = tree->FindNode(90, -1, 0);
    tree->Tree().Expand(favourite, TVE_EXPAND);
    HTREEITEM first = tree->FindNode(90, 0, 0);
    ASSERT_NE(first, nullptr);
    ClickTreeItem(tree->Tree(), first, Qt::RightButton, false);
    PumpFor(50);
    const int selected = [&] {
        for (size_t i = 0; i < canvas.m_points.size(); ++i)
            if (canvas.m_points[i].selected)
                return int(i);
        return -1;
    }();
    ASSERT_GE(selected, 0);
    EXPECT_EQ(canvas.m_points[size_t(selected)].label, QStringLiteral("Door"));
    EXPECT_EQ(page->Preview().GetChannel(), 0);
    EXPECT_TRUE(WaitUntil([&] { return IsTestPicture(ShownPicture(page->Preview())); }, 8000));
    if (qEnvironmentVariableIsSet("KUV_TEST_SHOTS"))
        view->grab().save(qEnvironmentVariable("KUV_TEST_SHOTS") + QStringLiteral("/emap-road.png"));

    // The page goes: consumer 4 is empty again.
    view->DestroyEMapPage();
    EXPECT_EQ(session->GetConsumer(kConsumerEMap).assignedMask, 0u);
}

TEST_F(EMapRoadTest, ADvrDeletedWhileItsCameraIsPreviewedLeavesNoPointerBehind)
{
    CAppDvrSession* session = FourCameraDvr();
    AddMap(90, "Lobby", QString(), {{0, kDvr, 1, EMAP_CAMERA, 120, 120, "Door"}});
    CEMapViewPanel* page = OpenPageOnFavourite(session);
    ASSERT_NE(page, nullptr);
    CEMapCanvas& canvas = page->Canvas();
    Click(canvas, canvas.LabelRect(canvas.m_points[0]).center());
    ASSERT_EQ(page->PreviewSession(), session);
    ASSERT_TRUE(WaitUntil([&] { return IsTestPicture(ShownPicture(page->Preview())); }, 8000));

    // The session list lets the DVR go while the page stays: the preview
    // shows nothing, and drawing it touches no session.
    view->DeleteSessions(kDvr);
    EXPECT_EQ(page->Preview().GetSession(), nullptr);
    EXPECT_EQ(page->PreviewSession(), nullptr);
    EXPECT_FALSE(IsTestPicture(RedrawnPicture(page->Preview())));
    view->grab();
    // (As after a logout, the trees that named the DVR go too.)
    view->ClearTrees();
    view->SetCurrentNode(nullptr, nullptr);
    PumpFor(50);
}

TEST_F(EMapRoadTest, LinksLeadToOtherMapsAndTheTreesAndTheViewFollow)
{
    CAppDvrSession* session = FourCameraDvr();
    AddMap(90, "Lobby", QString(), {{0, kDvr, 1, EMAP_CAMERA, 120, 120, "Door"}, {100, 91, 91, EMAP_LINK, 420, 320, "Yard"}});
    AddMap(91, "Yard", QString(), {{0, kDvr, 2, EMAP_CAMERA, 200, 200, "Gate"}, {100, 92, 92, EMAP_LINK, 300, 300, "Roof"}});
    {
        // Favourite 92 exists but is not the user's.
        CFavoriteTable table;
        ASSERT_EQ(table.Open(), S_OK);
        table.Rec() = FavoriteRecord{};
        table.m_Index = 92;
        SetFieldText(table.m_FavName, QStringLiteral("Roof"));
        ASSERT_EQ(table.Insert(), S_OK);
    }
    auto prompt = std::make_shared<CScriptedPrompt>();
    CPrompt::SetHandler(prompt);
    CEMapViewPanel* page = OpenPageOnFavourite(session);
    ASSERT_NE(page, nullptr);
    CEMapCanvas& canvas = page->Canvas();
    EXPECT_FALSE(page->Button(CEMapViewPanel::kPreviousButton).isEnabled());

    // A double click on the link: map 91, the tree and the view take it.
    auto followLink = [&](const char* label) {
        const int link = FindPoint(canvas, label);
        ASSERT_GE(link, 0);
        const QPoint at = canvas.LabelRect(canvas.m_points[size_t(link)]).center();
        QTest::mouseClick(&canvas, Qt::LeftButton, {}, at);
        QTest::mouseDClick(&canvas, Qt::LeftButton, {}, at);
        PumpFor(50);
    };
    view->messages.clear();
    followLink("Yard");
    EXPECT_EQ(page->Favorite(), 91);
    EXPECT_EQ(canvas.m_favIndex, 91);
    EXPECT_EQ(page->Title(), QStringLiteral("Yard"));
    EXPECT_EQ(page->BackList(), std::vector<int>{90});
    EXPECT_TRUE(page->Button(CEMapViewPanel::kPreviousButton).isEnabled());
    EXPECT_FALSE(page->Button(CEMapViewPanel::kNextButton).isEnabled());
    EXPECT_EQ(view->m_treePanel->SelectedNode(), tree->Tree().GetNodeRecord(tree->FindNode(91, -1, 0)));
    EXPECT_EQ(view->m_currentNode->favIndex, 91);
    EXPECT_GE(view->Count(UM_SAVE_USER_MODE), 1);
    EXPECT_NE(tree->Tree().GetChildItem(tree->FindNode(91, -1, 0)), nullptr) << "its cameras were loaded";

    // A link to a map that is not the user's is refused; nothing moves.
    prompt->AnswerMessageBox(IDOK);
    followLink("Roof");
    EXPECT_EQ(page->Favorite(), 91);
    ASSERT_EQ(prompt->Questions().size(), 1);
    EXPECT_EQ(prompt->Questions()[0].text, QStringLiteral("No authority for the selected E-Map"));

    // Previous, then a link again: Next is emptied.
    page->SendMessage(CEMapViewPanel::kPreviousButton, 0, kSkinButtonClicked);
    EXPECT_EQ(page->Favorite(), 90);
    EXPECT_EQ(canvas.m_favIndex, 90);
    EXPECT_TRUE(page->Button(CEMapViewPanel::kNextButton).isEnabled());
    EXPECT_EQ(view->m_currentNode->favIndex, 90);
    followLink("Yard");
    EXPECT_FALSE(page->Button(CEMapViewPanel::kNextButton).isEnabled());
    EXPECT_EQ(page->BackList(), (std::vector<int>{90}));

    // The view chooses favourite 90 again with a fresh layout: the page
    // shows it with no history.
    TreeItemData* lobby = tree->Tree().GetNodeRecord(tree->FindNode(90, -1, 0));
    view->OpenLiveTarget(lobby, 48, true);
    EXPECT_EQ(page->Favorite(), 90);
    EXPECT_EQ(canvas.m_favIndex, 90);
    EXPECT_TRUE(page->BackList().empty());
    EXPECT_FALSE(page->Button(CEMapViewPanel::kPreviousButton).isEnabled());

    for (EMapPoint& p : canvas.m_points)
        p.selected = p.kind == EMAP_LINK;
    std::unique_ptr<QMenu> linkMenu(canvas.BuildContextMenu(QPoint(10, 10)));
    ASSERT_TRUE(linkMenu);
    EXPECT_FALSE(linkMenu->actions()[2]->isEnabled()) << "the viewer deletes nothing";
    linkMenu.reset();

    // The Scaling button turns fitting off and on.
    EXPECT_TRUE(canvas.m_fit);
    page->SendMessage(CEMapViewPanel::kScalingButton, 0, kSkinButtonClicked);
    EXPECT_FALSE(canvas.m_fit);
    EXPECT_FALSE(page->Button(CEMapViewPanel::kScalingButton).GetCheck());

    // The selected cameras go to the view by the viewer's menu: their slots.
    for (EMapPoint& p : canvas.m_points)
        p.selected = p.kind == EMAP_CAMERA;
    // The menu belongs to the canvas, which goes with the page.
    QPointer<QMenu> menu(canvas.BuildContextMenu(QPoint(10, 10)));
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 1) << "no rotation monitor for this user";
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("To View Screen"));
    view->messages.clear();
    menu->actions()[0]->trigger();
    PumpFor(20);
    // The view shows the panes again: the page goes.
    ASSERT_NE(view->Last(UM_SHOW_CAMERAS), nullptr);
    EXPECT_EQ(view->Last(UM_SHOW_CAMERAS)->wParam, WPARAM(0x1));
    EXPECT_EQ(view->Last(UM_SHOW_CAMERAS)->lParam, LPARAM(CEMapCanvas::kCmdToViewScreen));
    EXPECT_EQ(view->m_panelMode, 0);
    EXPECT_EQ(view->EMapPage(), nullptr);
    delete menu.data();
    CPrompt::SetHandler(nullptr);
}

TEST_F(EMapRoadTest, PtzPresetsKeypadAndTheMessageGoToTheCameraChosenOnTheMap)
{
    // The view's panes show DVR 81; the map's camera is camera 3 of DVR 82.
    DvrSimConfig first;
    first.mac[2] = 0x81;
    CAppDvrSession* shown = LoggedInSession(kDvr, first);
    CDvrSimulator* shownSim = simulators.back().get();
    DvrSimConfig second;
    second.modelCode = 7;
    second.installedMask = 0x000F;
    second.mac[2] = 0x82;
    CAppDvrSession* mapped = LoggedInSession(82, second);
    CDvrSimulator* mappedSim = simulators.back().get();
    // What each simulator tells of the commands it gets, line by line (kept
    // as long as the simulator may still call).
    struct Log {
        std::mutex mutex;
        std::vector<std::string> lines;
        int Count(const std::string& what)
        {
            std::lock_guard<std::mutex> lock(mutex);
            return int(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(what) != std::string::npos; }));
        }
    };
    auto shownLog = std::make_shared<Log>(), mappedLog = std::make_shared<Log>();
    auto keep = [](std::shared_ptr<Log> log) {
        return [log](const std::string& line) {
            std::lock_guard<std::mutex> lock(log->mutex);
            log->lines.push_back(line);
        };
    };
    shownSim->SetLogSink(keep(shownLog));
    mappedSim->SetLogSink(keep(mappedLog));
    AddMap(90, "Lobby", QString(), {{0, 82, 3, EMAP_CAMERA, 200, 200, "Gate"}});
    CEMapViewPanel* page = OpenPageOnFavourite(shown);
    ASSERT_NE(page, nullptr);
    // Behind the page, pane 2 of the view still holds camera 3 of DVR 81.
    view->m_panes[2].SetSource(shown, 2, CVideoPane::kLiveBank, true, 0);

    CEMapCanvas& canvas = page->Canvas();
    Click(canvas, canvas.LabelRect(canvas.m_points[size_t(FindPoint(canvas, "Gate"))]).center());
    ASSERT_EQ(page->PreviewSession(), mapped);
    ASSERT_EQ(view->m_selectedPane, 2);
    view->OnPtzControls(true);

    // The pad (Pan/Tilt, up), a preset, a keypad key.
    view->RunButtonHandler(3104);
    view->SendMessage(3110, 3110, kSkinButtonPressed);
    view->SendMessage(3110, 3110, kSkinButtonReleased);
    view->RunButtonHandler(3103);
    auto* presets = dynamic_cast<CPresetPopup*>(view->m_presetPopup.data());
    ASSERT_NE(presets, nullptr);
    QTest::mouseClick(&presets->Key(4), Qt::LeftButton, {}, presets->Key(4).rect().center());
    view->SendMessage(3103, 3103, 0);
    view->RunButtonHandler(3108);
    auto* keypad = dynamic_cast<CPtzKeypadPopup*>(view->m_ptzKeypad.data());
    ASSERT_NE(keypad, nullptr);
    QTest::mouseClick(&keypad->Key(2), Qt::LeftButton, {}, keypad->Key(2).rect().center());
    view->SendMessage(3108, 3108, 0);
    // The text message.
    CDvrMessageDialog::SetScript([](CDvrMessageDialog& dialog) {
        dialog.Edit()->setText(QStringLiteral("Gate 3 open"));
        QTest::mouseClick(dialog.SendButton(), Qt::LeftButton, {}, dialog.SendButton()->rect().center());
    });
    view->RunButtonHandler(3102);
    CDvrMessageDialog::SetScript(nullptr);

    // All of it reached the map's camera on DVR 82, nothing DVR 81.
    using Ptz = std::array<int, 3>;
    const std::vector<Ptz> expected = {{2, 0, 2}, {2, 14, 2}, {2, 19, 4}, {2, 22, 1}};
    auto received = [](CDvrSimulator& sim) {
        std::vector<Ptz> out;
        for (const CSimCommandHandler::PtzCommand& p : sim.Commands().PtzCommands())
            out.push_back({p.camera, p.command, p.value});
        return out;
    };
    EXPECT_TRUE(WaitUntil([&] { return received(*mappedSim).size() >= expected.size(); }));
    EXPECT_EQ(received(*mappedSim), expected);
    EXPECT_TRUE(WaitUntil([&] { return mappedSim->Commands().TextMessages() == std::vector<std::string>{"Gate 3 open"}; }));
    shownSim->Flush();
    EXPECT_TRUE(received(*shownSim).empty());
    EXPECT_TRUE(shownSim->Commands().TextMessages().empty());
    // The simulators' logs tell the same: camera 3 of DVR 82 got them all.
    EXPECT_TRUE(WaitUntil([&] { return mappedLog->Count("PTZ camera 3: ") == int(expected.size()); }));
    EXPECT_EQ(mappedLog->Count("text message \"Gate 3 open\""), 1);
    EXPECT_EQ(shownLog->Count("PTZ camera"), 0);
    EXPECT_EQ(shownLog->Count("text message"), 0);

    // Empty map space: no camera is chosen and nothing is sent anywhere.
    Click(canvas, QPoint(650, 440));
    EXPECT_EQ(page->PreviewSession(), nullptr);
    view->m_selectedPane = 2;
    view->RunButtonHandler(3104);
    view->SendMessage(3110, 3111, kSkinButtonPressed);
    mappedSim->Flush();
    shownSim->Flush();
    EXPECT_EQ(received(*mappedSim).size(), expected.size());
    EXPECT_TRUE(received(*shownSim).empty());
    view->m_panes[2].SetSource(nullptr, -1, CVideoPane::kLiveBank, false, 0);
}

TEST_F(EMapRoadTest, TheMapsPointsOfADvrBecomeAvailableWhenItLogsIn)
{
    // The favourite's map is open while its DVR is still away.
    AddDvr(kDvr, 1);
    CAppDvrSession* session = view->AddTestSession(kDvr);
    session->m_name = QStringLiteral("DVR 81");
    AddMap(90, "Lobby", QString(), {{0, kDvr, 1, EMAP_CAMERA, 120, 120, "Door"}, {200, kDvr, 1, EMAP_SENSOR, 220, 320, "Bell"}});
    view->m_treePanel->SendMessage(UM_TREE_ADD_FAVORITES, kUser, 0);
    view->m_treePanel->SendMessage(UM_TREE_ADD_DVR_NODE, WPARAM(kDvr), 0);
    view->RunButtonHandler(3402);
    HTREEITEM node = tree->FindNode(90, -1, 0);
    ASSERT_NE(node, nullptr);
    ClickTreeItem(tree->Tree(), node, Qt::LeftButton, true);
    view->HideAllPanes();
    view->m_panelMode = 1;
    view->CreateEMapPage();
    PumpFor(50);
    auto* page = dynamic_cast<CEMapViewPanel*>(view->EMapPage());
    ASSERT_NE(page, nullptr);
    CEMapCanvas& canvas = page->Canvas();
    const int door = FindPoint(canvas, "Door"), bell = FindPoint(canvas, "Bell");
    ASSERT_GE(door, 0);
    EXPECT_EQ(canvas.m_points[size_t(door)].unavailable, 1);
    EXPECT_EQ(canvas.m_points[size_t(bell)].unavailable, 1);
    const QImage greyed = Icon(canvas, door);

    // The DVR logs in; its status part is held back.
    DvrSimConfig config;
    config.modelCode = 7;
    config.installedMask = 0x000F;
    config.mac[2] = 0x81;
    simulators.push_back(std::make_unique<CDvrSimulator>(config));
    ASSERT_TRUE(simulators.back()->Start());
    simulators.back()->SetReply(CMD_STATUS_RECORD, 0xFFFF, {});
    simulators.back()->SetReply(CMD_CONFIG_CAMERA_READ, 0xFFFF, {});
    simulators.back()->SetReply(CMD_CONFIG_SYSTEM_READ, 0xFFFF, {});
    {
        CDbSession db;
        ASSERT_EQ(OpenDatabase(MainDatabasePath(false), DatabasePassword(), db), S_OK);
        ASSERT_EQ(db.Execute(QStringLiteral("UPDATE DVR_TABLE SET DVR_PORT = %1 WHERE INDEX = %2").arg(simulators.back()->Port()).arg(kDvr)),
                  S_OK);
    }
    DvrRowsWritten();
    view->treePanel.messages.clear();
    session->PostMessage(UM_SESSION_CONNECT, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return session->GetDvrInfo() != nullptr; }));
    // The view hears of the login and marks the DVR logged in.
    ASSERT_TRUE(WaitUntil([&] { return view->Count(UM_SESSION_RESULT) >= 1; }));
    PumpFor(50);
    EXPECT_FALSE(session->m_configValid);
    EXPECT_EQ(canvas.m_points[size_t(door)].unavailable, 0);
    EXPECT_EQ(canvas.m_points[size_t(bell)].unavailable, 0);
    EXPECT_NE(Icon(canvas, door), greyed) << "the camera's icon is drawn available";
}

}  // namespace
