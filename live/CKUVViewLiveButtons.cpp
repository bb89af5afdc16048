// The live buttons of the Live View panel that the view itself handles:
// Play/Pause starts and stops the live streams of the shown panes.
#include "live/CKUVView.h"

#include <algorithm>

#include "live/CAppDvrSession.h"
#include "live/ChannelConsumer.h"
#include "live/ViewGlobals.h"

#include "controls/TreeItemData.h"
#include "panels/CDvrTreePane.h"
#include "panels/CFavoriteTreePane.h"
#include "panels/CTreePanel.h"

void CKUVView::OnPlayPause(LPARAM event)
{
    (void)event;  // the button's check state says what to do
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
    const bool play = m_btnPlayPause.GetCheck() != 0;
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
