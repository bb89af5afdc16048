// The view's side of the Open File dialog: one dialog at a time; what plays
// is paused meanwhile; the dialog browses the selected DVR through that
// DVR's own session (its file list comes over the control connection, so
// the DVR's live pictures go on undisturbed); the choice plays through
// StartPlayback, and a cancelled dialog puts the previous playback session
// back, still paused. The dialog's tab is remembered for the next opening.
#include "live/CKUVView.h"

#include "services/CAppDvrSession.h"
#include "services/ChannelConsumer.h"
#include "services/OpenDialogGuard.h"
#include "services/PlaybackBarState.h"

#include "controls/TreeItemData.h"
#include "panels/CTreePanel.h"
#include "playback/COpenFileDialog.h"

void CKUVView::OpenFileDialog()
{
    if (m_openFileDialog || OpenDialogGuard())
        return;
    COpenFileDialog dialog(m_openFileTab, this);
    TreeItemData* node = m_treePanel ? m_treePanel->SelectedNode() : nullptr;
    CAppDvrSession* dvrSession = node && node->IsDvr() ? node->object : nullptr;

    if (IsPlaybackRunning()) {
        m_playbackSession->SetPlaybackChannels(WORD(m_shownMask), playback_bar::kModePause);
        m_paused = 1;
    } else {
        m_paused = 0;
        m_playState = -1;
    }
    RefreshPlaybar();

    m_eventSeekPosition = 0;
    m_eventCameraMask = 0;
    CAppDvrSession* previous = m_playbackSession;
    m_playbackSession = dvrSession;
    dialog.m_sessionPointer = &m_playbackSession;
    dialog.m_connection = dvrSession ? &dvrSession->GetConnectionRecord() : nullptr;
    m_openFileDialog = &dialog;

    const int result = dialog.DoModal();
    m_openFileDialog = nullptr;
    m_openFileTab = dialog.m_tab;
    if (result != IDOK || dialog.m_path.isEmpty()) {
        m_playbackSession = previous;
        return;
    }
    CAppDvrSession* chosen = dialog.m_remote ? dvrSession : LocalPlayer();
    // The file plays on another session: the one that played lets go of
    // the panes first, so that two players never draw into them.
    if (previous && previous != chosen) {
        m_playbackSession = previous;
        StopViewPlayback();
        previous->ClearConsumerChannels(kConsumerPlayback, 0xFFFF);
        previous->PushChannelMasks(kConsumerPlayback);
    }
    m_playbackSession = chosen;
    if (chosen)
        chosen->SetConsumerChannels(node, kConsumerPlayback, nullptr);
    StartPlayback(dialog.m_path, dialog.m_remote != 0, dialog.m_eventSeek, dialog.m_eventCameraMask);
}
