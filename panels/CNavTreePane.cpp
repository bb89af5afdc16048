/*
 * Base pane that owns the tree control, the balloon tip and the favourite layouts. Subclasses
 * supply BalloonText and OnCommand. The viewport's events are relayed to the tip, AnswerBalloon
 * fills balloon requests from the item under the pointer, and ShowMenu sends a chosen action's id
 * to OnCommand after restoring the selection. FindLayout, LayoutFor and FreeLayouts keep at most
 * one layout per index.
 */
#include "panels/CNavTreePane.h"

#include "panels/CTreePanel.h"

#include "services/AppGlobals.h"
#include "controls/SkinResources.h"
#include "services/MainViewState.h"
#include "services/SessionEntry.h"
#include "services/ViewGlobals.h"
#include "platform/CImageList.h"

#include <QCursor>
#include <QEvent>
#include <QMenu>

CNavTreePane::CNavTreePane(CTreePanel* owner, QWidget* parent, UINT imageBitmap) : QWidget(parent), m_owner(owner)
{
    setAttribute(Qt::WA_NoSystemBackground);
    m_tree.Create(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, rect(), this, kTreeId);
    auto images = std::make_unique<CImageList>();
    images->Create(LoadSkinBitmap(imageBitmap), kImageSize);
    images->SetKeyColor(qRgb(0x11, 0x38, 0x62));
    m_tree.SetImageList(std::move(images), TVSIL_NORMAL);
    m_tree.SetTextColor(CDvrTreeCtrl::kTextColor);
    m_tree.SetBkColor(CDvrTreeCtrl::kBackColor);
    // The tree asks the owning panel for its selected node through this callback on each use,
    // instead of keeping a copy.
    m_tree.SetOwner([this]() -> const TreeItemData* { return m_owner ? m_owner->SelectedNode() : nullptr; });
    m_tree.setFont(MakeDialogFont());

    m_tip.Create(this);
    m_tip.SetNotifyWindow(GetSafeHwnd());
    if (GlobalViewState)
        m_tip.SetTipFont(GlobalViewState->Navigation().ClockLabel().GetTextFont());
    // The pointer is over the tree's viewport, the window that holds the items.
    m_tip.AddTool(m_tree.viewport(), QString());
    // The filter lets the tip see the viewport's pointer events.
    m_tree.viewport()->installEventFilter(this);
}

void CNavTreePane::resizeEvent(QResizeEvent*)
{
    m_tree.setGeometry(rect());
}

void CNavTreePane::hideEvent(QHideEvent*)
{
    m_tip.hide();
}

bool CNavTreePane::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tree.viewport())
        m_tip.RelayEvent(event->type());
    // The base result is returned, so relayed events are not consumed.
    return QWidget::eventFilter(watched, event);
}

TreeItemData* CNavTreePane::Record(HTREEITEM item) const
{
    return item && m_tree.IsItem(item) ? m_tree.GetNodeRecord(item) : nullptr;
}

CAppDvrSession* CNavTreePane::SessionOf(int dvrIndex)
{
    SessionEntry* entry = GlobalViewState ? GlobalViewState->FindSession(dvrIndex) : nullptr;
    return entry ? entry->session.get() : nullptr;
}

bool CNavTreePane::AnswerBalloon(LPARAM lParam)
{
    // Returns true for any balloon request, answered or not, so OnMessage stops handling it there.
    if (!lParam || reinterpret_cast<NotifyHeader*>(lParam)->code != UMN_BALLOON_TEXT)
        return false;
    auto* request = reinterpret_cast<BalloonTextRequest*>(lParam);
    if (request->control != m_tree.viewport() || !isVisible() || !request->tool || !request->pointer)
        return true;
    const QPoint point = m_tree.viewport()->mapFromGlobal(*request->pointer);
    UINT bitmap = 0;
    request->tool->text = BalloonText(m_tree.HitTest(point), &bitmap);
    request->tool->bitmap = bitmap ? LoadSkinBitmap(bitmap) : QImage();
    return true;
}

HTREEITEM CNavTreePane::ItemUnderPointer() const
{
    // Uses the position of the last message rather than the current cursor, so the hit item is the
    // one that was clicked.
    return m_tree.HitTest(m_tree.viewport()->mapFromGlobal(m_tree.GetLastMessagePos()));
}

QMenu* CNavTreePane::NewMenu()
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    return menu;
}

QAction* CNavTreePane::AddCommand(QMenu* menu, UINT id, const char* text)
{
    QAction* action = menu->addAction(QString::fromLatin1(text));
    action->setData(id);
    return action;
}

void CNavTreePane::ShowMenu(QMenu* menu)
{
    // The menu leaves the event loop running, and meanwhile the caret may
    // move (the view moves it to the camera whose sound plays): a command
    // acts on the node the menu was opened for.
    const HTREEITEM item = m_tree.GetSelectedItem();
    connect(menu, &QMenu::triggered, this, [this, item](QAction* action) {
        if (item && m_tree.IsItem(item))
            m_tree.SelectItem(item);
        // The command id comes from the action's data, set in AddCommand.
        OnCommand(action->data().toUInt());
    });
    menu->popup(QCursor::pos());
    m_tree.viewport()->update();
}

// Returns the item to insert after. With siblings A, B, C: moving C up gives A, moving B up gives
// TVI_FIRST, and moving B down gives C. A null result means no move is possible.
HTREEITEM CNavTreePane::MoveTarget(HTREEITEM item, UINT command) const
{
    HTREEITEM prev = m_tree.GetPrevSiblingItem(item);
    HTREEITEM next = m_tree.GetNextSiblingItem(item);
    switch (command) {
    case kCmdMoveFirst:
        return prev ? TVI_FIRST : nullptr;
    case kCmdMoveUp: {
        if (!prev)
            return nullptr;
        HTREEITEM before = m_tree.GetPrevSiblingItem(prev);
        return before ? before : TVI_FIRST;
    }
    case kCmdMoveDown:
        return next;
    case kCmdMoveLast:
        return next ? TVI_LAST : nullptr;
    default:
        return nullptr;
    }
}

FavoriteLayout* CNavTreePane::FindLayout(int index) const
{
    for (const auto& layout : m_layouts)
        if (layout->index == index)
            return layout.get();
    return nullptr;
}

FavoriteLayout* CNavTreePane::LayoutFor(int index)
{
    if (FavoriteLayout* layout = FindLayout(index))
        return layout;
    m_layouts.push_back(std::make_unique<FavoriteLayout>());
    m_layouts.back()->index = index;
    return m_layouts.back().get();
}

void CNavTreePane::FreeLayouts(int index)
{
    std::erase_if(m_layouts, [index](const std::unique_ptr<FavoriteLayout>& layout) {
        // An index below 0 matches every layout.
        if (index >= 0 && layout->index != index)
            return false;
        // If the view is using this layout, the view's current node is reset with a null layout
        // before the unique_ptr destroys it.
        if (GlobalViewState && GlobalViewState->m_currentLayout == layout.get())
            GlobalViewState->Navigation().SetCurrentNode(GlobalViewState->m_currentNode, nullptr);
        return true;
    });
}
