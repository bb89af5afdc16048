// The view's function modes: Live View (0), Playback (1), Control (2) and
// Event (3), -1 while nobody works. Switching shows the mode's panel and
// tab, ends what the old mode had running (event live view, playback, a
// remote-setup page), gives Playback and Control a DVR to work on, writes
// the operation log row and stores the view as the user's last one.
#include "live/CKUVView.h"

#include "services/CAppDvrSession.h"
#include "services/ChannelConsumer.h"
#include "services/LiveLog.h"
#include "services/ViewMessages.h"

#include "controls/TreeItemData.h"
#include "lang/ClientLog.h"
#include "lang/LanguageFile.h"
#include "panels/CDvrTreePane.h"
#include "panels/CTreePanel.h"

namespace {

constexpr int kDeselectFavorite = 49;
constexpr UINT kEventViewTimer = 1000;
constexpr UINT kStrSelectItem = 61395;
// Captions of the four modes, in mode order.
constexpr UINT kStrFirstModeCaption = 61264;
constexpr int kModeCount = 4;

}  // namespace

void CKUVView::HideAllPanes()
{
    {
        CAutoLock lock(m_paneLock);
        m_splitSide = 0;
        for (CVideoPane& pane : m_panes)
            pane.Place(0, 0, 0, 0);
    }
    ReleaseConsumer(kConsumerView);
}

void CKUVView::SwitchFunctionMode(int mode, bool viewScreenOnly)
{
    // A mode the view takes meanwhile replaces a page waiting for the unlock.
    m_openAfterUnlock = -1;
    m_btnMaximize.Enable(false);
    SetAudioSource(nullptr, -1);
    if (m_functionMode == 0 && mode != 0)
        KeepLiveLayout();
    if (mode != 1)
        m_playbackLostDvr = -1;
    if (mode != 3 && m_eventViewActive) {
        CAutoLock lock(m_eventLock);
        m_eventViewActive = false;
        KillTimer(kEventViewTimer);
        m_eventObject.reset();
    }
    if (mode != 0)
        HideAllPanes();
    if (mode != 1) {
        StopViewPlayback();
        if (m_playbackSession) {
            m_playbackSession->ClearConsumerChannels(kConsumerPlayback, 0xFFFF);
            m_playbackSession->PushChannelMasks(kConsumerPlayback);
            m_playbackSession = nullptr;
            HideAllPanes();
        }
    }
    if (mode != 2 && m_openPage) {
        CloseOpenPage();
        m_openPageIndex = -1;
    }

    if (mode >= 0 && mode < kModeCount) {
        if (mode != m_functionMode) {
            if (m_functionMode >= 0 && m_functionMode < kModeCount && m_functionTabs[m_functionMode].isEnabled())
                m_functionTabs[m_functionMode].SetCheck(false);
            m_functionMode = mode;
            for (int k = 0; k < kModeCount; ++k) {
                m_modePanels[k].setVisible(k == mode);
                if (m_functionTabs[k].isEnabled())
                    m_functionTabs[k].SetCheck(k == mode);
            }
            if (mode == 0) {
                AssignLiveChannels(kConsumerView);
                SetTargetSessions();
                PostMessage(UM_PTZ_CONTROLS, 0, 0);
            } else if (mode == 1) {
                RefreshPlaybar();
            }
        }
        if (m_functionTabs[mode].isEnabled())
            m_functionTabs[mode].SetCheck(true);
        SetPanelMode(mode == 3 && !viewScreenOnly ? 2 : 0);
        if (mode == 1 && !IsPlaybackRunning()) {
            // Nothing plays yet: nothing to lay out, print or enlarge.
            for (int k = 0; k < 5; ++k)
                m_splitButtons[k].Enable(false);
            for (CSkinButton& button : m_cameraButtons)
                button.Enable(false);
            for (CSkinButton* button : {&m_btnPrint, &m_btnSnapshot, &m_btnMaximize})
                button->Enable(false);
        }
        TreeItemData* selected = m_treePanel ? m_treePanel->SelectedNode() : nullptr;
        if (selected && !selected->IsDvr() && selected->IsFavorite() && (mode == 1 || mode == 2)) {
            // Playback and Control work on a DVR: the first connected one.
            SendMessage(UM_VIEW_SELECT_NODE, WPARAM(selected), kDeselectFavorite);
            m_treePanel->SetSelectedNode(nullptr);
            CDvrTreePane* pane = m_treePanel->DvrPane();
            CDvrTreeCtrl& tree = pane->Tree();
            if (HTREEITEM found = pane->FirstLoggedInDvrNode()) {
                TreeItemData* record = tree.GetNodeRecord(found);
                pane->EnsureCameraNodes(found);
                m_treePanel->SetSelectedNode(record);
                record->object->SetConsumerChannels(record, kConsumerView, nullptr);
                tree.SelectItem(found);
                m_functionTabs[2].Enable(true);
                AssignLiveChannels(kConsumerView);
                SetTargetSessions();
                UpdateCameraButtons();
            }
        }
        if (mode == 1 || mode == 2)
            ShowDvrTreeTab();
    }
    if (!m_treePanel || !m_treePanel->SelectedNode())
        m_availableMask = 0;

    ClientLogEntry entry;
    entry.m_Type = MakeClientLogType(0, 3, mode, 0, 0, 0, 0, 0, 1);
    entry.m_Description = LoadLangString(kStrSelectItem);
    if (mode >= 0 && mode < kModeCount)
        entry.m_Remark = LoadLangString(kStrFirstModeCaption + UINT(mode));
    WriteClientLog(entry);
    // Stored now, while the row open is the one of the user who switched: a
    // save left waiting would write this view into the row of the next user
    // (unlocking as another user) or over a row just read again (setup).
    SendMessage(UM_SAVE_USER_MODE, 0, 2);
}

void CKUVView::OnFunctionTab(int mode)
{
    // The Open File dialog is answered first: a tab click that reaches the
    // view while it is open (one posted before it opened and held back by a
    // busy wait) would switch the page under it.
    if (m_openFileDialog)
        return;
    switch (mode) {
    case 0: {
        if (m_functionMode == 0) {
            m_functionTabs[0].SetCheck(true);
            // Over a page (the E-Map Screen, the Event Information page) the
            // operator asks for live video: the View Screen comes back as
            // with its own tab. Over the View Screen the layout stays; a DVR
            // on it that refused its live video is asked again (no sooner
            // than its retry pause allows).
            if (m_panelMode != 0 || m_emapPage || m_openPage)
                OnViewScreen();
            else
                AskAgainForRefusedLive();
            return;
        }
        SwitchFunctionMode(0);
        if (m_functionMode == 0) {
            // Back in Live View a DVR on screen that refused its live video
            // (a rotation screen's) is asked again, as over the View Screen;
            // the target's DVRs are asked as their layout comes back.
            AskAgainForRefusedLive();
            // A lost DVR that came back meanwhile is shown now; its selection
            // lays out the layout the operator left.
            if (m_treePanel && m_treePanel->DvrPane()->ShowAwaitedDvr())
                return;
            AssignLiveChannels(kConsumerView);
            SetTargetSessions();
            // Back from another mode: the operator's layout, playing.
            PostMessage(UM_RESTORE_SPLIT, kRestoreLiveLayout, 0);
        }
        return;
    }
    case 1:
        SwitchFunctionMode(1);
        OpenFileDialog();
        return;
    case 2:
        OnControlTab();
        return;
    case 3:
        SwitchFunctionMode(3);
        UpdateCameraButtons();
        return;
    default:
        return;
    }
}
