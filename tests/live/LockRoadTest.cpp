// The locked console on the real main window with two DVRs of 16 cameras
// on loopback: alice watches DVR 10's cameras 5-8 on the 4-pane level and
// locks. Whatever happens meanwhile (the shown DVR or both switched off and
// on again, a DVR logging in for the first time, events announced and
// pushed with and without their live view, a step of the rotation screen)
// every control but About, Minimize, Exit and Login/Logout stays greyed,
// and clicks on Control, a camera button, a split button, full screen and
// Play/Pause change nothing: the DVRs are asked for no configuration, no
// write and no alarm output, and for the same cameras. Events that come
// meanwhile are stored as while logged in, and the Event button blinks
// after the unlock; their live view waits for a login. After the unlock,
// by alice again or by bob, the tabs and buttons are those of Live View.
#include "EventListTestSupport.h"
#include "LiveWalkSupport.h"

#include "CSimEventPusher.h"
#include "live/CFullScreenBar.h"
#include "live/CFullScreenDialog.h"
#include "services/ViewMessages.h"

#include <QTimer>

#include <string>

namespace {

constexpr int kWatched = 10;  // the DVR alice watches
constexpr int kOther = 11;
const std::vector<int> kAlicesPanes = {4, 5, 6, 7};

enum class Happening { DvrReturn, BothReturn, FirstLogin, Announced, Pushed, RotationStep };
enum class Unlock { SameUser, OtherUser };

struct LockRow {
    const char* name;
    Happening happening;
    int dvr;         // the DVR it happens to (events, the return)
    bool eventView;  // the DVRs' motion shows its camera live for a while
    Unlock unlock;
};

const LockRow kRows[] = {
    {"ShownDvrReturnsSameUser", Happening::DvrReturn, kWatched, false, Unlock::SameUser},
    {"ShownDvrReturnsOtherUser", Happening::DvrReturn, kWatched, false, Unlock::OtherUser},
    {"BothDvrsReturn", Happening::BothReturn, kWatched, false, Unlock::SameUser},
    {"FirstLoginOfADvr", Happening::FirstLogin, kOther, false, Unlock::OtherUser},
    {"AnnouncedEvent", Happening::Announced, kWatched, false, Unlock::SameUser},
    {"AnnouncedEventWithLiveView", Happening::Announced, kOther, true, Unlock::OtherUser},
    {"PushedEvent", Happening::Pushed, kOther, false, Unlock::SameUser},
    {"PushedEventWithLiveView", Happening::Pushed, kWatched, true, Unlock::SameUser},
    {"RotationStep", Happening::RotationStep, kOther, false, Unlock::SameUser},
};

// What the view shows, compared before and after the clicks on the locked
// console.
struct ViewShows {
    int functionMode;
    int panelMode;
    int splitLevel;
    bool play;
    std::vector<int> placed;
    const QWidget* page;
    bool operator==(const ViewShows&) const = default;
};

// What the DVR was asked that the operator's controls cause.
struct DvrAsked {
    int configReads;
    int configWrites;
    int alarmOutputs;
    WORD cameras;
    bool operator==(const DvrAsked&) const = default;
};

class LockRoadTest : public TwoDvrRoadTest, public ::testing::WithParamInterface<LockRow> {
protected:
    void TearDown() override
    {
        CLoginDialog::SetScript(nullptr);
        TwoDvrRoadTest::TearDown();
    }

    // alice (who logs in by herself, stored view: DVR 10's cameras 5-8 on
    // 4 panes) and bob, a User, both with DVRs 10 and 11. For a first
    // login DVR 11 is switched off when the program starts.
    void Start(const LockRow& row)
    {
        for (const char* mac : {"001A2B", "001A2C"}) {
            if (row.eventView) {
                ASSERT_NO_FATAL_FAILURE(StoreMotionActions(QString::fromLatin1(mac), 3));
            }
        }
        if (row.happening == Happening::RotationStep) {
            ASSERT_NO_FATAL_FAILURE(StoreRotationPoints(0, {{3, kOther, 2, 1}, {3, kOther, 3, 1}}));
            ASSERT_NO_FATAL_FAILURE(StoreUserScreensOf(1, 0, -1, -1, 0, -1, -1));
        }
        for (BYTE mac : {BYTE(0x2B), BYTE(0x2C)})
            StartSimulator(mac);
        secondPort = simulators[1]->Port();
        if (row.happening == Happening::FirstLogin) {
            ASSERT_TRUE(simulators[1]->StopHoldingPorts());
        }
        AddUser(1, "alice", "a1", CKUVView::kUserLevelAutoLogin | CKUVView::kUserLevelManager);
        AddUser(2, "bob", "b2", 0);
        AppSessionDbTest::AddDvr(kWatched, simulators[0]->Port());
        AppSessionDbTest::AddDvr(kOther, secondPort);
        for (int user : {1, 2})
            AssignDvrs(user, {{kWatched, 0}, {kOther, 1}});
        SetAutoLogon(kAutoLogonLoginBit);
        StoreUserView(1, 0, 2, kWatched, 0, 0xF0);
        OpenMainWindow();
        ASSERT_TRUE(WaitUntil([&] { return view->m_loginState == 1 && view->m_sessions.size() == 2; }));
        SetShortReconnect();
        ASSERT_TRUE(WaitUntil([&] { return ShowsOperatorsCameras() && NodeLoggedIn(kWatched); }, 30000)) << DescribedInFull();
        if (row.happening != Happening::FirstLogin) {
            ASSERT_TRUE(WaitUntil([&] { return NodeLoggedIn(kOther); }, 30000)) << DescribedInFull();
        }
        if (row.happening == Happening::RotationStep) {
            ClickSkinButton(view->m_btnRotationView);
            ASSERT_NE(view->RotationScreen(0), nullptr);
        }
    }

    bool ShowsOperatorsCameras()
    {
        if (!Shows(kWatched) || view->m_functionMode != 0 || !view->m_btnPlayPause.GetCheck() || PlacedPanes(*view) != kAlicesPanes)
            return false;
        for (int p : kAlicesPanes)
            if (view->m_panes[p].GetSession() != Session(kWatched) || view->m_panes[p].GetChannel() != p ||
                !IsTestPicture(ShownPicture(view->m_panes[p])))
                return false;
        return true;
    }

    void Lock()
    {
        CLogoutDialog::SetScript([](CLogoutDialog&) { return IDNO; });
        view->OnLoginButton();
        ASSERT_EQ(view->m_loginState, 2);
    }

    void UnlockAs(const char* id, const char* password)
    {
        CLoginDialog::SetScript([id, password](CLoginDialog& dialog) {
            dialog.SetFields(QString::fromLatin1(id), QString::fromLatin1(password));
            dialog.OnOK();
            return dialog.result();
        });
        view->OnLoginButton();
        ASSERT_EQ(view->m_loginState, 1);
    }

    // The view's controls that take clicks now, by id (panes as "pane n"),
    // but About, Minimize, Exit and Login/Logout; the tree panel too.
    std::string EnabledControls()
    {
        std::string names;
        // The skin controls have no meta-object of their own: found as widgets.
        for (QWidget* child : view->findChildren<QWidget*>()) {
            if (!child->isEnabled())
                continue;
            if (auto* button = dynamic_cast<CSkinButtonBase*>(child); button && button != &view->m_btnAbout &&
                                                                      button != &view->m_btnMinimize && button != &view->m_btnExit &&
                                                                      button != &view->m_btnLogin)
                names += " " + std::to_string(button->GetNotifyMessage());
            else if (auto* slider = dynamic_cast<CSkinSliderCtrl*>(child))
                names += " slider " + std::to_string(slider->GetID());
        }
        int p = 0;
        for (const CVideoPane& pane : view->m_panes) {
            if (pane.isEnabled())
                names += " pane " + std::to_string(p);
            ++p;
        }
        if (view->m_treePanelWindow && view->m_treePanelWindow->isEnabled())
            names += " tree";
        return names;
    }

    ViewShows Now()
    {
        return {view->m_functionMode,      view->m_panelMode,   view->m_splitLevelIndex,
                view->m_btnPlayPause.GetCheck() != 0, PlacedPanes(*view), view->m_openPage.data()};
    }

    DvrAsked Asked(int dvr)
    {
        CDvrSimulator& dvrSim = Simulator(dvr);
        return {dvrSim.CountReceived(CMD_CONFIG_SYSTEM_READ) + dvrSim.CountReceived(CMD_CONFIG_CAMERA_READ),
                dvrSim.CountReceived(CMD_CONFIG_SYSTEM_WRITE) + dvrSim.CountReceived(CMD_CONFIG_CAMERA_WRITE),
                dvrSim.CountReceived(CMD_ALARM_OUTPUTS), AskedCameras(dvr)};
    }

    // The operator clicks Control, camera button 5, the 1-pane split
    // button, full screen and Play/Pause.
    void ClickLockedControls(bool* fullScreenOpened)
    {
        ClickSkinButton(view->m_functionTabs[2]);
        ClickSkinButton(view->m_cameraButtons[4]);
        ClickSkinButton(view->m_splitButtons[1]);
        // Full screen runs its own loop: closed from inside should it open.
        QTimer inside;
        inside.setInterval(10);
        QObject::connect(&inside, &QTimer::timeout, view, [&] {
            if (view->m_fullScreen && view->m_fullScreen->isVisible()) {
                *fullScreenOpened = true;
                QTest::keyClick(view->m_fullScreen, Qt::Key_Escape);
            }
        });
        inside.start();
        ClickSkinButton(view->m_btnMaximize);
        inside.stop();
        ClickSkinButton(view->m_btnPlayPause);
    }

    // What a happening still brings (a returning DVR's reads, its Play, its
    // live data and the cameras it is asked for) comes before the clicks:
    // the view and what each DVR was asked stay the same over a round trip
    // to each DVR, and each DVR logged in has its live data connected.
    void Settle()
    {
        const bool settled = WaitUntil([&] {
            const ViewShows before = Now();
            const DvrAsked a = Asked(kWatched), b = Asked(kOther);
            for (int dvr : {kWatched, kOther})
                AllSentReached(dvr);
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            for (int dvr : {kWatched, kOther})
                if (NodeLoggedIn(dvr) && Session(dvr) && !(Session(dvr)->GetStateFlags() & DSF_LIVE_CONNECTED))
                    return false;
            return Now() == before && Asked(kWatched) == a && Asked(kOther) == b;
        }, 15000);
        ASSERT_TRUE(settled) << "the view and the DVRs do not settle: " << DescribedInFull();
    }

    void Happen(const LockRow& row)
    {
        switch (row.happening) {
        case Happening::DvrReturn:
            ASSERT_NO_FATAL_FAILURE(SwitchOffAndOn(row.dvr));
            ASSERT_TRUE(WaitUntil([&] { return NodeLoggedIn(row.dvr) && PlacedPanesShowPicturesOf(kWatched); }, 30000))
                << DescribedInFull();
            break;
        case Happening::BothReturn: {
            const WORD port = Simulator(kWatched).Port();
            ASSERT_NO_FATAL_FAILURE(SwitchOff(kWatched));
            ASSERT_NO_FATAL_FAILURE(SwitchOffAndOn(kOther));
            ASSERT_TRUE(Simulator(kWatched).Start(port));
            ASSERT_TRUE(WaitUntil([&] { return NodeLoggedIn(kWatched) && NodeLoggedIn(kOther) && PlacedPanesShowPicturesOf(kWatched); }, 30000))
                << DescribedInFull();
            break;
        }
        case Happening::FirstLogin:
            ASSERT_TRUE(Simulator(kOther).Start(secondPort));
            // What the reconnect timer does when it fires.
            Session(kOther)->PostMessage(UM_SESSION_CONNECT, 0, 0);
            ASSERT_TRUE(WaitUntil([&] { return NodeLoggedIn(kOther); }, 30000)) << DescribedInFull();
            break;
        case Happening::Announced:
        case Happening::Pushed: {
            // Motion on camera 3, told on the DVR's connection; a pushing
            // DVR sends it to the event listener as well.
            Simulator(row.dvr).SendPacket(CMD_DVR_TEXT, 0, {BYTE('!' - 32), 2, 24, 1, 1, 1, 0, 3, 'M', 'D'});
            if (row.happening == Happening::Pushed) {
                const DvrSimConfig config = Simulator(row.dvr).Config();
                CSimEventPusher pusher(config.Key());
                DvrStatusRecord record = CSimEventPusher::SampleRecord(config);
                record.motionMask = 0x0004;
                ASSERT_TRUE(pusher.Connect(view->m_eventReceiver->ListenerPort()));
                ASSERT_TRUE(pusher.Push(18, 0, record));
            }
            const std::size_t rows = row.happening == Happening::Pushed ? 2 : 1;
            EXPECT_TRUE(WaitUntil([&] { return ReadEventListRows().size() == rows; }))
                << "stored while locked: " << ReadEventListRows().size() << " of " << rows << " rows";
            // The live view of an event waits for a login.
            EXPECT_FALSE(view->m_eventViewActive);
            break;
        }
        case Happening::RotationStep: {
            CFullScreenBar* bar = view->RotationScreen(0)->Bar();
            const int shown = bar->Selection();
            ASSERT_TRUE(WaitUntil([&] { return bar->Selection() != shown; }, 10000)) << "the rotation steps on";
            break;
        }
        }
    }

    // Live View of a DVR with its pictures, as the tabs and buttons of that
    // mode give it: Control offered, not lit; no E-Map Screen or Event
    // Information; Play on; the split and camera buttons of the DVR.
    void ExpectLiveViewStates()
    {
        EXPECT_EQ(view->m_functionMode, 0);
        EXPECT_TRUE(view->m_functionTabs[0].isEnabled() && view->m_functionTabs[0].GetCheck()) << "Live View lit";
        for (int k : {1, 2, 3})
            EXPECT_TRUE(view->m_functionTabs[k].isEnabled() && !view->m_functionTabs[k].GetCheck()) << "function tab " << k;
        EXPECT_TRUE(view->m_panelTabs[0].isEnabled() && view->m_panelTabs[0].GetCheck()) << "View Screen lit";
        EXPECT_FALSE(view->m_panelTabs[1].isEnabled()) << "E-Map Screen offered for a DVR";
        EXPECT_FALSE(view->m_panelTabs[2].isEnabled()) << "Event Information offered outside Event mode";
        EXPECT_TRUE(view->m_openPage.isNull()) << "a page over the panes";
        EXPECT_TRUE(view->m_btnPlayPause.isEnabled() && view->m_btnPlayPause.GetCheck()) << "Play";
        for (int k = 1; k <= 4; ++k)
            EXPECT_TRUE(view->m_splitButtons[k].isEnabled()) << "split button " << k;
        for (int c = 0; c < 16; ++c)
            EXPECT_TRUE(view->m_cameraButtons[c].isEnabled()) << "camera button " << c + 1;
        EXPECT_TRUE(view->m_volumeSlider.isEnabled());
        EXPECT_TRUE(view->m_treePanelWindow->isEnabled());
    }

    WORD secondPort = 0;
};

TEST_P(LockRoadTest, NothingThatHappensWhileLockedOpensTheConsole)
{
    const LockRow& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(row));
    const std::size_t rowsAtLock = ReadEventListRows().size();
    ASSERT_EQ(rowsAtLock, 0u);
    ASSERT_NO_FATAL_FAILURE(Lock());
    EXPECT_EQ(EnabledControls(), "") << "at the lock";

    ASSERT_NO_FATAL_FAILURE(Happen(row));
    EXPECT_EQ(EnabledControls(), "") << "greyed after it: " << DescribedInFull();
    EXPECT_TRUE(view->ControlsEnabledWhileLocked().empty());

    ASSERT_NO_FATAL_FAILURE(Settle());
    const ViewShows shown = Now();
    const DvrAsked askedA = Asked(kWatched), askedB = Asked(kOther);
    bool fullScreenOpened = false;
    ClickLockedControls(&fullScreenOpened);
    for (int dvr : {kWatched, kOther})
        ASSERT_NO_FATAL_FAILURE(AllSentReached(dvr));
    EXPECT_FALSE(fullScreenOpened) << "full screen opened";
    EXPECT_TRUE(Now() == shown) << "the clicks changed the view: " << DescribedInFull();
    EXPECT_TRUE(Asked(kWatched) == askedA) << "the clicks reached DVR 10: " << DescribedInFull();
    EXPECT_TRUE(Asked(kOther) == askedB) << "the clicks reached DVR 11: " << DescribedInFull();

    const bool events = row.happening == Happening::Announced || row.happening == Happening::Pushed;
    if (row.unlock == Unlock::SameUser) {
        ASSERT_NO_FATAL_FAILURE(UnlockAs("alice", "a1"));
        ASSERT_TRUE(WaitUntil([&] { return ShowsOperatorsCameras(); }, 30000)) << DescribedInFull();
    } else {
        ASSERT_NO_FATAL_FAILURE(UnlockAs("bob", "b2"));
        ASSERT_TRUE(WaitUntil(
            [&] {
                const TreeItemData* node = view->m_treePanel->SelectedNode();
                return node && node->IsDvr() && view->m_functionMode == 0 && PlacedPanesShowPicturesOf(int(node->index));
            },
            30000))
            << DescribedInFull();
    }
    ExpectLiveViewStates();
    EXPECT_EQ(view->m_panelTabs[2].IsBlinking(), events) << "the Event button tells of the events that came while locked";
}

INSTANTIATE_TEST_SUITE_P(Rows, LockRoadTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<LockRow>& info) { return std::string(info.param.name); });

}  // namespace
