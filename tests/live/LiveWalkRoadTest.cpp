// Live video on the real main window after any order of operator and DVR
// actions: two simulators of 16 cameras on loopback, and a walk of steps
// (the mode tabs, Open File with OK or Cancel, double clicks in the DVR
// tree, the split, camera and Play/Pause buttons, Control with a setup
// page, Rotation View, full screen, events announced and pushed, a DVR
// switched off and on, Setup OK, the program started again). After every
// step that leaves Live View on screen with a logged-in DVR chosen, the
// DVRs are asked for exactly the cameras on screen (the view's panes and
// the rotation screen) and every placed pane shows the chosen DVR's
// pictures.
//
// The walk is random from a seed; a failure prints the seed and the steps
// so far as a row of the table of sequences (LiveWalkSequenceTest), which
// replays them exactly. Every sequence found failing stays there as a row.
//
// The suite walks a few seeds of a few dozen steps. A longer walk, a soak,
// runs outside the suite, one seed per process, side by side:
//   for seed in 101 102 103 104 105 106; do
//     QT_QPA_PLATFORM=offscreen KUV_WALK_SEED=$seed KUV_WALK_STEPS=350
//       build/tests/kuv_test_live --gtest_also_run_disabled_tests
//       --gtest_filter=LiveWalkSoak.DISABLED_LongWalk > walk-$seed.log 2>&1 &
//   done; wait
// (one command line from QT_QPA_PLATFORM to the &).
#include "EventListTestSupport.h"
#include "LiveWalkSupport.h"

#include "CSimEventPusher.h"
#include "live/CFullScreenBar.h"
#include "live/CFullScreenDialog.h"
#include "live/PaneSplitModel.h"
#include "platform/CMessageHold.h"
#include "playback/COpenFileDialog.h"
#include "remotesetup/CCameraSetupPage.h"
#include "remotesetup/CSystemInfoPage.h"

#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

// One action of the operator or of a DVR. A: DVR 10, B: DVR 11.
enum class Step {
    LiveTab,
    PlaybackOk,      // the Playback tab, a recording chosen in Open File and OK
    PlaybackCancel,  // the Playback tab, Open File cancelled
    ControlTab,
    EventTab,
    ShowA,  // a double click on the DVR in the tree
    ShowB,
    SplitX,  // the split buttons: the custom layout, then 1 to 25 panes
    Split1,
    Split4,
    Split9,
    Split16,
    Split25,
    Camera2,  // the camera buttons
    Camera7,
    Camera12,
    PauseAndPlay,  // Play/Pause off, then on again
    CameraPage,    // Control's Camera Setup page
    RotationOn,
    RotationOff,
    FullScreen,  // full screen on, then off again
    EventA,      // a motion the DVR announces on its connection
    EventB,
    PushA,  // a motion the DVR pushes to the event listener
    PushB,
    EventViewEnds,  // the event view's seconds run out
    RestartA,       // the DVR switched off and on again on its ports
    RestartB,
    SetupOk,
    ClientRestart,  // the program ended and started again
};

struct StepInfo {
    Step step;
    const char* name;
    int weight;  // how often the walk takes it, among the steps possible
};

const StepInfo kSteps[] = {
    {Step::LiveTab, "LiveTab", 6},
    {Step::PlaybackOk, "PlaybackOk", 2},
    {Step::PlaybackCancel, "PlaybackCancel", 2},
    {Step::ControlTab, "ControlTab", 4},
    {Step::EventTab, "EventTab", 2},
    {Step::ShowA, "ShowA", 4},
    {Step::ShowB, "ShowB", 4},
    {Step::SplitX, "SplitX", 1},
    {Step::Split1, "Split1", 1},
    {Step::Split4, "Split4", 1},
    {Step::Split9, "Split9", 1},
    {Step::Split16, "Split16", 1},
    {Step::Split25, "Split25", 1},
    {Step::Camera2, "Camera2", 1},
    {Step::Camera7, "Camera7", 1},
    {Step::Camera12, "Camera12", 1},
    {Step::PauseAndPlay, "PauseAndPlay", 1},
    {Step::CameraPage, "CameraPage", 2},
    {Step::RotationOn, "RotationOn", 1},
    {Step::RotationOff, "RotationOff", 2},
    {Step::FullScreen, "FullScreen", 1},
    {Step::EventA, "EventA", 1},
    {Step::EventB, "EventB", 1},
    {Step::PushA, "PushA", 1},
    {Step::PushB, "PushB", 1},
    {Step::EventViewEnds, "EventViewEnds", 2},
    {Step::RestartA, "RestartA", 1},
    {Step::RestartB, "RestartB", 1},
    {Step::SetupOk, "SetupOk", 1},
    {Step::ClientRestart, "ClientRestart", 1},
};

const char* StepName(Step step)
{
    for (const StepInfo& info : kSteps)
        if (info.step == step)
            return info.name;
    return "?";
}

// The steps as a row of the table below: pasted there, they replay.
std::string AsRow(int storedMode, const std::vector<Step>& steps)
{
    std::string text = "{\"Found\", " + std::to_string(storedMode) + ", {";
    for (std::size_t k = 0; k < steps.size(); ++k)
        text += (k ? ", Step::" : "Step::") + std::string(StepName(steps[k]));
    return text + "}}";
}

// The program's stored view names DVR 10 with its cameras 5-8 on the 4-pane
// level, in this function mode; then the steps.
struct Sequence {
    const char* name;
    int storedMode;
    std::vector<Step> steps;
    // After the last step: Live View shows this DVR (-1: whatever the steps
    // left), in these panes (empty: any).
    int shownAtEnd = -1;
    std::vector<int> panesAtEnd = {};
};

void PrintTo(const Sequence& sequence, std::ostream* os)
{
    *os << sequence.name;
}

constexpr int kA = 10;
constexpr int kB = 11;
constexpr int kEventViewSeconds = 200;  // longer than any walk of the suite: only a step ends it
constexpr int kSimFiles = 40;
constexpr UINT kCameraSetupTab = 3312;

class LiveWalkRoadTest : public TwoDvrRoadTest {
protected:
    void SetUp() override
    {
        TwoDvrRoadTest::SetUp();
        COpenFileDialog::SetScript([this](COpenFileDialog& dialog) { AnswerOpenFile(dialog); });
    }
    void TearDown() override
    {
        COpenFileDialog::SetScript(nullptr);
        TwoDvrRoadTest::TearDown();
    }

    // Both DVRs' motion shows its camera for a while; the main monitor's
    // rotation shows DVR 11's camera 3.
    void Start(int storedMode)
    {
        ASSERT_NO_FATAL_FAILURE(StoreMotionActions(QStringLiteral("001A2B"), kEventViewSeconds));
        ASSERT_NO_FATAL_FAILURE(StoreMotionActions(QStringLiteral("001A2C"), kEventViewSeconds));
        ASSERT_NO_FATAL_FAILURE(StoreRotationPoints(0, {{3, kB, 2, 600}}));
        ASSERT_NO_FATAL_FAILURE(StoreUserScreensOf(1, 0, -1, -1, 0, -1, -1));
        ASSERT_NO_FATAL_FAILURE(StartDvrs(kA, storedMode));
        ASSERT_NO_FATAL_FAILURE(WaitForBothLoggedIn());
    }

    void WaitForBothLoggedIn()
    {
        ASSERT_TRUE(WaitUntil([&] { return NodeLoggedIn(kA) && NodeLoggedIn(kB); }, 30000)) << DescribedInFull();
    }

    // The Open File dialog: OK on the DVR's newest recording when the step
    // asks for it, else Cancel.
    void AnswerOpenFile(COpenFileDialog& dialog)
    {
        ++openFileDialogs;
        if (!openFileOk) {
            dialog.OnCancel();
            return;
        }
        openFileOk = false;
        if (!WaitUntil([&] { return dialog.m_entries.size() == std::size_t(kSimFiles); }, 30000)) {
            ADD_FAILURE() << "the DVR's recordings were not listed: " << dialog.m_entries.size();
            dialog.OnCancel();
            return;
        }
        dialog.OnOK();
    }

    TreeItemData* SelectedNode() { return view->m_treePanel->SelectedNode(); }
    // The node chosen is a DVR that is logged in; its index, else -1.
    int ChosenLoggedInDvr()
    {
        const TreeItemData* node = SelectedNode();
        if (!node || !node->IsDvr() || !NodeLoggedIn(int(node->index)))
            return -1;
        return int(node->index);
    }

    bool Possible(Step step)
    {
        switch (step) {
        case Step::PlaybackOk: return ChosenLoggedInDvr() >= 0;
        case Step::SplitX: case Step::Split1: case Step::Split4: case Step::Split9: case Step::Split16: case Step::Split25:
            return view->m_splitButtons[SplitIndex(step)].isEnabled();
        case Step::Camera2: case Step::Camera7: case Step::Camera12:
            // In the custom layout the button takes its camera off; taking
            // off the last one leaves Live View empty by the operator's
            // own choice, which is not what the walk looks for.
            if (view->m_splitLevelIndex == PaneSplitModel::kCustom &&
                view->m_shownMask == (DWORD(1) << CameraIndex(step)))
                return false;
            return view->m_cameraButtons[CameraIndex(step)].isEnabled();
        case Step::PauseAndPlay:
            return view->m_functionMode == 0 && ChosenLoggedInDvr() >= 0 && view->m_btnPlayPause.GetCheck();
        case Step::CameraPage: return view->m_functionMode == 2 && view->m_openPage;
        case Step::RotationOff: return view->RotationScreen(0) != nullptr;
        case Step::FullScreen: return view->m_functionMode == 0 && view->m_btnMaximize.isEnabled();
        case Step::EventA: case Step::PushA: return NodeLoggedIn(kA);
        case Step::EventB: case Step::PushB: return NodeLoggedIn(kB);
        case Step::EventViewEnds: return view->m_eventViewActive;
        default: return true;
        }
    }

    static int SplitIndex(Step step) { return int(step) - int(Step::SplitX); }
    static int CameraIndex(Step step)
    {
        return step == Step::Camera2 ? 1 : step == Step::Camera7 ? 6 : 11;
    }

    // Carries the step out on the real view and waits for what it does;
    // false when it is not possible now (skipped).
    bool Perform(Step step)
    {
        if (!Possible(step))
            return false;
        switch (step) {
        case Step::LiveTab:
            ClickSkinButton(view->m_functionTabs[0]);
            EXPECT_EQ(view->m_functionMode, 0);
            break;
        case Step::PlaybackOk:
        case Step::PlaybackCancel: {
            const int dialogs = openFileDialogs;
            openFileOk = step == Step::PlaybackOk;
            ClickSkinButton(view->m_functionTabs[1]);
            EXPECT_EQ(openFileDialogs, dialogs + 1) << "the Open File dialog opens";
            EXPECT_EQ(view->m_functionMode, 1);
            if (step == Step::PlaybackOk) {
                EXPECT_TRUE(WaitUntil([&] { return view->m_playbackSession && view->m_availableMask != 0; }, 30000))
                    << "the recording opens";
            }
            break;
        }
        case Step::ControlTab: {
            const bool dvr = ChosenLoggedInDvr() >= 0;
            ClickSkinButton(view->m_functionTabs[2]);
            if (dvr) {
                EXPECT_TRUE(WaitUntil([&] { return view->m_functionMode == 2 && view->m_openPage; }, 15000))
                    << "Control shows a page of the DVR";
            }
            break;
        }
        case Step::EventTab:
            ClickSkinButton(view->m_functionTabs[3]);
            EXPECT_EQ(view->m_functionMode, 3);
            break;
        case Step::ShowA:
        case Step::ShowB:
            DoubleClickDvr(step == Step::ShowA ? kA : kB);
            break;
        case Step::SplitX: case Step::Split1: case Step::Split4: case Step::Split9: case Step::Split16: case Step::Split25:
            ClickSkinButton(view->m_splitButtons[SplitIndex(step)]);
            break;
        case Step::Camera2: case Step::Camera7: case Step::Camera12:
            ClickSkinButton(view->m_cameraButtons[CameraIndex(step)]);
            break;
        case Step::PauseAndPlay: {
            const int dvr = ChosenLoggedInDvr();
            ClickSkinButton(view->m_btnPlayPause);
            EXPECT_FALSE(view->m_btnPlayPause.GetCheck());
            EXPECT_TRUE(WaitUntil([&] { return AskedCameras(dvr) == ShownCameras(dvr); }))
                << "paused, the DVR streams only what the rotation shows: " << DescribedInFull();
            ClickSkinButton(view->m_btnPlayPause);
            EXPECT_TRUE(view->m_btnPlayPause.GetCheck());
            break;
        }
        case Step::CameraPage:
            ClickSkinButton(*view->SkinButton(kCameraSetupTab));
            EXPECT_TRUE(WaitUntil([&] { return dynamic_cast<CCameraSetupPage*>(view->m_openPage.data()) != nullptr; }));
            break;
        case Step::RotationOn:
            ClickSkinButton(view->m_btnRotationView);
            EXPECT_NE(view->RotationScreen(0), nullptr);
            break;
        case Step::RotationOff:
            view->RotationScreen(0)->Bar()->SendMessage(CFullScreenBar::kClose, 0, kSkinButtonClicked);
            PumpFor(20);
            EXPECT_EQ(view->RotationScreen(0), nullptr);
            break;
        case Step::FullScreen: {
            // The dialog runs its own loop: checked and closed from inside,
            // once it is on screen.
            bool opened = false;
            QTimer inside;
            inside.setInterval(10);
            QObject::connect(&inside, &QTimer::timeout, view, [&] {
                if (!view->m_fullScreen || !view->m_fullScreen->isVisible())
                    return;
                inside.stop();
                opened = true;
                if (LiveViewOfALoggedInDvr())
                    CheckLiveView("in full screen");
                QTest::keyClick(view->m_fullScreen, Qt::Key_Escape);
            });
            inside.start();
            ClickSkinButton(view->m_btnMaximize);
            inside.stop();
            EXPECT_TRUE(opened) << "full screen opens";
            EXPECT_EQ(view->m_fullScreen, nullptr);
            break;
        }
        case Step::EventA:
        case Step::EventB: {
            // Motion on camera 3.
            const std::size_t rows = ReadEventListRows().size();
            Simulator(step == Step::EventA ? kA : kB).SendPacket(CMD_DVR_TEXT, 0, {BYTE('!' - 32), 2, 24, 1, 1, 1, 0, 3, 'M', 'D'});
            EXPECT_TRUE(WaitUntil([&] { return ReadEventListRows().size() == rows + 1; })) << "the event is stored";
            break;
        }
        case Step::PushA:
        case Step::PushB: {
            const std::size_t rows = ReadEventListRows().size();
            const DvrSimConfig config = Simulator(step == Step::PushA ? kA : kB).Config();
            CSimEventPusher pusher(config.Key());
            DvrStatusRecord record = CSimEventPusher::SampleRecord(config);
            record.motionMask = 0x0004;
            EXPECT_TRUE(pusher.Connect(view->m_eventReceiver->ListenerPort()));
            EXPECT_TRUE(pusher.Push(18, 0, record));
            EXPECT_TRUE(WaitUntil([&] { return ReadEventListRows().size() == rows + 1; })) << "the event is stored";
            break;
        }
        case Step::EventViewEnds:
            // Its last second.
            view->m_eventViewSecondsLeft = 1;
            view->OnEventViewTimer();
            EXPECT_FALSE(view->m_eventViewActive);
            break;
        case Step::RestartA:
        case Step::RestartB: {
            const int dvr = step == Step::RestartA ? kA : kB;
            SetShortReconnect();
            EXPECT_NO_FATAL_FAILURE(SwitchOffAndOn(dvr));
            EXPECT_TRUE(WaitUntil([&] { return NodeLoggedIn(dvr); }, 30000)) << "the DVR logs in again";
            break;
        }
        case Step::SetupOk:
            EXPECT_NO_FATAL_FAILURE(AcceptSetup());
            SetShortReconnect();
            EXPECT_NO_FATAL_FAILURE(WaitForBothLoggedIn());
            break;
        case Step::ClientRestart:
            frame.reset();
            view = nullptr;
            OpenMainWindow();
            EXPECT_TRUE(WaitUntil([&] { return view->m_loginState == 1 && view->m_sessions.size() == 2; }));
            SetShortReconnect();
            EXPECT_NO_FATAL_FAILURE(WaitForBothLoggedIn());
            break;
        }
        return true;
    }

    // Live View is on screen with a logged-in DVR chosen.
    bool LiveViewOfALoggedInDvr()
    {
        return view->m_functionMode == 0 && !view->m_eventViewActive && !view->m_openFileDialog && ChosenLoggedInDvr() >= 0;
    }

    // Every DVR logged in is asked for exactly its cameras on screen, and
    // every placed pane shows the chosen DVR's pictures (within a while).
    bool LiveViewHolds()
    {
        const int shown = ChosenLoggedInDvr();
        if (shown < 0)
            return false;
        for (int dvr : {kA, kB})
            if (NodeLoggedIn(dvr) && AskedCameras(dvr) != ShownCameras(dvr))
                return false;
        if (view->m_btnPlayPause.GetCheck() && !PlacedPanesShowPicturesOf(shown))
            return false;
        for (int screen = 0; screen < 3; ++screen)
            if (CMonitorWindow* window = view->RotationScreen(screen); window && window->isVisible())
                for (int p : PlacedMonitorPanes(*window)) {
                    const auto* session = static_cast<const CAppDvrSession*>(window->Pane(p).GetSession());
                    if (session && NodeLoggedIn(session->GetDvrIndex()) && !IsTestPicture(ShownPicture(window->Pane(p))))
                        return false;
                }
        return true;
    }

    void CheckLiveView(const std::string& when)
    {
        EXPECT_TRUE(WaitUntil([&] { return LiveViewHolds(); }, 15000)) << when << ": " << DescribedInFull();
    }

    // Starts the program and carries out the steps, checking Live View after
    // each; a failure names the step and everything before it.
    void Walk(const Sequence& sequence)
    {
        ASSERT_NO_FATAL_FAILURE(Start(sequence.storedMode));
        std::vector<Step> done;
        for (Step step : sequence.steps) {
            done.push_back(step);
            if (!TakeStep(step, sequence.storedMode, done))
                return;
        }
        if (sequence.shownAtEnd >= 0) {
            EXPECT_TRUE(WaitUntil([&] {
                return Shows(sequence.shownAtEnd) && LiveViewOfALoggedInDvr() && LiveViewHolds() &&
                       (sequence.panesAtEnd.empty() || PlacedPanes(*view) == sequence.panesAtEnd);
            }, 15000)) << "DVR " << sequence.shownAtEnd << " is not shown with its pictures: " << DescribedInFull();
        }
    }

    // One step and the check after it; false once something failed.
    bool TakeStep(Step step, int storedMode, const std::vector<Step>& done, bool* taken = nullptr)
    {
        const std::string where = "step " + std::to_string(done.size()) + " (" + StepName(step) + ") of " + AsRow(storedMode, done);
        // What the view still has posted runs first: whether the step is
        // possible is decided on the state the last step left. That includes
        // the messages held back during a busy wait (Setup's commit), which
        // come one per turn of the loop afterwards: a click posted before
        // they are all through would wait behind them (behind the restore of
        // the stored mode, say) and be checked before it ran.
        if (!WaitUntil([] { return !CMessageHold::MustKeep(); }, 30000)) {
            ADD_FAILURE() << "the messages held back are not delivered before " << where;
            return false;
        }
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // Told before it is taken: a crash leaves the steps that led to it.
        const bool possible = Possible(step);
        std::printf("walk step %zu: %s%s\n", done.size(), StepName(step), possible ? "" : " (not possible: skipped)");
        std::fflush(stdout);
        if (taken)
            *taken = possible;
        if (!possible)
            return true;
        {
            SCOPED_TRACE(where);
            Perform(step);
            if (!HasFailure() && view && LiveViewOfALoggedInDvr())
                CheckLiveView("after " + std::string(StepName(step)));
        }
        if (!view)
            ADD_FAILURE() << "no view after " << where;
        return !HasFailure();
    }

    // A random walk of that many steps from the seed: each step drawn by
    // weight from the seed alone, so that the same seed gives the same
    // steps on a busy machine; a step not possible in the state the walk
    // has reached is skipped, as a replay skips it.
    void RandomWalk(unsigned seed, int count)
    {
        std::mt19937 random(seed);
        const int storedMode = int(random() % 4);
        unsigned total = 0;
        for (const StepInfo& info : kSteps)
            total += unsigned(info.weight);
        ASSERT_NO_FATAL_FAILURE(Start(storedMode));
        std::vector<Step> done;
        int skipped = 0;
        for (int k = 0; k < count; ++k) {
            unsigned pick = unsigned(random() % total);
            const StepInfo* chosen = &kSteps[0];
            for (const StepInfo& info : kSteps) {
                if (pick < unsigned(info.weight)) {
                    chosen = &info;
                    break;
                }
                pick -= unsigned(info.weight);
            }
            done.push_back(chosen->step);
            bool taken = true;
            if (!TakeStep(chosen->step, storedMode, done, &taken)) {
                ADD_FAILURE() << "seed " << seed << " failed; its steps as a row of the table of sequences:\n" << AsRow(storedMode, done);
                return;
            }
            skipped += !taken;
        }
        std::printf("walk of seed %u: %d steps (%d skipped), stored mode %d\n", seed, count, skipped, storedMode);
    }

    bool openFileOk = false;
    int openFileDialogs = 0;
};

// Sequences that left Live View dark.
const Sequence kSequences[] = {
    // Started into Playback (its Open File dialog cancelled), then Live View:
    // the stored DVR in its stored layout.
    {"StartIntoPlaybackThenLiveView", 1, {Step::LiveTab}, kA, {4, 5, 6, 7}},
    // Control on each DVR in turn: the first one's live video is wanted again.
    {"ControlOnEachDvrThenTheFirstAgain", 0,
     {Step::ControlTab, Step::LiveTab, Step::ShowB, Step::ControlTab, Step::LiveTab, Step::ShowA}, kA},
    // Found by the walk (seed 4): started into Control, Control on DVR 10
    // again and again, then DVR 11 chosen from the Event page.
    {"StartIntoControlThenControlAgainThenTheOtherDvr", 2,
     {Step::EventViewEnds, Step::Camera7, Step::ShowB, Step::FullScreen, Step::Split4, Step::ShowA, Step::Split4, Step::Camera12,
      Step::ControlTab, Step::RotationOff, Step::RestartA, Step::LiveTab, Step::ControlTab, Step::LiveTab, Step::RotationOff,
      Step::ShowA, Step::PauseAndPlay, Step::LiveTab, Step::ControlTab, Step::Split16, Step::Camera2, Step::ShowA, Step::EventTab,
      Step::ShowB},
     kB},
    // Found by the soak (seeds 102, 103, 106): the rotation screen's camera
    // of a DVR that went away and came back.
    {"RotationScreenOfADvrThatCameBack", 0, {Step::RotationOn, Step::RestartB}, kA},
    {"RotationScreenOfTheShownDvrThatCameBack", 0, {Step::ShowB, Step::RotationOn, Step::RestartB}, kB},
    // Found by the soak (seed 108): Control on the other DVR closed the live
    // connection of a DVR whose camera the rotation screen shows.
    {"RotationScreenOfTheDvrWhoseControlEnded", 0,
     {Step::ShowB, Step::ControlTab, Step::LiveTab, Step::RotationOn, Step::ShowA, Step::ControlTab, Step::LiveTab}, kA},
    // Found by the soak (seeds 101, 106, 110, 111): DVR 10 shown, a motion of
    // DVR 11 takes the view, then Live View shows DVR 11 and asks it for the
    // shown cameras (the event had chosen its node without its cameras).
    {"EventOfTheOtherDvrThenLiveView", 0, {Step::EventB, Step::LiveTab}, kB},
    {"EventOfTheOtherDvrThenControlThenLiveView", 0, {Step::EventB, Step::ControlTab, Step::LiveTab}, kB},
};

class LiveWalkSequenceTest : public LiveWalkRoadTest, public ::testing::WithParamInterface<Sequence> {};

TEST_P(LiveWalkSequenceTest, LiveViewShowsTheChosenDvrAfterEachStep)
{
    Walk(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Sequences, LiveWalkSequenceTest, ::testing::ValuesIn(kSequences),
                         [](const ::testing::TestParamInfo<Sequence>& info) { return std::string(info.param.name); });

class LiveWalkRandomTest : public LiveWalkRoadTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(LiveWalkRandomTest, LiveViewHoldsAfterEveryStepOfTheWalk)
{
    RandomWalk(GetParam(), 45);
}

INSTANTIATE_TEST_SUITE_P(Seeds, LiveWalkRandomTest, ::testing::Values(1u, 2u, 3u, 4u, 5u));

// A click on a tab posted just before the Open File dialog opened reaches
// the view while it is open when it was held back by a busy wait (found by
// the soak, seed 206: Setup OK's commit held the messages, then the restore
// of the stored Playback opened the dialog ahead of a Live View click): the
// page stays under the dialog, which is answered first.
using LiveWalkHeldClickTest = LiveWalkRoadTest;

TEST_F(LiveWalkHeldClickTest, ATabClickReachingTheViewUnderOpenFileLeavesPlaybackAndTheDialog)
{
    ASSERT_NO_FATAL_FAILURE(Start(0));
    int modeUnderDialog = -2;
    bool dialogKept = false;
    COpenFileDialog::SetScript([&](COpenFileDialog& dialog) {
        ::PostMessage(view->GetSafeHwnd(), view->m_functionTabs[0].GetNotifyMessage(), 0, kSkinButtonClicked);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        modeUnderDialog = view->m_functionMode;
        dialogKept = view->m_openFileDialog == &dialog;
        dialog.OnCancel();
    });
    ClickSkinButton(view->m_functionTabs[1]);
    EXPECT_EQ(modeUnderDialog, 1) << "the page under the open dialog";
    EXPECT_TRUE(dialogKept);
    EXPECT_EQ(view->m_functionMode, 1);
}

// The soak: KUV_WALK_SEED (1 when unset), KUV_WALK_STEPS (500 when unset).
using LiveWalkSoak = LiveWalkRoadTest;

TEST_F(LiveWalkSoak, DISABLED_LongWalk)
{
    const char* seed = std::getenv("KUV_WALK_SEED");
    const char* steps = std::getenv("KUV_WALK_STEPS");
    RandomWalk(seed ? unsigned(std::strtoul(seed, nullptr, 10)) : 1u, steps ? std::atoi(steps) : 500);
}

}  // namespace
