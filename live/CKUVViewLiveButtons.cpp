// The live buttons of the Live View panel that the view itself handles:
// Play/Pause starts and stops the live streams of the shown panes, Message
// sends a text to the DVR in focus, Remote Controller runs the DVR's keypad.
#include "live/CKUVView.h"

#include <algorithm>

#include "live/CDvrMessageDialog.h"
#include "live/CRemoteControllerDialog.h"
#include "services/CAppDvrSession.h"
#include "services/ChannelConsumer.h"
#include "services/ViewGlobals.h"
#include "services/ViewMessages.h"

#include "controls/TreeItemData.h"
#include "panels/CDvrTreePane.h"
#include "panels/CFavoriteTreePane.h"
#include "panels/CTreePanel.h"

void CKUVView::OnPlayPause(LPARAM event)
{
    (void)event;  // the button's check state says what to do
    AskShownCameras(m_btnPlayPause.GetCheck() != 0);
}

void CKUVView::AskShownCameras(bool play)
{
    TreeItemData* node = m_treePanel ? m_treePanel->SelectedNode() : nullptr;
    if (!node)
        return;
    PaneChannelSelection selection;
    if (node->IsDvr())
        selection = m_treePanel->DvrPane()->GetPaneChannels(m_shownMask, -1);
    else if (node->IsFavorite())
        selection = m_treePanel->FavoritePane()->GetPaneChannels(m_shownMask, -1);
    else
        return;
    const int count = std::min(selection.count, TargetSessionLists[0].count);
    for (int i = 0; i < count && i < PaneChannelSelection::kSessions; ++i)
        if (CAppDvrSession* session = selection.sessions[i])
            session->SetConsumerMask(kConsumerView, play ? selection.masks[i] : 0);
    if (!play) {
        SetAudioSource(nullptr, -1);
    } else if (m_selectedPane >= 0 && m_selectedPane < kPaneCount) {
        const CVideoPane& pane = m_panes[m_selectedPane];
        SetAudioSource(pane.GetSession(), pane.GetChannel());
    }
}

void CKUVView::OnMessageButton(LPARAM event)
{
    (void)event;  // the button reports its click only
    // The E-Map page's preview first: the panes behind the page are hidden
    // and may show another DVR.
    CDvrSession* session = EMapPreviewSession();
    if (!session && !m_emapPage)
        session = CurrentNodeSession();
    if (!session && !m_emapPage && m_selectedPane >= 0 && m_selectedPane < kPaneCount)
        session = m_panes[m_selectedPane].GetSession();
    if (session) {
        CDvrMessageDialog dialog(this);
        m_openFileDialog = &dialog;
        const int result = dialog.DoModal();
        m_openFileDialog = nullptr;
        if (result == IDOK) {
            QByteArray buffer = CDvrMessageDialog::MessageBuffer(dialog.m_text);
            session->SendTextMessage(buffer.data());
        }
    }
    m_btnMessage.SetCheck(false);
}

void CKUVView::OnRemoteController(LPARAM event)
{
    (void)event;
    auto currentSession = [this]() -> CAppDvrSession* {
        return m_currentNode && m_currentNode->IsDvr() ? m_currentNode->object : nullptr;
    };
    CRemoteControllerDialog dialog(this, &m_tip, [currentSession](BYTE code) {
        if (CAppDvrSession* session = currentSession()) {
            session->SendRemoteKey(code);
            session->m_lastRemoteKey = code;
        }
    });
    m_remoteController = &dialog;
    dialog.DoModal();
    m_remoteController = nullptr;
    m_btnRemoteController.SetCheck(false);
    // The keys may have changed the DVR's state: it is read again.
    if (CAppDvrSession* session = currentSession())
        session->PostMessage(UM_SESSION_REFRESH, 0, 0);
}
