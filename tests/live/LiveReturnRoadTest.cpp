// Live video that comes back by itself when the DVR on screen is lost and
// logs in again, however the view came to show it: an accepted Setup, a
// start whose stored view names the DVR, or the operator's double click in
// the DVR tree. On the real main window with simulators of 16 cameras on
// loopback, switched off and on again on the same ports: the operator's
// cameras 5-8 on the 4-pane level come back with the DVR's pictures and
// Play on, twice in a row. A choice the operator made while the DVR was
// away stays on screen. While it is away the operator may go elsewhere (the
// Event page, Playback), accept a Setup or start the program again, both
// DVRs may go at once, or an event of the other DVR may take the view over:
// the page the operator went to stays, no dialog opens unasked, and the lost
// DVR comes back in place of the other one. Meanwhile, after a Setup or a
// new start as after the loss itself, Live View is on with the operator's
// panes empty, waiting for it. Live View also comes back
// after a start into the stored Playback, Control or Event mode (the
// stored layout, or every camera of another DVR chosen meanwhile), and for
// a DVR whose live connection the other DVR's Control closed.
#include "LiveWalkSupport.h"
#include "PlaybackViewSupport.h"
#include "WarningCapture.h"

#include "controls/ControlWindows.h"
#include "playback/COpenFileDialog.h"
#include "playback/CLocalFilePage.h"
#include "services/PlaybackBarState.h"
#include "services/ViewMessages.h"
#include "setup/CLogoutDialog.h"

#include <QTemporaryDir>

#include <algorithm>
#include <string>

namespace {

const std::vector<int> kOperatorsPanes = {4, 5, 6, 7};

enum class ShownBy { AcceptedSetup, StoredView, DoubleClick };

class LiveReturnRoadTest : public TwoDvrRoadTest {
protected:
    // Live View of that DVR's cameras 5-8 on the 4-pane level, with its
    // pictures and Play on.
    bool ShowsOperatorsCameras(int dvrIndex, int waitMs = 10000)
    {
        CAppDvrSession* session = Session(dvrIndex);
        return WaitUntil(
            [&] {
                if (!Shows(dvrIndex) || view->m_functionMode != 0 || !view->m_btnPlayPause.GetCheck() ||
                    PlacedPanes(*view) != kOperatorsPanes)
                    return false;
                for (int p : kOperatorsPanes)
                    if (view->m_panes[p].GetSession() != session || view->m_panes[p].GetChannel() != p ||
                        !IsTestPicture(ShownPicture(view->m_panes[p])))
                        return false;
                return true;
            },
            waitMs);
    }

    // The operator pages the 4-pane level to the DVR's cameras 5-8.
    void PageToOperatorsCameras(int dvrIndex)
    {
        ASSERT_TRUE(WaitUntil([&] { return Shows(dvrIndex) && PlacedPanesShowPicturesOf(dvrIndex); }, 10000));
        for (int click = 0; click < 5 && PlacedPanes(*view) != kOperatorsPanes; ++click)
            ClickSkinButton(view->m_splitButtons[2]);
        ASSERT_TRUE(ShowsOperatorsCameras(dvrIndex)) << Described();
    }

    // Live View shows that DVR's pictures in all its panes, and the DVR is
    // asked for exactly the cameras shown.
    bool LiveShowsAndAsksFor(int dvrIndex, int waitMs = 10000)
    {
        return WaitUntil(
            [&] {
                return Shows(dvrIndex) && view->m_functionMode == 0 && PlacedPanesShowPicturesOf(dvrIndex) &&
                       ShownCameras(dvrIndex) != 0 && AskedCameras(dvrIndex) == ShownCameras(dvrIndex);
            },
            waitMs);
    }

    // The Control tab on the shown DVR, and its first remote-setup page.
    void EnterControl(int dvrIndex)
    {
        ASSERT_TRUE(Shows(dvrIndex));
        ClickSkinButton(view->m_functionTabs[2]);
        ASSERT_EQ(view->m_functionMode, 2);
        ASSERT_TRUE(WaitUntil([&] { return !view->m_openPage.isNull(); }, 8000));
    }

    // Live View is on with the operator's panes placed and showing the fill
    // of a pane whose DVR is away (as after a loss in the session; nothing
    // of the other DVR), and the DVR's node is the one the tree shows
    // chosen, its group open.
    bool WaitsInLiveViewFor(int dvrIndex, int other)
    {
        CDvrTreeCtrl& tree = view->m_treePanel->DvrPane()->Tree();
        auto inTree = [&] {
            HTREEITEM item = view->m_treePanel->DvrPane()->FindDvrNode(dvrIndex);
            return item && tree.GetSelectedItem() == item && tree.GetItemState(tree.GetParentItem(item), TVIS_EXPANDED);
        };
        const bool waits = WaitUntil(
            [&] {
                if (view->m_functionMode != 0 || !view->m_functionTabs[0].GetCheck() || PlacedPanes(*view) != kOperatorsPanes)
                    return false;
                for (int p : kOperatorsPanes) {
                    const QImage shown = ShownPicture(view->m_panes[p]);
                    if (view->m_panes[p].GetSession() == Session(other) || !IsUniform(shown, shown.rect()) ||
                        shown.pixelColor(shown.rect().center()) != ColorFromRef(view_layout::kPaneAreaColor))
                        return false;
                }
                return inTree();
            },
            10000);
        EXPECT_TRUE(inTree()) << "the awaited DVR's node chosen in the tree, its group open";
        return waits;
    }
};

class LiveReturnAfterLossTest : public LiveReturnRoadTest, public ::testing::WithParamInterface<ShownBy> {};

TEST_P(LiveReturnAfterLossTest, TheShownDvrComesBackWithItsCamerasAfterEachLoss)
{
    switch (GetParam()) {
    case ShownBy::AcceptedSetup:
        // Nothing stored: the first DVR to log in is shown, then the
        // operator chooses this one.
        ASSERT_NO_FATAL_FAILURE(StartDvrs(-1));
        ASSERT_TRUE(WaitUntil([&] { return NodeLoggedIn(10) && NodeLoggedIn(11) && view->m_treePanel->SelectedNode(); }, 10000));
        ASSERT_NO_FATAL_FAILURE(DoubleClickDvr(10));
        ASSERT_NO_FATAL_FAILURE(PageToOperatorsCameras(10));
        ASSERT_NO_FATAL_FAILURE(AcceptSetup());
        break;
    case ShownBy::StoredView:
        ASSERT_NO_FATAL_FAILURE(StartDvrs(10));
        break;
    case ShownBy::DoubleClick: {
        // The stored view names the other DVR; the operator chooses this one.
        ASSERT_NO_FATAL_FAILURE(StartDvrs(11));
        ASSERT_TRUE(WaitUntil([&] { return Shows(11) && NodeLoggedIn(10); }, 10000));
        ASSERT_NO_FATAL_FAILURE(DoubleClickDvr(10));
        ASSERT_NO_FATAL_FAILURE(PageToOperatorsCameras(10));
        break;
    }
    }
    ASSERT_TRUE(ShowsOperatorsCameras(10)) << Described();

    for (int loss = 1; loss <= 2; ++loss) {
        ASSERT_NO_FATAL_FAILURE(SwitchOffAndOn(10));
        EXPECT_TRUE(ShowsOperatorsCameras(10)) << "after loss " << loss << ": " << Described();
        // The view may ask again while it lays the panes out: what it asks
        // for in the end.
        EXPECT_TRUE(WaitUntil([&] { return AskedCameras(10) == 0x00F0; })) << "after loss " << loss << ": " << AskedCameras(10);
        EXPECT_EQ(AskedCameras(11), 0) << "the other DVR streams nothing";
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, LiveReturnAfterLossTest,
                         ::testing::Values(ShownBy::AcceptedSetup, ShownBy::StoredView, ShownBy::DoubleClick),
                         [](const ::testing::TestParamInfo<ShownBy>& info) {
                             switch (info.param) {
                             case ShownBy::AcceptedSetup:
                                 return std::string("AcceptedSetup");
                             case ShownBy::StoredView:
                                 return std::string("StoredView");
                             case ShownBy::DoubleClick:
                                 return std::string("DoubleClick");
                             }
                             return std::string();
                         });

// What happens while the DVR on screen is away.
enum class WhileAway { EventPage, PlaybackPage, SetupOk, ClientRestart, BothLost, EventTakeover };
const char* const kWhileAwayNames[] = {"EventPage", "PlaybackPage", "SetupOk", "ClientRestart", "BothLost", "EventTakeover"};

class LiveReturnWhileAwayTest : public LiveReturnRoadTest, public ::testing::WithParamInterface<WhileAway> {
protected:
    void SetUp() override
    {
        LiveReturnRoadTest::SetUp();
        // Every Open File dialog is counted and cancelled.
        COpenFileDialog::SetScript([this](COpenFileDialog&) { ++openFileDialogs; });
    }
    void TearDown() override
    {
        COpenFileDialog::SetScript(nullptr);
        CLoginDialog::SetScript(nullptr);
        LiveReturnRoadTest::TearDown();
    }

    // The program ends and starts again; alice logs in with her password
    // (the DVRs' reconnect period is set before they are asked to connect).
    void RestartClient()
    {
        frame.reset();
        view = nullptr;
        SetAutoLogon(0);
        CLoginDialog::SetScript([](CLoginDialog& dialog) {
            dialog.SetFields("alice", "a1");
            dialog.OnOK();
            return dialog.result();
        });
        OpenMainWindow();
        view->OnLoginButton();
        ASSERT_EQ(view->m_loginState, 1);
        ASSERT_EQ(view->m_sessions.size(), 2u);
        SetShortReconnect();
    }

    int openFileDialogs = 0;
};

TEST_P(LiveReturnWhileAwayTest, TheLostDvrComesBackWithoutTakingTheOperatorsPage)
{
    const WhileAway away = GetParam();
    int lost = 10;
    int other = 11;
    if (away == WhileAway::BothLost) {
        // Nothing stored: the first DVR in is shown, and the operator pages
        // it to cameras 5-8.
        ASSERT_NO_FATAL_FAILURE(StartDvrs(-1));
        ASSERT_TRUE(WaitUntil([&] { return NodeLoggedIn(10) && NodeLoggedIn(11) && view->m_treePanel->SelectedNode(); }, 10000));
        lost = Shows(10) ? 10 : 11;
        other = lost == 10 ? 11 : 10;
        ASSERT_NO_FATAL_FAILURE(PageToOperatorsCameras(lost));
    } else {
        if (away == WhileAway::EventTakeover) {
            ASSERT_NO_FATAL_FAILURE(StoreMotionActions(QStringLiteral("001A2C"), 2));
        }
        ASSERT_NO_FATAL_FAILURE(StartDvrs(10));
        ASSERT_TRUE(ShowsOperatorsCameras(10)) << Described();
        ASSERT_TRUE(WaitUntil([&] { return NodeLoggedIn(11); }, 10000));
    }
    const WORD port = Simulator(lost).Port();
    const WORD otherPort = Simulator(other).Port();
    ASSERT_NO_FATAL_FAILURE(SwitchOff(lost));

    switch (away) {
    case WhileAway::EventPage:
        ClickSkinButton(view->m_functionTabs[3]);
        ASSERT_EQ(view->m_functionMode, 3);
        break;
    case WhileAway::PlaybackPage:
        // The operator's own Open File dialog, cancelled.
        ClickSkinButton(view->m_functionTabs[1]);
        ASSERT_EQ(view->m_functionMode, 1);
        ASSERT_EQ(openFileDialogs, 1);
        break;
    case WhileAway::SetupOk:
        ASSERT_NO_FATAL_FAILURE(AcceptSetup());
        break;
    case WhileAway::ClientRestart:
        ASSERT_NO_FATAL_FAILURE(RestartClient());
        break;
    case WhileAway::BothLost:
        ASSERT_NO_FATAL_FAILURE(SwitchOff(other));
        ASSERT_TRUE(Simulator(other).Start(otherPort));
        break;
    case WhileAway::EventTakeover:
        // Motion on the other DVR's camera 3 takes the view over for its
        // seconds.
        Simulator(other).SendPacket(CMD_DVR_TEXT, 0, {BYTE('!' - 32), 2, 24, 1, 1, 1, 0, 3, 'M', 'D'});
        ASSERT_TRUE(WaitUntil([&] { return view->m_eventViewActive; }));
        ASSERT_EQ(view->m_functionMode, 3);
        break;
    }
    if (away == WhileAway::SetupOk || away == WhileAway::ClientRestart || away == WhileAway::BothLost) {
        // The other DVR is in while the lost one is not: it does not take
        // the lost one's place.
        ASSERT_TRUE(WaitUntil([&] { return NodeLoggedIn(other); }, 10000));
        PumpFor(200);
        EXPECT_EQ(view->m_treePanel->SelectedNode(), nullptr) << Described();
        EXPECT_EQ(AskedCameras(other), 0);
        // Live View waits for it as after its loss in the session: its tab
        // lit, the operator's panes standing without video, the lost DVR in
        // view in the tree.
        EXPECT_TRUE(WaitsInLiveViewFor(lost, other)) << Described();
    }

    // Back: where the operator went, nothing changes and nothing opens.
    ASSERT_TRUE(Simulator(lost).Start(port));
    if (away == WhileAway::EventPage || away == WhileAway::PlaybackPage || away == WhileAway::EventTakeover) {
        ASSERT_TRUE(WaitUntil([&] { return NodeLoggedIn(lost); }, 8000));
        PumpFor(200);
        EXPECT_EQ(view->m_functionMode, away == WhileAway::PlaybackPage ? 1 : 3) << "the page the operator went to stays";
        if (away == WhileAway::EventPage) {
            EXPECT_EQ(view->m_panelMode, 2) << "the Event Information page stays";
        }
        EXPECT_EQ(openFileDialogs, away == WhileAway::PlaybackPage ? 1 : 0) << "no Open File dialog opens unasked";
        EXPECT_EQ(AskedCameras(lost), 0);
        // The operator comes back to Live View.
        ClickSkinButton(view->m_functionTabs[0]);
    }
    EXPECT_TRUE(ShowsOperatorsCameras(lost)) << Described();
    EXPECT_TRUE(WaitUntil([&] { return AskedCameras(lost) == 0x00F0; })) << AskedCameras(lost);
    EXPECT_FALSE(Shows(other));
    EXPECT_TRUE(WaitUntil([&] { return AskedCameras(other) == 0; })) << "the other DVR streams nothing";
    EXPECT_EQ(openFileDialogs, away == WhileAway::PlaybackPage ? 1 : 0);
    EXPECT_TRUE(prompt->Questions().isEmpty()) << prompt->Questions().front().text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, LiveReturnWhileAwayTest,
                         ::testing::Values(WhileAway::EventPage, WhileAway::PlaybackPage, WhileAway::SetupOk, WhileAway::ClientRestart,
                                           WhileAway::BothLost, WhileAway::EventTakeover),
                         [](const ::testing::TestParamInfo<WhileAway>& info) { return std::string(kWhileAwayNames[int(info.param)]); });

// The playback that the shown DVR's loss ended, with the operator's Open
// File dialog open when the DVR comes back: nothing changes behind the
// dialog; cancelled, Live View comes back with the DVR, and a clip chosen
// plays on the Playback page.
enum class OpenFileAnswer { Cancel, LocalClip };

class LiveReturnUnderOpenFileTest : public LiveReturnRoadTest, public ::testing::WithParamInterface<OpenFileAnswer> {
protected:
    void TearDown() override
    {
        COpenFileDialog::SetScript(nullptr);
        LiveReturnRoadTest::TearDown();
    }
};

TEST_P(LiveReturnUnderOpenFileTest, TheReturnWaitsForTheDialogToClose)
{
    ASSERT_NO_FATAL_FAILURE(StartDvrs(10));
    ASSERT_TRUE(ShowsOperatorsCameras(10)) << Described();
    // A recording of the DVR plays in Playback; the DVR goes and ends it.
    view->m_recordedFilePath = QString::fromStdString(SimRecordings::FileName(1));
    view->SendMessage(UM_PLAY_RECORDED_FILE, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return view->m_availableMask == 0xF && view->m_playState == kBarStop; }, 30000));
    const WORD port = Simulator(10).Port();
    ASSERT_NO_FATAL_FAILURE(SwitchOff(10));
    ASSERT_TRUE(WaitUntil([&] { return view->m_playbackLostDvr == 10 && !view->m_playbackSession; }, 8000));
    ASSERT_EQ(view->m_functionMode, 1);

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString clip = folder.filePath("REC00003.zb3");
    ASSERT_TRUE(WriteSimClip(clip));
    int runs = 0;
    COpenFileDialog::SetScript([&](COpenFileDialog& dialog) {
        ++runs;
        // The DVR comes back while the dialog is open.
        ASSERT_TRUE(Simulator(10).Start(port));
        ASSERT_TRUE(WaitUntil([&] { return NodeLoggedIn(10); }, 8000));
        PumpFor(300);
        EXPECT_EQ(view->m_functionMode, 1) << "the page behind the dialog stays: " << Described();
        EXPECT_FALSE(Shows(10)) << Described();
        EXPECT_EQ(AskedCameras(10), 0);
        if (GetParam() == OpenFileAnswer::LocalClip) {
            ASSERT_NE(dialog.LocalFilePage(), nullptr);
            dialog.LocalFilePage()->SetPath(clip);
            dialog.OnOK();
        } else {
            dialog.OnCancel();
        }
    });
    ClickSkinButton(view->m_functionTabs[1]);
    ASSERT_EQ(runs, 1);
    if (GetParam() == OpenFileAnswer::Cancel) {
        EXPECT_TRUE(ShowsOperatorsCameras(10)) << Described();
        EXPECT_TRUE(WaitUntil([&] { return AskedCameras(10) == 0x00F0; })) << AskedCameras(10);
    } else {
        EXPECT_TRUE(WaitUntil([&] { return view->m_availableMask == 0xF && view->m_playState == kBarStop; }, 30000));
        EXPECT_EQ(view->m_functionMode, 1) << "the clip plays on the Playback page: " << Described();
        EXPECT_TRUE(view->m_functionTabs[1].GetCheck());
        EXPECT_EQ(view->m_playbackSession, view->LocalPlayer());
        EXPECT_EQ(AskedCameras(10), 0);
        // The way back to Live View shows the DVR that came back.
        ClickSkinButton(view->m_functionTabs[0]);
        EXPECT_TRUE(ShowsOperatorsCameras(10)) << Described();
    }
    EXPECT_EQ(runs, 1) << "no Open File dialog opens unasked";
}

INSTANTIATE_TEST_SUITE_P(Answers, LiveReturnUnderOpenFileTest, ::testing::Values(OpenFileAnswer::Cancel, OpenFileAnswer::LocalClip),
                         [](const ::testing::TestParamInfo<OpenFileAnswer>& info) {
                             return std::string(info.param == OpenFileAnswer::Cancel ? "Cancel" : "LocalClip");
                         });

// The DVR shown in Control mode goes (lost, or its session ended by the
// user's logout): its remote-setup page closes once, nothing is posted to a
// page already gone, and the program goes on.
enum class ControlDvrGone { Lost, LoggedOut };

class ControlDvrGoneTest : public LiveReturnRoadTest, public ::testing::WithParamInterface<ControlDvrGone> {
protected:
    void TearDown() override
    {
        CLogoutDialog::SetScript(nullptr);
        LiveReturnRoadTest::TearDown();
    }
};

TEST_P(ControlDvrGoneTest, ItsPageClosesWithoutAFault)
{
    ASSERT_NO_FATAL_FAILURE(StartDvrs(10));
    ASSERT_TRUE(ShowsOperatorsCameras(10)) << Described();
    ClickSkinButton(view->m_functionTabs[2]);
    ASSERT_TRUE(WaitUntil([&] { return view->m_functionMode == 2 && !view->m_openPage.isNull(); }, 10000));
    ASSERT_EQ(view->m_setupSession, Session(10));
    QPointer<QWidget> page = view->m_openPage;
    {
        WarningCapture warnings;
        if (GetParam() == ControlDvrGone::Lost) {
            ASSERT_NO_FATAL_FAILURE(SwitchOff(10));
        } else {
            CLogoutDialog::SetScript([](CLogoutDialog&) { return IDYES; });
            view->OnLoginButton();
            ASSERT_NE(view->m_loginState, 1) << "logged out";
        }
        EXPECT_TRUE(WaitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return page.isNull();
        })) << "the page is gone";
        EXPECT_TRUE(warnings.Containing(QStringLiteral("null receiver")).isEmpty())
            << warnings.Containing(QStringLiteral("null receiver")).toStdString();
    }
    EXPECT_TRUE(view->m_openPage.isNull());
    EXPECT_EQ(view->m_openPageIndex, -1);
    EXPECT_EQ(view->m_setupSession, nullptr);
    // The program goes on: back in Live View, the other DVR is shown by a
    // double click.
    if (GetParam() == ControlDvrGone::Lost) {
        ClickSkinButton(view->m_functionTabs[0]);
        ASSERT_NO_FATAL_FAILURE(DoubleClickDvr(11));
        EXPECT_TRUE(WaitUntil([&] { return Shows(11) && PlacedPanesShowPicturesOf(11); }, 10000)) << Described();
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, ControlDvrGoneTest, ::testing::Values(ControlDvrGone::Lost, ControlDvrGone::LoggedOut),
                         [](const ::testing::TestParamInfo<ControlDvrGone>& info) {
                             return std::string(info.param == ControlDvrGone::Lost ? "Lost" : "LoggedOut");
                         });

TEST_F(LiveReturnRoadTest, TheOperatorsChoiceWhileTheDvrWasAwayStays)
{
    ASSERT_NO_FATAL_FAILURE(StartDvrs(10));
    ASSERT_TRUE(ShowsOperatorsCameras(10));
    ASSERT_TRUE(WaitUntil([&] { return NodeLoggedIn(11); }, 10000));

    CDvrSimulator& dvr = Simulator(10);
    const WORD port = dvr.Port();
    ASSERT_NO_FATAL_FAILURE(SwitchOff(10));
    ASSERT_NO_FATAL_FAILURE(DoubleClickDvr(11));
    ASSERT_TRUE(WaitUntil([&] { return Shows(11) && PlacedPanesShowPicturesOf(11); }, 10000));

    // Back: its login, as the tree shows it, is where it would take the
    // screen again.
    ASSERT_TRUE(dvr.Start(port));
    ASSERT_TRUE(WaitUntil([&] { return NodeLoggedIn(10); }, 8000));
    EXPECT_TRUE(Shows(11));
    EXPECT_TRUE(PlacedPanesShowPicturesOf(11)) << Described();
    EXPECT_EQ(AskedCameras(10), 0);
}

// A start into the stored Playback, Control or Event mode, then the Live
// View tab (after Cancel in Playback's Open File dialog): the stored DVR in
// its stored layout, with its pictures.
class LiveAfterStartInModeTest : public LiveReturnRoadTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        LiveReturnRoadTest::SetUp();
        COpenFileDialog::SetScript([this](COpenFileDialog&) { ++openFileDialogs; });
    }
    void TearDown() override
    {
        COpenFileDialog::SetScript(nullptr);
        LiveReturnRoadTest::TearDown();
    }

    int openFileDialogs = 0;
};

TEST_P(LiveAfterStartInModeTest, TheLiveViewTabShowsTheStoredDvrInItsStoredLayout)
{
    const int mode = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartDvrs(10, mode));
    ASSERT_TRUE(WaitUntil(
        [&] {
            return Shows(10) && NodeLoggedIn(11) && view->m_functionMode == mode &&
                   (mode != 1 || openFileDialogs == 1) && (mode != 2 || !view->m_openPage.isNull());
        },
        10000))
        << Described();
    PumpFor(200);
    EXPECT_EQ(AskedCameras(10), 0) << "nothing live outside Live View";

    ClickSkinButton(view->m_functionTabs[0]);
    EXPECT_TRUE(ShowsOperatorsCameras(10)) << Described();
    EXPECT_TRUE(WaitUntil([&] { return AskedCameras(10) == 0x00F0; })) << AskedCameras(10);
    EXPECT_EQ(AskedCameras(11), 0) << "the other DVR streams nothing";
}

INSTANTIATE_TEST_SUITE_P(StoredModes, LiveAfterStartInModeTest, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 1 ? "Playback" : info.param == 2 ? "Control" : "Event");
                         });

// Control on the other DVR closes the first one's live connection: shown
// again, the first DVR opens it again and shows its pictures.
TEST_F(LiveReturnRoadTest, ADvrWhoseLiveTheOtherDvrsControlClosedShowsItsPicturesAgain)
{
    ASSERT_NO_FATAL_FAILURE(StartDvrs(10));
    ASSERT_TRUE(ShowsOperatorsCameras(10)) << Described();
    ASSERT_TRUE(WaitUntil([&] { return NodeLoggedIn(11); }, 10000));

    ASSERT_NO_FATAL_FAILURE(EnterControl(10));
    ClickSkinButton(view->m_functionTabs[0]);
    ASSERT_TRUE(ShowsOperatorsCameras(10)) << Described();

    ASSERT_NO_FATAL_FAILURE(DoubleClickDvr(11));
    ASSERT_TRUE(LiveShowsAndAsksFor(11)) << Described();
    ASSERT_NO_FATAL_FAILURE(EnterControl(11));
    ASSERT_TRUE(WaitUntil([&] { return !(Session(10)->GetStateFlags() & DSF_LIVE_STARTED); })) << "Control on 11 closes 10's live";
    ClickSkinButton(view->m_functionTabs[0]);
    ASSERT_TRUE(LiveShowsAndAsksFor(11)) << Described();

    for (int round = 1; round <= 2; ++round) {
        ASSERT_NO_FATAL_FAILURE(DoubleClickDvr(10));
        EXPECT_TRUE(LiveShowsAndAsksFor(10)) << "round " << round << ": " << Described() << ", asked " << AskedCameras(10);
        EXPECT_TRUE(WaitUntil([&] { return AskedCameras(11) == 0; })) << "the other DVR streams nothing";
        ASSERT_NO_FATAL_FAILURE(DoubleClickDvr(11));
        EXPECT_TRUE(LiveShowsAndAsksFor(11)) << "round " << round << ": " << Described();
    }
}

// The other DVR chosen in that Playback: the Live View tab shows all its
// cameras, as its first choice in Live View would.
TEST_F(LiveAfterStartInModeTest, TheOtherDvrChosenInTheStoredPlaybackIsShownWithAllItsCameras)
{
    ASSERT_NO_FATAL_FAILURE(StartDvrs(10, 1));
    ASSERT_TRUE(WaitUntil([&] { return Shows(10) && NodeLoggedIn(11) && openFileDialogs == 1; }, 10000)) << Described();
    ASSERT_NO_FATAL_FAILURE(DoubleClickDvr(11));
    ASSERT_TRUE(WaitUntil([&] { return Shows(11) && openFileDialogs == 2; })) << Described();

    ClickSkinButton(view->m_functionTabs[0]);
    EXPECT_TRUE(LiveShowsAndAsksFor(11)) << Described() << ", asked " << AskedCameras(11);
    EXPECT_EQ(PlacedPanes(*view).size(), 16u);
    EXPECT_EQ(AskedCameras(10), 0) << "the stored DVR streams nothing";
}

}  // namespace
