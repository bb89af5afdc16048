// The E-Map Screen page of the view: made for the favourite the trees
// chose and laid over the pane area, and taken down again.
#include "live/CKUVView.h"

#include "controls/TreeItemData.h"
#include "panels/CEMapViewPanel.h"

namespace {

// The pane area the page covers: (32, 20) to (746, 606).
const QRect kPageRect(32, 20, 714, 586);

}  // namespace

void CKUVView::CreateEMapPage()
{
    if (m_emapPage || !m_currentNode || !m_currentNode->IsFavorite())
        return;
    auto* page = new CEMapViewPanel(this);
    page->SetFavorite(m_currentNode->favIndex);
    m_emapPage = page;
    page->Create(kPageRect);
    HoldPageControls(*page);
}

void CKUVView::DestroyEMapPage()
{
    QWidget* page = m_emapPage;
    m_emapPage = nullptr;
    if (page)
        ForgetPageControls(*page);
    delete page;
}
