// The main view as the layers under it see it: the state the panes, the
// sessions, the panels and the pages read and change (the view's own data,
// kept here so that they need not include the view), and the interfaces
// through which they call the view. The view derives from this class and is
// published as GlobalViewState (services/ViewGlobals.h) while it exists.
//
// Everything here lives on the user-interface thread, like the view.
#pragma once

#include "services/CVideoPane.h"
#include "services/DvrRowSnapshot.h"
#include "services/IViewNavigation.h"
#include "services/IViewPageHost.h"
#include "services/IViewSessionEvents.h"

#include "dvrlib/DvrRecords.h"
#include "platform/WinTypes.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <span>
#include <vector>

class CAppDvrSession;
class CEventReceiver;
class CLogDownloadScheduler;
struct FavoriteLayout;
struct SessionEntry;
struct TreeItemData;

// The user's last view mode as the user-mode table remembers it.
struct RememberedMode {
    int selectScreen = 0;
    int splitMode = -1;
    int splitScreen = 0;
    int nodeIndex = -1;
    int nodeKind = 2;  // 0 DVR, 1 favourite, 2 none
    int functionMode = -1;
};

class MainViewState {
public:
    static constexpr int kPaneCount = 25;
    // Indexes into the view's control buttons.
    enum ControlButton { kFirstSetupTab = 0, kLogViewer = 7, kConfigApply = 8, kConfigLoadSave = 9 };
    // USER_LEVEL bits: Manager, logged in now, chosen for automatic login,
    // and locked (the logged-in user locked the client; a crash keeps it).
    static constexpr int kUserLevelManager = 0x1;
    static constexpr int kUserLevelLoggedIn = 0x2;
    static constexpr int kUserLevelAutoLogin = 0x4;
    static constexpr int kUserLevelLocked = 0x8;

    MainViewState() = default;
    MainViewState(const MainViewState&) = delete;
    MainViewState& operator=(const MainViewState&) = delete;
    virtual ~MainViewState() = default;

    // The view's widget: the parent of dialogs and pages, its font and window.
    virtual QWidget* ViewWidget() = 0;
    // The view's message handle, for PostMessage and SendMessage.
    virtual HWND ViewTarget() const = 0;
    // The 25 video panes.
    virtual std::span<CVideoPane, kPaneCount> Panes() = 0;
    // What plays, by name: "Local", the shown DVR's or favourite's name, or
    // "Unknown".
    virtual QString GetSessionLabel() = 0;
    virtual IViewSessionEvents& SessionEvents() = 0;
    virtual IViewNavigation& Navigation() = 0;
    virtual IViewPageHost& PageHost() = 0;

    // The entry of the session list for a DVR, or with a session id; null
    // for none.
    SessionEntry* FindSession(int dvrIndex);
    SessionEntry* FindSessionById(int id);

    // 0 nobody has logged in since start, 1 logged in, 2 locked, 3 logged out.
    int m_loginState = 0;
    int m_userIndex = -1;
    std::vector<SessionEntry*> m_sessions;
    // -1 none, 0 Live View, 1 Playback, 2 Control, 3 Event.
    int m_functionMode = -1;
    // 0 View Screen, 1 E-Map Screen, 2 Event Information.
    int m_panelMode = 0;
    // The user's stored view as read at login; after the loss of the DVR on
    // screen, that DVR in the layout the operator left it.
    RememberedMode m_remembered;
    // The tree panel's selected node and, for a favourite, its layout (set
    // by the tree panel; null when nothing is selected).
    TreeItemData* m_currentNode = nullptr;
    FavoriteLayout* m_currentLayout = nullptr;
    // The tree panel's message target, 0 until the panel exists.
    HWND m_treePanelTarget = 0;
    int m_selectedPane = -1;
    int m_targetIsFavorite = 0;
    DWORD m_availableMask = 0;
    DWORD m_shownMask = 0;
    // The audio channel mask: the channels that carry sound, from the
    // opened file (Playback) or the configuration block (Camera Setup).
    DWORD m_secondChannelMask = 0;
    // The remote-setup page (or the Event Information page) over the panes;
    // cleared by itself when that page goes.
    QPointer<QWidget> m_openPage;
    int m_openPageIndex = -1;
    CAppDvrSession* m_setupSession = nullptr;
    DvrConfigBlock m_configBlock{};
    DWORD m_uniformSettingsFlags = 0;
    CAppDvrSession* m_playbackSession = nullptr;
    int m_eventMonitor = -1;
    QWidget* m_configLoadSaveWindow = nullptr;
    QWidget* m_fileInfoPanel = nullptr;
    QString m_recordedFilePath;
    // The DVR rows, read once for all the sessions of a login.
    DvrRowSnapshot m_dvrRows;
};
