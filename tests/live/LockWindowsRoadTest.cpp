// Every window of the program on a locked console, on the real main window
// with two DVRs of 16 cameras on loopback: alice watches DVR 10's cameras
// 5-8, opens a window (or holds the joystick, or uses a modal dialog, which
// takes the Login/Logout button away while it is open, and closes it) and
// locks. Then every visible
// enabled control of that window is clicked, double-clicked, right-clicked,
// turned with the wheel and given keys, as the window system delivers them
// to the widget under the point: neither DVR is asked for anything (the
// simulators' logs stay as they were, the cameras asked for stay the same),
// no dialog opens, the view, the window and alice's stored screens stay as
// they were. After alice unlocks, one click in the window reaches the DVR
// again.
#include "LiveWalkSupport.h"

#include "live/CFullScreenBar.h"
#include "live/CJoystickSource.h"
#include "live/CMonitorWindow.h"
#include "live/CPresetPopup.h"
#include "live/CPtzKeypadPopup.h"
#include "live/CRemoteControllerDialog.h"
#include "live/PtzMessages.h"
#include "controls/CPropertyListCtrl.h"
#include "remotesetup/CConfigLoadSaveDialog.h"
#include "setup/CDvrRegistrationPage.h"
#include "setup/CSetupTreePane.h"
#include "services/MonitorTable.h"
#include "remotesetup/CLogDownloadScheduler.h"
#include "platform/CPrompt.h"
#include "platform/CScriptedPrompt.h"
#include "platform/CShowHold.h"

#include <QContextMenuEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

#include <memory>
#include <mutex>
#include <string>

namespace {

constexpr int kShownDvr = 10;
constexpr int kSecondDvr = 11;

enum class LockedWindow { Main, ConfigLoadSave, RotationScreen, EventWindow, PresetPopup, KeypadPopup, RemoteController, SetupDialog, Joystick };

struct WindowRow {
    const char* name;
    LockedWindow window;
};

const WindowRow kWindowRows[] = {
    {"MainWindow", LockedWindow::Main},
    {"ConfigLoadSaveWindow", LockedWindow::ConfigLoadSave},
    {"RotationScreenAndItsBar", LockedWindow::RotationScreen},
    {"EventWindowOnTheSecondMonitor", LockedWindow::EventWindow},
    {"PresetPopup", LockedWindow::PresetPopup},
    {"PtzKeypadPopup", LockedWindow::KeypadPopup},
    {"RemoteControllerKeyThenClosed", LockedWindow::RemoteController},
    {"SetupAcceptedWithACellEditorOpen", LockedWindow::SetupDialog},
    {"Joystick", LockedWindow::Joystick},
};

class LockedConsoleStick : public CJoystickSource {
public:
    bool Read(JoystickState* out) override
    {
        *out = state;
        return true;
    }
    JoystickState state;
};

// What may not change while locked.
struct LockedConsoleState {
    int functionMode;
    int panelMode;
    int splitLevel;
    int selectedPane;
    int ptzFunction;
    int volume;
    std::vector<int> placed;
    const QWidget* page;
    WORD askedA;
    WORD askedB;
    std::vector<int> screens;  // the user's stored monitors and rotations
    int rotationSelection;
    bool rotationPaused;
    std::string window;  // what the row's window shows and holds
    bool operator==(const LockedConsoleState&) const = default;
};

// The node of that label, its parents opened on the way.
HTREEITEM FindOpening(CTreeCtrl& tree, HTREEITEM parent, const QString& label)
{
    for (HTREEITEM item = tree.GetChildItem(parent); item; item = tree.GetNextSiblingItem(item)) {
        if (tree.GetItemText(item) == label)
            return item;
        tree.Expand(item, TVE_EXPAND);
        if (HTREEITEM found = FindOpening(tree, item, label))
            return found;
    }
    return nullptr;
}

class LockedConsoleRoadTest : public TwoDvrRoadTest {
protected:
    void SetUp() override
    {
        TwoDvrRoadTest::SetUp();
        CLogDownloadScheduler::SetPassPeriod(100);
    }
    void TearDown() override
    {
        CLogDownloadScheduler::SetPassPeriod(0);
        CLoginDialog::SetScript(nullptr);
        CRemoteControllerDialog::SetScript(nullptr);
        CMonitorWindow::UseManualClock(false);
        MonitorTable.count = -1;
        if (view && view->m_configLoadSaveWindow)
            delete view->m_configLoadSaveWindow;
        if (view)
            view->m_joystickSource.reset();
        for (auto& sim : simulators)
            sim->SetLogSink(nullptr);
        TwoDvrRoadTest::TearDown();
    }

    void Start(const WindowRow& row)
    {
        if (row.window == LockedWindow::RotationScreen) {
            // Two cameras of DVR 11, long enough on screen not to step on.
            ASSERT_NO_FATAL_FAILURE(StoreRotationPoints(0, {{3, kSecondDvr, 2, 600}, {3, kSecondDvr, 3, 600}}));
            ASSERT_NO_FATAL_FAILURE(StoreUserScreensOf(1, 0, -1, -1, 0, -1, -1));
        }
        if (row.window == LockedWindow::EventWindow) {
            // DVR 10's motion shows its camera on the second monitor, until
            // the test's clock says its time is over.
            ASSERT_NO_FATAL_FAILURE(StoreMotionActions(QStringLiteral("001A2B"), 30));
            CMonitorWindow::UseManualClock(true);
            FillMonitorTable({{QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 740), QStringLiteral("LEFT")},
                              {QRect(1024, 0, 1280, 720), QRect(1024, 0, 1280, 720), QStringLiteral("RIGHT")}});
        }
        ASSERT_NO_FATAL_FAILURE(StartDvrs(kShownDvr));
        if (row.window == LockedWindow::EventWindow)
            view->m_eventMonitor = 1;
        for (int k = 0; k < 2; ++k)
            simulators[std::size_t(k)]->SetLogSink([this, k](const std::string& line) {
                std::lock_guard<std::mutex> lock(logMutex);
                logs[k].push_back(line);
            });
        ASSERT_TRUE(WaitUntil([&] { return Shows(kShownDvr) && PlacedPanesShowPicturesOf(kShownDvr) && NodeLoggedIn(kSecondDvr); }, 30000))
            << DescribedInFull();
        // The DVRs' event logs, fetched by the program itself after their
        // logins, are in.
        ASSERT_TRUE(WaitUntil([&] { return view->m_logScheduler->Queue().empty() && !view->m_logScheduler->IsBusy(); }, 30000));
        // alice clicks pane 5 (camera 6): its PTZ controls are offered.
        QTest::mouseClick(&view->m_panes[5], Qt::LeftButton, Qt::NoModifier, view->m_panes[5].rect().center());
        ASSERT_TRUE(WaitUntil([&] { return view->m_selectedPane == 5 && view->m_ptzFunctionButtons[0].isEnabled(); }))
            << "selected pane " << view->m_selectedPane;
    }

    // Opens the row's window; null for the joystick.
    QWidget* Open(const WindowRow& row)
    {
        switch (row.window) {
        case LockedWindow::Main:
            return view->window();
        case LockedWindow::ConfigLoadSave:
            view->RunButtonHandler(3073);
            EXPECT_TRUE(WaitUntil([&] { return view->m_functionMode == 2 && view->m_openPage; }, 20000)) << DescribedInFull();
            ClickSkinButton(view->m_controlButtons[CKUVView::kConfigLoadSave]);
            return view->m_configLoadSaveWindow;
        case LockedWindow::RotationScreen: {
            ClickSkinButton(view->m_btnRotationView);
            CMonitorWindow* screen = view->RotationScreen(0);
            EXPECT_TRUE(WaitUntil([&] { return screen && screen->Bar()->Selection() == 0 && (AskedCameras(kSecondDvr) & 0x0002); }))
                << DescribedInFull();
            return screen;
        }
        case LockedWindow::EventWindow: {
            // Motion on camera 3, as the DVR tells of it.
            Simulator(kShownDvr).SendPacket(CMD_DVR_TEXT, 0, {BYTE('!' - 32), 2, 24, 1, 1, 1, 0, 3, 'M', 'D'});
            EXPECT_TRUE(WaitUntil([&] {
                CMonitorWindow* window = view->EventWindow();
                return window && window->isVisible() && window->ShownMask() == 0x4 && IsTestPicture(ShownPicture(window->Pane(2)));
            }, 20000)) << DescribedInFull();
            return view->EventWindow();
        }
        case LockedWindow::PresetPopup:
            view->RunButtonHandler(3103);
            return view->m_presetPopup;
        case LockedWindow::KeypadPopup:
            view->RunButtonHandler(3108);
            return view->m_ptzKeypad;
        case LockedWindow::RemoteController: {
            // A key for DVR 10, and the window closed: the view reads the
            // DVR again, which is waited for; the main window stays, with
            // whatever the key's tip left on screen.
            Simulator(kShownDvr).ClearReceived();
            EXPECT_TRUE(PressRemoteKey());
            EXPECT_TRUE(WaitUntil([&] { return Simulator(kShownDvr).CountReceived(CMD_DVR_INFO) > 0; })) << "the DVR is not read again";
            return view->window();
        }
        case LockedWindow::SetupDialog: {
            // DVR 10's port in the cell editor, and OK: the trees are made
            // again and the DVRs kept; locked once DVR 10's pictures and
            // every DVR's event log are back.
            bool ran = false;
            CSetupDialog::SetScript([&](CSetupDialog& dialog) {
                ran = true;
                if (QLineEdit* editor = EditDvrPort(dialog))
                    QTest::keyClick(editor, Qt::Key_Return);
                dialog.OkButton()->click();
            });
            ClickSkinButton(view->m_btnConfig);
            CSetupDialog::SetScript(nullptr);
            setup = nullptr;
            EXPECT_TRUE(ran) << "Setup does not open";
            EXPECT_TRUE(WaitUntil([&] { return Shows(kShownDvr) && PlacedPanesShowPicturesOf(kShownDvr) && NodeLoggedIn(kSecondDvr); }, 30000))
                << DescribedInFull();
            EXPECT_TRUE(WaitUntil([&] { return view->m_logScheduler->Queue().empty() && !view->m_logScheduler->IsBusy(); }, 30000));
            return view->window();
        }
        case LockedWindow::Joystick:
            break;
        }
        return nullptr;
    }

    // The Remote Controller button: a key for the shown DVR, and the window
    // closed; false when it did not open.
    bool PressRemoteKey()
    {
        bool ran = false;
        CRemoteControllerDialog::SetScript([&](CRemoteControllerDialog& rc) {
            ran = true;
            ClickSkinButton(rc.Button(CRemoteControllerDialog::KeyIndex(3549, UM_RC_KEY)));
        });
        ClickSkinButton(view->m_btnRemoteController);
        CRemoteControllerDialog::SetScript(nullptr);
        return ran;
    }

    // The setup's DVR page, DVR 10's rows in edit, the cell editor on its
    // port; null when it does not come.
    QLineEdit* EditDvrPort(CSetupDialog& dialog)
    {
        setup = &dialog;
        auto* page = dynamic_cast<CDvrRegistrationPage*>(dialog.Page(PAGE_DVR));
        HTREEITEM node = page ? FindOpening(page->Pane()->Tree(), nullptr, QStringLiteral("DVR 10")) : nullptr;
        if (!node) {
            ADD_FAILURE() << "the DVR page does not list DVR 10";
            return nullptr;
        }
        page->Pane()->Tree().SelectItem(node);
        EXPECT_EQ(page->CurrentNode(), node);
        page->OnEditDvr();
        auto* editor = qobject_cast<QLineEdit*>(page->List()->EditCell(CDvrRegistrationPage::ROW_PORT, 1, true));
        EXPECT_NE(editor, nullptr) << "no cell editor on DVR 10's port";
        return editor;
    }

    void Lock()
    {
        CLogoutDialog::SetScript([](CLogoutDialog&) { return IDNO; });
        view->OnLoginButton();
        ASSERT_EQ(view->m_loginState, 2);
    }

    // The window system's click at the middle of a control, as delivered to
    // its window's native window.
    static void ClickOn(QWidget* control)
    {
        QTest::mouseClick(control->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          control->mapTo(control->window(), control->rect().center()));
    }

    // Login/Logout as the window system delivers it, the user and the
    // password typed into the dialog it opens and OK clicked; *shown tells
    // whether that dialog came.
    void UnlockThroughTheWindowSystem(const std::string& user, const std::string& password, bool* shown)
    {
        CLoginDialog::SetScript([user, password, shown](CLoginDialog& dialog) {
            dialog.show();
            *shown = dialog.windowHandle() && dialog.windowHandle()->isVisible();
            for (auto [edit, text] : {std::pair<QLineEdit*, std::string>{dialog.UserIdEdit(), user}, {dialog.PasswordEdit(), password}}) {
                ClickOn(edit);
                for (char key : text)
                    QTest::keyClick(dialog.windowHandle(), key);
            }
            for (QPushButton* button : dialog.findChildren<QPushButton*>())
                if (button->text().remove(QLatin1Char('&')) == QStringLiteral("OK"))
                    ClickOn(button);
            return dialog.result();
        });
        ClickOn(&view->m_btnLogin);
    }

    void Unlock()
    {
        CLoginDialog::SetScript([](CLoginDialog& dialog) {
            dialog.SetFields(QStringLiteral("alice"), QStringLiteral("a1"));
            dialog.OnOK();
            return dialog.result();
        });
        view->OnLoginButton();
        ASSERT_EQ(view->m_loginState, 1);
    }

    LockedConsoleState Now()
    {
        int monitors[3] = {}, rotations[3] = {};
        EXPECT_TRUE(view->ReadUserScreens(monitors, rotations));
        CMonitorWindow* screen = view->RotationScreen(0);
        return {view->m_functionMode,
                view->m_panelMode,
                view->m_splitLevelIndex,
                view->m_selectedPane,
                view->m_ptzFunction,
                view->m_volumeSlider.GetPos(),
                PlacedPanes(*view),
                view->m_openPage.data(),
                AskedCameras(kShownDvr),
                AskedCameras(kSecondDvr),
                {monitors[0], monitors[1], monitors[2], rotations[0], rotations[1], rotations[2]},
                screen ? screen->Bar()->Selection() : -2,
                screen ? screen->Bar()->IsPaused() : false,
                WindowState()};
    }

    // The event window's camera and panes; the setup dialog's page, its
    // rows and the text in its cell editor.
    std::string WindowState()
    {
        std::string text;
        if (CMonitorWindow* events = view->EventWindow()) {
            text += "event window " + std::to_string(events->ShownMask()) + " slot " + std::to_string(events->Slots().Current()) + " panes";
            for (int p : PlacedMonitorPanes(*events))
                text += " " + std::to_string(p);
        }
        if (setup) {
            const auto* page = dynamic_cast<CDvrRegistrationPage*>(setup->Page(PAGE_DVR));
            text += std::string("setup ") + (setup->isVisible() ? "open" : "closed") + ", result " + std::to_string(setup->result()) +
                    ", DVR page " + (page && page->isVisible() ? "shown" : "hidden");
            if (page) {
                CPropertyListCtrl* list = page->List();
                for (int r = 0; r < list->GetItemCount(); ++r)
                    text += " | " + list->GetItemText(r, 1).toStdString();
                auto* editor = qobject_cast<QLineEdit*>(list->Editor());
                text += editor ? ", editing row " + std::to_string(list->EditedRow()) + ": " + editor->text().toStdString() : ", no editor";
            }
        }
        return text;
    }

    std::string Describe(const LockedConsoleState& u)
    {
        std::string text = "mode " + std::to_string(u.functionMode) + ", panel " + std::to_string(u.panelMode) + ", level " +
                           std::to_string(u.splitLevel) + ", selected " + std::to_string(u.selectedPane) + ", PTZ function " +
                           std::to_string(u.ptzFunction) + ", volume " + std::to_string(u.volume) + ", page " + (u.page ? "open" : "none") + ", panes";
        for (int p : u.placed)
            text += " " + std::to_string(p);
        text += ", asked " + std::to_string(u.askedA) + "/" + std::to_string(u.askedB) + ", screens";
        for (int s : u.screens)
            text += " " + std::to_string(s);
        return text + ", rotation point " + std::to_string(u.rotationSelection) + (u.rotationPaused ? " paused" : "") + ", " + u.window;
    }

    // Every command sent before has reached both DVRs.
    void AllSentReached()
    {
        for (int dvr : {kShownDvr, kSecondDvr}) {
            CDvrSimulator& dvrSim = Simulator(dvr);
            const int before = dvrSim.CountReceived(CMD_STATUS_RECORD);
            if (Session(dvr)->RequestStatusRecord()) {
                ASSERT_TRUE(WaitUntil([&] { return dvrSim.CountReceived(CMD_STATUS_RECORD) > before; }));
            }
        }
    }

    std::vector<std::string> LoggedSince(int dvr, std::size_t from)
    {
        std::lock_guard<std::mutex> lock(logMutex);
        const std::vector<std::string>& lines = logs[dvr - kShownDvr];
        return std::vector<std::string>(lines.begin() + std::ptrdiff_t(std::min(from, lines.size())), lines.end());
    }
    std::size_t LogSize(int dvr)
    {
        std::lock_guard<std::mutex> lock(logMutex);
        return logs[dvr - kShownDvr].size();
    }
    static std::string Joined(const std::vector<std::string>& lines)
    {
        std::string text;
        for (const std::string& line : lines)
            text += "\n  " + line;
        return text;
    }

    bool IsFreeButton(const QWidget* widget) const
    {
        return widget == &view->m_btnAbout || widget == &view->m_btnMinimize || widget == &view->m_btnExit ||
               widget == &view->m_btnLogin;
    }

    // Each visible enabled control of the window (and the window itself)
    // clicked, double-clicked, right-clicked and wheeled at its centre, as
    // the window system delivers it: to the native window, which hands it
    // on to the widget under the point; then keys to the window (its focus)
    // and to each control.
    void TryEveryControl(QWidget* window)
    {
        std::vector<QPointer<QWidget>> controls{window};
        for (QWidget* child : window->findChildren<QWidget*>())
            controls.emplace_back(child);
        auto takesInput = [this](const QPointer<QWidget>& control) {
            return control && control->isVisible() && control->isEnabled() && !IsFreeButton(control);
        };
        for (const QPointer<QWidget>& control : controls) {
            if (!takesInput(control))
                continue;
            const QPoint centre = control->rect().center();
            if (IsFreeButton(control->childAt(centre)))
                continue;
            QWidget* top = control->window();
            const QPoint at = control->mapTo(top, centre);
            const QPoint global = top->mapToGlobal(at);
            for (auto click : {+[](QWindow* w, QPoint p) { QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, p); },
                               +[](QWindow* w, QPoint p) { QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, p); },
                               +[](QWindow* w, QPoint p) { QTest::mouseClick(w, Qt::RightButton, Qt::NoModifier, p); }})
                if (QPointer<QWindow> native = top->windowHandle())
                    click(native, at);
            if (QPointer<QWindow> native = top->windowHandle()) {
                QContextMenuEvent menu(QContextMenuEvent::Mouse, at, global);
                QSpontaneKeyEvent::setSpontaneous(&menu);
                QCoreApplication::sendEvent(native, &menu);
            }
            for (int delta : {120, -120})
                if (QPointer<QWindow> native = top->windowHandle()) {
                    QWheelEvent wheel(QPointF(at), QPointF(global), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                    QSpontaneKeyEvent::setSpontaneous(&wheel);
                    QCoreApplication::sendEvent(native, &wheel);
                }
            QCoreApplication::processEvents();
        }
        for (Qt::Key key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_1, Qt::Key_Space, Qt::Key_Return, Qt::Key_Tab, Qt::Key_Escape}) {
            if (QPointer<QWindow> native = window->windowHandle())
                QTest::keyClick(native, key);
            for (const QPointer<QWidget>& control : controls)
                if (takesInput(control)) {
                    QTest::keyClick(control, key);
                    QCoreApplication::processEvents();
                }
        }
        // Its title bar's close button, as the window system tells of it.
        if (QPointer<QWidget> alive = window; alive && alive != view->window() && alive->windowHandle()) {
            alive->windowHandle()->close();
            QCoreApplication::processEvents();
        }
    }

    // The stick's buttons and axes, each polled as the view's timer polls.
    void TryTheStick(LockedConsoleStick& stick)
    {
        for (int b = 0; b < 6; ++b) {
            stick.state = JoystickState{};
            stick.state.buttons[b] = true;
            view->PollJoystick();
            QCoreApplication::processEvents();
        }
        for (QPoint axes : {QPoint(0, -1000), QPoint(1000, 0), QPoint(0, 0)}) {
            stick.state = JoystickState{};
            stick.state.x = axes.x();
            stick.state.y = axes.y();
            view->PollJoystick();
            QCoreApplication::processEvents();
        }
    }

    // The window works again: one click that reaches a DVR, which logs it.
    void ClickThatReachesTheDvr(const WindowRow& row, QWidget* window, LockedConsoleStick* stick)
    {
        const std::size_t fromA = LogSize(kShownDvr), fromB = LogSize(kSecondDvr);
        switch (row.window) {
        case LockedWindow::Main:
            ClickSkinButton(view->m_cameraButtons[0]);
            break;
        case LockedWindow::ConfigLoadSave:
            for (QPushButton* button : window->findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("Load")) {
                    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
                    break;
                }
            break;
        case LockedWindow::RotationScreen:
            ClickSkinButton(static_cast<CMonitorWindow*>(window)->Bar()->Button(CFullScreenBar::kMoveNext));
            break;
        case LockedWindow::PresetPopup:
            ClickSkinButton(static_cast<CPresetPopup*>(window)->Key(2));
            break;
        case LockedWindow::KeypadPopup:
            ClickSkinButton(static_cast<CPtzKeypadPopup*>(window)->Key(6));
            break;
        case LockedWindow::RemoteController: {
            // The Login/Logout button greys the Remote Controller button; the
            // DVR chosen again gives it back. It opens, and its key reaches
            // the DVR.
            DoubleClickDvr(kSecondDvr);
            ASSERT_TRUE(WaitUntil([&] { return Shows(kSecondDvr); })) << DescribedInFull();
            DoubleClickDvr(kShownDvr);
            ASSERT_TRUE(WaitUntil([&] { return Shows(kShownDvr) && view->m_btnRemoteController.isEnabled(); })) << DescribedInFull();
            ASSERT_NO_FATAL_FAILURE(AllSentReached());
            const std::size_t mark = LogSize(kShownDvr);
            EXPECT_TRUE(PressRemoteKey()) << "the Remote Controller does not open after the unlock";
            EXPECT_TRUE(WaitUntil([&] { return LogSize(kShownDvr) > mark; }, 10000)) << "its key does not reach the DVR";
            break;
        }
        case LockedWindow::EventWindow: {
            // It takes no input of its own: it goes on showing the event's
            // camera, and the main window reaches the DVR again.
            auto* events = static_cast<CMonitorWindow*>(window);
            EXPECT_TRUE(WaitUntil([&] { return IsTestPicture(ShownPicture(events->Pane(2))); }));
            ClickSkinButton(view->m_cameraButtons[0]);
            break;
        }
        case LockedWindow::SetupDialog: {
            // Setup opens again, its cell editor takes keys and Cancel ends
            // it; the main window's camera button then reaches the DVR.
            bool ran = false;
            CSetupDialog::SetScript([&](CSetupDialog& dialog) {
                ran = true;
                QLineEdit* editor = EditDvrPort(dialog);
                ASSERT_NE(editor, nullptr);
                editor->selectAll();
                QTest::keyClicks(editor, QStringLiteral("2720"));
                EXPECT_EQ(editor->text(), QStringLiteral("2720")) << "the cell editor takes no keys after the unlock";
                QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton, Qt::NoModifier, dialog.CancelButton()->rect().center());
                EXPECT_FALSE(dialog.isVisible()) << "Cancel does not end the setup after the unlock";
            });
            ClickSkinButton(view->m_btnConfig);
            CSetupDialog::SetScript(nullptr);
            setup = nullptr;
            EXPECT_TRUE(ran) << "Setup does not open after the unlock";
            ClickSkinButton(view->m_cameraButtons[0]);
            break;
        }
        case LockedWindow::Joystick:
            // Button 1 steps the PTZ function to Pan/Tilt; the stick up tilts.
            stick->state = JoystickState{};
            stick->state.buttons[1] = true;
            view->PollJoystick();
            QCoreApplication::processEvents();
            stick->state = JoystickState{};
            stick->state.y = -1000;
            view->PollJoystick();
            QCoreApplication::processEvents();
            stick->state.y = 0;
            view->PollJoystick();
            break;
        }
        EXPECT_TRUE(WaitUntil([&] { return LogSize(kShownDvr) > fromA || LogSize(kSecondDvr) > fromB; }, 10000))
            << "after the unlock the " << row.name << " reaches no DVR";
    }

    // Lock, every input, the checks, the unlock and the click that works.
    void LockAndTry(const WindowRow& row, QWidget* window)
    {
        std::unique_ptr<LockedConsoleStick> ownStick;
        LockedConsoleStick* stick = nullptr;
        if (row.window == LockedWindow::Joystick) {
            ownStick = std::make_unique<LockedConsoleStick>();
            stick = ownStick.get();
            view->m_joystickSource = std::move(ownStick);
        }
        QPointer<QWidget> opened = window;
        std::vector<QPointer<QWidget>> windowsAtLock;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible())
                windowsAtLock.emplace_back(top);
        ASSERT_NO_FATAL_FAILURE(AllSentReached());
        ASSERT_NO_FATAL_FAILURE(Lock());
        ASSERT_NO_FATAL_FAILURE(AllSentReached());
        const LockedConsoleState before = Now();
        const std::size_t fromA = LogSize(kShownDvr), fromB = LogSize(kSecondDvr);
        const int questions = int(prompt->Questions().size());

        // A dialog or menu the input opens is recorded and closed.
        QStringList opens;
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (QWidget* top : {QApplication::activeModalWidget(), QApplication::activePopupWidget()}) {
                if (!top || std::any_of(windowsAtLock.begin(), windowsAtLock.end(), [top](const QPointer<QWidget>& w) { return w == top; }))
                    continue;
                opens << QString::fromLatin1(top->metaObject()->className());
                top->close();
            }
        });
        watch.start();
        if (stick) {
            TryTheStick(*stick);
        } else {
            TryEveryControl(window);
            // What a closed dialog left on screen (a key's tip, say) too.
            if (row.window == LockedWindow::RemoteController || row.window == LockedWindow::SetupDialog)
                for (const QPointer<QWidget>& top : windowsAtLock)
                    if (top && top != window && top->isVisible())
                        TryEveryControl(top);
        }
        watch.stop();
        ASSERT_NO_FATAL_FAILURE(AllSentReached());

        EXPECT_EQ(Joined(LoggedSince(kShownDvr, fromA)), "") << "DVR 10 was told, while locked";
        EXPECT_EQ(Joined(LoggedSince(kSecondDvr, fromB)), "") << "DVR 11 was told, while locked";
        EXPECT_EQ(opens.join(' ').toStdString(), "") << "opened while locked";
        EXPECT_EQ(int(prompt->Questions().size()), questions) << "a question was asked while locked";
        const LockedConsoleState after = Now();
        EXPECT_TRUE(after == before) << "while locked the view went from\n  " << Describe(before) << "\nto\n  " << Describe(after);
        for (const QPointer<QWidget>& top : windowsAtLock)
            EXPECT_TRUE(top && top->isVisible()) << "a window open at the lock closed";

        ASSERT_NO_FATAL_FAILURE(Unlock());
        if (row.window != LockedWindow::Joystick) {
            ASSERT_TRUE(opened && opened->isVisible()) << "the window is gone";
        }
        ClickThatReachesTheDvr(row, opened, stick);
    }

    std::mutex logMutex;
    std::vector<std::string> logs[2];
    CSetupDialog* setup = nullptr;  // the dialog of the setup row, while it runs
};

class LockWindowsRoadTest : public LockedConsoleRoadTest, public ::testing::WithParamInterface<WindowRow> {};

TEST_P(LockWindowsRoadTest, NoInputReachesAnythingWhileLockedAndTheWindowWorksAfterTheUnlock)
{
    const WindowRow& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(row));
    QWidget* window = Open(row);
    if (row.window != LockedWindow::Joystick) {
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->isVisible());
    }
    LockAndTry(row, window);
}

INSTANTIATE_TEST_SUITE_P(Rows, LockWindowsRoadTest, ::testing::ValuesIn(kWindowRows),
                         [](const ::testing::TestParamInfo<WindowRow>& info) { return std::string(info.param.name); });

// On the locked console a window (not a box) the program shows by itself
// takes no input;
// the login dialog the Login/Logout button opens takes the password typed
// and OK clicked, and unlocks.
TEST_F(LockedConsoleRoadTest, TheLoginButtonsDialogTakesInputAndAWindowShownMeanwhileTakesNone)
{
    ASSERT_NO_FATAL_FAILURE(Start(kWindowRows[0]));
    ASSERT_NO_FATAL_FAILURE(Lock());

    QWidget stray(nullptr, Qt::Window);
    auto* strayEdit = new QLineEdit(&stray);
    auto* strayButton = new QPushButton(QStringLiteral("Go"), &stray);
    strayButton->move(0, 40);
    int strayClicks = 0;
    QObject::connect(strayButton, &QPushButton::clicked, [&] { ++strayClicks; });
    QTimer::singleShot(0, &stray, [&] { stray.show(); });
    ASSERT_TRUE(WaitUntil([&] { return stray.isVisible(); }));
    QTest::mouseClick(strayButton, Qt::LeftButton, Qt::NoModifier, strayButton->rect().center());
    QTest::mouseClick(strayEdit, Qt::LeftButton, Qt::NoModifier, strayEdit->rect().center());
    QTest::keyClicks(strayEdit, QStringLiteral("typed"));
    EXPECT_EQ(strayClicks, 0) << "a window shown while locked took a click";
    EXPECT_EQ(strayEdit->text(), QString()) << "a window shown while locked took keys";

    bool shown = false;
    CLoginDialog::SetScript([&](CLoginDialog& dialog) {
        dialog.show();
        shown = dialog.isVisible();
        QTest::mouseClick(dialog.UserIdEdit(), Qt::LeftButton, Qt::NoModifier, dialog.UserIdEdit()->rect().center());
        QTest::keyClicks(dialog.UserIdEdit(), QStringLiteral("alice"));
        QTest::keyClicks(dialog.PasswordEdit(), QStringLiteral("a1"));
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->text().remove(QLatin1Char('&')) == QStringLiteral("OK"))
                QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        return dialog.result();
    });
    ClickSkinButton(view->m_btnLogin);
    EXPECT_TRUE(shown);
    EXPECT_EQ(view->m_loginState, 1) << "the typed password did not unlock";
    QTest::mouseClick(strayButton, Qt::LeftButton, Qt::NoModifier, strayButton->rect().center());
    EXPECT_EQ(strayClicks, 1) << "after the unlock the window takes clicks";
}

// The same through the window system, which hands its input to a window's
// native window first: a held control of the main window takes nothing, the
// Login/Logout button opens its dialog, which takes the password typed and
// OK clicked, and unlocks.
TEST_F(LockedConsoleRoadTest, TheWindowSystemsInputReachesTheLoginButtonAndItsDialogOnly)
{
    ASSERT_NO_FATAL_FAILURE(Start(kWindowRows[0]));
    ASSERT_NO_FATAL_FAILURE(AllSentReached());
    ASSERT_NO_FATAL_FAILURE(Lock());
    const LockedConsoleState before = Now();
    const std::size_t fromA = LogSize(kShownDvr), fromB = LogSize(kSecondDvr);
    QWindow* main = view->window()->windowHandle();
    ASSERT_NE(main, nullptr);
    ClickOn(&view->m_cameraButtons[0]);
    ClickOn(&view->m_panes[2]);
    for (char key : std::string("1 "))
        QTest::keyClick(main, key);
    ASSERT_NO_FATAL_FAILURE(AllSentReached());
    EXPECT_EQ(Joined(LoggedSince(kShownDvr, fromA)) + Joined(LoggedSince(kSecondDvr, fromB)), "") << "a DVR was told, while locked";
    const LockedConsoleState after = Now();
    EXPECT_TRUE(after == before) << "while locked the view went from\n  " << Describe(before) << "\nto\n  " << Describe(after);

    bool shown = false;
    UnlockThroughTheWindowSystem("alice", "a1", &shown);
    EXPECT_TRUE(shown) << "the Login/Logout button took no click";
    EXPECT_EQ(view->m_loginState, 1) << "the typed password did not unlock";
}

// What the program shows by itself on a locked console: a dialog it opens by
// itself stays off the screen and blocks nothing, so the Login/Logout
// button, clicked as the window system delivers it, opens its dialog and the
// typed password unlocks; a box it asks (an error, a question) is answered
// at once with its safe answer and asked of nobody. After alice's unlock the
// dialog appears, modal as it was, and each box comes once (a question as
// the report of what it asked); after bob's unlock what waited for alice is
// dropped: the dialog ends as cancelled, never mapped, and no box comes.
constexpr int kBob = 2;

struct Unlocker {
    const char* name;
    const char* user;
    const char* password;
    bool sameUser;
};

const Unlocker kUnlockers[] = {
    {"AliceUnlocksAndWhatWaitedComes", "alice", "a1", true},
    {"BobUnlocksAndWhatWaitedForAliceIsDropped", "bob", "b2", false},
};

bool Mapped(const QWidget& window)
{
    return window.windowHandle() && window.windowHandle()->isVisible();
}

class LockHeldBoxesRoadTest : public LockedConsoleRoadTest, public ::testing::WithParamInterface<Unlocker> {
protected:
    void TearDown() override
    {
        CPrompt::SetHandler(nullptr);
        LockedConsoleRoadTest::TearDown();
    }

    std::shared_ptr<CScriptedPrompt> prompt;
    bool loginShown = false;
};

TEST_P(LockHeldBoxesRoadTest, WhatTheProgramShowsByItselfWaitsOffScreenForTheUnlock)
{
    const Unlocker& who = GetParam();
    ASSERT_NO_FATAL_FAILURE(AddUser(kBob, "bob", "b2", CKUVView::kUserLevelManager));
    ASSERT_NO_FATAL_FAILURE(Start(kWindowRows[0]));
    ASSERT_NO_FATAL_FAILURE(Lock());
    prompt = std::make_shared<CScriptedPrompt>();
    CPrompt::SetHandler(prompt);

    // A modal dialog the program opens by itself (as the update check's
    // answer or a DVR's message does), and what is seen while it waits.
    QDialog held(view->window());
    held.setWindowTitle(QStringLiteral("Held"));
    auto* ok = new QPushButton(QStringLiteral("OK"), &held);
    QObject::connect(ok, &QPushButton::clicked, &held, &QDialog::accept);
    bool ranWhileHeld = false, mappedWhileHeld = true, modalWhileHeld = true;
    int errorAnswer = 0, questionAnswer = 0;
    int asksWhileLocked = -1;
    bool everMapped = false, modalWhenShown = false, shut = false;
    QElapsedTimer sinceUnlock;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (sinceUnlock.elapsed() > 15000) {
            // Nothing the operator does gets in: only the program ends it.
            shut = true;
            held.hide();
            return;
        }
        if (!Mapped(held))
            return;
        everMapped = true;
        modalWhenShown = QGuiApplication::modalWindow() == held.windowHandle();
        ClickOn(ok);
    });
    QTimer::singleShot(0, &held, [&] {
        // The dialog's show waits here, in an event loop of its own.
        ranWhileHeld = true;
        mappedWhileHeld = Mapped(held);
        modalWhileHeld = QGuiApplication::modalWindow() != nullptr;
        errorAnswer = CPrompt::MessageBox(view, QStringLiteral("The DVR refused the file."), QStringLiteral("Error"), MB_OK | MB_ICONERROR);
        questionAnswer = CPrompt::MessageBox(view, QStringLiteral("Save the clip?"), QStringLiteral("Question"), MB_YESNO | MB_ICONQUESTION);
        asksWhileLocked = int(prompt->Questions().size());
        UnlockThroughTheWindowSystem(who.user, who.password, &loginShown);
        sinceUnlock.start();
        watch.start(20);
    });
    const int result = held.exec();
    watch.stop();

    ASSERT_FALSE(shut) << "the console stayed shut: neither the Login/Logout button nor the dialog took a click";
    ASSERT_TRUE(ranWhileHeld) << "the dialog's show did not wait on the locked console";
    EXPECT_FALSE(mappedWhileHeld) << "the dialog came to the locked console's screen";
    EXPECT_FALSE(modalWhileHeld) << "the dialog off the screen blocked the other windows";
    EXPECT_EQ(errorAnswer, IDOK);
    EXPECT_EQ(questionAnswer, IDNO) << "a question asked while locked took another answer than its safe one";
    EXPECT_EQ(asksWhileLocked, 0) << "a box was shown on the locked console";
    EXPECT_TRUE(loginShown) << "the Login/Logout button took no click";
    EXPECT_EQ(view->m_loginState, 1) << "the typed password did not unlock";
    if (who.sameUser) {
        EXPECT_TRUE(everMapped) << "the dialog did not appear after the unlock";
        EXPECT_TRUE(modalWhenShown) << "the dialog came back without its modality";
        EXPECT_EQ(result, QDialog::Accepted);
        ASSERT_TRUE(WaitUntil([&] { return prompt->Questions().size() >= 2; })) << "the boxes did not come after the unlock";
        PumpFor(100);
        const QList<PromptQuestion> asked = prompt->Questions();
        ASSERT_EQ(asked.size(), 2) << "a box came more than once";
        EXPECT_EQ(asked[0].text, QStringLiteral("The DVR refused the file."));
        EXPECT_EQ(asked[0].flags, UINT(MB_OK | MB_ICONERROR));
        EXPECT_EQ(asked[1].text, QStringLiteral("Save the clip?"));
        EXPECT_EQ(asked[1].flags, UINT(MB_OK | MB_ICONQUESTION)) << "the question answered meanwhile is shown as asked again";
    } else {
        EXPECT_FALSE(everMapped) << "alice's dialog was shown to bob";
        EXPECT_EQ(result, QDialog::Rejected);
        PumpFor(200);
        EXPECT_EQ(prompt->Questions().size(), 0) << "alice's boxes were shown to bob";
    }
    EXPECT_FALSE(CShowHold::IsWaiting());
}

INSTANTIATE_TEST_SUITE_P(Unlockers, LockHeldBoxesRoadTest, ::testing::ValuesIn(kUnlockers),
                         [](const ::testing::TestParamInfo<Unlocker>& info) { return std::string(info.param.name); });

}  // namespace
