// The view's live target: what it does with the DVR or favourite the trees
// chose (the operation log row, the function mode and page, the cameras the
// target offers, the channels lent to the panes, the split level restored
// or applied again), the audio source, one camera alone and a clip file
// dropped onto the view.
#include "live/CKUVView.h"

#include "services/CAppDvrSession.h"
#include "services/FavoriteLayout.h"
#include "services/LiveLog.h"
#include "services/SessionEntry.h"
#include "services/ViewGlobals.h"
#include "services/ViewMessages.h"

#include "controls/ControlDefs.h"
#include "controls/TreeItemData.h"
#include "db/RecordLoaders.h"
#include "lang/ClientLog.h"
#include "lang/LanguageFile.h"
#include "panels/CDvrTreePane.h"
#include "panels/CEMapViewPanel.h"
#include "panels/CFavoriteTreePane.h"
#include "panels/CTreePanel.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>

#include <algorithm>
#include <bit>
#include <iterator>
#include <utility>

namespace {

constexpr int kSelectDvr = 16;
constexpr int kDeselectDvr = 17;
constexpr int kSelectFavorite = 48;
constexpr int kDeselectFavorite = 49;
constexpr int kTargetLost = 80;

constexpr UINT kStrSelectItem = 61395;
constexpr UINT kStrDeselectItem = 61396;

// The function-mode tabs.
constexpr UINT kLiveViewTab = 3071;
constexpr UINT kControlTab = 3073;
constexpr UINT kEventTab = 3074;
// Split X (the custom layout) and the 1, 4, 9, 16 and 25 pane buttons.
constexpr UINT kSplitButton = 3015;
constexpr UINT kPlayPauseButton = 3101;
// Byte of the image options: leave out cameras without a video signal.
constexpr int kSkipVideoLossOption = 2;

// Cameras of a DVR that can show live video now: installed and permitted,
// and with a signal when Skip Video-Loss is on; 0 while not logged in.
DWORD DvrAvailableMask(CAppDvrSession* session)
{
    const DvrInfoRecord* info = session ? session->GetDvrInfo() : nullptr;
    if (!info)
        return 0;
    DWORD mask = DWORD(info->installedMask & info->permittedMask);
    if (ImageOptions[kSkipVideoLossOption])
        mask &= info->signalMask;
    return mask;
}

// The sessions a target lends its channels from: the DVR's, or the
// favourite's distinct sessions.
std::vector<CAppDvrSession*> TargetSessions(const TreeItemData* node, const FavoriteLayout* layout)
{
    std::vector<CAppDvrSession*> sessions;
    if (!node)
        return sessions;
    if (node->IsDvr()) {
        if (node->object)
            sessions.push_back(node->object);
    } else if (node->IsFavorite() && layout) {
        for (int i = 0; i < layout->sessionCount && i < FavoriteLayout::kPositions; ++i)
            if (layout->distinctSessions[i])
                sessions.push_back(layout->distinctSessions[i]);
    }
    return sessions;
}

// The node's label in its tree: the DVR's name, the favourite's name.
QString NodeLabel(const TreeItemData* node)
{
    if (!node)
        return QString();
    if (node->IsDvr())
        return node->object && !node->object->m_name.isEmpty() ? node->object->m_name : LoadDvrName(node->index);
    if (node->IsFavorite())
        return LoadFavoriteName(node->favIndex);
    return QString();
}

}  // namespace

void CKUVView::RunButtonHandler(UINT id)
{
    // As the button itself reports a click.
    SendMessage(id, id, kSkinButtonClicked);
}

void CKUVView::SetCurrentNode(TreeItemData* node, FavoriteLayout* layout)
{
    m_currentNode = node;
    m_currentLayout = node && node->IsFavorite() ? layout : nullptr;
}

void CKUVView::SetTargetSessions()
{
    TreeItemData* node = m_currentNode;
    TargetSessionList& list = TargetSessionLists[0];
    if (!node || node->IsDvr()) {
        m_targetIsFavorite = 0;
        m_paneMask = 0xFFFF;
        list = TargetSessionList{};
        if (!node) {
            list.count = 1;
            list.ids[0] = 0;
        } else if (node->object) {
            list.count = 1;
            list.ids[0] = node->object->GetId();
        } else {
            list.count = 0;
        }
        return;
    }
    if (!node->IsFavorite())
        return;
    m_targetIsFavorite = 1;
    m_paneMask = 0x1FFFFFF;
    list = TargetSessionList{};
    list.count = 0;
    for (CAppDvrSession* session : TargetSessions(node, m_currentLayout))
        list.ids[list.count++] = session->GetId();
}

void CKUVView::AssignLiveChannels(int consumer)
{
    TreeItemData* node = m_currentNode;
    if (!node)
        return;
    if (node->IsDvr()) {
        CAppDvrSession* session = node->object;
        m_availableMask = DvrAvailableMask(session);
        if (m_availableMask && session) {
            session->SetConsumerChannels(node, consumer, nullptr);
            session->PushChannelMasks(consumer);
        }
        return;
    }
    if (!node->IsFavorite())
        return;
    FavoriteLayout* layout = m_currentLayout;
    m_availableMask = 0;
    if (!layout)
        return;
    for (int p = 0; p < FavoriteLayout::kPositions; ++p) {
        layout->panes[p] = &m_panes[p];
        CAppDvrSession* session = layout->sessions[p];
        const int channel = layout->channels[p];
        if (session && (session->GetStateFlags() & DSF_LOGGED_IN) && channel >= 0 && channel < kCameraCount &&
            (DvrAvailableMask(session) & (1u << channel)))
            m_availableMask |= 1u << p;
    }
    for (CAppDvrSession* session : TargetSessions(node, layout)) {
        session->SetConsumerChannels(node, consumer, layout);
        session->PushChannelMasks(consumer);
    }
}

void CKUVView::ReleaseConsumer(int consumer)
{
    std::vector<CAppDvrSession*> sessions = TargetSessions(m_currentNode, m_currentLayout);
    if (CAppDvrSession* player = LocalPlayer())
        sessions.push_back(player);
    for (CAppDvrSession* session : sessions) {
        session->SetConsumerMask(consumer, 0);
        session->ClearConsumerChannels(consumer, 0xFFFF);
    }
}

void CKUVView::AskAgainForRefusedLive()
{
    // A session with no camera on screen is not asked.
    for (SessionEntry* entry : m_sessions)
        entry->session->AskAgainForRefusedLive();
}

void CKUVView::OpenLiveTarget(TreeItemData* node, int code, bool fresh)
{
    for (QWidget* popup : {m_presetPopup, m_ptzKeypad})
        if (popup && popup->isVisible())
            popup->close();

    auto writeLog = [&](UINT description) {
        ClientLogEntry entry;
        entry.m_Type = MakeClientLogType(0, 3, m_functionMode, 0, 0, 0, 0, 0, code == kSelectDvr || code == kSelectFavorite ? 1 : 2);
        entry.m_Description = LoadLangString(description);
        entry.m_Remark = NodeLabel(node);
        WriteClientLog(entry);
    };

    switch (code) {
    case kSelectDvr:
    case kSelectFavorite: {
        PostMessage(UM_SAVE_USER_MODE, 0, 2);
        writeLog(kStrSelectItem);
        m_functionTabs[2].Enable(code == kSelectDvr);
        if (code == kSelectDvr) {
            DestroyEMapPage();
            m_btnMessage.Enable(true);
        } else {
            m_btnMessage.Enable(false);
        }
        if (m_resumePlayOnReturn) {
            m_resumePlayOnReturn = false;
            m_btnPlayPause.SetCheck(true);
        }
        if (m_functionMode == 0 || m_functionMode == 3) {
            AssignLiveChannels(kConsumerView);
            SetTargetSessions();
        }
        if (code == kSelectFavorite && m_emapPage) {
            if (fresh && node)
                if (auto* page = dynamic_cast<CEMapViewPanel*>(m_emapPage))
                    page->ShowFavorite(node->favIndex);
            return;
        }
        if (code == kSelectDvr && m_functionMode == 1 && node && m_playbackLostDvr == int(node->index) && !m_playbackSession) {
            // The DVR whose loss ended the playback is back: live again, in
            // the layout the operator left (the recording is not reopened).
            SwitchFunctionMode(0);
            AssignLiveChannels(kConsumerView);
            SetTargetSessions();
            PostMessage(UM_RESTORE_SPLIT, kRestoreLiveLayout, 0);
            break;
        }
        if (code == kSelectDvr && m_functionMode == 1) {
            CAppDvrSession* player = LocalPlayer();
            if ((node && m_playbackSession == node->object) || (player && m_playbackSession == player))
                return;
            PostMessage(UM_RESTORE_SPLIT, 100, 0);
            return;
        }
        if (m_functionMode != 2 || code == kSelectFavorite) {
            if (m_functionMode == -1 || m_functionMode == 0) {
                if (m_functionMode == -1) {
                    if (m_remembered.functionMode != 0)
                        KeepRememberedLayout(node);
                    PostMessage(UM_RESTORE_SPLIT, StoredModeAction(), 0);
                } else if (code == kSelectDvr && KeptLayoutIsFor(node)) {
                    // The DVR lost from Live View is back: laid out as the
                    // operator left it, with its live video.
                    PostMessage(UM_RESTORE_SPLIT, kRestoreLiveLayout, 0);
                } else {
                    PostMessage(UM_RESTORE_SPLIT, 2, 0);
                }
                if (code == kSelectDvr && m_panelMode > 0) {
                    // Leaving the page lets go of the channels just lent to
                    // the panes: lent again for the layout posted above (a
                    // kept layout is laid out with what is lent).
                    SetPanelMode(0);
                    AssignLiveChannels(kConsumerView);
                    SetTargetSessions();
                } else
                    SetPanelMode(-1);
            } else if (fresh) {
                SwitchFunctionMode(0);
                AssignLiveChannels(kConsumerView);
                SetTargetSessions();
                // Live View plays again by itself, as from its tab; after a
                // start into another mode Play/Pause was never put down and
                // nothing laid out yet: the target's cameras are shown then.
                m_resumePlayOnReturn = false;
                m_btnPlayPause.SetCheck(true);
                PostMessage(UM_RESTORE_SPLIT, m_splitLevelIndex < 0 ? kRestoreLiveLayout : 3, 0);
            } else if (code == kSelectFavorite && (m_functionMode == 1 || m_functionMode == 2)) {
                SwitchFunctionMode(0);
            }
        } else if (node && m_setupSession != node->object) {
            // Control mode for another DVR: enter it again for this one.
            m_functionMode = -1;
            RunButtonHandler(kControlTab);
        }
        break;
    }
    case kDeselectDvr:
    case kDeselectFavorite: {
        writeLog(kStrDeselectItem);
        if (code == kDeselectDvr)
            PostMessage(UM_PTZ_CONTROLS, 0, 0);
        if (auto* dialog = dynamic_cast<QDialog*>(m_remoteController))
            dialog->done(1);
        m_btnRemoteController.Enable(false);
        m_btnMessage.Enable(false);
        if (auto* dialog = dynamic_cast<QDialog*>(m_openFileDialog))
            dialog->reject();
        // A file chooser a remote-setup page has open.
        if (m_openPage)
            for (QFileDialog* chooser : m_openPage->findChildren<QFileDialog*>())
                chooser->reject();
        if (m_openPage && m_functionMode < 3) {
            CloseQuestionBox();
            CloseOpenPage();
            m_openPageIndex = -1;
            m_setupSession = nullptr;
            if (m_configLoadSaveWindow) {
                m_configLoadSaveWindow->close();
                m_configLoadSaveWindow->deleteLater();
                m_configLoadSaveWindow = nullptr;
            }
        }
        CAppDvrSession* player = LocalPlayer();
        if (!(player && m_playbackSession == player))
            if (auto* dialog = dynamic_cast<QDialog*>(m_segmentSaveDialog))
                dialog->reject();
        ReleaseConsumer(kConsumerView);
        if (m_playbackSession && m_playbackSession != player) {
            // A DVR that went while its recording played: Playback stays with
            // its panes, which show no video now, and the bar stopped.
            CAppDvrSession* lost = m_playbackSession;
            const bool endedByLoss = m_functionMode == 1 && !(lost->GetStateFlags() & DSF_LOGGED_IN);
            StopViewPlayback();
            lost->ClearConsumerChannels(kConsumerPlayback, 0xFFFF);
            lost->PushChannelMasks(kConsumerPlayback);
            m_playbackSession = nullptr;
            if (endedByLoss) {
                m_playbackLostDvr = lost->GetDvrIndex();
                ShowPlaybackEnded();
            } else {
                HideAllPanes();
            }
        }
        m_functionTabs[2].Enable(false);
        break;
    }
    case kTargetLost: {
        if (auto* page = dynamic_cast<CEMapViewPanel*>(m_emapPage)) {
            if (node && node->object && page->PreviewSession() == node->object)
                page->ReloadMap();
            break;
        }
        CAppDvrSession* player = LocalPlayer();
        if (player && m_playbackSession == player)
            return;
        if (m_functionMode == 1 && m_playbackLostDvr >= 0) {
            // The operator sees the playback that ended; Live View comes
            // back when the DVR does.
            break;
        }
        if (m_functionMode != 0)
            SwitchFunctionMode(0);
        if (fresh) {
            SwitchFunctionMode(0);
            m_resumePlayOnReturn = m_btnPlayPause.GetCheck() != 0;
            m_btnPlayPause.SetCheck(false);
        }
        break;
    }
    default:
        return;
    }
    UpdateCameraButtons();
}

void CKUVView::OnRestoreSplit(int action)
{
    if (m_loginState == 2 && (action == 0 || action == 100 || action == 1000 || action == 10000)) {
        // A page the view would open by itself (the stored view's mode when
        // its DVR, or the first DVR in, logs in late after a start, a login
        // or a setup; Playback for a DVR chosen by itself) waits on a locked
        // console, and its DVR is asked nothing for it (no file list, no
        // reading of its setup); Live View shows behind the held controls.
        m_openAfterUnlock = action;
        return;
    }
    TreeItemData* node = m_currentNode;
    const bool dvrTarget = node && node->IsDvr();
    // Channels of a DVR target, for the split levels that would show more
    // panes than it has cameras.
    const int dvrChannels = dvrTarget && node->object ? int(node->object->GetCameraCount()) : 0;

    switch (action) {
    case 0:
    case 100:
        SwitchFunctionMode(1);
        OpenFileDialog();
        return;
    case 1: {
        m_functionTabs[0].Enable(true);
        m_functionTabs[1].Enable(true);
        m_functionTabs[3].Enable(true);
        const bool remembered = node && ((node->IsDvr() && m_remembered.nodeKind == 0 && m_remembered.nodeIndex == node->index) ||
                                         (!node->IsDvr() && node->IsFavorite() && m_remembered.nodeKind == 1 &&
                                          m_remembered.nodeIndex == node->favIndex));
        if (!remembered) {
            RunButtonHandler(kLiveViewTab);
            m_shownMask = m_availableMask;
            m_btnPlayPause.SetCheck(true);
            RunButtonHandler(kSplitButton);
            UpdateCameraButtons();
            return;
        }
        const int oldMode = m_functionMode;
        SwitchFunctionMode(0);
        AssignLiveChannels(kConsumerView);
        SetTargetSessions();
        if (oldMode == -1) {
            // The row keeps the shown mask as SELECT_SCREEN and the selected
            // one as SPLIT_SCREEN: each goes back where it came from.
            m_selectedMask = DWORD(m_remembered.splitScreen);
            m_shownMask = DWORD(m_remembered.selectScreen);
        } else {
            m_shownMask = m_availableMask;
        }
        m_btnPlayPause.SetCheck(true);
        int level = m_remembered.splitMode;
        if (dvrTarget && level > 2 && dvrChannels < level * level)
            level = 2;
        if (oldMode == -1 && m_availableMask != 0 && (level > 0 ? m_selectedMask & m_availableMask : m_shownMask) == 0) {
            // The stored Live View shows none of the target's cameras (it
            // was left with nothing laid out): every camera of the target,
            // as its first choice shows them.
            m_shownMask = m_availableMask;
            m_selectedMask = m_availableMask;
            level = 0;
        }
        if (oldMode != -1 || (level > 0 ? m_selectedMask & m_availableMask : m_shownMask) == 0) {
            RunButtonHandler(kSplitButton);
            UpdateCameraButtons();
            return;
        }
        if (level < -1 || level > 5)
            return;
        std::fill(std::begin(m_paneOrder), std::end(m_paneOrder), BYTE(255));
        m_paneOrderCount = 0;
        if (level <= 0) {
            m_splitLevelIndex = 0;
            m_splitButtons[0].SetCheck(true);
            for (int p = 0; p < kPaneCount; ++p)
                if (m_shownMask & (1u << p))
                    m_paneOrder[m_paneOrderCount++] = BYTE(p);
        } else {
            m_splitLevelIndex = level;
            m_splitButtons[level].SetCheck(true);
            m_shownMask = m_availableMask & m_selectedMask;
            for (int p = 0; p < kPaneCount && m_paneOrderCount < level * level; ++p)
                if (m_selectedMask & (1u << p))
                    m_paneOrder[m_paneOrderCount++] = BYTE(p);
        }
        LayoutPanes();
        // The target was chosen before Live View gave it its cameras: the
        // split, camera and Play/Pause buttons follow the restored view now.
        UpdateCameraButtons();
        return;
    }
    case kRestoreLiveLayout:
        // Back in Live View from another mode: live video plays again by
        // itself, in the layout the operator left when it is this target's.
        if (m_functionMode != 0 || m_availableMask == 0)
            return;
        m_resumePlayOnReturn = false;
        m_btnPlayPause.SetCheck(true);
        if (RestoreLiveLayout())
            return;
        if (m_splitLevelIndex < 0) {
            // Live View laid nothing out since the start: every camera of
            // the target, as its first choice shows them.
            m_shownMask = m_availableMask;
            RunButtonHandler(kSplitButton);
            UpdateCameraButtons();
            return;
        }
        OnRestoreSplit(3);
        // A level already shown lays nothing out: the shown cameras still
        // need their live video.
        RunButtonHandler(kPlayPauseButton);
        return;
    case 2:
        m_functionMode = -1;
        RunButtonHandler(kLiveViewTab);
        m_shownMask = m_availableMask;
        [[fallthrough]];
    case 3: {
        if (m_availableMask == 0)
            return;
        const int c = m_splitLevelIndex;
        if (c == 0) {
            m_shownMask = m_availableMask;
            m_selectedMask = m_availableMask;
            m_splitLevelIndex = 1;
        } else {
            m_selectedMask = 0;
            m_splitLevelIndex = c >= 5 ? 0 : c + 1;
        }
        // The handler of the level the target had; the index no longer
        // matches it, so the level starts from its first cameras.
        UINT button = kSplitButton;
        switch (c) {
        case -1:
            // Live View laid nothing out since the start (its target's DVRs
            // were away, say, and came back under a page): every camera of
            // the target, as its first choice shows them, not the stored
            // cameras it could not show then.
            m_shownMask = m_availableMask;
            m_splitLevelIndex = -1;
            button = kSplitButton;
            break;
        case 1: button = kSplitButton + 1; break;
        case 2: button = kSplitButton + 2; break;
        case 3: button = dvrTarget && dvrChannels < 8 ? kSplitButton + 2 : kSplitButton + 3; break;
        case 4:
            button = !dvrTarget ? kSplitButton + 4 : dvrChannels < 8 ? kSplitButton + 2 : dvrChannels < 16 ? kSplitButton + 3 : kSplitButton + 4;
            break;
        case 5:
            if (dvrTarget) {
                // A DVR has no 25 panes (a favourite's level left for one
                // of its DVRs): every camera of the DVR, as its first
                // choice shows them. The custom level's press lays them
                // out only from another level.
                m_shownMask = m_availableMask;
                m_splitLevelIndex = -1;
                button = kSplitButton;
            } else {
                button = kSplitButton + 5;
            }
            break;
        default: button = kSplitButton; break;
        }
        RunButtonHandler(button);
        return;
    }
    case 1000:
        RunButtonHandler(kControlTab);
        return;
    case 10000:
        RunButtonHandler(kEventTab);
        return;
    default:
        return;
    }
}

void CKUVView::KeepLiveLayout()
{
    // Outside Live View the layout kept when it was left stays; so does the
    // layout of a lost DVR while Live View shows nothing the operator chose.
    const TreeItemData* node = m_currentNode;
    if (m_functionMode != 0 || !node || AwaitedDvr() >= 0)
        return;
    m_liveLayout = LiveLayout{};
    if (!(node->IsDvr() || node->IsFavorite()))
        return;
    m_liveLayout.kept = true;
    m_liveLayout.favorite = !node->IsDvr();
    m_liveLayout.index = node->IsDvr() ? int(node->index) : int(node->favIndex);
    m_liveLayout.splitLevel = m_splitLevelIndex;
    m_liveLayout.selectedMask = m_selectedMask;
    std::copy(std::begin(m_paneOrder), std::end(m_paneOrder), std::begin(m_liveLayout.order));
    m_liveLayout.count = m_paneOrderCount;
}

void CKUVView::AwaitReturnOf(const TreeItemData* lost)
{
    if (!lost || !lost->IsDvr() || !lost->object)
        return;
    const int awaited = AwaitedDvr();
    if (awaited >= 0) {
        // The program showed this DVR while another was awaited (an event's
        // DVR): the one on screen when it went is the one shown again on its
        // return, the other no longer. A DVR not on screen leaves it alone.
        if (awaited == int(lost->index) || lost != m_currentNode)
            return;
        if (SessionEntry* entry = FindSession(awaited))
            entry->session->m_rememberedTarget = false;
    }
    KeepLiveLayout();
    lost->object->m_rememberedTarget = true;
    // What the user's stored view names from now on, until the DVR is shown
    // again or the operator chooses: the DVR in Live View, as left.
    RememberedMode mode;
    mode.functionMode = 0;
    mode.nodeKind = 0;
    mode.nodeIndex = int(lost->index);
    if (KeptLayoutIsFor(lost)) {
        DWORD shown = 0;
        for (int k = 0; k < m_liveLayout.count && k < kPaneCount; ++k)
            if (m_liveLayout.order[k] < kPaneCount)
                shown |= 1u << m_liveLayout.order[k];
        mode.splitMode = m_liveLayout.splitLevel;
        mode.selectScreen = int(shown);
        mode.splitScreen = int(m_liveLayout.selectedMask);
    }
    m_remembered = mode;
}

void CKUVView::KeepRememberedLayout(const TreeItemData* node)
{
    // A start into Playback, Control or Event mode: the stored Live View
    // layout of the stored target is the one kept for the Live View tab.
    const bool remembered = node && (node->IsDvr() ? m_remembered.nodeKind == 0 && m_remembered.nodeIndex == int(node->index)
                                                   : node->IsFavorite() && m_remembered.nodeKind == 1 &&
                                                         m_remembered.nodeIndex == int(node->favIndex));
    if (!remembered)
        return;
    const int cameras = !node->IsDvr() ? -1 : node->object ? int(node->object->GetCameraCount()) : 0;
    LiveLayout layout = StoredLiveLayout(cameras);
    layout.kept = true;
    layout.favorite = !node->IsDvr();
    layout.index = node->IsDvr() ? int(node->index) : int(node->favIndex);
    if (layout.count)
        m_liveLayout = layout;
}

QWidget* CKUVView::OpenModalDialog() const
{
    // The Open File dialog also runs by a test's script, without a loop.
    return m_openFileDialog ? m_openFileDialog : QApplication::activeModalWidget();
}

int CKUVView::StoredModeAction() const
{
    switch (m_remembered.functionMode) {
    case 1: return 100;
    case 2: return 1000;
    case 3: return 10000;
    default: return 1;
    }
}

void CKUVView::OpenWhatWaitedForTheUnlock(bool sameUser)
{
    const int action = std::exchange(m_openAfterUnlock, -1);
    if (sameUser && action >= 0)
        PostMessage(UM_RESTORE_SPLIT, action, 0);
}

bool CKUVView::MayShowReturningDvr(int dvrIndex)
{
    // Live View's View Screen waits for the DVR with its panes standing: its
    // cameras come back on them at once, whatever dialog is open (full
    // screen, which has borrowed those panes, Setup, a question); the page
    // stays what it is.
    if (m_functionMode == 0 && m_panelMode == 0)
        return true;
    // A return that would switch the page never does so behind a modal
    // dialog, whose answer belongs to the page the operator opened it on:
    // the DVR waits, and is looked at again once the dialog has closed and
    // its caller is done with the answer.
    if (QWidget* dialog = OpenModalDialog()) {
        if (m_returnWaitsFor != dialog) {
            m_returnWaitsFor = dialog;
            const auto lookAgain = [this] {
                if (m_treePanel)
                    m_treePanel->DvrPane()->ShowAwaitedDvr();
            };
            connect(dialog, &QObject::destroyed, this, lookAgain, Qt::QueuedConnection);
            if (auto* modal = qobject_cast<QDialog*>(dialog))
                connect(modal, &QDialog::finished, this, lookAgain, Qt::QueuedConnection);
        }
        return false;
    }
    switch (m_functionMode) {
    case -1:
        return true;
    case 1:
        // The playback its loss ended: Live View comes back with the DVR.
        return m_playbackLostDvr == dvrIndex && !m_playbackSession;
    default:
        return false;
    }
}

int CKUVView::AwaitedDvr() const
{
    if (m_remembered.nodeKind != 0 || m_remembered.nodeIndex < 0)
        return -1;
    for (const SessionEntry* entry : m_sessions)
        if (entry && entry->dvrIndex == m_remembered.nodeIndex)
            return entry->session && entry->session->m_rememberedTarget ? entry->dvrIndex : -1;
    return -1;
}

bool CKUVView::KeptLayoutIsFor(const TreeItemData* node) const
{
    return m_liveLayout.kept && node && node->IsDvr() && !m_liveLayout.favorite && m_liveLayout.index == int(node->index);
}

bool CKUVView::RestoreLiveLayout()
{
    const TreeItemData* node = m_currentNode;
    const LiveLayout kept = m_liveLayout;
    m_liveLayout = LiveLayout{};
    if (!kept.kept || !node || kept.splitLevel < 0 || kept.splitLevel > 5)
        return false;
    const bool sameTarget = node->IsDvr() ? !kept.favorite && kept.index == int(node->index)
                                          : node->IsFavorite() && kept.favorite && kept.index == int(node->favIndex);
    // Another target shown while a lost DVR is awaited (the DVR of an event
    // that ended meanwhile) leaves the lost DVR's layout for its return.
    if (!sameTarget && !kept.favorite && kept.index == AwaitedDvr())
        m_liveLayout = kept;
    if (!sameTarget || !(kept.selectedMask & m_availableMask))
        return false;
    for (int k = 0; k < 6; ++k)
        m_splitButtons[k].SetCheck(k == kept.splitLevel);
    m_splitLevelIndex = kept.splitLevel;
    m_selectedMask = kept.selectedMask;
    m_shownMask = m_selectedMask & m_availableMask;
    std::copy(std::begin(kept.order), std::end(kept.order), std::begin(m_paneOrder));
    m_paneOrderCount = kept.count;
    // Lays the panes out and streams exactly the shown channels.
    LayoutPanes(false);
    UpdateCameraButtons();
    return true;
}

void CKUVView::ShowSingleCamera(int camera)
{
    if (camera < 0 || camera > kPaneCount)
        return;
    if (m_splitLevelIndex >= 0 && m_splitLevelIndex <= 5)
        m_splitButtons[m_splitLevelIndex].SetCheck(false);
    m_splitLevelIndex = 1;
    m_selectedMask = camera == 0 ? 0 : 1u << (camera - 1);
    RunButtonHandler(kSplitButton + 1);
}

void CKUVView::SetAudioSource(CDvrSession* session, int channel)
{
    if (m_audioSession) {
        m_audioSession->SelectAudioChannel(-1, m_audioBank, 0);
        m_audioSession = nullptr;
    }
    auto* app = dynamic_cast<CAppDvrSession*>(session);
    if (session) {
        m_audioSession = app;
        m_audioChannel = channel;
        m_audioBank = m_functionMode == 1 ? CVideoPane::kPlaybackBank : CVideoPane::kLiveBank;
        session->SelectAudioChannel(m_volume > 0 ? channel : -1, m_audioBank, m_volume);
    }
    SelectAudioNode(app, channel);
}

void CKUVView::SelectAudioNode(CAppDvrSession* session, int channel)
{
    const TreeItemData* node = m_currentNode;
    if (!node || !m_treePanel)
        return;
    CNavTreePane* pane = nullptr;
    HTREEITEM item = nullptr;
    if (node->IsDvr()) {
        CDvrTreePane* dvrPane = m_treePanel->DvrPane();
        pane = dvrPane;
        item = session ? dvrPane->FindCameraNode(session->GetDvrIndex(), channel, true) : dvrPane->FindDvrNode(node->index);
    } else if (node->IsFavorite()) {
        CFavoriteTreePane* favoritePane = m_treePanel->FavoritePane();
        pane = favoritePane;
        item = favoritePane->FindNode(node->favIndex, -1, 0);
        if (item && session) {
            // The favourite's node for that camera: its first of them.
            HTREEITEM child = pane->Tree().GetChildItem(item);
            for (; child; child = pane->Tree().GetNextSiblingItem(child)) {
                const TreeItemData* record = pane->Tree().GetNodeRecord(child);
                if (record && record->IsCamera() && record->index == session->GetDvrIndex() && record->camera == channel + 1)
                    break;
            }
            item = child;
        }
    }
    if (!pane || !item)
        return;
    // The caret moves only to a node the operator can see.
    CDvrTreeCtrl& tree = pane->Tree();
    for (HTREEITEM parent = tree.GetParentItem(item); parent; parent = tree.GetParentItem(parent))
        if (!(tree.GetItemState(parent, TVIS_EXPANDED) & TVIS_EXPANDED))
            return;
    tree.SelectItem(item);
}

void CKUVView::OnDropFiles(const QStringList& paths)
{
    if (m_loginState != 1)
        return;
    SwitchFunctionMode(1);
    if (paths.isEmpty())
        return;
    // The whole path: a path cut short would name another file.
    const QString path = paths.first();
    StopViewPlayback();
    m_playbackSession = LocalPlayer();
    if (m_playbackSession)
        m_playbackSession->SetConsumerChannels(nullptr, kConsumerPlayback, nullptr);
    StartPlayback(path, false);
}
