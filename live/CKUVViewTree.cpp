// The view and its tree panel: the panel in its place, the favourite
// loader that fills the trees after a login, and what the login and logout
// steps ask of the trees.
#include "live/CKUVView.h"

#include "services/CFavoriteLoader.h"
#include "services/KUVViewLayout.h"

#include "panels/CDvrTreePane.h"
#include "panels/CFavoriteTreePane.h"
#include "panels/CTreePanel.h"

void CKUVView::CreateTreePanel()
{
    if (!m_treePanel) {
        m_treePanel = new CTreePanel(this);
        m_treePanelWindow = m_treePanel;
        // A receiver set up before the panel existed keeps the sessions' reports.
        if (!m_treePanelTarget)
            m_treePanelTarget = m_treePanel->GetSafeHwnd();
    }
    m_treePanel->setGeometry(view_layout::kTreePanelRect);
    m_treePanel->show();
}

void CKUVView::StartFavoriteLoader(int user)
{
    StopFavoriteLoader();
    m_favoriteLoader = new CFavoriteLoader(this, m_treePanel ? m_treePanel->GetSafeHwnd() : 0, user);
}

void CKUVView::StopFavoriteLoader()
{
    delete m_favoriteLoader;
    m_favoriteLoader = nullptr;
}

void CKUVView::FreeTreeLayouts()
{
    if (!m_treePanel)
        return;
    m_treePanel->DvrPane()->FreeDvrLayouts(-1);
    m_treePanel->FavoritePane()->FreeFavoriteLayouts(-1);
}

void CKUVView::ClearTrees()
{
    if (!m_treePanel)
        return;
    m_treePanel->SetSelectedNode(nullptr);
    m_treePanel->DvrPane()->ClearTree();
    m_treePanel->FavoritePane()->ClearTree();
}

void CKUVView::ShowDvrTreeTab()
{
    m_treeTabs[0].SetCheck(true);
    m_treeTabs[1].SetCheck(false);
    if (m_treePanel)
        m_treePanel->ShowPane(CTreePanel::kDvrPane);
}

void CKUVView::SetDvrConnectionState(int dvrIndex, int state)
{
    if (m_treePanel)
        m_treePanel->DvrPane()->SetConnectionState(dvrIndex, DWORD(state));
}

void CKUVView::SetLogDownloadMark(int dvrIndex, bool running)
{
    if (m_treePanel)
        m_treePanel->DvrPane()->SetLogDownloadMark(dvrIndex, running);
}

TreeItemData* CKUVView::SelectedTreeNode()
{
    return m_treePanel ? m_treePanel->SelectedNode() : nullptr;
}
