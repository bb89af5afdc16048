// The main view: the fixed 1024 x 768 skinned surface that fills the main
// frame and is the hub of the program. Its left part is the pane area with
// 25 video panes, below it the four mode panels with their tabs, at the right
// the tree panel, the clock and bit-rate labels and the skin buttons. Every
// skin button posts the message numbered like its id to the view; the view's
// message handler sends each one to its handler. Other subsystems reach the
// view through GlobalView (declared below); the layers under it reach it
// through GlobalViewState (services/ViewGlobals.h), as its state and the
// interfaces it implements (services/MainViewState.h).
//
// While nobody is logged in (and while locked) every control except About,
// Minimize, Exit and Login/Logout is disabled; LockControls saves and
// restores the enable and check states as a whole. The lock of a user is a
// hold on each control: whatever enables or checks one meanwhile only
// changes what it shows after the unlock, and the operator's clicks, keys,
// wheel and joystick reach nothing in any window of the program but those
// four buttons, the dialogs they open and the view's own background, which
// drags the window (CLockInputGate).
//
// The view lives on the user-interface thread. Its state is read and changed
// by the panes, the sessions and the panels, hence public; only the pane
// lock (CVideoPane::PaneLock) and the event lock guard anything against the
// decoding threads.
#pragma once

#include "live/CJoystickSource.h"
#include "live/CLockInputGate.h"
#include "live/IMainFrameView.h"
#include "live/PrintPage.h"

#include "playback/ISegmentSaveDialog.h"
#include "playback/ISignatureDialog.h"
#include "services/CVideoPane.h"
#include "services/KUVViewLayout.h"
#include "services/MainViewState.h"
#include "services/ViewGlobals.h"
#include "controls/CBalloonTip.h"
#include "controls/CBitmapStatic.h"
#include "controls/CColorStatic.h"
#include "controls/CSkinButton.h"
#include "controls/CSkinSliderCtrl.h"
#include "controls/CTextSkinButton.h"
#include "db/CDbCompactor.h"
#include "db/DbTables.h"
#include "dvrlib/DvrRecords.h"
#include "platform/CLock.h"
#include "platform/CMessageTarget.h"

#include <QDateTime>
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CAppDvrSession;
class CDvrSession;
class CEventReceiver;
class CFavoriteLoader;
class CLogDownloadScheduler;
class CFullScreenDialog;
class CMonitorWindow;
class CTreePanel;
class QPainter;
class QPrinter;
class QThread;
struct SessionEntry;
struct FavoriteLayout;
struct PaneSplitModel;
struct TreeItemData;
struct _SDL_Joystick;

// A control disabled by LockControls, with what it showed before.
struct ControlStateEntry {
    enum Kind { TextSkinButton = 0, SkinButton = 1, Slider = 2, PlainWindow = 3 };
    QPointer<QWidget> control;  // null once the control is gone
    Kind kind = PlainWindow;
    bool checked = false;  // kinds 0 and 1
};

class CKUVView : public QWidget,
                 public CMessageTarget,
                 public IMainFrameView,
                 public MainViewState,
                 public IViewSessionEvents,
                 public IViewNavigation,
                 public IViewPageHost {
public:
    static constexpr int kCameraCount = 16;
    // Timers: the clock, the bit rate and the joystick poll.
    static constexpr UINT kClockTimer = 10;
    static constexpr UINT kClockTimerMs = 500;
    static constexpr UINT kBitRateTimer = 300;
    static constexpr UINT kBitRateTimerMs = 2000;
    static constexpr UINT kJoystickTimer = 2000;
    static constexpr UINT kJoystickTimerMs = 200;
    // Held Backward Shift and Shift buttons of the playback bar.
    static constexpr UINT kBackwardShiftTimer = 20;
    static constexpr UINT kShiftTimer = 30;
    static constexpr UINT kShiftTimerMs = 500;
    // The event live view's countdown, one tick a second.
    static constexpr UINT kEventViewTimer = 1000;
    // Window drag: an edge closer than this to a monitor edge snaps to it.
    static constexpr int kSnapDistance = 12;

    // Indexes into m_playbackButtons (m_controlButtons: MainViewState::ControlButton).
    enum PlaybackButton { kFileList, kFileInformation, kDigitalSignature, kSegmentSave, kFirstTransport };

    // Builds every member with its start value and publishes GlobalView.
    explicit CKUVView(QWidget* parent = nullptr);
    ~CKUVView() override;

    // Starts the view: options, skin, panes, controls, tree panel, labels,
    // timers, the event table and the joystick; everything stays locked.
    void OnInitialUpdate();

    // Re-reads the captions of the panel, function and tree tabs.
    void RefreshTexts() override;
    // Locks (false) or restores (true) every control and the tree panel;
    // resets the function mode and split level either way.
    void EnableUserControls(bool enable);
    // lock true disables every lockable control, saving its states; lock
    // false enables every one again with its check state (a login: the view
    // starts over), held or not.
    void LockControls(bool lock);
    // The user's lock: every lockable control is held disabled whatever asks
    // it until ReleaseControls, which gives each the states last asked of it
    // (asAsked, an unlock by the same user: the view goes on) or enables
    // every one (a login).
    void HoldControls();
    void ReleaseControls(bool asAsked);
    bool ControlsHeld() const { return m_controlsHeld; }
    // Every control a lock disables, with its check state as it stands:
    // the view's, those of the E-Map page when it is shown and the open
    // page over the panes.
    std::vector<ControlStateEntry> LockableControls();
    static void AddPageControls(QWidget& page, std::vector<ControlStateEntry>& controls);
    static void HoldEntries(const std::vector<ControlStateEntry>& controls);
    // A page laid over the panes while the controls are held has its
    // controls held with them; a page taken down leaves them.
    void HoldPageControls(QWidget& page);
    void HoldOpenPage(QWidget& page);
    void ForgetPageControls(QWidget& page);
    // The view's controls (and the tree panel) enabled while they are held:
    // none, whatever happened meanwhile. Empty when they are not held.
    std::vector<QWidget*> ControlsEnabledWhileLocked();
    void CreateTreePanel();
    // Opens the event list for the program's life and starts the event
    // receiver.
    void OpenEventTable();

    // The skin button of an id (view and panel buttons), null for none.
    CSkinButton* SkinButton(UINT id) override;
    // A window moved to rect, snapped to the edges of the monitors of the
    // monitor table whose rectangle holds its top-left corner.
    static QRect SnapToMonitors(QRect rect);

    // MainViewState.
    QWidget* ViewWidget() override { return this; }
    HWND ViewTarget() const override { return GetSafeHwnd(); }
    std::span<CVideoPane, kPaneCount> Panes() override { return m_panes; }
    IViewSessionEvents& SessionEvents() override { return *this; }
    IViewNavigation& Navigation() override { return *this; }
    IViewPageHost& PageHost() override { return *this; }
    // IViewSessionEvents, besides the handlers declared with their parts.
    CTextSkinButton& PanelTab(int tab) override { return m_panelTabs[tab]; }
    void QueueEventRecord(int sessionId, const char* rawText) override;
    ILogDownloadQueue* LogDownloadQueue() override;
    void SetLogDownloadMark(int dvrIndex, bool running) override;
    // IViewNavigation, besides the handlers declared with their parts.
    CTreePanel* TreePanel() override { return m_treePanel; }
    CTextSkinButton& TreeTab(int tab) override { return m_treeTabs[tab]; }
    CTextSkinButton& ControlTab() override { return m_functionTabs[2]; }
    CSkinButton& MessageButton() override { return m_btnMessage; }
    CBalloonTip& Tip() override { return m_tip; }
    CColorStatic& ClockLabel() override { return m_clockLabel; }
    CEventListTable& EventListTable() override { return m_eventListTable; }
    // IViewPageHost, besides the handlers declared with their parts.
    CSkinButton& ControlButton(int button) override { return m_controlButtons[button]; }
    bool SegmentSaveRunning() const override { return m_segmentSaveDialog != nullptr; }
    TreeItemData* SelectedTreeNode() override;

    // IMainFrameView.
    bool IsLoggedInOrLocked() const override { return m_loginState == 1 || m_loginState == 2; }
    bool ConfirmExitWithPassword(QWidget* frame) override;
    void LogoutForExit(bool passwordGiven) override;
    void CloseUserModeTable() override;
    void CloseMonitorWindows() override { DestroyMonitorWindows(); }
    void RepaintExitButton() override;

    // ---- Options, login user rows and daily work (CKUVViewOptions.cpp)
    // OPTION_TABLE into GlobalOptions and the image options; false without a row.
    bool LoadGlobalOptions(BYTE* imageOptions);
    // The first user (INDEX order) to log in automatically: the one marked
    // for it (AUTOLOGON bit 0 only), the one still marked logged in, the
    // one still marked locked; -1 for none.
    int FindAutoLoginUser();
    int FindStillLoggedInUser();
    int FindLockedUser();
    // Clears the logged-in and locked marks of every user, marks the user
    // logging in and takes that user's rights, ID, name and event monitor;
    // writes the login or logout row while a user index is set.
    void SetLoginUser(int user, bool loggingIn);
    // The operation-log row of the user index's login or logout (none
    // without a user); after a logout, the log names nobody.
    void WriteLoginRow(bool loggingIn);
    // Marks the user locked in USER_TABLE (kept across an abnormal end).
    bool MarkLocked(int user);
    int CountEventRecords();
    // Timer work: at a new date, the compaction of the database files (on a
    // worker); every tick, the bytes received.
    void OnDateChange();
    // Compacts, on a worker and after delayMs, those database files that a
    // compaction would shrink enough. The UI thread only puts in place a copy
    // that a connection of the view held back (CommitParkedCompaction).
    void StartDatabaseCompaction(int delayMs = 0);
    // Lets go of what the view holds of the file, puts the file's parked
    // compacted copy in place and opens again what it held.
    void CommitParkedCompaction(const QString& path);
    // The sum of the bytes every session received since the last call (kept
    // as each entry's measured bytes); the current DVR node's share in
    // *current, -1 when no session is that node's.
    std::int64_t CollectReceivedBytes(std::int64_t* current);
    // The session of the tree's current DVR node, null for none.
    CDvrSession* CurrentNodeSession();
    // Queues every logged-in session for its daily log download; returns the
    // number of sessions.
    int QueueLogDownloads();

    // ---- Login, logout, lock, the session list and setup (CKUVViewLogin.cpp)
    void LogInUser(int user);
    void LockClient();
    void LogOutUser();
    void UnlockClient(int user);
    // The user's DVR sessions, in the user's order; returns the DVR count.
    // Sessions still in the list (kept by an accepted setup) take their
    // place in that order with their ids and connections, their name, group,
    // address, properties and event actions read again.
    int LoadUserDvrs(int user);
    SessionEntry* AddSession(int dvrIndex, int id);
    // The session's name, group, address, properties and remembered-target
    // mark from its DVR row (empty texts without the row).
    void LoadSessionRow(CAppDvrSession& session);
    // The full path of a new snapshot of that DVR (-1 none) from the
    // snapshot options and the current time.
    QString MakeSnapshotName(int dvrIndex);
    // Snapshots (CKUVViewSnapshot.cpp): the Snapshot button's work; the
    // picture it saves (the page open over the panes, the selected pane, or
    // every shown pane at its place on a white 712 x 584 picture) and the
    // DVR whose name it bears; the snapshot folder, made in the program's
    // folder when the options' one does not exist.
    static constexpr int kSnapshotWidth = 712;
    static constexpr int kSnapshotHeight = 584;
    static constexpr int kSnapshotOriginX = 31;
    static constexpr int kSnapshotOriginY = 19;
    void SaveSnapshot();
    QImage CaptureSnapshot(int* dvrIndex);
    QString SnapshotFolder();
    // Printing (CKUVViewPrint.cpp): the Print button's work; the page for
    // the printer or the preview (printable: the device's printable area);
    // the print dialog and printing (false when nothing was printed).
    void OnPrintButton();
    void FreePrintCopies();
    void OnPrint(QPainter& painter, const QRect& printable, int dpiX, int dpiY);
    void PrintTo(QPrinter& printer);
    bool RunPrintCommand();
    void ShowPrintPreview();
    // What the page shows: texts, source and the pictures chosen.
    PrintPageContent PrintContent();
    // One DVR's session, or every one for -1.
    void DisconnectSessions(int dvrIndex);
    void DeleteSessions(int dvrIndex);
    void LogoutCleanup();
    // Audio, live view, playback, trees and the sessions of the user end
    // (the favourite loader first); the panes are hidden. The sessions of
    // the DVRs in keepDvrs stay connected in the list (an accepted setup).
    void CloseUserSessions(const std::vector<int>& keepDvrs = {});
    // The DVRs of the session list that the setup's work copy leaves as
    // they were: still assigned to the user, with the same connection
    // fields (DvrConnectionFields) as in the main database.
    std::vector<int> DvrsKeptBySetup(int user);
    // UM_SESSION_RESULT; an id that names no entry any more is ignored.
    void OnSessionResult(WPARAM wParam, LPARAM lParam);
    // The DVR that the stored Live View names did not log in after a login
    // or an accepted setup: Live View waits for it as after its loss, with
    // the stored layout's panes empty and the DVR marked in the tree.
    void WaitInLiveViewFor(int dvrIndex);
    // What the Config button does after the setup dialog ended.
    void FinishSetup(bool accepted, bool manager, int savedEventMonitor);
    // Puts an accepted setup's work copy in place. While it cannot, the
    // operator is told why and may retry; false when the operator discards
    // the changes (the main file then stays as it was).
    bool CommitSetupWorkCopy();
    // Drops what an earlier run left of a setup: the work copy of this data
    // folder, and the names earlier versions kept in the profile of a setup
    // they could not save.
    void ForgetEarlierSetup();
    // Keeps in EMapImg exactly the pictures some favourite names.
    void ReconcileEMapImages();

    // The event receiver (CKUVViewEventReceiver.cpp).
    void StartEventReceiver();
    // Says on screen, once in the view's life, that events DVRs push cannot
    // be received because the listener's port is taken (another user's
    // client on the same computer, say). The notice does not block.
    void TellListenerUnavailable();
    void StopEventReceiver();
    void ReloadEventReceiverMacs() override;
    // Posts the receiver's flush; compact: the event file is compacted first.
    void FlushEventReceiver(bool compact);

    // Provided by the parts that follow; each tells when it is not there yet.
    void RunAboutDialog();
    // The setup dialog over the work copy: IDOK or IDCANCEL; onAccepted is
    // called at the OK, inside the dialog's loop.
    int RunSetupDialog(const std::function<void()>& onAccepted);
    void StartFavoriteLoader(int user);
    // Stops the favourite loader and waits for its thread.
    void StopFavoriteLoader();
    void CreateLogScheduler();
    void DeleteLogScheduler();
    void QueueLogDownload(int sessionId);
    void DestroyMonitorWindows();
    void FreeTreeLayouts();
    void ClearTrees();
    void ShowDvrTreeTab();
    void SetDvrConnectionState(int dvrIndex, int state);
    // The live update (CKUVViewUpdate.cpp): the check on a thread of its
    // own, the update dialog when it found a newer version, and the wait for
    // the check when the view goes.
    void StartUpdateCheck();
    void OnUpdateAvailable();
    void StopUpdateCheck();
    void SetAudioSource(CDvrSession* session, int channel) override;
    void ShowSingleCamera(int camera) override;
    void OnDropFiles(const QStringList& paths);
    void OnTimer(UINT id);
    // Timer 10 at the moment now: the daily work when the date has changed,
    // then the clock label.
    void OnClockTick(const QDateTime& now);
    // Timer 300 at the tick count now: the bit-rate label.
    void OnBitRateTick(DWORD now);
    // The pictures of gone (null: of every session) have stopped: its bytes
    // count no more and the label at once shows the last measure of what
    // still flows (the total of the DVRs still logged in, 0 for the
    // selected DVR when it was gone); the next measure takes it from there.
    void ShowBitRateWithout(CDvrSession* gone);
    // A key pressed anywhere in the view's window, before it is dispatched:
    // PageUp and PageDown step the volume; while the split buttons are
    // enabled the arrow keys move the selected pane and F1-F5 press a split
    // button. The key goes on to its target in every case.
    void OnKeyDown(WORD virtualKey);
    // The camera count the F keys weigh: the playback source's, else the
    // current DVR node's, else 25.
    int KeyCameraCount();
    // Timer 2000: the stick drives the PTZ pad, its buttons the pane
    // selection or the PTZ function, in Live View only.
    void PollJoystick();
    // The names of the attached joysticks, in the system's order.
    QStringList AttachedJoystickNames() override;
    // The name of the joystick the poll reads, empty without one.
    QString JoystickName() const override;
    // Binds the poll to the first attached joystick of that name; when none
    // has it the view is left without a joystick and without its poll.
    void SelectJoystick(const QString& name) override;
    // Timer 1000: one second less of the event live view; at 0 it ends and
    // the view's live channels are released (full screen shows again what
    // the event took over).
    void OnEventViewTimer();
    // The PTZ bar on or off; off, no function stays pressed and its pop-ups
    // close.
    void OnPtzControls(bool enable);
    void ClosePtzPopup(QPointer<QWidget>& popup);

    // Handlers of the skin controls (message = id unless told).
    void OnAbout(LPARAM event);
    void OnExit(LPARAM event);
    void OnMaximize(LPARAM event);
    void OnMinimize(LPARAM event);
    void OnRotationView(LPARAM event);
    // A message box that Rotation View finds no rotation to run, and why.
    void SayWhyNoRotation();
    void OnSetupButton();
    void OnLoginButton();
    void OnPrint(LPARAM event);
    void OnSnapshot(LPARAM event);
    void OnSplitButton(UINT id);
    void OnCameraButton(int camera);
    void OnPaneButton(int pane);
    void OnTreeTab(UINT id);
    void OnFunctionTab(int mode);
    void OnFileList(LPARAM event);
    void OnViewScreen();
    void OnEMapScreen();
    void OnEventInformation();
    void OnVolumeSlider();
    void OnTimeSlider();
    void OnSpeedSlider();
    void OnRemoteController(LPARAM event);
    void OnPlayPause(LPARAM event);
    // The shown panes' sessions asked for their cameras (play) or for none.
    void AskShownCameras(bool play);
    void OnMessageButton(LPARAM event);
    void OnPtzFunction(UINT id, LPARAM event);
    void OnPtzPad(UINT id, LPARAM event);  // message 3110
    void OnPlaybackBarButton(UINT id, LPARAM event);  // message 3208
    void OnSetupTab(UINT id);
    void OnConfigLoadSave(LPARAM event);
    // ---- Control mode and PTZ (CKUVViewControlMode.cpp, CKUVViewPtz.cpp)
    // The Control tab: the current DVR node's remote setup, after the
    // connection, version and rights checks.
    void OnControlTab();
    // The remote rights of the current DVR node to the Remote Controller,
    // Log Viewer and Configuration Apply buttons; leaves Control mode
    // without the remote-setup right.
    void UpdateRemoteRights() override;
    // Where a PTZ or keypad command goes: the selected pane's session and
    // channel (null when none).
    CDvrSession* PtzTarget(int* camera);
    // The session of the E-Map page's preview, when the page is open and
    // previews a camera.
    CDvrSession* EMapPreviewSession() const;
    // Sends a PTZ command to that target; false when nothing was sent.
    bool SendPtzToTarget(int command, int value);
    void OnConfigApply(LPARAM event);

    // ---- State, in the order of construction ----
    QDateTime m_clockDate;
    // The worker that compacts the database files at start and at midnight.
    std::unique_ptr<CDbCompactor> m_compactor;
    // True from the Config button's press until its setup has ended.
    bool m_setupRunning = false;
    int m_eventViewSecondsLeft = 0;
    bool m_eventViewActive = false;
    QString m_userId;
    QString m_userName;
    int m_userRights = 0;
    int m_unlockUser = -1;
    CTreePanel* m_treePanel = nullptr;
    // The tree panel's window (until the panel exists, an empty child in its place).
    QWidget* m_treePanelWindow = nullptr;
    QImage m_frameTopBottom;  // 3000
    QImage m_frameSides;      // 3001
    CBitmapStatic m_modePanels[4];
    CTextSkinButton m_treeTabs[2];
    CTextSkinButton m_panelTabs[3];
    CTextSkinButton m_functionTabs[4];
    CSkinButton m_btnAbout;
    CSkinButton m_btnMaximize;
    CSkinButton m_btnMinimize;
    CSkinButton m_btnExit;
    CSkinButton m_btnConfig;
    CSkinButton m_btnPrint;
    CSkinButton m_btnSnapshot;
    CSkinButton m_btnRotationView;
    CSkinButton m_btnLogin;
    CSkinButton m_splitButtons[6];   // 3015-3020
    CSkinButton m_paneButtons[25];   // 3041-3065
    CSkinButton m_cameraButtons[16]; // 3021-3036
    CSkinButton m_btnRemoteController;
    CSkinButton m_btnPlayPause;
    CSkinButton m_btnMessage;
    CSkinButton m_ptzFunctionButtons[6];  // 3103-3108
    CSkinButton m_ptzPad[8];              // 3110-3117
    CSkinButton m_playbackButtons[12];    // 3212, 3320, 3213, 3214, 3204-3211
    CSkinButton m_controlButtons[10];     // 3310-3316, 3319, 3318, 3317
    CSkinSliderCtrl m_timeSlider;
    CSkinSliderCtrl m_speedSlider;
    CSkinSliderCtrl m_volumeSlider;
    // 0 custom layout, 1-5 for 1, 4, 9, 16, 25 panes, -1 none.
    int m_splitLevelIndex = 0;
    // The shown target was lost (its DVR dropped or logged out) while live
    // video played: the next target shown plays again by itself.
    bool m_resumePlayOnReturn = false;
    // The operator's Live View layout, kept when another function mode is
    // entered and shown again, playing, on the way back to Live View.
    struct LiveLayout {
        bool kept = false;
        bool favorite = false;  // the target it belongs to
        int index = -1;
        int splitLevel = 0;
        DWORD selectedMask = 0;
        BYTE order[25] = {};
        BYTE count = 0;
    };
    LiveLayout m_liveLayout;
    // The target full screen showed in Live View when an event's live view
    // took the view over: shown again when the event's seconds are over.
    struct ShownTarget {
        bool kept = false;
        bool favorite = false;
        int index = -1;
    };
    ShownTarget m_fullScreenTarget;
    // The DVR whose loss ended the recording it played (-1 none): Playback
    // stays, stopped, until the DVR logs in again and Live View comes back.
    int m_playbackLostDvr = -1;
    // The UM_RESTORE_SPLIT action that waits for the unlock (-1 none): the
    // page the view would have opened by itself on the locked console.
    int m_openAfterUnlock = -1;
    int m_splitSide = 0;
    QPoint m_dragOrigin;      // global pointer position at the start of a drag
    QPoint m_dragFrameOrigin; // where the main window was then
    int m_dragging = 0;
    DWORD m_paneMask = 0;
    DWORD m_selectedMask = 0;
    BYTE m_paneOrder[25];
    BYTE m_paneOrderCount = 0;
    CLock& m_paneLock;
    CLock m_eventLock;
    BITMAPINFOHEADER m_paneHeader;
    CVideoPane m_panes[kPaneCount];
    CFavoriteLoader* m_favoriteLoader = nullptr;
    CBalloonTip m_tip;
    int m_ptzFunction = -1;
    CMonitorWindow* m_monitorWindows[4] = {};  // rotation screens 0-2, then the event window
    std::unique_ptr<QByteArray> m_eventObject;
    QImage m_logo;
    CLogDownloadScheduler* m_logScheduler = nullptr;
    CUserModeTable m_userModeTable;
    BYTE m_remoteFile = 0;
    int m_playbackSpeed = 5;
    int m_eventSeekPosition = 0;
    int m_eventCameraMask = 0;
    QWidget* m_rightPanel = nullptr;
    int m_playState = -1;
    BYTE m_paused = 0;
    int m_openFileTab = 0;
    int m_shiftRepeatCount = 0;
    ISignatureDialog* m_signatureDialog = nullptr;
    ISegmentSaveDialog* m_segmentSaveDialog = nullptr;
    // The open E-Map Screen page, or null.
    QWidget* m_emapPage = nullptr;
    std::vector<ControlStateEntry> m_controlStates;
    bool m_controlsHeld = false;
    // Closed while the controls are held: the input of every window of the
    // program stops there.
    CLockInputGate m_lockGate;
    CColorStatic m_clockLabel;
    CColorStatic m_bitRateLabel;
    QString m_printTexts[7];
    QWidget* m_openFileDialog = nullptr;
    // The modal dialog whose close shows an awaited DVR that came back
    // while it was open.
    QPointer<QWidget> m_returnWaitsFor;
    // The print settings: all cameras or one, printed large; the pane
    // pictures copied when the Print button was pressed.
    bool m_printAllCameras = false;
    bool m_printEnlarge = false;
    PrintCopy m_printCopies[kPaneCount];
    DWORD m_bitRateTick = 0;
    DWORD m_bitRates[2] = {};
    QThread* m_updateThread = nullptr;
    // The running full-screen dialog, or null.
    CFullScreenDialog* m_fullScreen = nullptr;
    _SDL_Joystick* m_joystick = nullptr;
    bool m_joystickSubsystem = false;
    // What the joystick poll reads; null without a joystick.
    std::unique_ptr<CJoystickSource> m_joystickSource;
    // The pad button the stick last pressed, -1 for none.
    int m_lastJoystickDirection = -1;
    // Lets go of the pad button the stick pressed, if any.
    void ReleaseJoystickPad();
    CEventReceiver* m_eventReceiver = nullptr;
    // The notice of TellListenerUnavailable while it is open; told once.
    QPointer<QWidget> m_listenerNotice;
    bool m_listenerNoticeTold = false;
    // The PTZ pop-ups delete themselves when they close.
    QPointer<QWidget> m_presetPopup;
    QPointer<QWidget> m_ptzKeypad;
    QWidget* m_remoteController = nullptr;
    CEventListTable m_eventListTable;
    CAppDvrSession* m_audioSession = nullptr;
    int m_audioChannel = -1;
    int m_audioBank = 0;
    int m_volume = 50;

    // ---- Live targets (CKUVViewLiveTarget.cpp): what the view does with
    // the DVR or favourite the trees chose, the panes' channels, the audio
    // source, one camera alone, a dropped clip file.
    // code 16 select DVR, 17 deselect DVR, 48 select favourite, 49
    // deselect favourite, 80 a target DVR lost its connection; fresh asks
    // for a fresh live layout (double click, automatic selection).
    void OpenLiveTarget(TreeItemData* node, int code, bool fresh) override;
    // The Live View target list from the current node.
    void SetTargetSessions();
    // Each DVR with cameras on screen (the live target's, a rotation
    // screen's, the map's preview) that refused its live video is asked
    // again, within its retry pause.
    void AskAgainForRefusedLive();
    // Lends the target sessions' channels to a consumer (the view's is 1).
    void AssignLiveChannels(int consumer);
    // Takes every channel back from a consumer.
    void ReleaseConsumer(int consumer);
    // An event's live view takes the view over: the target full screen
    // shows in Live View is kept (none without full screen).
    void KeepFullScreenTarget();
    // The event's live view has ended while full screen is open: the kept
    // target in Live View again, in its kept layout; a kept DVR that is
    // away is awaited, the event's DVR live meanwhile.
    void ShowFullScreenTargetAgain();
    // UM_RESTORE_SPLIT: 0/100 playback, 1 the remembered layout after
    // login, 2 and 3 the current split level again, 1000 Control, 10000 Event.
    // On a locked console the actions that open a page (Playback with its
    // Open File dialog, Control, Event) wait for the unlock.
    void OnRestoreSplit(int action);
    // After an unlock: the same user gets the page that waited for it, once;
    // another user's view starts over without it.
    void OpenWhatWaitedForTheUnlock(bool sameUser);
    // Keeps the Live View layout of the current target (m_liveLayout) while
    // Live View shows it; while a lost DVR is awaited its layout stays.
    void KeepLiveLayout();
    void AwaitReturnOf(const TreeItemData* lost) override;
    bool MayShowReturningDvr(int dvrIndex) override;
    // The UM_RESTORE_SPLIT action that opens the stored view's function
    // mode for its target at the start: 100 Playback (the Open File
    // dialog), 1000 Control (the DVR's setup read), 10000 Event, 1 Live View.
    int StoredModeAction() const;
    // The modal dialog open over the view (Open File, a text message, Setup,
    // a message box, a password question), null while there is none.
    QWidget* OpenModalDialog() const;
    // The DVR the view awaits since its loss or since the login that
    // remembers it (its session is marked and the remembered mode names
    // it), -1 for none.
    int AwaitedDvr() const;
    // The stored view's Live View layout kept for the node it names, when
    // the start shows another mode first.
    void KeepRememberedLayout(const TreeItemData* node);
    // The stored view's Live View layout (not yet kept nor given a target);
    // a count of 0 when the stored level is not one. A DVR of fewer cameras
    // than a level of 9 or more panes asks for gets 4 panes (-1: no DVR's
    // count to go by).
    LiveLayout StoredLiveLayout(int dvrCameras) const;
    // The kept layout is this DVR's.
    bool KeptLayoutIsFor(const TreeItemData* node) const;
    // Lays the kept Live View layout out again when it belongs to the
    // current target; false when none does.
    bool RestoreLiveLayout();
    void SelectAudioNode(CAppDvrSession* session, int channel);
    // Runs the handler of a skin button or tab as its click does.
    void RunButtonHandler(UINT id);
    // The tree panel's selected node and, for a favourite, its layout
    // (MainViewState::m_currentNode, m_currentLayout).
    void SetCurrentNode(TreeItemData* node, FavoriteLayout* layout) override;
    // Provided by other parts of the view; called by the live target
    // opening and the sessions.
    void OnActiveSessionConnected(int sessionId) override;
    void OnSessionLoggedOut(int sessionId) override;
    void SwitchFunctionMode(int mode, bool viewScreenOnly = false);
    void CloseOpenPage();
    void SetPanelMode(int mode);
    // The three panel tabs: enabled and checked as the function and panel
    // modes give them.
    void RefreshPanelTabs();
    // The E-Map Screen page (panel mode 1) over the pane area: created for
    // the current favourite node when there is none, and destroyed.
    void CreateEMapPage();
    void DestroyEMapPage();
    QWidget* EMapPage() const override { return m_emapPage; }
    void UpdateCameraButtons();
    void LayoutPanes();
    void StopViewPlayback();
    void OpenFileDialog();
    // Plays a recorded file of the playback session: a DVR's file by name
    // (remote) or a clip file by path; an event's file brings the second to
    // seek to and the bit of the camera to show first.
    void StartPlayback(const QString& path, bool remote, int seekPosition = 0, DWORD cameraMask = 0);
    // ---- Panel modes and the event live view (CKUVViewPanelMode.cpp,
    // CKUVViewEventView.cpp)
    // A DVR event whose action asks for live view: shown on the event
    // window or on the view itself; false when it is shown nowhere.
    bool RouteEventLiveView(SessionEntry* entry, const char* text, int seconds) override;
    // The window that shows events: the view, the event window (created
    // when needed) or null when the user has no event monitor.
    QWidget* GetEventWindow();
    void SetEventCountdown(int seconds);
    // UM_SHOW_CAMERAS: the panes of pane mask on a rotation screen (target
    // 100-102) or on the view (0, 32823).
    void OnShowCameras(DWORD paneMask, int target);
    void ShowEventInfoPage();
    // What the view's window takes with it when it goes: pages, panels,
    // screens, pop-ups and the stored event.
    void DestroyViewWindows();
    void OnStatusPart(const DvrStatusRecord* status) override;
    void OnConfigBlock(const DvrConfigBlock* block) override;
    void ResetPlaybackState() override;
    // Playback ended because its DVR went: the shown panes stay, without
    // video, and the bar shows the playback stopped.
    void ShowPlaybackEnded();
    // The signature check's progress in its dialog (any thread).
    void SetSignatureProgress(int percent) override;
    // UM_BACKUP_STATUS (CKUVViewBackupStatus.cpp): a segment save's
    // progress (kind 12) and state (256), a signature check's result (128),
    // shown in the dialog that runs them; dropped while neither runs.
    void OnBackupStatus(int kind, int value);
    // The playback bar's Digital Signature and Segment Save buttons: their
    // modal dialogs, run with the button shown down
    // (CKUVViewBackupDialogs.cpp).
    void RunSignatureDialog();
    void RunSegmentSaveDialog();
    // The event receiver as the local clip player, null while there is none.
    CAppDvrSession* LocalPlayer() override;
    // ---- end of live targets

    // ---- The user's last view (CKUVViewUserMode.cpp)
    // UM_SAVE_USER_MODE: 0 close, 1 open and restore, 2 save.
    void OnSaveUserMode(LPARAM action);
    // Opens the user's row of USER_MODE_TABLE (made with the defaults at the
    // first login) and takes it as the remembered mode values, corrected.
    void OpenUserModeTable(int user);
    // Writes the current view into the open row (and, while the setup dialog
    // is open, into the user's row of the work copy); nothing while closed.
    void SaveUserMode();
    void SaveUserModeToWorkCopy(int user);
    // The open row again (after the main file was compacted); the
    // remembered values stay.
    void ReopenUserModeRow();
    // Stored values out of range become the defaults; true when one did.
    static bool CorrectRememberedMode(RememberedMode& mode);
    // What plays, by name: "Local", the shown DVR's or favourite's name, or
    // "Unknown".
    QString GetSessionLabel() override;
    // Answers an open "Question" box of the main window with No.
    void CloseQuestionBox();
    // Cancels the dialog that holds the window.
    void CloseParentDialog(QWidget* window);

    // ---- Playback in the panes (CKUVViewPlayback.cpp)
    // UM_PLAY_RECORDED_FILE: the file a DVR named for the selected DVR.
    void OnPlayRecordedFile();
    // UM_PLAYBACK_POSITION: seconds into the hour and the end of the
    // slider's selection (0: unchanged).
    void OnPlaybackPosition(int position, int end);
    // UM_PLAYBACK_STOPPED: a file opened with these channels, or (both 0)
    // the end of playback.
    void OnPlaybackStopped(DWORD channels, DWORD secondMask);
    // The bar's buttons and sliders in step with the play state.
    void RefreshPlaybar();
    // A playback session exists and its frame thread runs.
    bool IsPlaybackRunning();
    // Destroys the File Information panel when it is open.
    void CloseFileInfoPanel();
    // Shows the File Information panel over the video panes.
    void OpenFileInfoPanel();
    // The selected pane's sound when play is true and the speed normal;
    // otherwise no sound.
    void PlaySelectedPaneAudio(bool play);
    // UMN_BALLOON_TEXT of the volume, time and speed sliders: the value
    // while the pointer is on the thumb, else no tip.
    void OnSliderBalloonText(const BalloonTextRequest* request);
    // Timers 20 and 30: a held shift button speeds the playback up.
    void OnShiftTimer(UINT id);

    // ---- Function modes (CKUVViewFunctionMode.cpp)
    // Places every pane at the empty rectangle and releases the live channels.
    void HideAllPanes();

    // ---- Monitor screens and full screen (CKUVViewMonitors.cpp)
    // Rotation screen 0-2 and the event window, null when not open.
    CMonitorWindow* RotationScreen(int screen) const;
    CMonitorWindow* EventWindow() const;
    // A monitor window made and created (on its monitor, shown).
    CMonitorWindow* NewMonitorWindow(int monitor, bool eventWindow, int rotation, int screen, bool noStart);
    // The logged-in user's monitor (MAIN, EXT1, EXT2) and rotation (ROT0-2)
    // of each rotation screen; false when the user's row cannot be read.
    bool ReadUserScreens(int monitors[3], int rotations[3]) const;
    // Destroys the window of slot 0-3 of m_monitorWindows.
    void DestroyMonitorWindow(int slot);
    // UM_MONITOR_CLOSED: the window of that kind goes.
    void OnMonitorClosed(int kind);
    // WM_DISPLAYCHANGE: the monitor table again, and the rotation screens
    // again on the monitors there are now.
    void OnDisplayChange();
    // Posts WM_DISPLAYCHANGE to the view whenever the screens change.
    void WatchDisplayChanges();
    // A session is deleted: the monitor windows let go of it.
    void ForgetSessionInMonitorWindows(const CDvrSession* session);
    // A DVR has logged in again: the rotation screens, the event window and
    // the E-Map preview that showed it ask for its cameras again (its loss
    // cleared what they had asked for), whatever dialog is open.
    void ShowReturnedDvrOnScreens(int dvrIndex);

    // ---- Split levels and pane layout (CKUVViewSplit.cpp)
    // UM_VIEW_SELECT_NODE: the code of OpenLiveTarget for the node.
    void OnSelectNode(TreeItemData* node, int code);
    // Places the panes of the shown cameras on the grid of the order;
    // unless keepSource the sessions then stream exactly those channels.
    void LayoutPanes(bool keepSource);
    // Custom layout edits.
    void AddCamera(int camera);
    void RemoveCamera(int camera);
    // 0 previous, 1 next, 2 up, 3 down, 4 left, 5 right.
    void MoveSelection(int direction);
    // The masks, order and split level as a model, and back.
    PaneSplitModel SplitModel() const;
    void ApplySplitModel(const PaneSplitModel& model);
    // ---- end of split levels

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // About, Minimize, Exit and Login/Logout.
    bool IsFreeWhileLocked(const QWidget* widget) const { return m_lockGate.IsFreeControl(widget); }
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void OnDraw(QPainter& painter);
    QWidget* ControlParent(view_layout::Parent parent);
    void CreateSkinButtons(bool panelButtons);
    void CreateSliders(bool panelSliders);
    void LoadLogo();
    void OpenJoystick();
    void CloseJoystick();
};

// Set by the view's constructor, cleared when it goes (with GlobalViewState).
extern CKUVView* GlobalView;
