// Every screen that shows a DVR gets its pictures back when the DVR comes
// back, whatever dialog is open: full screen (a modal dialog of its own),
// the Setup dialog over Live View, a rotation screen on another monitor
// beside full screen, and the E-Map Screen's preview of a map point. An
// event of the other DVR shown in full screen for its seconds gives full
// screen back to the cameras it showed before, live, in their layout, also
// when their DVR was away as the event ended. On the real main window with
// two simulators of 16 cameras on loopback; alice's stored view is DVR 10's
// cameras 5-8 on the 4-pane level.
#include "FullScreenSupport.h"
#include "LiveWalkSupport.h"

#include "panels/CEMapViewPanel.h"
#include "panels/CFavoriteTreePane.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <functional>
#include <string>

namespace {

const std::vector<int> kStoredPanes = {4, 5, 6, 7};
// Motion on camera 3 of the other DVR shows that camera alone, in pane 2.
const std::vector<int> kEventPanes = {2};
// Pictures are back this soon after the DVR's login.
constexpr int kPicturesAfterLoginMs = 5000;

class ScreenReturnRoadTest : public TwoDvrRoadTest {
protected:
    void TearDown() override
    {
        if (view)
            view->DestroyMonitorWindows();
        MonitorTable.count = -1;
        TwoDvrRoadTest::TearDown();
    }

    // Runs steps inside full screen, then closes it.
    void InFullScreen(const std::function<void()>& steps)
    {
        ASSERT_TRUE(view->m_btnMaximize.isEnabled()) << Described();
        EXPECT_TRUE(RunInFullScreen(*view, steps)) << "full screen opened";
        EXPECT_EQ(view->m_fullScreen, nullptr);
    }

    // The view's panes (in full screen while it is open) show exactly the
    // DVR's cameras of panes, each its own camera with a picture, Play on,
    // and the DVR is asked for the cameras on screen (and those of
    // alsoAsked, which the event window shows).
    bool PanesShowLive(int dvrIndex, const std::vector<int>& panes, int waitMs, WORD alsoAsked = 0)
    {
        WORD cameras = 0;
        for (int p : panes)
            cameras |= WORD(1u << p);
        return WaitUntil(
            [&] {
                if (!view->m_btnPlayPause.GetCheck() || PlacedPanes(*view) != panes || AskedCameras(dvrIndex) != (ShownCameras(dvrIndex) | alsoAsked) ||
                    (ShownCameras(dvrIndex) & cameras) != cameras)
                    return false;
                for (int p : panes)
                    if (view->m_panes[p].GetSession() != Session(dvrIndex) || view->m_panes[p].GetChannel() != p ||
                        !IsTestPicture(ShownPicture(view->m_panes[p])))
                        return false;
                return true;
            },
            waitMs);
    }

    // No placed pane of the view shows a picture: what shows later is newer.
    bool NoPaneShowsAPicture()
    {
        return WaitUntil([&] {
            for (int p : PlacedPanes(*view))
                if (IsTestPicture(ShownPicture(view->m_panes[p])))
                    return false;
            return true;
        });
    }

    // The placed panes of a monitor window (rotation screen 1, the event
    // window) show the DVR's pictures (in the middle of a pane: its texts
    // and borders have many shades too).
    bool MonitorWindowShows(CMonitorWindow* screen, int dvrIndex)
    {
        constexpr int kPictureColours = 40;
        if (!screen)
            return false;
        const std::vector<int> placed = PlacedMonitorPanes(*screen);
        return !placed.empty() && std::all_of(placed.begin(), placed.end(), [&](int p) {
            const QImage picture = ShownPicture(screen->Pane(p));
            const QRect middle(picture.width() / 4, picture.height() / 4, picture.width() / 2, picture.height() / 2);
            return screen->Pane(p).GetSession() == Session(dvrIndex) && PictureColours(picture.copy(middle)) >= kPictureColours;
        });
    }

    // DVR 10 goes and comes back on the same ports; its pictures stop with
    // it. Returns once its node says it is logged in again.
    void LoseAndBringBack(int dvrIndex)
    {
        const WORD port = Simulator(dvrIndex).Port();
        ASSERT_NO_FATAL_FAILURE(SwitchOff(dvrIndex));
        ASSERT_TRUE(NoPaneShowsAPicture()) << Described();
        ASSERT_TRUE(Simulator(dvrIndex).Start(port));
        ASSERT_TRUE(WaitUntil([&] { return NodeLoggedIn(dvrIndex); }, 8000));
    }

    // The stored view on screen, the other DVR logged in.
    void StartWithStoredView()
    {
        ASSERT_NO_FATAL_FAILURE(StartDvrs(10));
        ASSERT_TRUE(PanesShowLive(10, kStoredPanes, 10000)) << DescribedInFull();
        ASSERT_TRUE(WaitUntil([&] { return NodeLoggedIn(11); }, 10000));
    }
};

TEST_F(ScreenReturnRoadTest, FullScreenGetsItsPicturesBackWhenItsDvrReturns)
{
    ASSERT_NO_FATAL_FAILURE(StartWithStoredView());
    InFullScreen([&] {
        ASSERT_TRUE(PanesShowLive(10, kStoredPanes, 10000)) << "in full screen: " << DescribedInFull();
        for (int loss = 1; loss <= 2; ++loss) {
            ASSERT_NO_FATAL_FAILURE(LoseAndBringBack(10));
            EXPECT_TRUE(PanesShowLive(10, kStoredPanes, kPicturesAfterLoginMs))
                << "loss " << loss << ", after the login: " << DescribedInFull();
            EXPECT_TRUE(FullScreenOpen(*view));
            EXPECT_EQ(AskedCameras(11), 0) << "the other DVR streams nothing";
        }
    });
    // Closed, the view shows the same cameras.
    EXPECT_TRUE(PanesShowLive(10, kStoredPanes, 10000)) << DescribedInFull();
}

TEST_F(ScreenReturnRoadTest, FullScreenShowsItsCamerasAgainAfterAnotherDvrsEvent)
{
    // Motion on DVR 11 shows its camera live for 3 seconds.
    ASSERT_NO_FATAL_FAILURE(StoreMotionActions(QStringLiteral("001A2C"), 3));
    ASSERT_NO_FATAL_FAILURE(StartWithStoredView());
    InFullScreen([&] {
        ASSERT_TRUE(PanesShowLive(10, kStoredPanes, 10000)) << "in full screen: " << DescribedInFull();
        for (int event = 1; event <= 2; ++event) {
            Simulator(11).SendPacket(CMD_DVR_TEXT, 0, {BYTE('!' - 32), 2, 24, 1, 1, 1, 0, 3, 'M', 'D'});
            ASSERT_TRUE(WaitUntil([&] { return view->m_eventViewActive; })) << "event " << event;
            // (Its seconds may be over before its pictures come on a loaded
            // machine: what it lays out is checked.)
            EXPECT_TRUE(WaitUntil([&] {
                return !view->m_eventViewActive || (PlacedPanes(*view) == kEventPanes && view->m_panes[kEventPanes[0]].GetSession() == Session(11));
            })) << "event " << event << ": " << DescribedInFull();
            ASSERT_TRUE(WaitUntil([&] { return !view->m_eventViewActive; }, 10000)) << "event " << event;
            EXPECT_TRUE(PanesShowLive(10, kStoredPanes, kPicturesAfterLoginMs)) << "after event " << event << ": " << DescribedInFull();
            EXPECT_TRUE(WaitUntil([&] { return AskedCameras(11) == 0; })) << "the event's DVR streams nothing";
            EXPECT_TRUE(FullScreenOpen(*view));
        }
    });
    EXPECT_EQ(view->m_functionMode, 0) << "Live View, as before the event";
    EXPECT_TRUE(PanesShowLive(10, kStoredPanes, 10000)) << DescribedInFull();
}

TEST_F(ScreenReturnRoadTest, FullScreenAfterAnEventThatEndedWhileItsDvrWasAwayComesBackInItsLayout)
{
    // Motion on DVR 11 shows its camera live for 8 seconds; full screen
    // shows all 16 cameras of DVR 10, which goes during the event and is
    // still away when it ends.
    const std::vector<int> all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    ASSERT_NO_FATAL_FAILURE(StoreMotionActions(QStringLiteral("001A2C"), 8));
    ASSERT_NO_FATAL_FAILURE(StartWithStoredView());
    ClickSkinButton(view->m_splitButtons[4]);
    ASSERT_TRUE(PanesShowLive(10, all, 10000)) << DescribedInFull();
    InFullScreen([&] {
        ASSERT_TRUE(PanesShowLive(10, all, 10000)) << "in full screen: " << DescribedInFull();
        Simulator(11).SendPacket(CMD_DVR_TEXT, 0, {BYTE('!' - 32), 2, 24, 1, 1, 1, 0, 3, 'M', 'D'});
        ASSERT_TRUE(WaitUntil([&] { return view->m_eventViewActive; }));
        const WORD port = Simulator(10).Port();
        ASSERT_NO_FATAL_FAILURE(SwitchOff(10));
        ASSERT_TRUE(view->m_eventViewActive) << "DVR 10 went during the event";
        ASSERT_TRUE(WaitUntil([&] { return !view->m_eventViewActive; }, 15000));
        ASSERT_TRUE(Simulator(10).Start(port));
        ASSERT_TRUE(WaitUntil([&] { return NodeLoggedIn(10); }, 8000));
        EXPECT_TRUE(PanesShowLive(10, all, kPicturesAfterLoginMs)) << "after DVR 10's return: " << DescribedInFull();
        EXPECT_TRUE(WaitUntil([&] { return AskedCameras(11) == 0; })) << "the event's DVR streams nothing: " << DescribedInFull();
        EXPECT_TRUE(FullScreenOpen(*view));
    });
    EXPECT_EQ(view->m_functionMode, 0);
    EXPECT_TRUE(PanesShowLive(10, all, 10000)) << "after Escape: " << DescribedInFull();
}

// The same return with the Setup dialog open over Live View, with a rotation
// screen of the DVR on the second monitor beside full screen, with the event
// window showing it, and with its camera in the E-Map Screen's preview.
enum class OpenAtTheReturn { SetupDialog, RotationScreenAndFullScreen, EventWindow, EMapPreview };
const char* const kOpenAtTheReturnNames[] = {"SetupDialog", "RotationScreenAndFullScreen", "EventWindow", "EMapPreview"};

class ScreenReturnWithScreensTest : public ScreenReturnRoadTest, public ::testing::WithParamInterface<OpenAtTheReturn> {
protected:
    static constexpr int kFavourite = 7;

    // The favourite's four cameras on the View Screen, live: DVR 10's in
    // panes 0 and 1, DVR 11's in panes 2 and 3; each DVR asked for exactly
    // its cameras on screen.
    bool FavouriteOnViewScreen(int waitMs)
    {
        return WaitUntil(
            [&] {
                if (view->m_panelMode != 0 || view->EMapPage() || PlacedPanes(*view) != std::vector<int>{0, 1, 2, 3} ||
                    AskedCameras(10) != ShownCameras(10) || AskedCameras(11) != ShownCameras(11))
                    return false;
                for (int p = 0; p < 4; ++p)
                    if (view->m_panes[p].GetSession() != Session(p < 2 ? 10 : 11) || !IsTestPicture(ShownPicture(view->m_panes[p])))
                        return false;
                return true;
            },
            waitMs);
    }

    void TearDown() override
    {
        ScreenReturnRoadTest::TearDown();
        CMonitorWindow::UseManualClock(false);
    }
};

TEST_P(ScreenReturnWithScreensTest, EveryScreenOfTheDvrGetsItsPicturesBack)
{
    if (GetParam() != OpenAtTheReturn::SetupDialog) {
        // The view's monitor and one beside it; alice's screen 1 there runs
        // a rotation of DVR 10 alone, or her events show there.
        const QRect own = QGuiApplication::primaryScreen()->geometry();
        const QRect beside(own.topRight() + QPoint(1, 0), QSize(1280, 720));
        FillMonitorTable({MonitorInfo{own, own, QStringLiteral("OWN")}, MonitorInfo{beside, beside, QStringLiteral("BESIDE")}});
    }
    if (GetParam() == OpenAtTheReturn::RotationScreenAndFullScreen) {
        ASSERT_NO_FATAL_FAILURE(StoreRotationPoints(0, {{1, 10, 0, 600}}));
        ASSERT_NO_FATAL_FAILURE(StoreUserScreensOf(1, 0, 1, -1, -1, 0, -1));
    }
    if (GetParam() == OpenAtTheReturn::EventWindow) {
        // Motion on DVR 10 shows its camera for a minute on the monitor
        // beside; the test is the event window's clock, so no turn of its
        // own asks for the camera again.
        ASSERT_NO_FATAL_FAILURE(StoreMotionActions(QStringLiteral("001A2B"), 60));
        CDbSession session;
        ASSERT_EQ(OpenDatabase(MainDatabasePath(false), DatabasePassword(), session), S_OK);
        ASSERT_EQ(session.Execute(QStringLiteral("UPDATE USER_TABLE SET EVENT = 1 WHERE INDEX = 1")), S_OK);
        CMonitorWindow::UseManualClock(true);
    }
    if (GetParam() == OpenAtTheReturn::EMapPreview) {
        // Alice's favourite of both DVRs on a map: cameras 1 and 2 of DVR 10,
        // 3 and 4 of DVR 11, each a point of its own.
        ASSERT_NO_FATAL_FAILURE(AppSessionDbTest::AddFavorite(kFavourite, {{10, 1}, {10, 2}, {11, 3}, {11, 4}}));
        ASSERT_NO_FATAL_FAILURE(AppSessionDbTest::AssignFavorite(1, kFavourite, QStringLiteral("Both")));
        CFavoriteTable map;
        ASSERT_EQ(map.Open(), S_OK);
        map.Rec() = FavoriteRecord{};
        map.m_Index = kFavourite;
        SetFieldText(map.m_FavName, QStringLiteral("Both"));
        ASSERT_EQ(map.Insert(), S_OK);
        CDbSession session;
        ASSERT_EQ(OpenDatabase(MainDatabasePath(false), DatabasePassword(), session), S_OK);
        ASSERT_EQ(session.Execute(QStringLiteral("UPDATE %1 SET POS_X = 100 + 150 * INDEX, POS_Y = 200").arg(FavCameraTableName(kFavourite))), S_OK);
    }
    ASSERT_NO_FATAL_FAILURE(StartWithStoredView());

    if (GetParam() == OpenAtTheReturn::EMapPreview) {
        // The favourite on the View Screen, then its map; DVR 10's camera 2
        // in the preview.
        CFavoriteTreePane* favourites = view->m_treePanel->FavoritePane();
        ASSERT_TRUE(WaitUntil([&] { return favourites->FindNode(kFavourite, -1, 0) != nullptr; }));
        ClickSkinButton(view->m_treeTabs[1]);
        ClickTreeItem(favourites->Tree(), favourites->FindNode(kFavourite, -1, 0), Qt::LeftButton, true);
        ASSERT_TRUE(FavouriteOnViewScreen(10000)) << DescribedInFull();
        ClickSkinButton(view->m_panelTabs[1]);
        auto* page = dynamic_cast<CEMapViewPanel*>(view->EMapPage());
        ASSERT_NE(page, nullptr);
        CEMapCanvas& canvas = page->Canvas();
        ASSERT_EQ(canvas.m_points.size(), 4u);
        QTest::mouseClick(&canvas, Qt::LeftButton, {}, canvas.LabelRect(canvas.m_points[1]).center());
        const auto previewLive = [&] {
            return page->PreviewSession() == Session(10) && page->Preview().GetChannel() == 1 && AskedCameras(10) == 0x2 &&
                   IsTestPicture(ShownPicture(page->Preview()));
        };
        ASSERT_TRUE(WaitUntil(previewLive, 10000)) << DescribedInFull();
        const QString named = page->Line(0);
        ASSERT_NO_FATAL_FAILURE(LoseAndBringBack(10));
        EXPECT_TRUE(WaitUntil(previewLive, kPicturesAfterLoginMs))
            << "the preview: \"" << page->Line(0).toStdString() << "\"; " << DescribedInFull();
        EXPECT_EQ(page->Line(0).toStdString(), named.toStdString());
        // The Live View tab: the favourite on the View Screen, as before.
        ClickSkinButton(view->m_functionTabs[0]);
        EXPECT_TRUE(FavouriteOnViewScreen(10000)) << "the Live View tab: " << DescribedInFull();
        return;
    }

    if (GetParam() == OpenAtTheReturn::EventWindow) {
        Simulator(10).SendPacket(CMD_DVR_TEXT, 0, {BYTE('!' - 32), 2, 24, 1, 1, 1, 0, 3, 'M', 'D'});
        ASSERT_TRUE(WaitUntil([&] { return MonitorWindowShows(view->EventWindow(), 10); }, 10000)) << DescribedInFull();
        const WORD port = Simulator(10).Port();
        ASSERT_NO_FATAL_FAILURE(SwitchOff(10));
        ASSERT_TRUE(WaitUntil([&] { return !MonitorWindowShows(view->EventWindow(), 10); })) << "its pictures stop";
        ASSERT_TRUE(Simulator(10).Start(port));
        ASSERT_TRUE(WaitUntil([&] { return NodeLoggedIn(10); }, 8000));
        EXPECT_TRUE(WaitUntil([&] { return MonitorWindowShows(view->EventWindow(), 10); }, kPicturesAfterLoginMs))
            << "the event window: " << DescribedInFull();
        EXPECT_TRUE(PanesShowLive(10, kStoredPanes, kPicturesAfterLoginMs, WORD(1u << kEventPanes[0]))) << "the view: " << DescribedInFull();
        return;
    }

    if (GetParam() == OpenAtTheReturn::SetupDialog) {
        int runs = 0;
        CSetupDialog::SetScript([&](CSetupDialog& dialog) {
            ++runs;
            // The dialog's own modal loop, as the operator has it.
            dialog.hide();
            QTimer::singleShot(0, &dialog, [&] {
                [&] {
                    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
                    ASSERT_NO_FATAL_FAILURE(LoseAndBringBack(10));
                    EXPECT_TRUE(PanesShowLive(10, kStoredPanes, kPicturesAfterLoginMs)) << "after the login: " << DescribedInFull();
                    EXPECT_EQ(QApplication::activeModalWidget(), &dialog) << "Setup stays open";
                    EXPECT_EQ(view->m_functionMode, 0);
                }();
                dialog.reject();
            });
            dialog.exec();
        });
        view->OnSetupButton();
        ASSERT_EQ(runs, 1);
        EXPECT_TRUE(PanesShowLive(10, kStoredPanes, 10000)) << "after Setup's Cancel: " << DescribedInFull();
        return;
    }

    ClickSkinButton(view->m_btnRotationView);
    ASSERT_NE(view->RotationScreen(1), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return MonitorWindowShows(view->RotationScreen(1), 10); }, 10000)) << DescribedInFull();
    InFullScreen([&] {
        ASSERT_TRUE(PanesShowLive(10, kStoredPanes, 10000)) << "in full screen: " << DescribedInFull();
        ASSERT_NO_FATAL_FAILURE(LoseAndBringBack(10));
        EXPECT_TRUE(PanesShowLive(10, kStoredPanes, kPicturesAfterLoginMs)) << "after the login: " << DescribedInFull();
        EXPECT_TRUE(WaitUntil([&] { return MonitorWindowShows(view->RotationScreen(1), 10); }, kPicturesAfterLoginMs)) << "the rotation screen: " << DescribedInFull();
        EXPECT_TRUE(FullScreenOpen(*view));
    });
}

INSTANTIATE_TEST_SUITE_P(Cases, ScreenReturnWithScreensTest,
                         ::testing::Values(OpenAtTheReturn::SetupDialog, OpenAtTheReturn::RotationScreenAndFullScreen,
                                           OpenAtTheReturn::EventWindow, OpenAtTheReturn::EMapPreview),
                         [](const ::testing::TestParamInfo<OpenAtTheReturn>& info) {
                             return std::string(kOpenAtTheReturnNames[int(info.param)]);
                         });

}  // namespace
