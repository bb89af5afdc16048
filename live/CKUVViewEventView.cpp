// The event live view: a DVR event whose action asks for live view shows its
// camera on the event window (a monitor of its own) or on the view itself,
// for the seconds the action names; and the cameras the E-Map page sends to
// the view or to a rotation screen.
#include "live/CKUVView.h"

#include "live/CMonitorWindow.h"
#include "services/CAppDvrSession.h"
#include "services/ChannelConsumer.h"
#include "services/LiveLog.h"
#include "services/MonitorTable.h"
#include "services/SessionEntry.h"
#include "services/ViewMessages.h"

#include "controls/TreeItemData.h"
#include "db/DbTables.h"
#include "panels/CDvrTreePane.h"
#include "panels/CFavoriteTreePane.h"
#include "panels/CTreePanel.h"

#include <cstring>
#include <utility>

namespace {

constexpr int kSelectDvr = 16;
constexpr int kDeselectDvr = 17;
constexpr int kSelectFavorite = 48;
constexpr int kDeselectFavorite = 49;
constexpr UINT kFavoriteTreeTab = 3402;
constexpr int kOneCameraEvent = 33;
constexpr int kStoredEventBytes = 8;
constexpr UINT kSplitButton = 3015;
constexpr UINT kPlayPauseButton = 3101;
// The targets of UM_SHOW_CAMERAS.
constexpr int kFirstRotationTarget = 100;
constexpr int kViewTarget = 32823;
constexpr int kEventWindowSlot = 3;

// The cameras an event text asks for: one camera for a one-camera text (a
// channel the DVR cannot have asks for none), else all.
DWORD EventCameraMask(const char* text)
{
    if (!text || BYTE(text[0]) != kOneCameraEvent)
        return 0xFFFF;
    const BYTE channel = BYTE(text[1]);
    return channel < CKUVView::kCameraCount ? 1u << channel : 0;
}

}  // namespace

bool CKUVView::RouteEventLiveView(SessionEntry* entry, const char* text, int seconds)
{
    if (m_eventMonitor < 0 || !entry || !entry->session || !text)
        return false;
    CAppDvrSession* session = entry->session.get();
    const DvrInfoRecord* info = session->GetDvrInfo();
    if (!info)
        return false;
    const DWORD usable = DWORD(info->installedMask & info->permittedMask);
    if ((EventCameraMask(text) & usable) == 0)
        return false;

    CMonitorWindow* eventWindow = m_monitorWindows[kEventWindowSlot];
    QWidget* target = eventWindow ? eventWindow : GetEventWindow();
    if (!target)
        return false;
    if (target != this) {
        target->raise();
        if (auto* window = dynamic_cast<CMonitorWindow*>(target))
            window->ShowEvent(entry, text, seconds);
        return true;
    }
    // Playback and Control keep the view: a recording the operator plays,
    // or remote-setup edits not yet applied, are not thrown away for an
    // event (it is stored, listed and blinked all the same).
    if (m_functionMode == 1 || m_functionMode == 2)
        return false;

    {
        CAutoLock lock(m_eventLock);
        if (!m_eventViewActive)
            KeepFullScreenTarget();
        // The text as far as it goes, within the stored bytes.
        auto stored = std::make_unique<QByteArray>(kStoredEventBytes, '\0');
        std::memcpy(stored->data(), text, strnlen(text, kStoredEventBytes));
        m_eventObject = std::move(stored);
        SwitchFunctionMode(3, true);

        CDvrTreePane* pane = m_treePanel ? m_treePanel->DvrPane() : nullptr;
        HTREEITEM item = pane ? pane->FindDvrNode(entry->dvrIndex) : nullptr;
        TreeItemData* record = item ? pane->Tree().GetNodeRecord(item) : nullptr;
        if (!record)
            return false;
        // Its camera nodes, and with them the channel layout through which
        // Live View later asks the DVR for the shown cameras. Every DVR node
        // carries an expand button: the nodes themselves are looked for.
        if (!pane->Tree().GetChildItem(item)) {
            pane->LoadCameraNodes(item, session->GetMacText());
            pane->UpdateCameraStates(entry->dvrIndex);
        }
        TreeItemData* current = m_treePanel->SelectedNode();
        if (current != record) {
            if (!current || current->IsFavorite())
                ShowDvrTreeTab();
            pane->Tree().SelectItem(item);
            if (current && current->IsDvr())
                OpenLiveTarget(current, kDeselectDvr, false);
            else if (current && current->IsFavorite())
                OpenLiveTarget(current, kDeselectFavorite, false);
            // Shown by the program: a lost DVR still awaited stays awaited.
            m_treePanel->SetSelectedNode(record, nullptr, false);
            pane->Tree().viewport()->update();
        }
        m_eventViewActive = true;
        OnViewScreen();
    }
    SetEventCountdown(seconds);
    PostMessage(UM_SAVE_USER_MODE, 0, 2);
    return true;
}

void CKUVView::KeepFullScreenTarget()
{
    m_fullScreenTarget = ShownTarget{};
    const TreeItemData* node = m_currentNode;
    if (!m_fullScreen || m_functionMode != 0 || !node || !(node->IsDvr() || node->IsFavorite()))
        return;
    m_fullScreenTarget.kept = true;
    m_fullScreenTarget.favorite = !node->IsDvr();
    m_fullScreenTarget.index = node->IsDvr() ? int(node->index) : int(node->favIndex);
}

void CKUVView::ShowFullScreenTargetAgain()
{
    const ShownTarget before = std::exchange(m_fullScreenTarget, ShownTarget{});
    // Full screen has no tab to go back to Live View with: once the event's
    // seconds are over it shows, live, the target it showed before (its
    // layout kept when Live View was left). A target DVR that is away
    // cannot stream: the view awaits it and shows it on its return, and
    // meanwhile the event's DVR stays on screen, live (so too when full
    // screen had nothing to show, waiting for a DVR that had gone).
    if (!m_fullScreen || m_functionMode != 3 || !m_treePanel)
        return;
    CNavTreePane* pane = nullptr;
    HTREEITEM item = nullptr;
    FavoriteLayout* layout = nullptr;
    if (before.kept && before.favorite) {
        CFavoriteTreePane* favorites = m_treePanel->FavoritePane();
        pane = favorites;
        item = favorites->FindNode(before.index, -1, 0);
        layout = favorites->FindFavoriteLayout(before.index);
        if (!layout)
            item = nullptr;
    } else if (before.kept) {
        CDvrTreePane* dvrs = m_treePanel->DvrPane();
        pane = dvrs;
        item = dvrs->FindDvrNode(before.index);
    }
    TreeItemData* record = item ? pane->Tree().GetNodeRecord(item) : nullptr;
    if (record && record->IsDvr() && !(record->State() & DVR_STATE_LOGGED_IN)) {
        AwaitReturnOf(record);
        record = nullptr;
    }
    if (!record) {
        TreeItemData* shown = m_treePanel->SelectedNode();
        if (!shown || !shown->IsDvr() || !(shown->State() & DVR_STATE_LOGGED_IN))
            return;
        CDvrTreePane* dvrs = m_treePanel->DvrPane();
        pane = dvrs;
        item = dvrs->FindDvrNode(int(shown->index));
        record = shown;
        layout = nullptr;
        if (!item)
            return;
    }
    const bool favorite = record->IsFavorite();
    // A DVR that went away and came back during the event lost its camera
    // nodes, and with them the channels Live View asks it for.
    if (!favorite)
        m_treePanel->DvrPane()->EnsureCameraNodes(item);
    if (TreeItemData* current = m_treePanel->SelectedNode()) {
        OnSelectNode(current, current->IsDvr() ? kDeselectDvr : kDeselectFavorite);
        m_treePanel->SetSelectedNode(nullptr);
    }
    SwitchFunctionMode(0);
    if (favorite)
        OnTreeTab(kFavoriteTreeTab);
    pane->Tree().SelectItem(item);
    // Shown by the program: a lost DVR still awaited stays awaited.
    m_treePanel->SetSelectedNode(record, layout, false);
    pane->Tree().viewport()->update();
    OnSelectNode(record, favorite ? kSelectFavorite : kSelectDvr);
}

QWidget* CKUVView::GetEventWindow()
{
    const int own = MonitorIndexFromWindow(this);
    if (m_eventMonitor == own)
        return this;
    if (m_eventMonitor < 0)
        return nullptr;
    if (m_eventMonitor >= MonitorTable.count)
        return this;
    CMonitorWindow*& window = m_monitorWindows[kEventWindowSlot];
    if (!window) {
        window = NewMonitorWindow(m_eventMonitor, true, -1, -1, false);
        window->update();
    }
    return window;
}

void CKUVView::SetEventCountdown(int seconds)
{
    if (CMonitorWindow* window = m_monitorWindows[kEventWindowSlot]) {
        window->StartEventTimer();
        return;
    }
    if (m_eventViewSecondsLeft > 0)
        KillTimer(kEventViewTimer);
    if (seconds >= 1) {
        m_eventViewSecondsLeft = seconds;
        SetTimer(kEventViewTimer, 1000);
    }
}

void CKUVView::OnShowCameras(DWORD paneMask, int target)
{
    if (m_functionMode == 0 && !m_btnPlayPause.GetCheck()) {
        m_btnPlayPause.SetCheck(true);
        SendMessage(kPlayPauseButton, 0, 0);
    }
    if (target >= kFirstRotationTarget && target < kFirstRotationTarget + 3) {
        const int screen = target - kFirstRotationTarget;
        int monitors[3], rotations[3];
        if (!ReadUserScreens(monitors, rotations))
            return;
        if (MonitorTable.count < 0)
            FillMonitorTable();
        CMonitorWindow*& window = m_monitorWindows[screen];
        if (!window && monitors[screen] >= 0 && monitors[screen] < MonitorTable.count)
            window = NewMonitorWindow(monitors[screen], false, rotations[screen], screen, true);
        if (window) {
            window->show();
            window->StopRotation();
            window->ShowFavouriteCameras(m_currentNode ? int(m_currentNode->favIndex) : -1, paneMask);
        }
        return;
    }
    if (target != 0 && target != kViewTarget)
        return;
    SetPanelMode(0);
    AssignLiveChannels(kConsumerView);
    m_selectedMask = paneMask;
    m_shownMask = paneMask;
    SetTargetSessions();
    if (m_splitLevelIndex >= 0 && m_splitLevelIndex <= 5)
        m_splitButtons[m_splitLevelIndex].SetCheck(false);
    m_splitLevelIndex = -1;
    RunButtonHandler(kSplitButton);
}
