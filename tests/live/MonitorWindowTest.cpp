// The event window and the rotation screens against DVR simulators on
// loopback: events taking turns on the event monitor with the test's clock,
// the rotation bar's list, dwells, buttons and slide, the view's Rotation
// View, close requests and display changes, cameras the E-Map sends to a
// rotation screen, and full screen.
#include "MonitorScreenSupport.h"

#include "lang/LanguageFile.h"
#include "live/CFullScreenDialog.h"
#include "panels/CFavoriteTreePane.h"
#include "platform/CPrompt.h"
#include "platform/CScriptedPrompt.h"
#include "services/SessionEntry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

class MonitorWindowTest : public MonitorScreenTest {
protected:
    // Favourite 90 "Lobby" of the user shows cameras 1-4 of DVR 31 in panes
    // 0-3; a rotation screen opened for the E-Map, where no rotation runs,
    // is sent its panes 1 and 3. Null when the favourite is not in the tree.
    CMonitorWindow* ShowLobbyOnARotationScreen()
    {
        AddFavorite(90, {{31, 1}, {31, 2}, {31, 3}, {31, 4}});
        {
            CDbSession session;
            EXPECT_EQ(OpenDatabase(MainDatabasePath(false), DatabasePassword(), session), S_OK);
            EXPECT_TRUE(CreateUserFavTable(session, kUser));
        }
        CUserFavTable favourites;
        EXPECT_EQ(favourites.Open(kUser), S_OK);
        favourites.Rec() = UserFavRecord{};
        favourites.m_FavIndex = 90;
        SetFieldText(favourites.m_FavName, QStringLiteral("Lobby"));
        EXPECT_EQ(favourites.Insert(), S_OK);
        view->m_treePanel->SendMessage(UM_TREE_ADD_FAVORITES, kUser, 0);
        CFavoriteTreePane* pane = view->m_treePanel->FavoritePane();
        HTREEITEM node = pane->FindNode(90, -1, 0);
        if (!node)
            return nullptr;
        pane->LoadFavorite(node, 90);

        CMonitorWindow* screen = view->NewMonitorWindow(1, false, -1, 0, true);
        view->m_monitorWindows[0] = screen;
        screen->StopRotation();
        screen->ShowFavouriteCameras(90, 0xA);
        return screen;
    }
};

TEST_F(MonitorWindowTest, EventsTakeTurnsOnTheEventMonitorAndTheWindowAsksToCloseWhenNoneIsLeft)
{
    UseTwoMonitors();
    CAppDvrSession* a = DvrOnTree(31);
    CAppDvrSession* b = DvrOnTree(32);
    CMonitorWindow* window = view->NewMonitorWindow(1, true, -1, -1, false);
    view->m_monitorWindows[3] = window;
    EXPECT_EQ(window->Kind(), kConsumerEventMonitor);
    EXPECT_EQ(window->geometry(), QRect(1024, 0, 1280, 720));
    EXPECT_EQ(window->Bar(), nullptr);

    // Motion of A's camera 4: that camera alone, on the whole monitor.
    const char motion[] = {'!', 3, 0};
    window->ShowEvent(view->FindSession(31), motion, 3);
    EXPECT_TRUE(window->IsEventTimerRunning());
    EXPECT_EQ(window->ShownMask(), 0x8u);
    EXPECT_EQ(PlacedPanes(*window), std::vector<int>{3});
    EXPECT_EQ(window->Pane(3).GetPlacement(), QRect(0, 0, 1280, 720));
    EXPECT_EQ(a->GetConsumer(kConsumerEventMonitor).panes[3], &window->Pane(3));
    EXPECT_EQ(a->GetConsumer(kConsumerEventMonitor).wantedMask, 0x8u);
    EXPECT_TRUE(WaitUntil([&] { return ShowsTestPictureInMiddle(ShownPicture(window->Pane(3))); }, 8000));

    // A channel byte the DVR cannot have shows nothing and changes nothing.
    const char bad[] = {'!', char(200), 0};
    window->ShowEvent(view->FindSession(32), bad, 9);
    EXPECT_EQ(window->ShownMask(), 0x8u);
    EXPECT_EQ(b->GetConsumer(kConsumerEventMonitor).assignedMask, 0u);

    // A sensor of B: all of B's 16 cameras on a 4 x 4 grid.
    const char sensor[] = {'"', 1, 0};
    window->ShowEvent(view->FindSession(32), sensor, 20);
    EXPECT_EQ(window->ShownMask(), 0xFFFFu);
    EXPECT_EQ(window->GridSize(), 4);
    EXPECT_EQ(PlacedPanes(*window).size(), 16u);
    EXPECT_EQ(window->Slots().Current(), 1);

    // After 6 seconds A's camera again; only the shown event counted down.
    for (int t = 0; t < 6; ++t)
        window->OnEventTimer();
    EXPECT_EQ(window->Slots().Current(), 0);
    EXPECT_EQ(window->ShownMask(), 0x8u);
    EXPECT_EQ(window->Slots().Slot(0).seconds, 3);
    EXPECT_EQ(window->Slots().Slot(1).seconds, 14);

    // The same camera again restarts its seconds in its own slot.
    window->ShowEvent(view->FindSession(31), motion, 5);
    EXPECT_EQ(window->Slots().Current(), 0);
    EXPECT_EQ(window->Slots().Slot(0).seconds, 5);
    EXPECT_EQ(window->Slots().Slot(2).session, nullptr);

    // A runs out (5 seconds, then below 0): B shows until its 14 seconds are
    // over, then the window asks the view to close it.
    view->messages.clear();
    for (int t = 0; t < 6 + 15 && !view->Count(UM_MONITOR_CLOSED); ++t)
        window->OnEventTimer();
    ASSERT_EQ(view->Count(UM_MONITOR_CLOSED), 0) << "posted, not yet handled";
    PumpFor(20);
    ASSERT_GE(view->Count(UM_MONITOR_CLOSED), 1);
    EXPECT_EQ(view->Last(UM_MONITOR_CLOSED)->wParam, WPARAM(kConsumerEventMonitor));
    EXPECT_EQ(view->m_monitorWindows[3], nullptr);
    EXPECT_EQ(view->Count(UM_SAVE_USER_MODE), 0) << "the event window's end is not saved";
    EXPECT_EQ(a->GetConsumer(kConsumerEventMonitor).assignedMask, 0u);
    EXPECT_EQ(b->GetConsumer(kConsumerEventMonitor).assignedMask, 0u);
}

TEST_F(MonitorWindowTest, TheRotationBarListsItsPointsAndShowsEachForItsDwell)
{
    UseTwoMonitors();
    CAppDvrSession* a = DvrOnTree(31);
    // DVR 31 for 5 s, two cameras of it without dwell, camera numbers out
    // of range, a DVR without session and a favourite that is not there.
    StoreRotation(4, {{1, 31, -1, 5}, {3, 31, 17, 5}, {3, 31, 0, 5}, {1, 77, -1, 5}, {2, 12, -1, 5}, {3, 31, 2, 0}, {3, 31, 3, 0}});
    StoreUserScreens(1, -1, -1, 4, -1, -1);
    view->OnRotationView(kSkinButtonClicked);
    CMonitorWindow* screen = view->RotationScreen(0);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->Kind(), kConsumerRotation);
    EXPECT_EQ(screen->geometry(), QRect(1024, 0, 1280, 720));
    CFullScreenBar* bar = screen->Bar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->PointCount(), 3);
    EXPECT_EQ(bar->PointText(0), QStringLiteral("DVR 31"));
    EXPECT_EQ(bar->PointText(1), QStringLiteral("CAM-02_DVR 31"));
    EXPECT_EQ(bar->Point(2).camera, 3);

    // The DVR point: its 16 cameras on the screen's 4 x 4 grid, for 5 s.
    EXPECT_EQ(bar->Selection(), 0);
    EXPECT_TRUE(bar->IsCountdownRunning());
    EXPECT_EQ(bar->SecondsLeft(), 5);
    EXPECT_EQ(screen->ShownMask(), 0xFFFFu);
    EXPECT_EQ(screen->GridSize(), 4);
    EXPECT_EQ(a->GetConsumer(kConsumerRotation).wantedMask, 0xFFFFu);
    EXPECT_TRUE(WaitUntil([&] { return ShowsTestPictureInMiddle(ShownPicture(screen->Pane(5))); }, 8000));

    // Start/Stop Timer freezes the countdown; again, it runs on.
    bar->SendMessage(CFullScreenBar::kStartStop, 0, kSkinButtonClicked);
    bar->OnTimer(CFullScreenBar::kCountdownTimer);
    EXPECT_EQ(bar->SecondsLeft(), 5);
    EXPECT_EQ(bar->CountdownText(), QStringLiteral("00:05"));
    bar->SendMessage(CFullScreenBar::kStartStop, 0, kSkinButtonClicked);
    for (int t = 0; t < 4; ++t)
        bar->OnTimer(CFullScreenBar::kCountdownTimer);
    EXPECT_EQ(bar->CountdownText(), QStringLiteral("00:01"));
    // At 0 the two points without dwell are passed: no point selected, the
    // countdown ends, the DVR's cameras stay.
    bar->OnTimer(CFullScreenBar::kCountdownTimer);
    EXPECT_EQ(bar->CountdownText(), QStringLiteral("00:00"));
    EXPECT_EQ(bar->Selection(), -1);
    EXPECT_FALSE(bar->IsCountdownRunning());
    view->DestroyMonitorWindows();
    PumpFor(20);
    EXPECT_EQ(a->GetConsumer(kConsumerRotation).assignedMask, 0u);
}

TEST_F(MonitorWindowTest, MoveNextAndPreviousGoRoundAndAPointOfADvrThatIsNotLoggedInPassesAfterASecond)
{
    UseTwoMonitors();
    DvrOnTree(31);
    StoreRotation(6, {{3, 31, 2, 7}, {1, 31, -1, 8}, {3, 31, 16, 9}});
    CMonitorWindow* screen = view->NewMonitorWindow(0, false, 6, 1, false);
    view->m_monitorWindows[1] = screen;
    CFullScreenBar* bar = screen->Bar();
    ASSERT_EQ(bar->PointCount(), 3);
    EXPECT_EQ(screen->ShownMask(), 0x2u);
    EXPECT_EQ(PlacedPanes(*screen), std::vector<int>{1});

    bar->SendMessage(CFullScreenBar::kMovePrevious, 0, kSkinButtonClicked);
    EXPECT_EQ(bar->Selection(), 2);
    EXPECT_EQ(bar->SecondsLeft(), 9);
    EXPECT_EQ(screen->ShownMask(), 0x8000u);
    bar->SendMessage(CFullScreenBar::kMoveNext, 0, kSkinButtonPressed);
    EXPECT_EQ(bar->Selection(), 2) << "a press alone does not move";
    bar->SendMessage(CFullScreenBar::kMoveNext, 0, kSkinButtonClicked);
    EXPECT_EQ(bar->Selection(), 0);
    EXPECT_EQ(bar->SecondsLeft(), 7);

    // The DVR drops out of the tree: its camera shows nothing and the bar
    // moves on at the next second.
    view->m_treePanel->DvrPane()->SetConnectionState(31, 0);
    bar->MoveNext();
    EXPECT_EQ(bar->Selection(), 1);
    EXPECT_EQ(screen->ShownMask(), 0u);
    EXPECT_EQ(bar->SecondsLeft(), 1);
    bar->OnTimer(CFullScreenBar::kCountdownTimer);
    EXPECT_EQ(bar->Selection(), 2);
}

TEST_F(MonitorWindowTest, TheBarSlidesFullyIntoViewAndBackToOneRowUnlessKeptVisible)
{
    UseTwoMonitors();
    DvrOnTree(31);
    StoreRotation(4, {{1, 31, -1, 30}});
    CMonitorWindow* screen = view->NewMonitorWindow(1, false, 4, 0, false);
    view->m_monitorWindows[0] = screen;
    CFullScreenBar* bar = screen->Bar();
    EXPECT_EQ(bar->geometry(), QRect((1280 - 501) / 2, -29, 501, 29));
    EXPECT_EQ(bar->VisibleRows(), 0);
    // Slid in from the start: the whole bar, point list included, shows.
    ASSERT_TRUE(bar->IsSliding());
    for (int t = 0; t < 40 && bar->IsSliding(); ++t)
        bar->OnTimer(CFullScreenBar::kSlideInTimer);
    EXPECT_FALSE(bar->IsSliding());
    EXPECT_EQ(bar->VisibleRows(), 29);
    EXPECT_EQ(bar->y(), 0);

    // The pointer is elsewhere: at the next second it slides out, leaving
    // one row to point at.
    QCursor::setPos(screen->mapToGlobal(QPoint(5, 600)));
    bar->OnTimer(CFullScreenBar::kCountdownTimer);
    ASSERT_TRUE(bar->IsSliding());
    for (int t = 0; t < 40 && bar->IsSliding(); ++t)
        bar->OnTimer(CFullScreenBar::kSlideOutTimer);
    EXPECT_EQ(bar->VisibleRows(), 1);

    // Keep Visible: in again and it stays.
    bar->SendMessage(CFullScreenBar::kKeepVisible, 0, kSkinButtonClicked);
    EXPECT_FALSE(bar->AutoHide());
    bar->Slide(true);
    for (int t = 0; t < 40 && bar->IsSliding(); ++t)
        bar->OnTimer(CFullScreenBar::kSlideInTimer);
    bar->OnTimer(CFullScreenBar::kCountdownTimer);
    EXPECT_FALSE(bar->IsSliding());
    EXPECT_EQ(bar->VisibleRows(), 29);
}

TEST_F(MonitorWindowTest, EMapCamerasStopTheRotationAndShowOnlyThoseCameras)
{
    UseTwoMonitors();
    DvrOnTree(31);
    StoreRotation(4, {{1, 31, -1, 30}});
    // Opened for E-Map cameras: the points are listed but not started.
    CMonitorWindow* screen = view->NewMonitorWindow(1, false, 4, 2, true);
    view->m_monitorWindows[2] = screen;
    CFullScreenBar* bar = screen->Bar();
    EXPECT_EQ(screen->Kind(), kConsumerRotation + 2);
    EXPECT_EQ(bar->PointCount(), 1);
    EXPECT_EQ(bar->Selection(), -1);
    EXPECT_TRUE(bar->IsIdleRunning());
    EXPECT_FALSE(bar->IsCountdownRunning());
    EXPECT_EQ(screen->ShownMask(), 0u);

    // A running rotation stopped: the panes are let go, the bar idles.
    screen->SetRotation(4);
    EXPECT_EQ(screen->ShownMask(), 0xFFFFu);
    screen->StopRotation();
    EXPECT_EQ(bar->Selection(), -1);
    EXPECT_TRUE(bar->IsIdleRunning());
    EXPECT_EQ(screen->Pane(0).GetSession(), nullptr);
}

TEST_F(MonitorWindowTest, RotationViewOpensTheScreensTheUserHasAndClosesThoseThatNoLongerFit)
{
    UseTwoMonitors();
    DvrOnTree(31);
    StoreRotation(4, {{1, 31, -1, 30}});
    // Screen 2's monitor is not there.
    StoreUserScreens(0, 1, 2, 4, 4, 4);
    view->OnRotationView(kSkinButtonPressed);
    EXPECT_EQ(view->RotationScreen(0), nullptr) << "a press does nothing";
    view->OnRotationView(kSkinButtonClicked);
    ASSERT_NE(view->RotationScreen(0), nullptr);
    ASSERT_NE(view->RotationScreen(1), nullptr);
    EXPECT_EQ(view->RotationScreen(2), nullptr);
    EXPECT_EQ(view->RotationScreen(0)->geometry(), QRect(0, 0, 1024, 768));
    EXPECT_EQ(view->RotationScreen(1)->geometry(), QRect(1024, 0, 1280, 720));
    CMonitorWindow* first = view->RotationScreen(0);

    // EXT1 becomes -1: screen 1 closes, screen 0 stays as it is.
    StoreUserScreens(0, -1, 2, 4, 4, 4);
    view->OnRotationView(kSkinButtonClicked);
    EXPECT_EQ(view->RotationScreen(0), first);
    EXPECT_EQ(view->RotationScreen(1), nullptr);

    // The bar's Close: the view closes screen 0 and saves the user mode.
    view->messages.clear();
    first->Bar()->SendMessage(CFullScreenBar::kClose, 0, kSkinButtonClicked);
    PumpFor(20);
    EXPECT_EQ(view->RotationScreen(0), nullptr);
    EXPECT_GE(view->Count(UM_SAVE_USER_MODE), 1);

    // A display change: the table is the system's again and the rotation
    // screens that still fit come back (here only screen 0, on monitor 0).
    view->OnRotationView(kSkinButtonClicked);
    ASSERT_NE(view->RotationScreen(0), nullptr);
    view->OnDisplayChange();
    EXPECT_EQ(MonitorTable.count, int(QGuiApplication::screens().size()));
    ASSERT_NE(view->RotationScreen(0), nullptr);
    EXPECT_EQ(view->RotationScreen(0)->geometry(), MonitorTable.rects[0]);
}

TEST_F(MonitorWindowTest, RotationViewWithNothingToRunSaysWhichSettingIsMissing)
{
    UseTwoMonitors();
    DvrOnTree(31);
    StoreRotation(4, {{1, 31, -1, 30}});
    auto prompt = std::make_shared<CScriptedPrompt>();
    CPrompt::SetHandler(prompt);
    struct Case {
        const char* what;
        int main, ext1, rot0, rot1;
        bool runs;
    };
    const Case cases[] = {
        {"no rotation for any monitor", 0, 1, -1, -1, false},
        {"a rotation for a monitor that is not there", 0, 5, -1, 4, false},
        {"the main monitor's rotation", 0, -1, 4, -1, true},
        {"the second monitor's rotation", 0, 1, -1, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view->DestroyMonitorWindows();
        const int asked = int(prompt->Questions().size());
        StoreUserScreens(c.main, c.ext1, -1, c.rot0, c.rot1, -1);
        if (!c.runs)
            prompt->AnswerMessageBox(IDOK);
        view->OnRotationView(kSkinButtonClicked);
        const bool running = view->RotationScreen(0) || view->RotationScreen(1);
        EXPECT_EQ(running, c.runs);
        ASSERT_EQ(int(prompt->Questions().size()), asked + (c.runs ? 0 : 1));
        if (!c.runs) {
            EXPECT_TRUE(prompt->Questions().last().text.contains(QStringLiteral("Multi-Monitor"))) << prompt->Questions().last().text.toStdString();
        }
    }
    EXPECT_EQ(prompt->UnexpectedCount(), 0);
    CPrompt::SetHandler(nullptr);
}

TEST_F(MonitorWindowTest, TheMissingSettingMessageSpeaksTheLanguageFile)
{
    UseTwoMonitors();
    DvrOnTree(31);
    StoreRotation(4, {{1, 31, -1, 30}});
    StoreUserScreens(0, 1, -1, -1, -1, -1);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString language = folder.filePath(QStringLiteral("lang.ini"));
    QFile file(language);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[StringTable]\n"
               "40014=Aucune rotation pour un moniteur de cet ordinateur.\\nVoir la page Multi-Moniteur.\n"
               "30891=Information (fr)\n");
    file.close();
    SetLanguageFile(language);
    auto prompt = std::make_shared<CScriptedPrompt>();
    prompt->AnswerMessageBox(IDOK);
    CPrompt::SetHandler(prompt);
    view->OnRotationView(kSkinButtonClicked);
    CPrompt::SetHandler(nullptr);
    SetLanguageFile(QString());
    ASSERT_EQ(prompt->Questions().size(), 1);
    EXPECT_EQ(prompt->Questions()[0].text.toStdString(), "Aucune rotation pour un moniteur de cet ordinateur.\nVoir la page Multi-Moniteur.");
    EXPECT_EQ(prompt->Questions()[0].caption.toStdString(), "Information (fr)");
    EXPECT_EQ(view->RotationScreen(0), nullptr);
}

TEST_F(MonitorWindowTest, FullScreenLaysTheShownPanesOutOnTheMonitorAndGivesThemBack)
{
    view->resize(view_layout::kViewWidth, view_layout::kViewHeight);
    view->show();
    // Nine panes in the order, one of them without its camera.
    std::fill(std::begin(view->m_paneOrder), std::end(view->m_paneOrder), BYTE(255));
    for (int j = 0; j < 9; ++j)
        view->m_paneOrder[j] = BYTE(8 - j);
    view->m_paneOrderCount = 9;
    view->m_availableMask = 0x1FF & ~0x10u;
    view->m_shownMask = 0x1FF;
    view->m_functionMode = -1;
    LayOutPaneGrid(*view, 3);

    bool checked = false;
    QTimer::singleShot(0, [&] {
        CFullScreenDialog* dialog = view->m_fullScreen;
        ASSERT_NE(dialog, nullptr);
        checked = true;
        const MonitorGrid grid = MonitorGrid::Compute(dialog->MonitorRect().size(), 3);
        EXPECT_EQ(dialog->geometry(), dialog->MonitorRect());
        EXPECT_EQ(dialog->GridSize(), 3);
        EXPECT_EQ(view->m_panes[8].parentWidget(), dialog);
        // Order entry j in cell j: pane 8 first, pane 4 (no camera) nowhere.
        const QRect& cell = grid.cells[0];
        EXPECT_EQ(view->m_panes[8].GetPlacement(), QRect(cell.left(), cell.top(), cell.right() - cell.left(), cell.bottom() - cell.top()));
        EXPECT_EQ(view->m_panes[0].GetPlacement().topLeft(), grid.cells[8].topLeft());
        EXPECT_TRUE(view->m_panes[4].isHidden());
        EXPECT_EQ(view->m_paneHeader.biWidth, grid.cellWidth);
        // The view's layout goes to the dialog: four panes, a 2 x 2 grid.
        view->m_paneOrderCount = 4;
        view->LayoutPanes();
        EXPECT_EQ(dialog->GridSize(), 2);
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    view->OnMaximize(kSkinButtonClicked);
    EXPECT_TRUE(checked);
    EXPECT_EQ(view->m_fullScreen, nullptr);
    EXPECT_EQ(view->m_panes[8].parentWidget(), view.get());
    EXPECT_FALSE(view->m_btnMaximize.GetCheck());
}

TEST_F(MonitorWindowTest, ARotationScreenShowsTheFavouriteCamerasTheEMapSends)
{
    UseTwoMonitors();
    CAppDvrSession* a = DvrOnTree(31);
    CMonitorWindow* screen = ShowLobbyOnARotationScreen();
    ASSERT_NE(screen, nullptr);
    CFavoriteTreePane* pane = view->m_treePanel->FavoritePane();

    // Opened for the E-Map: no rotation runs; the panes 1 and 3 it sends.
    EXPECT_EQ(screen->ShownMask(), 0xAu);
    EXPECT_EQ(screen->ShownCount(), 2);
    EXPECT_EQ(screen->GridSize(), 2);
    EXPECT_EQ(PlacedPanes(*screen), (std::vector<int>{1, 3}));
    const ChannelConsumer consumer = a->GetConsumer(kConsumerRotation);
    EXPECT_EQ(consumer.panes[1], &screen->Pane(1));
    EXPECT_EQ(consumer.panes[3], &screen->Pane(3));
    EXPECT_EQ(consumer.wantedMask, 0xAu);
    EXPECT_TRUE(WaitUntil([&] { return ShowsTestPictureInMiddle(ShownPicture(screen->Pane(3))); }, 8000));
    // The tree's own layout stays the view's.
    EXPECT_NE(pane->FindFavoriteLayout(90)->panes[1], &screen->Pane(1));
    pane->ClearTree();
}

TEST_F(MonitorWindowTest, ADvrDeletedWhileARotationScreenShowsItsFavouriteCamerasLeavesNoPointerBehind)
{
    UseTwoMonitors();
    DvrOnTree(31);
    CMonitorWindow* screen = ShowLobbyOnARotationScreen();
    ASSERT_NE(screen, nullptr);
    // What the screen shows: the panes laid out, those with a DVR behind
    // them and those that draw its pictures.
    auto screenShows = [&] {
        std::string text = "shown " + std::to_string(screen->ShownMask()) + ", panes";
        for (int p : PlacedPanes(*screen))
            text += " " + std::to_string(p) + (screen->Pane(p).GetSession() ? " of a DVR" : "") +
                    (ShowsTestPictureInMiddle(RedrawnPicture(screen->Pane(p))) ? " with a picture" : "");
        return text;
    };
    const std::string showing = "shown 10, panes 1 of a DVR with a picture 3 of a DVR with a picture";
    ASSERT_TRUE(WaitUntil([&] { return screenShows() == showing; }, 8000)) << screenShows();

    // The session list lets the DVR go while the screen stays; when a DVR of
    // that index logs in again the screen touches nothing of the old
    // session, and shows nothing of it: its two panes stay laid out as the
    // E-Map sent them, dark, with no DVR behind them.
    view->DeleteSessions(31);
    EXPECT_EQ(screenShows(), "shown 10, panes 1 3");
    view->ShowReturnedDvrOnScreens(31);
    EXPECT_EQ(screenShows(), "shown 10, panes 1 3");
    view->m_treePanel->FavoritePane()->ClearTree();
    view->ClearTrees();
    view->SetCurrentNode(nullptr, nullptr);
    PumpFor(50);
}

}  // namespace
