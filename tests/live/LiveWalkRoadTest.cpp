// Live video on the real main window after any order of operator and DVR
// actions: two simulators of 16 cameras on loopback, two users (alice, who
// logs in by herself, and bob), a favourite with cameras of both DVRs, and a
// walk of steps: the mode tabs, Open File with OK or Cancel, Event Search
// with Play, Play on a row of the event list, double clicks in the DVR tree
// and on the favourite, the split, camera and Play/Pause buttons, Control
// with a setup page, the E-Map Screen and View Screen tabs, Rotation View,
// full screen (open and closed as steps of their own, with steps between),
// events announced and pushed, a DVR switched off and on again (also as two
// steps), a DVR logged out and in from the tree's menu, the user's lock,
// unlock (by the same user and by the other one), logout and login, Setup
// OK, the program started again (also ended in Playback or Control and
// started while its DVR is away), Control's Config Load/Save window opened
// and closed (open across the steps between), a DVR refusing and giving
// live video again, a camera point of the favourite's map clicked for its
// preview on the E-Map Screen.
//
// After every step:
// - while locked, every control of the view but About, Minimize, Exit and
//   Login/Logout is greyed (read from the view's widgets themselves), and a
//   stranger's hand on every control that shows in every window of the
//   program (clicks, double and right clicks, Enter and a letter; the items
//   of lists and trees) has no effect: no DVR is sent anything, the view
//   and the user's stored view stay as they were, no window opens or
//   closes; every live port and stream mask the DVR is asked for counts
//   (a refusal's retry pause is waited out first);
// - the program asks nothing of a locked console: a box, a chooser or a
//   modal dialog of the view (Open File, Setup, ...) asked while locked
//   fails the walk, whatever asked it; every ask is told in the log;
// - after a start, a login, an unlock by another user or Setup OK, the
//   user's stored DVR is the one chosen when it is logged in;
// - after an unlock, the tabs are those of the mode the view is in;
// - with Live View on screen (full screen whatever the mode, an event's
//   live view, and under a lock taken in Live View), within a few seconds:
//   every logged-in DVR is asked for exactly its cameras on screen (the
//   view's panes, the rotation screen, the map's preview); Play is on with
//   a logged-in DVR chosen unless the operator's last Play/Pause paused it;
//   playing, a chosen DVR, full screen or a chosen favourite with a camera
//   of a logged-in DVR has panes placed; every placed pane of a logged-in DVR shows its pictures, drawn after
//   the step (the picture changes: the test picture moves), the map's
//   preview too, and every pane of a DVR that is away shows none. A DVR
//   that refused live video is exempt until it is shown again after it
//   gives it again, then within its retry pause.
//
// The walk is random from a seed; a failure prints the seed and the steps
// so far as a row of the table of sequences (LiveWalkSequenceTest), which
// replays them exactly. Every sequence found failing stays there as a row.
//
// The suite walks a few seeds of a few dozen steps. A longer walk, a soak,
// runs outside the suite, one seed per process, a few side by side (a seed
// of 350 steps takes one to two minutes):
//   for seed in 2001 2002 2003 2004; do
//     QT_QPA_PLATFORM=offscreen KUV_WALK_SEED=$seed KUV_WALK_STEPS=350
//       build/tests/kuv_test_live --gtest_also_run_disabled_tests
//       --gtest_filter=LiveWalkSoak.DISABLED_LongWalk > walk-$seed.log 2>&1 &
//   done; wait
// (one command line from QT_QPA_PLATFORM to the &).
#include "EventListTestSupport.h"
#include "LiveWalkSupport.h"
#include "WalkPrompt.h"

#include "CSimEventPusher.h"
#include "db/DatabaseSchema.h"
#include "db/DbTables.h"
#include "live/CFullScreenBar.h"
#include "live/CDvrMessageDialog.h"
#include "live/CFullScreenDialog.h"
#include "live/CImagePrintDialog.h"
#include "live/CRemoteControllerDialog.h"
#include "live/PaneSplitModel.h"
#include "panels/CEMapViewPanel.h"
#include "panels/CEventInfoList.h"
#include "panels/CEventInfoPanel.h"
#include "panels/CFavoriteTreePane.h"
#include "platform/CMessageHold.h"
#include "playback/CEventSearchPage.h"
#include "playback/CHeaderPaintListCtrl.h"
#include "playback/COpenFileDialog.h"
#include "playback/CSegmentSaveDialog.h"
#include "playback/CSignatureDialog.h"
#include "lang/ControlIds.h"
#include "panels/EMapPoint.h"
#include "remotesetup/CCameraSetupPage.h"
#include "remotesetup/CConfigLoadSaveDialog.h"
#include "remotesetup/CSystemInfoPage.h"
#include "services/CFavoriteLoader.h"
#include "services/DvrLogFile.h"
#include "update/CUpdateDialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <ostream>
#include <random>
#include <set>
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
    Pause,          // Play/Pause off
    Play,           // Play/Pause on
    SwitchOffA,     // the DVR switched off (its ports kept)...
    SwitchOffB,
    SwitchOnA,  // ... and on again
    SwitchOnB,
    FullScreenOpen,  // full screen, open across the steps after it
    FullScreenClose,
    Lock,         // Login/Logout, Lock
    UnlockSame,   // Login/Logout by the user who locked
    UnlockOther,  // Login/Logout by the other user
    UserLogout,   // Login/Logout, Logout
    LoginAlice,   // Login/Logout with the user's name and password
    LoginBob,
    LogoutA,  // Logout on the DVR's menu in the tree
    LogoutB,
    LoginA,  // Login on the DVR's menu in the tree
    LoginB,
    EMapScreen,  // the side tabs
    ViewScreen,
    Favorite,         // a double click on the favourite of both DVRs
    EventSearchPlay,  // the Playback tab, Event Search, a record with its recording played
    EventListPlay,    // Play on the menu of an announced event's row (Event mode)
    Wait,             // the operator does nothing for a second
    ConfigOpen,       // Control's Config Load/Save window, open across the steps after it
    ConfigClose,      // its Close button
    RefuseA,          // the DVR refuses live video (its terminal's "refuse live")...
    RefuseB,
    AllowA,  // ... and gives it again ("allow live")
    AllowB,
    EMapPoint,           // a camera point of the favourite's map clicked: its preview
    ClientRestartAway,   // the program ended in Playback or Control, its DVR switched off, started again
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
    {Step::EventA, "EventA", 2},
    {Step::EventB, "EventB", 2},
    {Step::PushA, "PushA", 1},
    {Step::PushB, "PushB", 1},
    {Step::EventViewEnds, "EventViewEnds", 3},
    {Step::RestartA, "RestartA", 1},
    {Step::RestartB, "RestartB", 1},
    {Step::SetupOk, "SetupOk", 1},
    {Step::ClientRestart, "ClientRestart", 1},
    {Step::Pause, "Pause", 1},
    {Step::Play, "Play", 2},
    {Step::SwitchOffA, "SwitchOffA", 1},
    {Step::SwitchOffB, "SwitchOffB", 1},
    {Step::SwitchOnA, "SwitchOnA", 3},
    {Step::SwitchOnB, "SwitchOnB", 3},
    {Step::FullScreenOpen, "FullScreenOpen", 2},
    {Step::FullScreenClose, "FullScreenClose", 3},
    {Step::Lock, "Lock", 2},
    {Step::UnlockSame, "UnlockSame", 3},
    {Step::UnlockOther, "UnlockOther", 2},
    {Step::UserLogout, "UserLogout", 1},
    {Step::LoginAlice, "LoginAlice", 4},
    {Step::LoginBob, "LoginBob", 2},
    {Step::LogoutA, "LogoutA", 1},
    {Step::LogoutB, "LogoutB", 1},
    {Step::LoginA, "LoginA", 3},
    {Step::LoginB, "LoginB", 3},
    {Step::EMapScreen, "EMapScreen", 2},
    {Step::ViewScreen, "ViewScreen", 2},
    {Step::Favorite, "Favorite", 2},
    {Step::EventSearchPlay, "EventSearchPlay", 1},
    {Step::EventListPlay, "EventListPlay", 3},
    {Step::Wait, "Wait", 1},
    {Step::ConfigOpen, "ConfigOpen", 2},
    {Step::ConfigClose, "ConfigClose", 2},
    {Step::RefuseA, "RefuseA", 1},
    {Step::RefuseB, "RefuseB", 1},
    {Step::AllowA, "AllowA", 2},
    {Step::AllowB, "AllowB", 2},
    {Step::EMapPoint, "EMapPoint", 3},
    {Step::ClientRestartAway, "ClientRestartAway", 1},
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
constexpr int kAlice = 1;
constexpr int kBob = 2;
constexpr int kFavorite = 90;
constexpr int kEventViewSeconds = 200;  // longer than any walk of the suite: only a step ends it
constexpr int kSimFiles = 40;
constexpr UINT kCameraSetupTab = 3312;
// How soon after a step (or after the login of a DVR that was away) its
// pictures are on screen.
constexpr int kPicturesWithinMs = 5000;

int Slot(int dvr)
{
    return dvr - kA;
}

// What the view shows of each pane, to tell a picture drawn after a check
// began from one drawn before it: the simulator's picture moves, so a pane
// that still draws shows another one soon.
struct Freshness {
    std::map<const CVideoPane*, QImage> first;
    std::set<const CVideoPane*> fresh;
};

bool ShowsFreshPicture(CVideoPane& pane, Freshness& freshness)
{
    if (freshness.fresh.count(&pane))
        return true;
    const QImage now = ShownPicture(pane);
    const auto [seen, added] = freshness.first.try_emplace(&pane, now);
    if (added || !IsTestPicture(now) || now == seen->second)
        return false;
    freshness.fresh.insert(&pane);
    return true;
}

class LiveWalkRoadTest : public TwoDvrRoadTest {
protected:
    void SetUp() override
    {
        TwoDvrRoadTest::SetUp();
        // Every box, chooser and modal dialog is kept with whether the
        // console was locked (the program's restarts are never taken locked).
        walkPrompt = std::make_shared<WalkPrompt>([this] { return frame && view && view->m_loginState == 2; });
        prompt = walkPrompt;
        CPrompt::SetHandler(prompt);
        COpenFileDialog::SetScript([this](COpenFileDialog& dialog) { AnswerOpenFile(dialog); });
        CSetupDialog::SetScript([this](CSetupDialog& dialog) {
            ++setupDialogs;
            if (!walkPrompt->NoteDialog("Setup", dialog.windowTitle()) && acceptSetup)
                dialog.OkButton()->click();
        });
        // The view's other modal dialogs are cancelled: no step asks for one.
        CUpdateDialog::SetScript([this](CUpdateDialog& dialog) {
            walkPrompt->NoteDialog("Update", dialog.windowTitle());
            return int(IDCANCEL);
        });
        CRemoteControllerDialog::SetScript(
            [this](CRemoteControllerDialog& dialog) { walkPrompt->NoteDialog("Remote Controller", dialog.windowTitle()); });
        CDvrMessageDialog::SetScript([this](CDvrMessageDialog& dialog) { walkPrompt->NoteDialog("DVR message", dialog.windowTitle()); });
        CImagePrintDialog::SetScript([this](CImagePrintDialog& dialog) {
            walkPrompt->NoteDialog("Print", dialog.windowTitle());
            return int(IDCANCEL);
        });
        CSegmentSaveDialog::SetScript([this](CSegmentSaveDialog& dialog) {
            walkPrompt->NoteDialog("Save segment", dialog.windowTitle());
            return int(IDCANCEL);
        });
        CSignatureDialog::SetScript([this](CSignatureDialog& dialog) {
            walkPrompt->NoteDialog("Signature", dialog.windowTitle());
            return int(IDCANCEL);
        });
    }
    void TearDown() override
    {
        COpenFileDialog::SetScript(nullptr);
        CUpdateDialog::SetScript(nullptr);
        CRemoteControllerDialog::SetScript(nullptr);
        CDvrMessageDialog::SetScript(nullptr);
        CImagePrintDialog::SetScript(nullptr);
        CSegmentSaveDialog::SetScript(nullptr);
        CSignatureDialog::SetScript(nullptr);
        TwoDvrRoadTest::TearDown();
    }

    // Both DVRs' motion shows its camera for a while; the main monitor's
    // rotation shows DVR 11's camera 3. Bob, a Manager, has both DVRs and
    // last showed DVR 11's cameras 1-4; both users have the favourite
    // "Both" of cameras of both DVRs.
    void Start(int storedMode)
    {
        ASSERT_NO_FATAL_FAILURE(StoreMotionActions(QStringLiteral("001A2B"), kEventViewSeconds));
        ASSERT_NO_FATAL_FAILURE(StoreMotionActions(QStringLiteral("001A2C"), kEventViewSeconds));
        ASSERT_NO_FATAL_FAILURE(StoreRotationPoints(0, {{3, kB, 2, 600}}));
        ASSERT_NO_FATAL_FAILURE(StoreUserScreensOf(kAlice, 0, -1, -1, 0, -1, -1));
        ASSERT_NO_FATAL_FAILURE(AddUser(kBob, "bob", "b2", CKUVView::kUserLevelManager));
        ASSERT_NO_FATAL_FAILURE(StoreUserScreensOf(kBob, 0, -1, -1, 0, -1, -1));
        ASSERT_NO_FATAL_FAILURE(AssignDvrs(kBob, {{kA, 0}, {kB, 1}}));
        ASSERT_NO_FATAL_FAILURE(StoreUserView(kBob, 0, 2, kB, 0, 0x0F));
        ASSERT_NO_FATAL_FAILURE(StoreFavoriteOfBothDvrs());
        ASSERT_NO_FATAL_FAILURE(StartDvrs(kA, storedMode));
        modeAtLogin = storedMode;
        for (int dvr : {kA, kB})
            ports[Slot(dvr)] = Simulator(dvr).Port();
        ASSERT_NO_FATAL_FAILURE(WaitForPresentLoggedIn());
        storedDue = true;
    }

    // Favourite 90, "Both": DVR 10's camera 1, DVR 11's camera 2, DVR 10's
    // camera 3 and DVR 11's camera 4, a favourite of both users; its map is
    // a floor plan with the four cameras as points on it.
    void StoreFavoriteOfBothDvrs()
    {
        const QString plan = mapFolder.filePath(QStringLiteral("floor.png"));
        QImage picture(700, 480, QImage::Format_RGB32);
        picture.fill(QColor(40, 60, 40));
        ASSERT_TRUE(picture.save(plan));
        CFavoriteTable favorites;
        ASSERT_EQ(favorites.Open(), S_OK);
        favorites.Rec() = FavoriteRecord{};
        favorites.m_Index = kFavorite;
        SetFieldText(favorites.m_FavName, QStringLiteral("Both"));
        SetFieldText(favorites.m_FavImg, plan);
        ASSERT_EQ(favorites.Insert(), S_OK);
        {
            CDbSession session;
            ASSERT_EQ(OpenDatabase(MainDatabasePath(false), DatabasePassword(), session), S_OK);
            ASSERT_TRUE(CreateFavCameraTable(session, kFavorite));
        }
        CFavCameraTable table;
        ASSERT_EQ(table.Open(kFavorite), S_OK);
        const std::pair<int, int> cameras[] = {{kA, 1}, {kB, 2}, {kA, 3}, {kB, 4}};
        for (int k = 0; k < 4; ++k) {
            table.Rec() = FavCameraRecord{};
            table.m_Index = k;
            table.m_DvrIndex = cameras[k].first;
            table.m_CamId = cameras[k].second;
            table.m_CamType = EMAP_CAMERA;
            table.m_PosX = 100 + 150 * k;
            table.m_PosY = 120 + 100 * (k % 2);
            SetFieldText(table.m_DvrMac, cameras[k].first == kA ? QStringLiteral("001A2B") : QStringLiteral("001A2C"));
            SetFieldText(table.m_CamName, QStringLiteral("CAM %1").arg(k + 1));
            ASSERT_EQ(table.Insert(), S_OK);
        }
        for (int user : {kAlice, kBob})
            ASSERT_NO_FATAL_FAILURE(AppSessionDbTest::AssignFavorite(user, kFavorite, QStringLiteral("Both")));
    }

    // Every DVR that is neither switched off nor logged out by hand is
    // logged in (after a start, a login or Setup OK).
    void WaitForPresentLoggedIn()
    {
        SetShortReconnect();
        ASSERT_TRUE(WaitUntil(
            [&] {
                if (view->m_sessions.size() != 2)
                    return false;
                for (int dvr : {kA, kB})
                    if (!switchedOff[Slot(dvr)] && !handOut[Slot(dvr)] && !NodeLoggedIn(dvr))
                        return false;
                return true;
            },
            30000))
            << DescribedInFull();
        SetShortReconnect();
    }

    // The Open File dialog: OK on the DVR's newest recording, Play on an
    // event found by Event Search, or Cancel, as the step asks.
    void AnswerOpenFile(COpenFileDialog& dialog)
    {
        ++openFileDialogs;
        if (walkPrompt->NoteDialog("Open File", dialog.windowTitle())) {
            ADD_FAILURE() << "Open File opened on the locked console: " << DescribedInFull();
            dialog.OnCancel();
            return;
        }
        const OpenFileAnswer answer = openFileAnswer;
        openFileAnswer = OpenFileAnswer::Cancel;
        if (answer == OpenFileAnswer::Cancel) {
            dialog.OnCancel();
            return;
        }
        dialog.SelectTab(answer == OpenFileAnswer::File ? COpenFileDialog::kRemoteFileTab : COpenFileDialog::kEventSearchTab);
        if (!WaitUntil([&] { return dialog.m_entries.size() == std::size_t(kSimFiles); }, 30000)) {
            ADD_FAILURE() << "the DVR's recordings were not listed: " << dialog.m_entries.size();
            dialog.OnCancel();
            return;
        }
        if (answer == OpenFileAnswer::File) {
            dialog.OnOK();
            return;
        }
        CEventSearchPage* page = dialog.EventSearchPage();
        if (!page || !WaitUntil([&] { return !page->IsQueryRunning() && page->List()->ItemCount() > 0; }, 30000)) {
            ADD_FAILURE() << "Event Search lists none of the DVR's events";
            dialog.OnCancel();
            return;
        }
        // The first record that lies in a recording, played as an operator
        // plays it: chosen and double-clicked.
        CHeaderPaintListCtrl* list = page->List();
        for (int row = 0; row < list->ItemCount(); ++row) {
            list->SelectRow(row);
            if (page->LinkedFileEdit()->text().isEmpty())
                continue;
            emit list->doubleClicked(list->model()->index(row, 0));
            if (!WaitUntil([&] { return dialog.result() == QDialog::Accepted; }))
                ADD_FAILURE() << "the double click on an event with its recording does not open it";
            return;
        }
        ADD_FAILURE() << "no event of the DVR's " << list->ItemCount() << " lies in a recording";
        dialog.OnCancel();
    }

    TreeItemData* SelectedNode() { return view->m_treePanel ? view->m_treePanel->SelectedNode() : nullptr; }
    // The node chosen is a DVR that is logged in; its index, else -1.
    int ChosenLoggedInDvr()
    {
        const TreeItemData* node = SelectedNode();
        if (!node || !node->IsDvr() || !NodeLoggedIn(int(node->index)))
            return -1;
        return int(node->index);
    }
    bool FullScreenShown() { return view && view->m_fullScreen && view->m_fullScreen->isVisible(); }
    CEventInfoPanel* EventPage() { return dynamic_cast<CEventInfoPanel*>(view->m_openPage.data()); }

    static int DvrOf(Step step)
    {
        switch (step) {
        case Step::ShowB: case Step::EventB: case Step::PushB: case Step::RestartB: case Step::SwitchOffB: case Step::SwitchOnB:
        case Step::LogoutB: case Step::LoginB: case Step::RefuseB: case Step::AllowB:
            return kB;
        default: return kA;
        }
    }

    // The steps an operator can take while locked: none of the view's
    // controls but Login/Logout; the DVRs and time go on.
    static bool HappensWithoutTheOperator(Step step)
    {
        switch (step) {
        case Step::SwitchOffA: case Step::SwitchOffB: case Step::SwitchOnA: case Step::SwitchOnB: case Step::RestartA: case Step::RestartB:
        case Step::EventA: case Step::EventB: case Step::PushA: case Step::PushB: case Step::EventViewEnds: case Step::Wait:
        case Step::RefuseA: case Step::RefuseB: case Step::AllowA: case Step::AllowB:
            return true;
        default: return false;
        }
    }

    // What the operator can reach: the whole view, only Login/Logout
    // (locked), only full screen's Escape, or only Login/Logout and Exit
    // (nobody logged in).
    enum class Reach { View, Locked, FullScreen, LoggedOut };
    Reach CurrentReach()
    {
        if (FullScreenShown())
            return Reach::FullScreen;
        return view->m_loginState == 1 ? Reach::View : view->m_loginState == 2 ? Reach::Locked : Reach::LoggedOut;
    }
    static bool WithinReach(Step step, Reach reach)
    {
        switch (reach) {
        case Reach::FullScreen: return step == Step::FullScreenClose || HappensWithoutTheOperator(step);
        case Reach::Locked: return step == Step::UnlockSame || step == Step::UnlockOther || HappensWithoutTheOperator(step);
        case Reach::LoggedOut:
            return step == Step::LoginAlice || step == Step::LoginBob || step == Step::ClientRestart || step == Step::Wait ||
                   step == Step::SwitchOffA || step == Step::SwitchOffB || step == Step::SwitchOnA || step == Step::SwitchOnB;
        case Reach::View:
            return step != Step::FullScreenClose && step != Step::UnlockSame && step != Step::UnlockOther && step != Step::LoginAlice &&
                   step != Step::LoginBob;
        }
        return false;
    }

    bool Possible(Step step)
    {
        const int dvr = DvrOf(step);
        const int slot = Slot(dvr);
        const int login = view->m_loginState;
        if (!WithinReach(step, CurrentReach()))
            return false;
        switch (step) {
        case Step::PlaybackOk: case Step::EventSearchPlay: return ChosenLoggedInDvr() >= 0;
        case Step::ShowA: case Step::ShowB:
            return view->m_treeTabs[0].isEnabled() || !view->m_treePanel->DvrPane()->isHidden();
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
        case Step::PauseAndPlay: case Step::Pause:
            return view->m_functionMode == 0 && ChosenLoggedInDvr() >= 0 && view->m_btnPlayPause.isEnabled() &&
                   view->m_btnPlayPause.GetCheck();
        case Step::Play:
            return view->m_functionMode == 0 && view->m_btnPlayPause.isEnabled() && !view->m_btnPlayPause.GetCheck();
        case Step::CameraPage: return view->m_functionMode == 2 && view->m_openPage;
        case Step::RotationOn: return view->m_btnRotationView.isEnabled();
        case Step::RotationOff: return view->RotationScreen(0) != nullptr;
        case Step::FullScreen: case Step::FullScreenOpen: return view->m_functionMode == 0 && view->m_btnMaximize.isEnabled();
        case Step::FullScreenClose: return FullScreenShown();
        case Step::Lock: case Step::UserLogout: case Step::SetupOk: return login == 1;
        case Step::UnlockSame: case Step::UnlockOther: return login == 2;
        case Step::LoginAlice: case Step::LoginBob: return login != 1 && login != 2;
        case Step::EventA: case Step::PushA: case Step::EventB: case Step::PushB: return NodeLoggedIn(dvr);
        case Step::EventViewEnds: return view->m_eventViewActive;
        case Step::RestartA: case Step::RestartB: return !switchedOff[slot] && !handOut[slot] && Session(dvr);
        case Step::SwitchOffA: case Step::SwitchOffB: return !switchedOff[slot];
        case Step::SwitchOnA: case Step::SwitchOnB: return switchedOff[slot];
        case Step::LogoutA: case Step::LogoutB: return NodeLoggedIn(dvr) && DvrTreeShown();
        case Step::LoginA: case Step::LoginB:
            return !switchedOff[slot] && !NodeLoggedIn(dvr) && view->m_treePanel->DvrPane()->FindDvrNode(dvr) && DvrTreeShown();
        case Step::EMapScreen: return view->m_panelTabs[1].isEnabled();
        case Step::ViewScreen: return view->m_panelTabs[0].isEnabled();
        case Step::Favorite: return view->m_treeTabs[1].isEnabled() || !view->m_treePanel->FavoritePane()->isHidden();
        case Step::ConfigOpen:
            return view->m_functionMode == 2 && !view->m_configLoadSaveWindow &&
                   view->m_controlButtons[CKUVView::kConfigLoadSave].isEnabled();
        case Step::ConfigClose: return ConfigWindow() && ConfigWindow()->isVisible();
        case Step::RefuseA: case Step::RefuseB: return !refusing[slot];
        case Step::AllowA: case Step::AllowB: return refusing[slot];
        case Step::EMapPoint: return MapPointOfALoggedInDvr() != nullptr;
        case Step::ClientRestartAway: {
            const int chosen = ChosenLoggedInDvr();
            return (view->m_functionMode == 1 || view->m_functionMode == 2) && chosen >= 0 && !handOut[Slot(chosen)];
        }
        case Step::EventListPlay: {
            if (view->m_functionMode != 3 || !EventPage() || EventPage()->List()->ItemCount() == 0)
                return false;
            for (int d : {kA, kB})
                if (announced[Slot(d)] && NodeLoggedIn(d))
                    return true;
            return false;
        }
        default: return true;
        }
    }

    // The DVR tree is on screen or its tab can show it.
    bool DvrTreeShown() { return view->m_treeTabs[0].isEnabled() || !view->m_treePanel->DvrPane()->isHidden(); }

    static int SplitIndex(Step step) { return int(step) - int(Step::SplitX); }
    static int CameraIndex(Step step)
    {
        return step == Step::Camera2 ? 1 : step == Step::Camera7 ? 6 : 11;
    }

    // The user types the name and password into the login dialog that the
    // Login/Logout button opens (a login or an unlock).
    void LogInWithButton(int user)
    {
        CLoginDialog::SetScript([user](CLoginDialog& dialog) {
            dialog.SetFields(user == kAlice ? "alice" : "bob", user == kAlice ? "a1" : "b2");
            dialog.OnOK();
            return dialog.result();
        });
        ClickSkinButton(view->m_btnLogin);
        CLoginDialog::SetScript(nullptr);
        EXPECT_EQ(view->m_loginState, 1);
        EXPECT_EQ(view->m_userIndex, user);
    }
    // The Login/Logout button while logged in: Lock (IDNO) or Logout (IDYES).
    void LogoutDialogAnswer(int answer)
    {
        CLogoutDialog::SetScript([answer](CLogoutDialog&) { return answer; });
        ClickSkinButton(view->m_btnLogin);
        CLogoutDialog::SetScript(nullptr);
    }
    // The sessions were made anew: every DVR not switched off logs in.
    void SessionsMadeAgain()
    {
        handOut[0] = handOut[1] = false;
        awaited = -1;
        paused = false;
        storedDue = true;
        EXPECT_NO_FATAL_FAILURE(WaitForPresentLoggedIn());
    }

    // A command of the DVR's menu in the tree (a right click on its node).
    void DvrMenuCommand(int dvr, UINT command)
    {
        CDvrTreePane* tree = view->m_treePanel->DvrPane();
        HTREEITEM node = ListedDvrNode(dvr);
        ASSERT_NE(node, nullptr) << "DVR " << dvr << " is listed in the tree";
        ClickTreeItem(tree->Tree(), node, Qt::RightButton, false);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << "the DVR's menu opens";
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && action->data().toUInt() == command)
                chosen = action;
        ASSERT_NE(chosen, nullptr);
        if (!chosen->isEnabled()) {
            menu->close();
            FAIL() << "the menu's " << chosen->text().toStdString() << " is greyed";
        }
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
        PumpFor(20);
    }

    // Rows of the DVR's event log the program has taken in.
    static int StoredEventLogRows(const CAppDvrSession& session)
    {
        CDvrLogTable table;
        return FAILED(table.Open(DvrLogDatabaseName(session.GetMacText()), DvrLogTableName(kEventLog))) ? -1 : int(table.RowCount());
    }

    // Play on the menu of the newest row of an event the walk announced on
    // a logged-in DVR's connection (the recordings of 2024-01-01 hold its
    // moment); the DVR it played, or -1.
    int PlayAnnouncedEventFromTheList()
    {
        CEventInfoList* list = EventPage()->List();
        for (int row = list->ItemCount() - 1; row >= 0; --row) {
            const QModelIndex index = list->model()->index(row, 1);
            list->scrollTo(index);
            const QRect at = list->visualRect(index);
            QContextMenuEvent click(QContextMenuEvent::Mouse, at.center(), list->viewport()->mapToGlobal(at.center()));
            QCoreApplication::sendEvent(list->viewport(), &click);
            QMenu* menu = list->ContextMenu();
            if (!menu)
                continue;
            const EventListRecord& event = list->MenuEvent();
            const int dvr = event.m_DvrMac[2] == 0x2B ? kA : event.m_DvrMac[2] == 0x2C ? kB : -1;
            if (dvr < 0 || !NodeLoggedIn(dvr) || event.m_RemoteDate.ToQDate() != QDate(2024, 1, 1) || menu->actions().isEmpty()) {
                menu->close();
                PumpFor(5);
                continue;
            }
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions()[0]).center());
            PumpFor(20);
            return dvr;
        }
        return -1;
    }

    // Carries the step out on the real view and waits for what it does.
    void Perform(Step step)
    {
        const int dvr = DvrOf(step);
        const int slot = Slot(dvr);
        const bool goesAway = step == Step::SwitchOffA || step == Step::SwitchOffB || step == Step::RestartA ||
                              step == Step::RestartB || step == Step::LogoutA || step == Step::LogoutB;
        if (goesAway && NodeLoggedIn(dvr) && SelectedNode() && SelectedNode()->IsDvr() && int(SelectedNode()->index) == dvr) {
            awaited = dvr;
            // Its loss puts Play up and its return down again, locked or
            // not: a pause of the operator's goes with the DVR.
            paused = false;
        }
        switch (step) {
        case Step::LiveTab:
            // Live View with its panes, from any page (the E-Map Screen too).
            ClickSkinButton(view->m_functionTabs[0]);
            EXPECT_EQ(view->m_functionMode, 0);
            EXPECT_EQ(view->m_panelMode, 0) << "the View Screen is shown";
            break;
        case Step::PlaybackOk:
        case Step::PlaybackCancel:
        case Step::EventSearchPlay: {
            if (step == Step::EventSearchPlay) {
                const CAppDvrSession* session = Session(ChosenLoggedInDvr());
                EXPECT_TRUE(WaitUntil(
                    [&] {
                        return !session->IsLogDownloadActive() && !session->IsLogImportActive(kEventLog) &&
                               StoredEventLogRows(*session) > 0;
                    },
                    30000))
                    << "the DVR's event log is taken in";
            }
            const int dialogs = openFileDialogs;
            openFileAnswer = step == Step::PlaybackOk        ? OpenFileAnswer::File
                             : step == Step::EventSearchPlay ? OpenFileAnswer::EventSearch
                                                             : OpenFileAnswer::Cancel;
            ClickSkinButton(view->m_functionTabs[1]);
            EXPECT_EQ(openFileDialogs, dialogs + 1) << "the Open File dialog opens";
            EXPECT_EQ(view->m_functionMode, 1);
            if (step != Step::PlaybackCancel) {
                EXPECT_TRUE(WaitUntil([&] { return view->m_playbackSession && view->m_availableMask != 0; }, 30000))
                    << "the recording opens";
            }
            break;
        }
        case Step::ControlTab: {
            const bool chosen = ChosenLoggedInDvr() >= 0;
            ClickSkinButton(view->m_functionTabs[2]);
            if (chosen) {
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
            DoubleClickDvr(dvr);
            break;
        case Step::SplitX: case Step::Split1: case Step::Split4: case Step::Split9: case Step::Split16: case Step::Split25:
            ClickSkinButton(view->m_splitButtons[SplitIndex(step)]);
            break;
        case Step::Camera2: case Step::Camera7: case Step::Camera12:
            ClickSkinButton(view->m_cameraButtons[CameraIndex(step)]);
            break;
        case Step::PauseAndPlay: {
            const int shown = ChosenLoggedInDvr();
            ClickSkinButton(view->m_btnPlayPause);
            EXPECT_FALSE(view->m_btnPlayPause.GetCheck());
            EXPECT_TRUE(ExemptFromPictures(shown) || WaitUntil([&] { return AskedCameras(shown) == ShownCameras(shown); }))
                << "paused, the DVR streams only what the rotation shows: " << DescribedInFull();
            ClickSkinButton(view->m_btnPlayPause);
            EXPECT_TRUE(view->m_btnPlayPause.GetCheck());
            paused = false;
            break;
        }
        case Step::Pause:
        case Step::Play:
            ClickSkinButton(view->m_btnPlayPause);
            paused = step == Step::Pause;
            EXPECT_EQ(view->m_btnPlayPause.GetCheck() != 0, !paused);
            break;
        case Step::CameraPage:
            ClickSkinButton(*view->SkinButton(kCameraSetupTab));
            EXPECT_TRUE(WaitUntil([&] { return dynamic_cast<CCameraSetupPage*>(view->m_openPage.data()) != nullptr; }));
            break;
        case Step::RotationOn:
            ClickSkinButton(view->m_btnRotationView);
            EXPECT_NE(view->RotationScreen(0), nullptr);
            break;
        case Step::RotationOff:
            // The bar's Close, clicked: the screen goes once the view has
            // taken the close it posts (a loaded machine may take longer than
            // the click's own pump).
            ClickSkinButton(view->RotationScreen(0)->Bar()->Button(CFullScreenBar::kClose));
            EXPECT_TRUE(WaitUntil([&] { return view->RotationScreen(0) == nullptr; })) << "the rotation screen stays after its Close";
            break;
        case Step::FullScreen:
        case Step::FullScreenOpen: {
            // The dialog runs its own loop: checked from inside, once it is
            // on screen, and the walk goes on there until a step closes it
            // (or, for the single step, closed at once).
            bool opened = false;
            QTimer inside;
            inside.setInterval(10);
            QObject::connect(&inside, &QTimer::timeout, view, [&] {
                if (!FullScreenShown())
                    return;
                inside.stop();
                opened = true;
                ++fullScreenDepth;
                CheckAfter(step);
                if (step == Step::FullScreenOpen && !HasFailure())
                    RunSteps();
                --fullScreenDepth;
                if (FullScreenShown())
                    QTest::keyClick(view->m_fullScreen, Qt::Key_Escape);
            });
            inside.start();
            ClickSkinButton(view->m_btnMaximize);
            inside.stop();
            EXPECT_TRUE(opened) << "full screen opens";
            EXPECT_EQ(view->m_fullScreen, nullptr);
            break;
        }
        case Step::FullScreenClose:
            // Closed from inside its loop; what it leaves is checked once
            // the loop has ended.
            QTest::keyClick(view->m_fullScreen, Qt::Key_Escape);
            EXPECT_FALSE(FullScreenShown());
            break;
        case Step::EventA:
        case Step::EventB: {
            // Motion on camera 3 at 2024-01-01 01:00:03 by the DVR's clock.
            const std::size_t rows = ReadEventListRows().size();
            Simulator(dvr).SendPacket(CMD_DVR_TEXT, 0, {BYTE('!' - 32), 2, 24, 1, 1, 1, 0, 3, 'M', 'D'});
            EXPECT_TRUE(WaitUntil([&] { return ReadEventListRows().size() == rows + 1; })) << "the event is stored: " << DescribedInFull();
            announced[slot] = true;
            break;
        }
        case Step::PushA:
        case Step::PushB: {
            const std::size_t rows = ReadEventListRows().size();
            const DvrSimConfig config = Simulator(dvr).Config();
            CSimEventPusher pusher(config.Key());
            DvrStatusRecord record = CSimEventPusher::SampleRecord(config);
            record.motionMask = 0x0004;
            EXPECT_TRUE(pusher.Connect(view->m_eventReceiver->ListenerPort()));
            EXPECT_TRUE(pusher.Push(18, 0, record));
            EXPECT_TRUE(WaitUntil([&] { return ReadEventListRows().size() == rows + 1; })) << "the event is stored: " << DescribedInFull();
            break;
        }
        case Step::EventViewEnds:
            // Its last second.
            view->m_eventViewSecondsLeft = 1;
            view->OnEventViewTimer();
            EXPECT_FALSE(view->m_eventViewActive);
            break;
        case Step::RestartA:
        case Step::RestartB:
            SetShortReconnect();
            EXPECT_NO_FATAL_FAILURE(SwitchOffAndOn(dvr));
            EXPECT_TRUE(WaitUntil([&] { return NodeLoggedIn(dvr); }, 30000)) << "the DVR logs in again";
            break;
        case Step::SwitchOffA:
        case Step::SwitchOffB:
            EXPECT_TRUE(Simulator(dvr).StopHoldingPorts());
            switchedOff[slot] = true;
            if (const CAppDvrSession* session = Session(dvr)) {
                EXPECT_TRUE(WaitUntil([&] { return !(session->GetStateFlags() & DSF_LOGGED_IN); }, 8000)) << "the client sees it gone";
            }
            EXPECT_TRUE(WaitUntil([&] { return !NodeLoggedIn(dvr); }, 8000)) << "its node is marked";
            break;
        case Step::SwitchOnA:
        case Step::SwitchOnB:
            EXPECT_TRUE(Simulator(dvr).Start(ports[slot]));
            switchedOff[slot] = false;
            if ((view->m_loginState == 1 || view->m_loginState == 2) && !handOut[slot] && Session(dvr)) {
                SetShortReconnect();
                EXPECT_TRUE(WaitUntil([&] { return NodeLoggedIn(dvr); }, 30000)) << "the DVR logs in again";
            }
            break;
        case Step::Lock:
            lockedMode = view->m_functionMode;
            playingAtLock = view->m_btnPlayPause.GetCheck() != 0;
            LogoutDialogAnswer(IDNO);
            EXPECT_EQ(view->m_loginState, 2);
            break;
        case Step::UnlockSame:
        case Step::UnlockOther: {
            const int user = step == Step::UnlockSame ? view->m_userIndex : view->m_userIndex == kAlice ? kBob : kAlice;
            if (step == Step::UnlockOther)
                NoteStoredModeRead(user);
            LogInWithButton(user);
            lockedMode = -1;
            if (step == Step::UnlockOther)
                SessionsMadeAgain();
            break;
        }
        case Step::UserLogout:
            LogoutDialogAnswer(IDYES);
            EXPECT_EQ(view->m_loginState, 3);
            break;
        case Step::LoginAlice:
        case Step::LoginBob:
            NoteStoredModeRead(step == Step::LoginAlice ? kAlice : kBob);
            LogInWithButton(step == Step::LoginAlice ? kAlice : kBob);
            SessionsMadeAgain();
            break;
        case Step::LogoutA:
        case Step::LogoutB:
            EXPECT_NO_FATAL_FAILURE(DvrMenuCommand(dvr, CDvrTreePane::kCmdLogout));
            handOut[slot] = true;
            EXPECT_TRUE(WaitUntil([&] { return !NodeLoggedIn(dvr); }, 8000)) << "the DVR logs out: " << DescribedInFull() << (Session(dvr) && Session(dvr)->m_manualDisconnect ? ", by hand" : "");
            break;
        case Step::LoginA:
        case Step::LoginB:
            SetShortReconnect();
            EXPECT_NO_FATAL_FAILURE(DvrMenuCommand(dvr, CDvrTreePane::kCmdLogin));
            handOut[slot] = false;
            EXPECT_TRUE(WaitUntil([&] { return NodeLoggedIn(dvr); }, 30000)) << "the DVR logs in";
            break;
        case Step::EMapScreen:
            ClickSkinButton(view->m_panelTabs[1]);
            EXPECT_EQ(view->m_panelMode, 1);
            EXPECT_NE(view->EMapPage(), nullptr);
            break;
        case Step::ViewScreen:
            ClickSkinButton(view->m_panelTabs[0]);
            EXPECT_EQ(view->m_panelMode, 0);
            break;
        case Step::Favorite: {
            CFavoriteTreePane* pane = view->m_treePanel->FavoritePane();
            if (pane->isHidden())
                ClickSkinButton(view->m_treeTabs[1]);
            EXPECT_TRUE(WaitUntil([&] { return pane->FindNode(kFavorite, -1, 0) != nullptr; })) << "the favourite is listed";
            if (HTREEITEM node = pane->FindNode(kFavorite, -1, 0)) {
                // Nothing shown since the login (the stored DVR is away): the
                // first choice brings back the user's stored mode. A stored
                // Playback works on a DVR: the first one logged in (if any)
                // is chosen in place of the favourite, and Open File asks for
                // its recording.
                const bool storedPlayback = view->m_functionMode == -1 && modeAtLogin == 1;
                const int firstLoggedIn = NodeLoggedIn(kA) ? kA : NodeLoggedIn(kB) ? kB : -1;
                const int dialogs = openFileDialogs;
                ClickTreeItem(pane->Tree(), node, Qt::LeftButton, true);
                if (storedPlayback) {
                    EXPECT_TRUE(WaitUntil([&] { return openFileDialogs == dialogs + 1 && view->m_functionMode == 1; }))
                        << "the stored Playback is not brought back with Open File: " << DescribedInFull();
                    const TreeItemData* chosen = SelectedNode();
                    EXPECT_TRUE(firstLoggedIn < 0 ? !chosen : chosen && chosen->IsDvr() && int(chosen->index) == firstLoggedIn)
                        << "Playback works on the first DVR logged in (" << firstLoggedIn << "): " << DescribedInFull();
                } else {
                    EXPECT_EQ(SelectedNode(), pane->Tree().GetNodeRecord(node)) << "the favourite is chosen";
                }
            }
            break;
        }
        case Step::EventListPlay: {
            const int played = PlayAnnouncedEventFromTheList();
            EXPECT_GE(played, 0) << "no announced event of a logged-in DVR is listed";
            if (played >= 0) {
                EXPECT_TRUE(WaitUntil([&] {
                    return view->m_functionMode == 1 && view->m_playbackSession == Session(played) && view->m_playState >= 0;
                }, 30000)) << "the event's recording opens";
            }
            break;
        }
        case Step::SetupOk:
        {
            NoteStoredModeRead(view->m_userIndex);
            const int opened = setupDialogs;
            acceptSetup = true;
            view->OnSetupButton();
            acceptSetup = false;
            EXPECT_EQ(setupDialogs, opened + 1) << "Setup opens";
            // Until the trees are back nothing is chosen: no tab offers the
            // E-Map Screen of a favourite let go.
            EXPECT_TRUE(!view->m_panelTabs[1].isEnabled() ||
                        (view->m_functionMode == 0 && SelectedNode() && SelectedNode()->IsFavorite()))
                << "the E-Map Screen tab is offered with no favourite chosen in Live View: " << DescribedInFull();
            storedDue = true;
            awaited = -1;
            // A Manager's accepted setup makes the trees anew and logs every
            // DVR in, one logged out by hand too: waited for here, or its
            // login would land in the middle of a later step.
            if (view->m_userRights & CKUVView::kUserLevelManager)
                handOut[0] = handOut[1] = false;
            EXPECT_NO_FATAL_FAILURE(WaitForPresentLoggedIn());
            break;
        }
        case Step::ClientRestart:
            frame.reset();
            view = nullptr;
            NoteStoredModeRead(kAlice);
            OpenMainWindow();
            EXPECT_TRUE(WaitUntil([&] { return view->m_loginState == 1 && view->m_sessions.size() == 2; }));
            SessionsMadeAgain();
            break;
        case Step::Wait:
            PumpFor(1000);
            break;
        case Step::ConfigOpen:
            ClickSkinButton(view->m_controlButtons[CKUVView::kConfigLoadSave]);
            EXPECT_NE(ConfigWindow(), nullptr) << "the Config Load/Save window opens";
            break;
        case Step::ConfigClose: {
            QPointer<QWidget> window = ConfigWindow();
            auto* close = ConfigWindowButton(CConfigLoadSaveDialog::kClose);
            ASSERT_NE(close, nullptr);
            QTest::mouseClick(close, Qt::LeftButton);
            // Its deletion waits for the loop a step may run in (a dialog's,
            // full screen's): taken here, as the outer loop would.
            EXPECT_TRUE(WaitUntil([&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return !window && !view->m_configLoadSaveWindow;
            })) << "the window goes";
            break;
        }
        case Step::RefuseA:
        case Step::RefuseB:
            Simulator(dvr).Live().SetRefusing(true);
            refusing[slot] = true;
            refused[slot] = true;
            askedAgain[slot] = false;
            break;
        case Step::AllowA:
        case Step::AllowB:
            Simulator(dvr).Live().SetRefusing(false);
            refusing[slot] = false;
            break;
        case Step::EMapPoint: {
            auto* page = dynamic_cast<CEMapViewPanel*>(view->EMapPage());
            const EMapPoint* point = MapPointOfALoggedInDvr();
            ASSERT_TRUE(page && point);
            const int pointDvr = point->dvrIndex;
            CEMapCanvas& canvas = page->Canvas();
            QTest::mouseClick(&canvas, Qt::LeftButton, {}, canvas.LabelRect(*point).center());
            PumpFor(20);
            EXPECT_TRUE(WaitUntil([&] {
                const auto* session = page->PreviewSession();
                return session && session->GetDvrIndex() == pointDvr;
            })) << "the point's camera is not previewed: " << DescribedInFull();
            ++mapPointsClicked;
            break;
        }
        case Step::ClientRestartAway: {
            const int chosen = ChosenLoggedInDvr();
            frame.reset();
            view = nullptr;
            EXPECT_TRUE(Simulator(chosen).StopHoldingPorts());
            switchedOff[Slot(chosen)] = true;
            NoteStoredModeRead(kAlice);
            OpenMainWindow();
            EXPECT_TRUE(WaitUntil([&] { return view->m_loginState == 1 && view->m_sessions.size() == 2; }));
            SessionsMadeAgain();
            break;
        }
        }
    }

    // The Config Load/Save window while it is open, and its buttons.
    QWidget* ConfigWindow() { return view->m_configLoadSaveWindow; }
    QPushButton* ConfigWindowButton(int id)
    {
        QWidget* window = ConfigWindow();
        if (!window)
            return nullptr;
        for (QPushButton* button : window->findChildren<QPushButton*>())
            if (GetControlId(button) == id)
                return button;
        return nullptr;
    }

    // On the E-Map Screen, a camera point of the shown favourite's map whose
    // DVR is logged in (the walk takes each in turn); null for none.
    const EMapPoint* MapPointOfALoggedInDvr()
    {
        auto* page = view->m_panelMode == 1 ? dynamic_cast<CEMapViewPanel*>(view->EMapPage()) : nullptr;
        if (!page || !page->isVisible() || !page->isEnabled())
            return nullptr;
        std::vector<const EMapPoint*> points;
        for (const EMapPoint& point : page->Canvas().m_points)
            if (point.kind == EMAP_CAMERA && NodeLoggedIn(point.dvrIndex) && !refused[Slot(point.dvrIndex)])
                points.push_back(&point);
        return points.empty() ? nullptr : points[std::size_t(mapPointsClicked) % points.size()];
    }

    // A DVR that refused live video is asked again once the operator shows
    // it again (or it logs in again) after it gives live video again, not
    // before the end of its retry pause, which grows with each refusal.
    void NoteShownAgain(Step step)
    {
        for (int dvr : {kA, kB}) {
            const int slot = Slot(dvr);
            if (!refused[slot] || refusing[slot] || askedAgain[slot])
                continue;
            bool again = false;
            switch (step) {
            case Step::LiveTab: case Step::Favorite: case Step::ClientRestart: case Step::ClientRestartAway: case Step::LoginAlice:
            case Step::LoginBob: case Step::UnlockOther: case Step::SetupOk:
                again = true;
                break;
            case Step::ShowA: case Step::ShowB: case Step::RestartA: case Step::RestartB: case Step::SwitchOnA: case Step::SwitchOnB:
            case Step::LoginA: case Step::LoginB:
                again = DvrOf(step) == dvr;
                break;
            default: break;
            }
            if (again) {
                askedAgain[slot] = true;
                askedAgainAt[slot] = std::chrono::steady_clock::now();
            }
        }
    }
    // The DVR's pictures need not be on screen: it refuses live video, or
    // refused it and has not been asked again.
    bool ExemptFromPictures(int dvr) { return refusing[Slot(dvr)] || (refused[Slot(dvr)] && !askedAgain[Slot(dvr)]); }

    // How soon a step's pictures are on screen: a DVR asked again after a
    // refusal streams by the end of its retry pause.
    int PicturesWithinMs()
    {
        using namespace std::chrono;
        const auto now = steady_clock::now();
        int within = kPicturesWithinMs;
        for (int slot : {0, 1})
            if (refused[slot] && askedAgain[slot]) {
                const auto due = askedAgainAt[slot] + milliseconds(CAppDvrSession::kLiveRetryLongestMs + kPicturesWithinMs);
                if (due <= now)
                    refused[slot] = false;
                else
                    within = std::max(within, int(duration_cast<milliseconds>(due - now).count()));
            }
        return within;
    }

    // Live View is on screen (or lies under the lock): the view's panes,
    // not a page or Open File; an event's live view shows its DVR's
    // cameras there.
    bool LiveViewOnScreen()
    {
        if (view->m_openFileDialog)
            return false;
        if (view->m_eventViewActive)
            return true;
        // Full screen shows live video whatever the view's mode.
        if (FullScreenShown())
            return true;
        return view->m_loginState == 1 ? view->m_functionMode == 0 : view->m_loginState == 2 && lockedMode == 0;
    }
    // Play is on; a lock greys the button (no check shown) and leaves live
    // video as it was, save that a chosen DVR, or a DVR of the chosen
    // favourite, which was away at the lock plays again when it is back
    // unless the operator had paused (as it does unlocked; a chosen DVR's
    // loss forgets the pause).
    bool Playing()
    {
        // An event's live view plays whatever Play/Pause says.
        if (view->m_eventViewActive)
            return true;
        if (view->m_loginState != 2)
            return view->m_btnPlayPause.GetCheck() != 0;
        const TreeItemData* node = SelectedNode();
        const bool favouriteBack = node && node->IsFavorite() && (NodeLoggedIn(kA) || NodeLoggedIn(kB));
        return playingAtLock || (!paused && (ChosenLoggedInDvr() >= 0 || favouriteBack));
    }

    // A pane of a logged-in DVR shows its pictures drawn since the check
    // began; a pane of a DVR that is away shows none.
    bool PaneHolds(CVideoPane& pane, Freshness& freshness, bool playing, std::string* why)
    {
        const auto* session = static_cast<const CAppDvrSession*>(pane.GetSession());
        if (!session)
            return true;
        const int dvr = session->GetDvrIndex();
        if (ExemptFromPictures(dvr))
            return true;  // its panes say it refuses
        if (NodeLoggedIn(dvr)) {
            if (playing && !ShowsFreshPicture(pane, freshness)) {
                *why = "a pane of DVR " + std::to_string(dvr) + " shows no picture drawn since the step";
                return false;
            }
        } else if (IsTestPicture(ShownPicture(pane))) {
            *why = "a pane of DVR " + std::to_string(dvr) + ", away, still shows a picture";
            return false;
        }
        return true;
    }

    // The chosen favourite has a camera of a DVR logged in that gives live
    // video: Live View has something to show.
    bool FavouriteCamerasAvailable()
    {
        const TreeItemData* node = SelectedNode();
        if (!node || !node->IsFavorite() || view->m_availableMask == 0)
            return false;
        for (int dvr : {kA, kB})
            if (NodeLoggedIn(dvr) && !ExemptFromPictures(dvr))
                return true;
        return false;
    }

    // Every DVR logged in is asked for exactly its cameras on screen; with
    // a logged-in DVR chosen Play is on (unless the operator paused) and
    // every placed pane is the chosen DVR's; every pane shows what
    // PaneHolds asks, the rotation screen's too.
    bool LiveViewHolds(Freshness& freshness, std::string* why)
    {
        const bool playing = Playing();
        for (int dvr : {kA, kB})
            if (NodeLoggedIn(dvr) && !ExemptFromPictures(dvr) && AskedCameras(dvr) != ShownCameras(dvr, playing)) {
                *why = "DVR " + std::to_string(dvr) + " is not asked for the cameras on screen";
                return false;
            }
        for (int screen = 0; screen < 3; ++screen)
            if (CMonitorWindow* window = view->RotationScreen(screen); window && window->isVisible())
                for (int p : PlacedMonitorPanes(*window))
                    if (!PaneHolds(window->Pane(p), freshness, true, why)) {
                        *why += " (rotation screen)";
                        return false;
                    }
        if (CVideoPane* preview = MapPreview(); preview && !PaneHolds(*preview, freshness, true, why)) {
            *why += " (the map's preview)";
            return false;
        }
        if (view->m_panelMode != 0)
            return true;
        const int chosen = ChosenLoggedInDvr();
        if (chosen >= 0 && !playing && !paused) {
            *why = "Play is off, and the operator did not pause";
            return false;
        }
        const std::vector<int> placed = PlacedPanes(*view);
        if ((chosen >= 0 && playing) || FullScreenShown() || (playing && FavouriteCamerasAvailable())) {
            if (placed.empty()) {
                *why = "no pane is placed";
                return false;
            }
        }
        for (int p : placed) {
            if (chosen >= 0 && view->m_panes[p].GetSession() != Session(chosen)) {
                *why = "pane " + std::to_string(p) + " is not the chosen DVR's";
                return false;
            }
            if (!PaneHolds(view->m_panes[p], freshness, playing, why))
                return false;
        }
        return true;
    }

    // Every control of the view (buttons, tabs, sliders, panes, the tree
    // panel, and those of a page over the panes) that is not greyed, but
    // About, Minimize, Exit and Login/Logout.
    std::string ControlsNotLocked()
    {
        const std::set<const QWidget*> free = {&view->m_btnAbout, &view->m_btnMinimize, &view->m_btnExit, &view->m_btnLogin};
        std::string names;
        if (view->m_treePanelWindow && view->m_treePanelWindow->isEnabled())
            names += " tree panel";
        for (QWidget* widget : view->findChildren<QWidget*>()) {
            if (free.count(widget) || !widget->isEnabled() || !widget->isVisible())
                continue;
            if (const auto* button = dynamic_cast<const CSkinButtonBase*>(widget))
                names += " button " + std::to_string(button->GetID());
            else if (dynamic_cast<const CSkinSliderCtrl*>(widget))
                names += " slider";
            else if (const auto* pane = dynamic_cast<const CVideoPane*>(widget))
                names += " pane " + std::to_string(pane->GetID());
        }
        return names;
    }

    // What a stranger's input on the locked console could change: the
    // view's mode, layout and choice, the pages and windows open, the
    // rotation screens and their bars, and the user's stored view.
    std::string LockedViewState()
    {
        const TreeItemData* node = SelectedNode();
        std::string text = "mode " + std::to_string(view->m_functionMode) + ", panel " + std::to_string(view->m_panelMode) +
                           ", level " + std::to_string(view->m_splitLevelIndex) + ", play " +
                           std::to_string(view->m_btnPlayPause.GetCheck()) + ", chosen " +
                           (node ? std::to_string(node->index) + "/" + std::to_string(node->kind & ~kNodeStateMask) : std::string("none")) + ", panes";
        for (int p : PlacedPanes(*view)) {
            const auto* session = static_cast<const CAppDvrSession*>(view->m_panes[p].GetSession());
            text += " " + std::to_string(p) + ":" + (session ? std::to_string(session->GetDvrIndex()) : std::string("-")) + "/" +
                    std::to_string(view->m_panes[p].GetChannel());
        }
        if (view->m_openPage)
            text += std::string(", page ") + view->m_openPage->metaObject()->className();
        for (int screen = 0; screen < 3; ++screen)
            if (CMonitorWindow* window = view->RotationScreen(screen)) {
                text += ", rotation screen " + std::to_string(screen);
                if (CFullScreenBar* bar = window->Bar())
                    text += std::string(bar->IsPaused() ? " paused" : "") + " at " + std::to_string(bar->Selection());
            }
        const StoredView stored = StoredViewOf(view->m_userIndex);
        text += ", stored " + std::to_string(stored.dvr) + "/" + std::to_string(stored.mode) + "; windows:";
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible())
                text += std::string(" ") + window->metaObject()->className() + " \"" + window->windowTitle().toStdString() + "\"";
        return text;
    }

    // What the DVR was asked that a control can cause: every command but
    // the keep-alives, the status requests and the pages of the log
    // downloads the program schedules by itself, and the cameras it streams.
    std::string AskedOf(int dvr)
    {
        // Each ask counts, the live port and the stream mask too: a DVR that
        // refused live video is asked again only when cameras of it are
        // wanted (and never while its retry pause runs, which the check
        // waits out first), and the stream mask goes again only with a live
        // connection that comes up, which a live port asked for before it.
        // Of the live sound's camera, which the program sends again every
        // few seconds while it is quiet, the last one counts: a stranger who
        // chose another sound changes what was last sent.
        // A recording that plays on asks for its pictures at its own pace;
        // a stranger's hand on it would show in the other commands (open,
        // stop, find) or in the view.
        std::map<WORD, int> counts;
        std::map<WORD, std::vector<BYTE>> last;
        for (const CDvrSimulator::Packet& packet : Simulator(dvr).Received()) {
            if (packet.command == CMD_AUDIO_CHANNEL)
                last[packet.command] = packet.payload;
            else if (packet.command != CMD_KEEP_ALIVE && packet.command != CMD_STATUS_RECORD && packet.command != CMD_LOG_PAGE &&
                     packet.command != CMD_LOG_PAGE_EXT && packet.command != CMD_PLAYBACK_DATA)
                ++counts[packet.command];
        }
        char line[32];
        std::string text;
        for (const auto& [command, count] : counts) {
            std::snprintf(line, sizeof line, " %04X x%d", unsigned(command), count);
            text += line;
        }
        for (const auto& [command, payload] : last) {
            std::snprintf(line, sizeof line, " %04X last", unsigned(command));
            text += line;
            for (BYTE b : payload) {
                std::snprintf(line, sizeof line, " %02X", unsigned(b));
                text += line;
            }
        }
        std::snprintf(line, sizeof line, ", cameras %04X", unsigned(AskedCameras(dvr)));
        return text + line;
    }

    // A stranger at the locked console: every control that shows and takes
    // input in every window of the program, but About, Minimize, Exit and
    // Login/Logout, clicked, double-clicked and right-clicked, with Enter
    // and a letter typed to it; the items of every list and tree too. A
    // window or menu that opens meanwhile is closed again; what opened.
    std::string StrangersHand()
    {
        const std::set<const QWidget*> free = {&view->m_btnAbout, &view->m_btnMinimize, &view->m_btnExit, &view->m_btnLogin};
        std::set<const QWidget*> shown;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible())
                shown.insert(window);
        std::string opened;
        auto closeOpened = [&] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (!window->isVisible() || shown.count(window))
                    continue;
                opened += std::string(" ") + window->metaObject()->className() + " \"" + window->windowTitle().toStdString() + "\"";
                if (auto* dialog = qobject_cast<QDialog*>(window))
                    dialog->reject();
                window->close();
            }
        };
        // A window that runs its own loop is closed from inside it.
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, view, closeOpened);
        watch.start();
        std::vector<QPointer<QWidget>> controls;
        for (const QWidget* window : shown)
            for (QWidget* widget : window->findChildren<QWidget*>())
                controls.emplace_back(widget);
        auto takes = [&](QWidget* widget) {
            return widget && widget->isVisible() && widget->isEnabled() && !free.count(widget) && shown.count(widget->window());
        };
        auto hand = [&](QWidget* widget, QPoint at, bool keys) {
            for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
                if (!takes(widget))
                    return;
                QTest::mouseClick(widget, button, {}, at);
                closeOpened();
            }
            if (takes(widget))
                QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
            closeOpened();
            if (keys)
                for (Qt::Key key : {Qt::Key_Return, Qt::Key_A})
                    if (takes(widget)) {
                        QTest::keyClick(widget, key);
                        closeOpened();
                    }
        };
        auto insideAList = [](const QWidget* widget) {
            for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
                if (dynamic_cast<const CTreeCtrl*>(up) || qobject_cast<const QAbstractItemView*>(up))
                    return true;
            return false;
        };
        for (const QPointer<QWidget>& widget : controls) {
            if (!takes(widget) || insideAList(widget))
                continue;
            if (auto* tree = dynamic_cast<CTreeCtrl*>(widget.data())) {
                std::vector<QPoint> items;
                for (HTREEITEM item = tree->GetFirstVisibleItem(); item && items.size() < 40; item = tree->GetNextVisibleItem(item)) {
                    QRect r;
                    if (tree->GetItemRect(item, &r, TRUE) && tree->viewport()->rect().contains(r.center()))
                        items.push_back(r.center());
                }
                for (QPoint at : items)
                    hand(tree->viewport(), at, true);
            } else if (auto* list = qobject_cast<QAbstractItemView*>(widget.data())) {
                std::vector<QPoint> items;
                for (int y = 1; y < list->viewport()->height() && items.size() < 40; y += 8) {
                    const QModelIndex index = list->indexAt(QPoint(list->viewport()->width() / 2, y));
                    if (index.isValid() && (items.empty() || list->visualRect(index).center() != items.back()))
                        items.push_back(list->visualRect(index).center());
                }
                for (QPoint at : items)
                    hand(list->viewport(), at, true);
            } else if (std::none_of(widget->children().begin(), widget->children().end(), [](const QObject* child) {
                           return child->isWidgetType() && static_cast<const QWidget*>(child)->isVisible();
                       })) {
                hand(widget, widget->rect().center(), true);
            }
        }
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        closeOpened();
        watch.stop();
        return opened;
    }

    // What the program still does by itself, for each DVR: a login under
    // way (a DVR shown or an accepted setup asks for one); a live connection
    // started and not yet up (the login's, or one a DVR's return or the
    // view's cameras opened: its port announced and its stream mask sent),
    // or asked of a DVR that refuses and not yet refused; a retry of a live
    // connection lost or refused waiting for its pause; a login again after a loss
    // waiting for its pause while the DVR is on; the configuration or the
    // recorded-file list or a recording's index asked for with parts still to come (a round trip
    // reaches the DVR, but the answers before its own may still be on
    // their way back, with the next ask they bring). A live connection closed (Control on
    // another DVR, a DVR nothing is shown of) stays closed until cameras are
    // wanted, which a stranger's hand would show in what the DVR is asked.
    std::string OwnWorkUnderWay()
    {
        std::string text;
        for (int dvr : {kA, kB}) {
            CAppDvrSession* session = Session(dvr);
            if (!session)
                continue;
            const std::string name = " DVR " + std::to_string(dvr);
            if (session->IsConnecting())
                text += name + " logs in;";
            else if (session->IsReconnectArmed() && !switchedOff[Slot(dvr)] && !handOut[Slot(dvr)])
                text += name + " logs in again after its pause;";
            if (!NodeLoggedIn(dvr))
                continue;
            if (session->IsConfigReadUnderWay())
                text += name + " sends its configuration;";
            if (session->IsFileListPending())
                text += name + " sends its file list;";
            if (session->IsIndexReadUnderWay())
                text += name + " sends the index of a recording;";
            const DWORD flags = session->GetStateFlags();
            if ((flags & DSF_LIVE_STARTED) && !(flags & DSF_LIVE_CONNECTED))
                text += name + (refusing[Slot(dvr)] ? " is asked for its live video;" : " connects its live video;");
            // After a refusal the pause's end asks the DVR again when cameras
            // were wanted during it: a stranger's hand during the pause would
            // show only then. Waited out, any ask of the DVR while the hand
            // is at work is the hand's.
            if (session->IsLiveRetryArmed())
                text += name + (refusing[Slot(dvr)] ? " waits out its refusal's pause;" : " waits to open its live video again;");
        }
        return text;
    }

    // A rotation screen runs its countdown on a point it could not show
    // (its DVR away, its cameras not there): it tries again each second.
    bool RotationTriesAgain()
    {
        for (int screen = 0; screen < 3; ++screen)
            if (CMonitorWindow* window = view->RotationScreen(screen); window && window->Bar()) {
                const CFullScreenBar& bar = *window->Bar();
                if (bar.IsCountdownRunning() && !bar.IsPaused() && bar.SecondsLeft() <= 1)
                    return true;
            }
        return false;
    }

    // Locked, a stranger tries every control (see StrangersHand): nothing
    // comes of it, neither on the view, nor on the DVRs, nor a window.
    void StrangerTriesTheLock(const std::string& after)
    {
        // What the step still brings (a DVR's return: its reads, its log,
        // its streams and layout) and what the program does on its own
        // schedule come first: the view and the DVRs stay as they are over a
        // round trip to each DVR, and the program's own work under way is
        // done (see OwnWorkUnderWay). A rotation screen that waits for its
        // point's cameras tries again each second: then the round trip
        // spans one of its tries.
        std::string state, asked[2];
        auto observed = [&] { return LockedViewState() + AskedOf(kA) + AskedOf(kB); };
        std::string lastBefore, lastAfter;
        const bool settled = WaitUntil([&] {
            lastBefore = observed();
            const auto began = std::chrono::steady_clock::now();
            for (int dvr : {kA, kB})
                AllSentReached(dvr);
            if (RotationTriesAgain())
                WaitUntil([&] { return std::chrono::steady_clock::now() - began > std::chrono::milliseconds(1200); });
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            lastAfter = observed();
            return OwnWorkUnderWay().empty() && lastAfter == lastBefore;
            // A refusing DVR asked again during the wait (its cameras wanted
            // meanwhile, a DVR's return) starts a pause of its own, twice as
            // long as the one before, up to the longest.
        }, 2 * CAppDvrSession::kLiveRetryLongestMs + 15000);
        EXPECT_TRUE(settled) << "the view and the DVRs do not settle, " << after << ": " << DescribedInFull()
                             << "; still under way:" << OwnWorkUnderWay() << "\nbefore a round trip: "
                             << lastBefore << "\nafter it:            " << lastAfter;
        state = LockedViewState();
        asked[0] = AskedOf(kA);
        asked[1] = AskedOf(kB);
        // A rotation's countdown only goes down while the stranger's hand
        // lasts shorter than its point's time left: its Next, Previous or a
        // point chosen in its list start a point's time again, and show the
        // same point again when there is one.
        int secondsLeft[3] = {-1, -1, -1};
        for (int screen = 0; screen < 3; ++screen)
            if (CMonitorWindow* window = view->RotationScreen(screen); window && window->Bar() && window->Bar()->IsCountdownRunning() &&
                                                                      !window->Bar()->IsPaused())
                secondsLeft[screen] = window->Bar()->SecondsLeft();
        const auto handBegan = std::chrono::steady_clock::now();
        const std::string opened = StrangersHand();
        for (int dvr : {kA, kB})
            ASSERT_NO_FATAL_FAILURE(AllSentReached(dvr));
        const auto handSeconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - handBegan).count();
        for (int screen = 0; screen < 3; ++screen)
            if (CMonitorWindow* window = view->RotationScreen(screen); window && window->Bar() && secondsLeft[screen] > handSeconds + 2) {
                EXPECT_LE(window->Bar()->SecondsLeft(), secondsLeft[screen])
                    << "a stranger's input on the locked console started the rotation's point again, " << after << ": " << DescribedInFull();
            }
        EXPECT_EQ(opened, "") << "a stranger's input on the locked console opened windows, " << after << ": " << DescribedInFull();
        EXPECT_EQ(LockedViewState(), state) << "a stranger's input on the locked console changed the view, " << after << ": "
                                            << DescribedInFull();
        for (int dvr : {kA, kB})
            EXPECT_EQ(AskedOf(dvr), asked[Slot(dvr)]) << "a stranger's input on the locked console reached DVR " << dvr << ", " << after
                                                      << ": " << DescribedInFull();
    }

    // After an unlock: the tab of the view's mode lit and no other (while
    // the view still waits for its DVRs, any), and the Event Information
    // tab only in Event mode.
    std::string TabsNotOfTheMode()
    {
        std::string text;
        const int mode = view->m_functionMode;
        for (int k = 0; k < 4 && mode >= 0; ++k)
            if ((view->m_functionTabs[k].GetCheck() != 0) != (k == mode))
                text += " function tab " + std::to_string(k) + (k == mode ? " not lit" : " lit");
        if (mode != 3 && view->m_panelTabs[2].isEnabled())
            text += " Event Information enabled";
        return text.empty() ? text : "mode " + std::to_string(mode) + ":" + text;
    }

    // The user's stored view: its DVR (-1: none, or a favourite) and mode.
    struct StoredView {
        int dvr = -1;
        int mode = -1;
    };
    StoredView StoredViewOf(int user)
    {
        CUserModeTable table;
        LONG rows = 0;
        if (FAILED(table.Open(user, QStringLiteral("SELECT * FROM %1 WHERE USER_IDX = ?").arg(QLatin1String(USER_MODE_TABLE)), false,
                              DbParams{user})) ||
            FAILED(table.CountSelected(rows)) || rows == 0)
            return {};
        return {table.m_DvrFavType == 0 ? int(table.m_DvrFavIdx) : -1, table.m_FuncMode};
    }
    // A login (an unlock by another user, a start, Setup OK) reads the
    // user's stored view as it is now: its mode comes back with the first
    // choice when nothing was shown since.
    void NoteStoredModeRead(int user) { modeAtLogin = StoredViewOf(user).mode; }

    // The checks after a step (see the top of the file).
    void CheckAfter(Step step)
    {
        if (!view)
            return;
        const std::string after = std::string("after ") + StepName(step) + (fullScreenDepth ? " in full screen" : "");
        if (view->m_loginState == 2) {
            EXPECT_EQ(ControlsNotLocked(), "") << "locked, " << after << ": " << DescribedInFull();
        }
        if (storedDue && view->m_loginState == 1) {
            // Chosen; in a stored Live View, laid out with its pictures.
            storedDue = false;
            const StoredView stored = StoredViewOf(view->m_userIndex);
            if (stored.dvr >= 0 && NodeLoggedIn(stored.dvr)) {
                Freshness freshness;
                std::string why;
                EXPECT_TRUE(WaitUntil([&] {
                    return Shows(stored.dvr) && (stored.mode != 0 || (LiveViewOnScreen() && !PlacedPanes(*view).empty() &&
                                                                      LiveViewHolds(freshness, &why)));
                }, PicturesWithinMs())) << "the stored DVR " << stored.dvr << " is not shown " << after << ": " << why << "; "
                                       << DescribedInFull();
            }
        }
        // The DVR chosen when it went away is chosen again when it is back,
        // unless something else was chosen meanwhile.
        if (awaited >= 0 && SelectedNode() && !(SelectedNode()->IsDvr() && int(SelectedNode()->index) == awaited))
            awaited = -1;
        if (awaited >= 0 && NodeLoggedIn(awaited) && LiveViewOnScreen() && view->m_panelMode == 0) {
            const int back = awaited;
            awaited = -1;
            EXPECT_TRUE(WaitUntil([&] { return Shows(back); }, kPicturesWithinMs))
                << "DVR " << back << ", shown when it went away, is not shown again " << after << ": " << DescribedInFull();
        }
        if ((step == Step::UnlockSame || step == Step::UnlockOther) && view->m_loginState == 1) {
            EXPECT_EQ(TabsNotOfTheMode(), "") << after << ": " << DescribedInFull();
        }
        if (LiveViewOnScreen()) {
            Freshness freshness;
            std::string why;
            EXPECT_TRUE(WaitUntil([&] { return LiveViewHolds(freshness, &why); }, PicturesWithinMs()))
                << after << ": " << why << "; " << DescribedInFull();
        }
        // Again once the pictures are back: what a DVR's return enables
        // comes with them.
        if (view->m_loginState == 2) {
            EXPECT_EQ(ControlsNotLocked(), "") << "locked, " << after << ", pictures back: " << DescribedInFull();
            if (!HasFailure())
                StrangerTriesTheLock("locked, " + after);
        }
    }

    std::string DescribedInFull()
    {
        std::string text = TwoDvrRoadTest::DescribedInFull();
        text += "; user " + std::to_string(view->m_userIndex) + ", login state " + std::to_string(view->m_loginState) + ", panel " +
                std::to_string(view->m_panelMode);
        if (FullScreenShown())
            text += ", full screen";
        if (paused)
            text += ", paused by the operator";
        if (view->m_loginState == 2)
            text += playingAtLock ? ", playing at the lock" : ", not playing at the lock";
        if (awaited >= 0)
            text += ", awaits DVR " + std::to_string(awaited);
        return text;
    }

    // The steps from the walk's source, each checked, until the source
    // ends, something fails, or (inside full screen) full screen closed.
    bool RunSteps()
    {
        Step step;
        while (nextStep(step)) {
            walked.push_back(step);
            if (!TakeStep(step))
                return false;
            if (fullScreenDepth > 0 && !FullScreenShown())
                return true;
        }
        return true;
    }

    // Starts the program and carries out the steps, checking after each; a
    // failure names the step and everything before it.
    void Walk(const Sequence& sequence)
    {
        ASSERT_NO_FATAL_FAILURE(Start(sequence.storedMode));
        storedMode = sequence.storedMode;
        CheckAfter(Step::ClientRestart);
        std::size_t next = 0;
        nextStep = [&](Step& step) {
            if (next == sequence.steps.size())
                return false;
            step = sequence.steps[next++];
            return true;
        };
        if (HasFailure() || !RunSteps() || HasFailure())
            return;
        if (sequence.shownAtEnd >= 0) {
            Freshness freshness;
            std::string why;
            EXPECT_TRUE(WaitUntil([&] {
                return Shows(sequence.shownAtEnd) && ChosenLoggedInDvr() >= 0 && LiveViewOnScreen() && LiveViewHolds(freshness, &why) &&
                       (sequence.panesAtEnd.empty() || PlacedPanes(*view) == sequence.panesAtEnd);
            }, PicturesWithinMs())) << "DVR " << sequence.shownAtEnd << " is not shown with its pictures: " << why << "; " << DescribedInFull();
        }
    }

    // One step and the checks after it; false once something failed.
    bool TakeStep(Step step)
    {
        const std::string where = "step " + std::to_string(walked.size()) + " (" + StepName(step) + ") of " + AsRow(storedMode, walked);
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
        SetShortReconnect();
        // Told before it is taken: a crash leaves the steps that led to it.
        const bool possible = Possible(step);
        std::printf("walk step %zu: %s%s\n", walked.size(), StepName(step), possible ? "" : " (not possible: skipped)");
        std::fflush(stdout);
        if (!possible) {
            ++skipped;
            return true;
        }
        ++taken;
        {
            SCOPED_TRACE(where);
            Perform(step);
            // Full screen is checked from inside, and once it has closed by
            // the step that opened it, after the last step taken there.
            NoteShownAgain(step);
            if (!HasFailure() && view && step != Step::FullScreenClose)
                CheckAfter(walked.back());
            // Nothing was asked of a locked console, neither by the step nor
            // by a stranger's hand after it.
            const std::string lockedAsks = walkPrompt->LockedAsksFrom(asksChecked);
            asksChecked = walkPrompt->AskCount();
            EXPECT_EQ(lockedAsks, "") << "the program asked the locked console: " << (view ? DescribedInFull() : std::string());
        }
        if (!view)
            ADD_FAILURE() << "no view after " << where;
        return !HasFailure();
    }

    // A random walk of that many steps from the seed: each step drawn by
    // weight from the seed and the operator's reach alone, so that the same
    // seed gives the same steps on a busy machine; a step not possible in
    // the state the walk has reached is skipped, as a replay skips it.
    void RandomWalk(unsigned seed, int count)
    {
        std::mt19937 random(seed);
        storedMode = int(random() % 4);
        ASSERT_NO_FATAL_FAILURE(Start(storedMode));
        CheckAfter(Step::ClientRestart);
        int drawn = 0;
        nextStep = [&](Step& step) {
            if (drawn == count)
                return false;
            ++drawn;
            // Drawn among the steps within the operator's reach (the whole
            // view, or what a lock, full screen or a logout leave), which
            // the steps taken decide, not the machine's speed.
            const Reach reach = CurrentReach();
            unsigned total = 0;
            for (const StepInfo& info : kSteps)
                if (WithinReach(info.step, reach))
                    total += unsigned(info.weight);
            unsigned pick = unsigned(random() % total);
            step = kSteps[0].step;
            for (const StepInfo& info : kSteps) {
                if (!WithinReach(info.step, reach))
                    continue;
                if (pick < unsigned(info.weight)) {
                    step = info.step;
                    break;
                }
                pick -= unsigned(info.weight);
            }
            return true;
        };
        if (HasFailure() || !RunSteps() || HasFailure()) {
            ADD_FAILURE() << "seed " << seed << " failed; its steps as a row of the table of sequences:\n" << AsRow(storedMode, walked);
            return;
        }
        std::printf("walk of seed %u: %d steps (%d taken, %d skipped), stored mode %d\n", seed, count, taken, skipped, storedMode);
    }

    enum class OpenFileAnswer { Cancel, File, EventSearch };
    OpenFileAnswer openFileAnswer = OpenFileAnswer::Cancel;
    int openFileDialogs = 0;
    int setupDialogs = 0;
    bool acceptSetup = false;  // the Setup dialog's OK, for the step that asks for it
    std::shared_ptr<WalkPrompt> walkPrompt;
    std::size_t asksChecked = 0;  // the prompt's asks looked at after the steps so far

    // What the walk did that the checks need.
    int storedMode = 0;
    std::function<bool(Step&)> nextStep;
    std::vector<Step> walked;
    int taken = 0;
    int skipped = 0;
    WORD ports[2] = {};
    bool switchedOff[2] = {};
    bool handOut[2] = {};     // logged out from the tree's menu
    bool announced[2] = {};   // an event announced on the DVR's connection is listed
    bool paused = false;      // the operator's last Play/Pause paused
    bool storedDue = false;   // the stored DVR is to be chosen
    int awaited = -1;         // the DVR chosen when it went away, nothing chosen since
    int modeAtLogin = -1;     // the stored mode the last login read
    int lockedMode = -1;      // the function mode the lock was taken in
    bool playingAtLock = false;
    int fullScreenDepth = 0;  // the walk runs inside full screen's loop
    bool refusing[2] = {};    // the DVR refuses live video
    bool refused[2] = {};     // it refused, and its pictures may not be back yet
    bool askedAgain[2] = {};  // since it gives live video again, shown again (or logged in)
    std::chrono::steady_clock::time_point askedAgainAt[2] = {};
    int mapPointsClicked = 0;
    QTemporaryDir mapFolder;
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
    // The shown DVR away while other steps are taken, and back.
    {"TheShownDvrAwayWhileTheOperatorWorks", 0,
     {Step::SwitchOffA, Step::ShowB, Step::Split9, Step::ShowA, Step::Favorite, Step::SwitchOnA, Step::ShowA}, kA},
    // The user's lock and unlock in Live View, nothing else happening: the
    // tabs of Live View (the Event Information tab stayed enabled).
    {"LockAndUnlockBySameUser", 0, {Step::Lock, Step::Wait, Step::UnlockSame}, kA},
    // Full screen of the shown DVR, which goes away and comes back: its
    // panes show its pictures again, full screen still open (they stayed
    // dark: the return waited for the modal dialog to close).
    {"FullScreenOfADvrThatCameBack", 0, {Step::FullScreenOpen, Step::SwitchOffA, Step::Wait, Step::Wait, Step::Wait, Step::SwitchOnA, Step::FullScreenClose}, kA},
    // Locked, the shown DVR goes away and comes back: every control stays
    // greyed (its return enabled Control, the camera and Play/Pause
    // buttons); an unlock by the same or another user gives the tabs of
    // the mode.
    {"LockedWhileTheShownDvrCameBackThenUnlockBySameUser", 0,
     {Step::Lock, Step::SwitchOffA, Step::Wait, Step::SwitchOnA, Step::UnlockSame}, kA},
    {"LockedWhileTheShownDvrCameBackThenUnlockByOtherUser", 0,
     {Step::Lock, Step::SwitchOffA, Step::SwitchOnA, Step::UnlockOther}, kB},
    // Full screen of DVR 10, and DVR 11's event with its live view: once the
    // event's seconds are over, full screen shows DVR 10's cameras live again.
    {"FullScreenAfterTheOtherDvrsEvent", 0, {Step::FullScreenOpen, Step::EventB, Step::EventViewEnds, Step::Wait, Step::FullScreenClose},
     kA},
    // The event's own DVR: its cameras again, as full screen showed them.
    {"FullScreenAfterItsOwnDvrsEvent", 0, {Step::FullScreenOpen, Step::EventA, Step::EventViewEnds, Step::Wait, Step::FullScreenClose},
     kA},
    // Found by the soak (seed 401): full screen waiting for DVR 11, gone
    // in the middle of its event, then DVR 10's event; once over, the view
    // stayed in Event mode with no pane and Play off ("Play is off, and the
    // operator did not pause"): full screen kept nothing to go back to.
    // DVR 10 stays live until DVR 11 is back, which full screen shows then.
    {"FullScreenAwaitingADvrThenTheOtherDvrsEvent", 0,
     {Step::FullScreenOpen, Step::EventB, Step::SwitchOffB, Step::EventA, Step::EventViewEnds, Step::SwitchOnB}, kB},
    // Full screen of DVR 10, away when DVR 11's event ends: DVR 11 stays
    // live (it stayed in Event mode, "no pane is placed"), until DVR 10 is
    // back and shown again.
    {"FullScreenOfADvrAwayWhenTheOtherDvrsEventEnds", 0,
     {Step::FullScreenOpen, Step::EventB, Step::SwitchOffA, Step::EventViewEnds, Step::SwitchOnA}, kA},
    // Found by the soak (seed 703): full screen of DVR 10, which goes away
    // and comes back during DVR 11's event; once the event is over, DVR 10
    // was laid out again but asked for no camera ("DVR 10 is not asked for
    // the cameras on screen"): its camera nodes, gone with it, were not
    // loaded again. The favourite of both DVRs, whose layout is its own,
    // comes back the same way.
    {"FullScreenOfADvrThatCameBackDuringTheOtherDvrsEvent", 0,
     {Step::FullScreenOpen, Step::EventB, Step::SwitchOffA, Step::SwitchOnA, Step::EventViewEnds}, kA},
    {"FullScreenOfTheFavouriteWhoseDvrCameBackDuringAnEvent", 0,
     {Step::Favorite, Step::FullScreenOpen, Step::EventB, Step::SwitchOffA, Step::SwitchOnA, Step::EventViewEnds}},
    // The Live View tab over the E-Map Screen shows the View Screen with
    // its pictures, as the View Screen tab does.
    {"LiveViewTabOverTheEMapScreen", 0, {Step::Favorite, Step::EMapScreen, Step::LiveTab}},
    // Started into Event mode, where Play/Pause was never put down and
    // Live View never laid out: a double click on the other DVR takes the
    // view to Live View, which showed no pane with Play off.
    {"StartIntoEventThenTheOtherDvr", 3, {Step::ShowB}, kB},
    // Found by the soak (seed 204, with the lock left out of the walk): the
    // last start went into Event mode, where DVR 11 double-clicked gave Live
    // View with no pane and Play off (as in the row above).
    {"DarkLiveViewAfterRestartsWhileADvrWasAway", 1, {Step::ControlTab, Step::LoginA, Step::EventSearchPlay, Step::SwitchOffB,
     Step::PushA, Step::PlaybackOk, Step::ShowA, Step::LiveTab, Step::ClientRestart, Step::EventTab, Step::EventListPlay,
     Step::UserLogout, Step::LoginAlice, Step::UserLogout, Step::SwitchOnB, Step::SwitchOnB, Step::SwitchOnB, Step::SwitchOnB,
     Step::SwitchOffB, Step::LoginBob, Step::SwitchOnA, Step::LoginB, Step::EventA, Step::ShowA, Step::SwitchOnA,
     Step::EventListPlay, Step::EMapScreen, Step::SwitchOnA, Step::Split25, Step::SwitchOnA, Step::PlaybackCancel,
     Step::SwitchOnA, Step::SwitchOffA, Step::Split16, Step::EventViewEnds, Step::EventB, Step::EventA, Step::EventA,
     Step::EventListPlay, Step::RotationOn, Step::EventListPlay, Step::ControlTab, Step::PushB, Step::Split1, Step::RotationOn,
     Step::Split9, Step::SwitchOnB, Step::Camera2, Step::EventSearchPlay, Step::EventA, Step::LoginB, Step::LoginA, Step::ShowB,
     Step::PushA, Step::LoginA, Step::LogoutA, Step::PauseAndPlay, Step::FullScreen, Step::Favorite, Step::ClientRestart,
     Step::ControlTab, Step::ClientRestart, Step::LoginA, Step::SwitchOnA, Step::ShowA, Step::Split9, Step::ShowB}},
    // Found by the soak (seed 304): the shown DVR away when the lock is
    // taken, Play off while it is; back under the lock it plays again, as
    // it does unlocked (the walk expected Play to stay as it was at the
    // lock: "DVR 10 is not asked for the cameras on screen"). Paused by the
    // operator first, it plays again too: the pause went with the DVR, as
    // it does unlocked (the walk expected the pause kept: "DVR 10 is not
    // asked for the cameras on screen ... paused by the operator").
    {"LockedWhileTheShownDvrWasAwayThenItCameBack", 0, {Step::SwitchOffA, Step::Lock, Step::SwitchOnA}, kA},
    {"PausedAndLockedWhileTheShownDvrWasAwayThenItCameBack", 0, {Step::Pause, Step::SwitchOffA, Step::Lock, Step::SwitchOnA}, kA},
    // Found by the soak (seed 305): DVR 10 logged out from the tree's menu
    // while Live View had laid nothing out; its return, and later Alice's
    // login, restored a stored Live View of no camera: DVR 10 chosen with
    // Play on, no pane laid out and nothing asked.
    {"StoredLiveViewOfNoCameraAfterLogin", 1,
     {Step::ShowA, Step::Favorite, Step::SetupOk, Step::EMapScreen, Step::ControlTab, Step::EventTab, Step::LiveTab,
      Step::PlaybackCancel, Step::UserLogout, Step::LoginAlice, Step::Wait, Step::LogoutA, Step::ShowA, Step::SetupOk, Step::Lock,
      Step::EventB, Step::PushA, Step::UnlockOther, Step::Split4, Step::UserLogout, Step::LoginAlice}},
    // Found by the soak (seed 302): a second accepted setup, the caret left
    // on a DVR that is away. The fixture's screens of alice made a second
    // user row of her index, read back as no Manager after the first setup,
    // so the second one made nothing again and the caret stayed on DVR 10
    // ("the stored DVR 11 is not shown after SetupOk").
    {"SecondSetupWithTheCaretOnADvrThatIsAway", 0,
     {Step::SwitchOffA, Step::ShowB, Step::SetupOk, Step::ShowA, Step::SetupOk}, kB},
    // Found by the soak (seed 406): the E-Map page shown at the lock kept
    // its Scaling button and its preview enabled (" button 5453 pane 0"
    // after Lock); the lock held the view's own controls alone.
    {"LockedOverTheEMapPage", 0, {Step::Favorite, Step::EMapScreen, Step::Lock, Step::EventA, Step::UnlockSame}},
    // Found by the soak (seeds 701, 704): a Control page shown at the lock
    // kept its preview pane enabled (" pane 0" after Lock); so too an
    // Event Information page over the panes.
    {"LockedOverAControlPage", 0, {Step::ControlTab, Step::CameraPage, Step::Lock, Step::EventA, Step::UnlockSame, Step::LiveTab}},
    {"LockedOverTheEventInformationPage", 3, {Step::EventTab, Step::Lock, Step::EventB, Step::UnlockOther, Step::LiveTab}},
    // Found by the soak (seed 602): Play on the list's event of DVR 11 with
    // DVR 10 chosen, or with nothing chosen after DVR 10's logout, chooses
    // DVR 11 for its recording; the Control tab stayed greyed, so Control
    // opened no page of it ("Control shows a page of the DVR").
    {"ControlAfterPlayingTheOtherDvrsEventFromTheList", 1, {Step::EventB, Step::EventTab, Step::EventListPlay, Step::ControlTab}},
    {"ControlAfterPlayingAnEventFromTheListWithNothingChosen", 1,
     {Step::EventB, Step::LogoutA, Step::EventTab, Step::EventListPlay, Step::ControlTab}},
    // Found by the soak (seed 602): after a start into Playback, Play on the
    // list's event of DVR 11 chose it without its camera nodes, so Live View
    // (from Playback, or from its Control) laid its camera out but asked it
    // for nothing ("DVR 11 is not asked for the cameras on screen ... asked
    // 0000, on screen 0001" after LiveTab).
    {"LiveViewAfterPlayingTheOtherDvrsEventFromTheList", 1,
     {Step::EventB, Step::EventTab, Step::EventListPlay, Step::LiveTab}},
    {"LiveViewAfterControlOfTheDvrPlayedFromTheList", 1,
     {Step::EventB, Step::EventTab, Step::EventListPlay, Step::ControlTab, Step::LiveTab}},
    // Found by the soak (seed 606): the user's stored Playback, its DVR
    // away at the login, so nothing is shown; the favourite double-clicked
    // then brings the stored Playback back, which works on a DVR: DVR 11,
    // the first logged in, is chosen and Open File asks for its recording
    // (the walk expected the favourite: "the favourite is chosen"). The
    // second double-click shows the favourite live.
    {"FavouriteFirstAfterALoginIntoAStoredPlaybackOfADvrAway", 1,
     {Step::UserLogout, Step::SwitchOffA, Step::LoginAlice, Step::Favorite, Step::Favorite, Step::SwitchOnA}},
    // Found by the soak (seed 709): DVR 10 away, DVR 11's event shows DVR
    // 11, which then restarts (during its event or after it); back, it was
    // not shown again, Live View dark with nothing chosen ("DVR 11, shown
    // when it went away, is not shown again after RestartB"): the view
    // still awaited DVR 10 alone. The DVR on screen when it went is the one
    // awaited, so DVR 10's return leaves DVR 11 shown.
    {"TheOtherDvrsEventWhileTheShownDvrWasAwayThenItRestarts", 0, {Step::SwitchOffA, Step::EventB, Step::RestartB}, kB},
    {"TheOtherDvrsEventEndedWhileTheShownDvrWasAwayThenItRestarts", 0,
     {Step::SwitchOffA, Step::EventB, Step::EventViewEnds, Step::RestartB, Step::SwitchOnA}, kB},
    // Found by the soak (seed 710): a DVR of the shown favourite came back
    // under the E-Map Screen and was asked for the favourite's cameras of
    // it, which no pane showed ("DVR 11 is not asked for the cameras on
    // screen ... asked 000A, on screen 0000" after RestartB). They come
    // back with the View Screen.
    {"FavouritesDvrBackUnderTheEMapScreen", 0, {Step::Favorite, Step::EMapScreen, Step::RestartB}},
    {"FavouritesDvrBackUnderTheEMapScreenThenTheViewScreen", 0,
     {Step::Favorite, Step::EMapScreen, Step::RestartB, Step::ViewScreen}},
    // Found by the soak: the favourite shown with both its DVRs away, one
    // logged out by hand and the other switched off, and the lock taken
    // (Play off); the other back under the lock, the favourite played its
    // cameras as it does unlocked, where the walk expected Play to stay
    // as it was at the lock, save for a chosen DVR ("DVR 11 is not asked
    // for the cameras on screen ... asked 000A, on screen 000A").
    {"FavouriteLockedWhileItsDvrsWereAwayThenOneCameBack", 0,
     {Step::Favorite, Step::RotationOn, Step::SwitchOffB, Step::LogoutA, Step::Lock, Step::SwitchOnB}},
    // Found by the soak (seeds 2001, 2003): a DVR that refused live video
    // could not be switched off ("port ... cannot be held: Address already
    // in use"): the connections its refusal closed held the port.
    {"RestartOfADvrThatRefusedLive", 0, {Step::RefuseA, Step::RestartA, Step::AllowA, Step::ShowA}, kA},
    // Found by the soak (seed 3003): DVR 10's live connection closed by
    // its Control, DVR 11 shown and gone (Play off), then DVR 10's event:
    // its live view opened the connection again, whose arrival asked the
    // DVR for the cameras Play/Pause showed, none ("DVR 10 is not asked
    // for the cameras on screen ... asked 0000" after EventA).
    {"EventOfADvrWhoseLiveWasClosedWithPlayOff", 0,
     {Step::ControlTab, Step::SetupOk, Step::ShowB, Step::SwitchOffB, Step::EventA}},
    // Found by the soak (seed 3031): the favourite's DVRs logged out by hand
    // under the E-Map Screen, then the Live View tab: the buttons kept the
    // cameras counted before, so full screen opened with nothing to show
    // ("in full screen: no pane is placed" after FullScreenOpen).
    {"FavouritesDvrsLoggedOutUnderTheEMapScreenThenFullScreen", 0,
     {Step::Favorite, Step::EMapScreen, Step::LogoutA, Step::LogoutB, Step::LiveTab, Step::FullScreenOpen}},
    // Found by the soak (seed 4028): the favourite at 25 panes, then
    // Playback (on its first DVR, the Open File dialog cancelled) and the
    // Live View tab: the DVR was asked for its cameras with no pane laid
    // out ("DVR 10 is not asked for the cameras on screen ... level 0,
    // panes; DVR 10 logged in, asked 000F, on screen 0000" after LiveTab).
    {"FavouriteAt25PanesThenPlaybackCancelledThenLiveView", 0,
     {Step::Favorite, Step::Split25, Step::PlaybackCancel, Step::LiveTab}},
    // Found by the soak (seed 4049): the rotation screen's camera of a DVR
    // that refused live video at its login and gives it again; the Live
    // View tab asked only the shown DVR again ("DVR 11 is not asked for the
    // cameras on screen ... asked 0000, on screen 0002" after LiveTab).
    {"RotationScreenOfADvrThatRefusedLiveThenLiveView", 0,
     {Step::RotationOn, Step::SwitchOffB, Step::RefuseB, Step::SwitchOnB, Step::AllowB, Step::LiveTab}},
    // Found by the soak (seed 4036): DVR 11 shown, its event, the favourite
    // and the E-Map Screen, then DVR 11 from the tree: its kept layout came
    // back with no camera lent to its panes, so nothing was asked ("DVR 11
    // is not asked for the cameras on screen ... asked 0000, on screen
    // 000F" after ShowB).
    {"DvrShownFromTheEMapScreenAfterItsEventAndTheFavourite", 0,
     {Step::ShowB, Step::EventB, Step::Favorite, Step::ControlTab, Step::EMapScreen, Step::ShowB}, kB},
    // Found by the soak (seeds 5013, 8057, 8134, 8140): an accepted Setup
    // lost the log downloads still queued for the DVRs that stayed logged
    // in, so their event log never came ("the DVR's event log is taken in"
    // not within 30 s at EventSearchPlay).
    {"EventLogOfADvrThatStayedLoggedInThroughSetup", 3, {Step::SetupOk, Step::EventSearchPlay}},
    {"RotationScreenOfADvrThatRefusedLiveThenControlThenLiveView", 0,
     {Step::RotationOn, Step::SwitchOffB, Step::RefuseB, Step::SwitchOnB, Step::AllowB, Step::ControlTab, Step::LiveTab}},
    // Found by a fresh seed: started while both DVRs were away, the
    // favourite brought back the stored Playback on no DVR, which stored
    // Playback with nothing chosen; after a logout and a login the console
    // was locked with nothing shown, and DVR 10, the first DVR in, opened
    // Open File on it ("Open File opened on the locked console: selected
    // 10, mode 1" after SwitchOnA). The same after Setup OK or a new start
    // in place of the login, and with Playback on screen, nothing chosen,
    // at the lock; Open File waits for the unlock (the same user's).
    {"StoredPlaybackOfNoDvrLockedAfterALoginThenTheFirstDvrIn", 1,
     {Step::SwitchOffB, Step::ClientRestartAway, Step::Favorite, Step::UserLogout, Step::LoginAlice, Step::ControlTab, Step::Split1,
      Step::Lock, Step::SwitchOnA}},
    {"StoredPlaybackOfNoDvrLockedAfterSetupThenTheFirstDvrIn", 1,
     {Step::SwitchOffB, Step::ClientRestartAway, Step::Favorite, Step::SetupOk, Step::Lock, Step::SwitchOnA, Step::UnlockSame}},
    {"StoredPlaybackOfNoDvrLockedAfterAStartThenTheFirstDvrIn", 1,
     {Step::SwitchOffB, Step::ClientRestartAway, Step::Favorite, Step::ClientRestart, Step::Lock, Step::SwitchOnA, Step::UnlockOther}},
    {"PlaybackOfNoDvrLockedThenTheFirstDvrIn", 1,
     {Step::SwitchOffB, Step::ClientRestartAway, Step::Favorite, Step::UserLogout, Step::LoginAlice, Step::Favorite, Step::Lock,
      Step::SwitchOnA, Step::UnlockSame}},
    // Found by a fresh seed: the stored favourite with both its DVRs away
    // at the start (and at a Setup OK, which stores a Live View of no
    // camera), so Live View laid nothing out; DVR 10 back under the E-Map
    // Screen, then the Live View tab (or the View Screen tab, or the same
    // user's unlock and the Live View tab) applied the level of a view
    // never laid out to the stored cameras, none of them available: dark
    // ("in full screen: no pane is placed; selected -1, mode 0, play 1,
    // level 0, panes; DVR 10 logged in, asked 0000, on screen 0000" after
    // FullScreen).
    {"FavouriteNeverLaidOutThenItsDvrBackUnderTheEMapScreenThenLiveView", 0,
     {Step::Favorite, Step::SwitchOffB, Step::SwitchOffA, Step::ClientRestart, Step::EMapScreen, Step::SetupOk, Step::EMapScreen,
      Step::Wait, Step::SwitchOnA, Step::LiveTab, Step::FullScreen}},
    {"FavouriteNeverLaidOutThenItsDvrBackUnderTheEMapScreenThenTheViewScreen", 0,
     {Step::Favorite, Step::SwitchOffB, Step::SwitchOffA, Step::ClientRestart, Step::SetupOk, Step::EMapScreen, Step::SwitchOnA,
      Step::ViewScreen, Step::FullScreen}},
    {"FavouriteNeverLaidOutSinceALoginThenItsDvrBackUnderTheEMapScreen", 0,
     {Step::Favorite, Step::SwitchOffB, Step::SwitchOffA, Step::SetupOk, Step::UserLogout, Step::LoginAlice, Step::EMapScreen,
      Step::SwitchOnA, Step::LiveTab, Step::FullScreen}},
    {"FavouriteNeverLaidOutThenItsDvrBackUnderTheLockedEMapScreen", 0,
     {Step::Favorite, Step::SwitchOffB, Step::SwitchOffA, Step::ClientRestart, Step::SetupOk, Step::EMapScreen, Step::Lock,
      Step::SwitchOnA, Step::UnlockSame, Step::LiveTab, Step::FullScreen}},
    // Found while walking the orders of those steps: an accepted setup let
    // go of the favourite shown in Live View but left its E-Map Screen tab
    // enabled until the trees were back; clicked then (under load, before
    // the favourite was chosen again) it showed no page and the stored view
    // took the View Screen back ("the E-Map Screen tab is offered with no
    // favourite chosen in Live View" after SetupOk).
    {"EMapScreenTabAfterSetupOkOfTheFavourite", 0, {Step::Favorite, Step::SetupOk, Step::EMapScreen}},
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
    RandomWalk(GetParam(), 50);
}

INSTANTIATE_TEST_SUITE_P(Seeds, LiveWalkRandomTest, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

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

// The E-Map page shown when the operator locks: its buttons and its preview
// are held with the view's controls whatever the page asks of them
// meanwhile, and show what it asked last after the unlock; a page taken
// down and made again under the lock is held as well.
using LiveWalkLockedEMapTest = LiveWalkRoadTest;

TEST_F(LiveWalkLockedEMapTest, ThePagesControlsAreHeldAndComeBackAsAsked)
{
    ASSERT_NO_FATAL_FAILURE(Start(0));
    auto take = [&](Step step) {
        walked.push_back(step);
        return TakeStep(step);
    };
    for (Step step : {Step::Favorite, Step::EMapScreen})
        ASSERT_TRUE(take(step));
    for (const bool madeAgain : {false, true}) {
        SCOPED_TRACE(madeAgain ? "the page made again under the lock" : "the page kept");
        ASSERT_TRUE(take(Step::Lock));
        if (madeAgain) {
            view->SetPanelMode(0);
            view->SetPanelMode(1);
        }
        auto* page = dynamic_cast<CEMapViewPanel*>(view->EMapPage());
        ASSERT_NE(page, nullptr);
        CSkinButton& scaling = page->Button(CEMapViewPanel::kScalingButton);
        CSkinButton& previous = page->Button(CEMapViewPanel::kPreviousButton);
        CSkinButton& next = page->Button(CEMapViewPanel::kNextButton);
        // What the page asks while locked: the canvas's scale turned, and
        // Previous offered as after a link followed.
        const bool fit = scaling.GetCheck() == 0;
        page->OnScaleState(fit);
        previous.Enable(true);
        EXPECT_EQ(ControlsNotLocked(), "") << DescribedInFull();
        EXPECT_EQ(scaling.GetCheck() != 0, fit) << "the check asked under the lock";
        ASSERT_TRUE(take(Step::UnlockSame));
        EXPECT_TRUE(scaling.isEnabled() && previous.isEnabled() && page->Preview().isEnabled()) << "released";
        EXPECT_FALSE(next.isEnabled()) << "Next asked for no map";
        EXPECT_EQ(scaling.GetCheck() != 0, fit);
        previous.Enable(false);
    }
}

// After Setup OK the tree fills again from the loader's thread, a DVR at a
// time; the operator double-clicks DVR 11 once its node is there (found by
// the soak, seed 606: the double-click came before the node and the step
// failed on a missing node).
using LiveWalkTreeFillTest = LiveWalkRoadTest;

TEST_F(LiveWalkTreeFillTest, ADvrDoubleClickedAfterSetupOkWhileTheTreeFillsSlowly)
{
    struct SlowLoader {
        SlowLoader() { CFavoriteLoader::SetEntryPause(1000); }
        ~SlowLoader() { CFavoriteLoader::SetEntryPause(0); }
    } slow;
    Walk({"SlowTreeFill", 0, {Step::SwitchOffA, Step::SwitchOffB, Step::SetupOk, Step::ShowB, Step::SwitchOnB, Step::SwitchOnA}});
}

// The soak: KUV_WALK_SEED (1 when unset), KUV_WALK_STEPS (500 when unset).
using LiveWalkSoak = LiveWalkRoadTest;

TEST_F(LiveWalkSoak, DISABLED_LongWalk)
{
    const char* seed = std::getenv("KUV_WALK_SEED");
    const char* steps = std::getenv("KUV_WALK_STEPS");
    RandomWalk(seed ? unsigned(std::strtoul(seed, nullptr, 10)) : 1u, steps ? std::atoi(steps) : 500);
}

// A row a failing walk printed, replayed without pasting it into the table:
// KUV_WALK_ROW holds the row's text ({"Found", mode, {Step::..., ...}}).
TEST_F(LiveWalkSoak, DISABLED_ReplayRow)
{
    const char* row = std::getenv("KUV_WALK_ROW");
    ASSERT_NE(row, nullptr) << "KUV_WALK_ROW is not set";
    const std::string text(row);
    const std::size_t comma = text.find(',');
    ASSERT_NE(comma, std::string::npos) << "not a row: " << text;
    Sequence sequence{"Replayed", std::atoi(text.c_str() + comma + 1), {}};
    const std::string prefix = "Step::";
    for (std::size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at)) {
        at += prefix.size();
        const std::size_t end = text.find_first_of(",} ", at);
        const std::string name = text.substr(at, end - at);
        const auto info = std::find_if(std::begin(kSteps), std::end(kSteps), [&](const StepInfo& s) { return name == s.name; });
        ASSERT_NE(info, std::end(kSteps)) << "no step " << name;
        sequence.steps.push_back(info->step);
    }
    Walk(sequence);
}

}  // namespace
