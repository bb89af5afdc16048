/*
 * Implements a tree view on a scroll area that owns its TreeItemNode objects. Handles are checked
 * against the m_items set of live nodes, so stale ones are rejected without being read. The
 * visible rows form a cached flat list that is rebuilt lazily after Relayout marks it dirty;
 * scrolling, hit testing, painting and keyboard navigation all index into it by row. Every change
 * is reported as a notification sent to the notify window after OnNotifyReflect declines it.
 * Handlers may delete items, so methods check IsItem again after each notification. Label editing
 * uses a child QLineEdit watched by eventFilter, and drags are reported as begin, move and end
 * notifications.
 */
#include "controls/CTreeCtrl.h"

#include "controls/ControlWindows.h"
#include "controls/VirtualKeys.h"
#include "controls/WinDrawText.h"

#include "platform/CImageList.h"

#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

// One item, allocated by InsertItem and freed by DeleteNodes; the control's item handles are
// pointers to these nodes.
struct TreeItemNode {
    QString text;
    int image = 0;
    int selectedImage = 0;
    // The caller's value, reported as lParam in notifications and custom draw.
    std::uintptr_t data = 0;
    UINT state = 0;  // TVIS_SELECTED, TVIS_DROPHILITED, TVIS_BOLD, TVIS_EXPANDEDONCE
    bool expanded = false;
    // Counts for buttons and user expansion even while children is empty.
    bool hasChildren = false;  // marked as having children
    // Set on each node of a subtree once DeleteItem begins reporting it, so nested deletes of
    // those nodes return FALSE.
    bool deleting = false;
    TreeItemNode* parent = nullptr;  // null for a top-level item
    std::vector<TreeItemNode*> children;
};

namespace {

constexpr int kButtonSize = 9;
constexpr int kTextGap = 3;      // between the image and the label
constexpr int kTextPadding = 2;  // inside the label on each side
constexpr int kMinEditWidth = 80;

// Maps the special insertion handles to null, which means top level; any other value is returned
// unchanged and unchecked.
TreeItemNode* Node(HTREEITEM item)
{
    return item == TVI_ROOT || item == TVI_FIRST || item == TVI_LAST ? nullptr : item;
}

}  // namespace

CTreeCtrl::CTreeCtrl()
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    m_editTimer.setSingleShot(true);
    // Editing starts only if the item survived and still holds the caret when the double-click
    // interval runs out.
    QObject::connect(&m_editTimer, &QTimer::timeout, [this] {
        TreeItemNode* item = m_editTimerItem;
        m_editTimerItem = nullptr;
        if (IsItem(item) && item == m_caret)
            EditLabel(item);
    });
}

CTreeCtrl::~CTreeCtrl()
{
    // Set first, so that notifications during teardown are not sent to the notify window and
    // closing an edit does not move focus back.
    m_destroying = true;
    m_editTimer.stop();
    if (m_edit) {
        m_edit->removeEventFilter(this);
        delete m_edit;
    }
    DeleteAllItems();
}

BOOL CTreeCtrl::Create(DWORD style, const QRect& rect, QWidget* parent, UINT id)
{
    setParent(parent);
    setGeometry(rect);
    SetDlgCtrlID(this, id);
    m_style = style;
    Relayout();
    show();
    return TRUE;
}

void CTreeCtrl::ModifyStyle(DWORD remove, DWORD add)
{
    // Clearing TVS_EDITLABELS cancels an open edit. The relayout follows because the line and
    // button styles move the item column (see ItemX).
    m_style = (m_style & ~remove) | add;
    if ((remove & TVS_EDITLABELS) && m_edit)
        EndEditLabelNow(TRUE);
    Relayout();
}

UINT CTreeCtrl::GetDlgCtrlID() const
{
    return ::GetDlgCtrlID(this);
}

HWND CTreeCtrl::GetNotifyWindow() const
{
    // An explicit notify window set in m_notify wins over the parent widget.
    return m_notify ? m_notify : HwndOf(parentWidget());
}

LRESULT CTreeCtrl::OnMessage(UINT, WPARAM, LPARAM)
{
    return 0;
}

bool CTreeCtrl::OnNotifyReflect(NotifyHeader&, LRESULT&)
{
    return false;
}

// Fills the header and offers it to OnNotifyReflect first, which here declines. It then sends
// WM_NOTIFY to the notify window with the control id as wParam and returns the handler's result,
// or 0 when there is no target or the control is being destroyed.
LRESULT CTreeCtrl::Notify(UINT code, NotifyHeader& header)
{
    header.hwndFrom = GetSafeHwnd();
    header.idFrom = GetDlgCtrlID();
    header.code = code;
    LRESULT result = 0;
    if (OnNotifyReflect(header, result))
        return result;
    const HWND target = GetNotifyWindow();
    if (m_destroying || !target)
        return 0;
    return ::SendMessage(target, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

// Snapshot of handle, full state (including the derived TVIS_EXPANDED) and data; for null or a
// stale handle no field is filled in.
TVITEM CTreeCtrl::Describe(HTREEITEM item) const
{
    TVITEM tv;
    if (IsItem(item)) {
        tv.hItem = item;
        tv.state = GetItemState(item, ~0u);
        tv.lParam = item->data;
    }
    return tv;
}

// ---- Items ------------------------------------------------------------------

HTREEITEM CTreeCtrl::InsertItem(const QString& text, int image, int selectedImage, HTREEITEM parent, HTREEITEM after)
{
    // A null parent or TVI_ROOT means top level; an unknown parent handle fails with null before
    // anything is allocated.
    TreeItemNode* parentNode = Node(parent);
    if (parentNode && !IsItem(parentNode))
        return nullptr;
    auto* node = new TreeItemNode;
    node->text = text;
    node->image = image;
    node->selectedImage = selectedImage;
    node->parent = parentNode;
    // Siblings looks only at node->parent, so it works before the node is linked anywhere.
    std::vector<TreeItemNode*>& siblings = Siblings(node);
    auto at = siblings.end();
    if (after == TVI_FIRST) {
        at = siblings.begin();
    } else if (after != TVI_LAST && after) {
        auto found = std::find(siblings.begin(), siblings.end(), after);
        if (found != siblings.end())
            at = found + 1;
    }
    siblings.insert(at, node);
    m_items.insert(node);
    // Relayout marks the row cache dirty, so the new item shows up on the next Rows call.
    Relayout();
    return node;
}

HTREEITEM CTreeCtrl::InsertItem(const QString& text, HTREEITEM parent, HTREEITEM after)
{
    return InsertItem(text, 0, 0, parent, after);
}

bool CTreeCtrl::IsItem(HTREEITEM item) const
{
    // The one validity test used throughout; it compares the pointer against the set and never
    // reads through it.
    return item && m_items.contains(item);
}

std::vector<TreeItemNode*>& CTreeCtrl::Siblings(TreeItemNode* node)
{
    return node->parent ? node->parent->children : m_roots;
}

const std::vector<TreeItemNode*>& CTreeCtrl::Siblings(const TreeItemNode* node) const
{
    return node->parent ? node->parent->children : m_roots;
}

int CTreeCtrl::Level(const TreeItemNode* node) const
{
    // Top-level items are level 0, and their children are level 1.
    int level = 0;
    for (const TreeItemNode* p = node->parent; p; p = p->parent)
        ++level;
    return level;
}

bool CTreeCtrl::InSubtree(const TreeItemNode* node, const TreeItemNode* root) const
{
    // True when root is the node itself or one of its ancestors.
    for (const TreeItemNode* p = node; p; p = p->parent) {
        if (p == root)
            return true;
    }
    return false;
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM item)
{
    // Null or TVI_ROOT clears the whole tree. Otherwise the deletion runs in stages: it drops
    // every pointer into the subtree, moves the caret out, reports each node, then unlinks and
    // frees them. The checks repeat after each step that can reach a handler.
    if (item == TVI_ROOT || !item)
        return DeleteAllItems();
    if (!IsItem(item) || item->deleting)
        return FALSE;
    // Everything that points into the subtree lets go first.
    if (m_edit && m_editItem && InSubtree(m_editItem, item))
        EndEditLabelNow(TRUE);
    if (m_editTimerItem && InSubtree(m_editTimerItem, item)) {
        m_editTimer.stop();
        m_editTimerItem = nullptr;
    }
    if (m_pressItem && InSubtree(m_pressItem, item)) {
        m_pressItem = nullptr;
        m_tracking = false;
    }
    if (m_dragItem && InSubtree(m_dragItem, item)) {
        m_dragItem = nullptr;
        m_dragging = false;
    }
    if (m_dropTarget && InSubtree(m_dropTarget, item))
        m_dropTarget = nullptr;
    // EndEditLabelNow sent TVN_ENDLABELEDIT, whose handler may have deleted the item already.
    if (!IsItem(item) || item->deleting)
        return FALSE;
    // The caret goes to no item rather than to a neighbour. Only TVN_SELCHANGED is sent, so this
    // change cannot be vetoed.
    if (m_caret && InSubtree(m_caret, item)) {
        NMTREEVIEW nm;
        nm.action = TVC_UNKNOWN;
        nm.itemOld = Describe(m_caret);
        m_caret->state &= ~TVIS_SELECTED;
        m_caret = nullptr;
        viewport()->update();
        Notify(TVN_SELCHANGED, nm.hdr);
        if (!IsItem(item) || item->deleting)
            return FALSE;
    }

    // Report the whole subtree (the item first) while it still stands.
    std::vector<TreeItemNode*> order;
    // Children are pushed in reverse so the stack pops them in sibling order, which gives
    // pre-order. For A with children B (child D) and C, the order is A, B, D, C. Every node is
    // marked before any notification goes out.
    std::vector<TreeItemNode*> pending{item};
    while (!pending.empty()) {
        TreeItemNode* node = pending.back();
        pending.pop_back();
        node->deleting = true;
        order.push_back(node);
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
            pending.push_back(*it);
    }
    // Nodes are still linked and valid during these notifications. The state is copied raw, so it
    // carries no TVIS_EXPANDED.
    for (TreeItemNode* node : order) {
        NMTREEVIEW nm;
        nm.action = 0;
        nm.itemOld.hItem = node;
        nm.itemOld.state = node->state;
        nm.itemOld.lParam = node->data;
        Notify(TVN_DELETEITEM, nm.hdr);
    }

    // A handler may have deleted other items meanwhile, but not these.
    std::vector<TreeItemNode*>& siblings = Siblings(item);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), item), siblings.end());
    TreeItemNode* parent = item->parent;
    // A parent left without children is collapsed, but its hasChildren mark stays, so it can still
    // show a button.
    if (parent && parent->children.empty())
        parent->expanded = false;
    DeleteNodes(item);
    // Until this marks the row cache dirty, m_rows still holds the freed pointers.
    Relayout();
    return TRUE;
}

// Frees post-order and takes each node out of m_items, so its handle stops passing IsItem.
void CTreeCtrl::DeleteNodes(TreeItemNode* node)
{
    for (TreeItemNode* child : node->children)
        DeleteNodes(child);
    m_items.remove(node);
    delete node;
}

BOOL CTreeCtrl::DeleteAllItems()
{
    // Items a handler adds meanwhile are deleted as well.
    while (!m_roots.empty()) {
        // The front root is deleted each time. If it is already being deleted further up the call
        // stack, DeleteItem would return FALSE without removing it, and the loop would never end.
        TreeItemNode* first = m_roots.front();
        if (first->deleting)
            break;
        DeleteItem(first);
    }
    return TRUE;
}

QString CTreeCtrl::GetItemText(HTREEITEM item) const
{
    return IsItem(item) ? item->text : QString();
}

BOOL CTreeCtrl::SetItemText(HTREEITEM item, const QString& text)
{
    if (!IsItem(item))
        return FALSE;
    item->text = text;
    // Relayout is needed because the label width feeds the horizontal scroll range.
    Relayout();
    return TRUE;
}

std::uintptr_t CTreeCtrl::GetItemData(HTREEITEM item) const
{
    return IsItem(item) ? item->data : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, std::uintptr_t data)
{
    if (!IsItem(item))
        return FALSE;
    item->data = data;
    return TRUE;
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const
{
    if (!IsItem(item))
        return FALSE;
    image = item->image;
    selectedImage = item->selectedImage;
    return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM item, int image, int selectedImage)
{
    if (!IsItem(item))
        return FALSE;
    item->image = image;
    item->selectedImage = selectedImage;
    // Only a repaint is needed, since the image width comes from the list and not from the index.
    viewport()->update();
    return TRUE;
}

UINT CTreeCtrl::GetItemState(HTREEITEM item, UINT mask) const
{
    if (!IsItem(item))
        return 0;
    UINT state = item->state;
    // TVIS_EXPANDED is derived from the expanded flag and never stored in state.
    if (item->expanded)
        state |= TVIS_EXPANDED;
    return state & mask;
}

BOOL CTreeCtrl::SetItemState(HTREEITEM item, UINT state, UINT mask)
{
    if (!IsItem(item))
        return FALSE;
    // Only these three bits can be set; TVIS_EXPANDED and TVIS_EXPANDEDONCE in the mask are
    // ignored. Setting TVIS_SELECTED here neither moves the caret nor sends a notification.
    mask &= TVIS_SELECTED | TVIS_DROPHILITED | TVIS_BOLD;
    item->state = (item->state & ~mask) | (state & mask);
    // Bold text is wider, so the scroll range changes.
    if (mask & TVIS_BOLD)
        Relayout();
    viewport()->update();
    return TRUE;
}

bool CTreeCtrl::ItemHasChildren(HTREEITEM item) const
{
    // True for real children or for the mark alone.
    return IsItem(item) && (item->hasChildren || !item->children.empty());
}

BOOL CTreeCtrl::SetItemHasChildren(HTREEITEM item, bool hasChildren)
{
    if (!IsItem(item))
        return FALSE;
    item->hasChildren = hasChildren;
    viewport()->update();
    return TRUE;
}

HTREEITEM CTreeCtrl::GetRootItem() const
{
    return m_roots.empty() ? nullptr : m_roots.front();
}

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM item) const
{
    // A null or special handle yields the first top-level item.
    if (!Node(item))
        return GetRootItem();
    if (!IsItem(item) || item->children.empty())
        return nullptr;
    return item->children.front();
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM item) const
{
    if (!IsItem(item))
        return nullptr;
    const std::vector<TreeItemNode*>& siblings = Siblings(item);
    // A linear search over the sibling vector.
    auto it = std::find(siblings.begin(), siblings.end(), item);
    return it != siblings.end() && it + 1 != siblings.end() ? *(it + 1) : nullptr;
}

HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM item) const
{
    if (!IsItem(item))
        return nullptr;
    const std::vector<TreeItemNode*>& siblings = Siblings(item);
    auto it = std::find(siblings.begin(), siblings.end(), item);
    return it != siblings.end() && it != siblings.begin() ? *(it - 1) : nullptr;
}

HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM item) const
{
    return IsItem(item) ? item->parent : nullptr;
}

HTREEITEM CTreeCtrl::GetFirstVisibleItem() const
{
    // The vertical scroll value is a row index, because scrolling moves by whole rows.
    const int top = verticalScrollBar()->value();
    return top >= 0 && top < static_cast<int>(Rows().size()) ? Rows()[top] : nullptr;
}

HTREEITEM CTreeCtrl::GetNextVisibleItem(HTREEITEM item) const
{
    // An item hidden inside a collapsed parent has row -1 and yields null.
    const int row = RowOf(item);
    return row >= 0 && row + 1 < static_cast<int>(Rows().size()) ? Rows()[row + 1] : nullptr;
}

HTREEITEM CTreeCtrl::GetPrevVisibleItem(HTREEITEM item) const
{
    const int row = RowOf(item);
    return row > 0 ? Rows()[row - 1] : nullptr;
}

// ---- Selection and expansion ------------------------------------------------

BOOL CTreeCtrl::SelectItem(HTREEITEM item)
{
    return SelectInternal(item, TVC_UNKNOWN);
}

BOOL CTreeCtrl::SelectInternal(HTREEITEM item, UINT cause)
{
    // Null clears the caret, while a stale handle fails.
    if (item && !IsItem(item))
        return FALSE;
    // Reselecting the caret only scrolls to it and sends no notification.
    if (item == m_caret) {
        if (item)
            EnsureVisible(item);
        return TRUE;
    }
    NMTREEVIEW nm;
    nm.action = cause;
    nm.itemOld = Describe(m_caret);
    nm.itemNew = Describe(item);
    // A nonzero result from the TVN_SELCHANGING handler vetoes the change.
    if (Notify(TVN_SELCHANGING, nm.hdr) != 0)
        return FALSE;
    // The handler may have deleted either item.
    if (item && !IsItem(item))
        return FALSE;
    MoveCaretTo(item);
    NMTREEVIEW done;
    done.action = cause;
    // The old item is described again after the move, so its state no longer carries
    // TVIS_SELECTED; if it was deleted meanwhile, nothing is filled in.
    done.itemOld = Describe(nm.itemOld.hItem);
    done.itemNew = Describe(item);
    Notify(TVN_SELCHANGED, done.hdr);
    return TRUE;
}

void CTreeCtrl::MoveCaretTo(HTREEITEM item)
{
    // Keeps the rule that the caret, and only through this path, gets TVIS_SELECTED. The old caret
    // is touched only while it is still live.
    if (IsItem(m_caret))
        m_caret->state &= ~TVIS_SELECTED;
    m_caret = item;
    if (m_caret) {
        m_caret->state |= TVIS_SELECTED;
        // EnsureVisible opens collapsed ancestors and scrolls the row into view.
        EnsureVisible(m_caret);
    }
    viewport()->update();
}

BOOL CTreeCtrl::SelectDropTarget(HTREEITEM item)
{
    if (item && !IsItem(item))
        return FALSE;
    // The same pattern for TVIS_DROPHILITED, with no notification.
    if (IsItem(m_dropTarget))
        m_dropTarget->state &= ~TVIS_DROPHILITED;
    m_dropTarget = item;
    if (m_dropTarget)
        m_dropTarget->state |= TVIS_DROPHILITED;
    viewport()->update();
    return TRUE;
}

BOOL CTreeCtrl::Expand(HTREEITEM item, UINT code)
{
    if (!IsItem(item))
        return FALSE;
    if (code == TVE_TOGGLE)
        code = item->expanded ? TVE_COLLAPSE : TVE_EXPAND;
    // Only the first expansion of an item, before TVIS_EXPANDEDONCE is set, sends notifications;
    // collapses and later expansions are silent.
    return ExpandInternal(item, code, code == TVE_EXPAND && !(item->state & TVIS_EXPANDEDONCE));
}

BOOL CTreeCtrl::ExpandInternal(HTREEITEM item, UINT code, bool notify)
{
    const bool expand = code == TVE_EXPAND;
    // TVE_TOGGLE is not accepted here; callers must resolve it first.
    if (code != TVE_EXPAND && code != TVE_COLLAPSE)
        return FALSE;
    // Already in the wanted state, so it returns TRUE with no notification.
    if (item->expanded == expand)
        return TRUE;
    if (notify) {
        NMTREEVIEW nm;
        nm.action = code;
        nm.itemNew = Describe(item);
        // A nonzero result vetoes, and the handler may also have deleted the item.
        if (Notify(TVN_ITEMEXPANDING, nm.hdr) != 0 || !IsItem(item))
            return FALSE;
    }
    if (expand) {
        // Set before the empty check, so it stays set even when the item then stays collapsed.
        item->state |= TVIS_EXPANDEDONCE;
        // Nothing to show: the item stays collapsed (and asks again next time).
        if (item->children.empty()) {
            viewport()->update();
            return FALSE;
        }
    }
    item->expanded = expand;
    // The caret never hides inside a collapsed item.
    if (!expand && m_caret && m_caret != item && InSubtree(m_caret, item))
        SelectInternal(item, TVC_UNKNOWN);
    // A label edit on a descendant that is now hidden is ended, and its text is offered for
    // acceptance (cancel is FALSE).
    if (m_edit && m_editItem && m_editItem != item && InSubtree(m_editItem, item))
        EndEditLabelNow(FALSE);
    Relayout();
    if (notify && IsItem(item)) {
        NMTREEVIEW nm;
        nm.action = code;
        nm.itemNew = Describe(item);
        Notify(TVN_ITEMEXPANDED, nm.hdr);
    }
    return TRUE;
}

// Unlike Expand, each user toggle sends TVN_ITEMEXPANDING, whose handler can veto it, and
// TVN_ITEMEXPANDED.
void CTreeCtrl::ToggleByUser(HTREEITEM item)
{
    // An item with neither children nor the mark that it has some is a leaf:
    // the user cannot open it, and its parent is not asked to fill it.
    if (IsItem(item) && (item->expanded || ItemHasChildren(item)))
        ExpandInternal(item, item->expanded ? TVE_COLLAPSE : TVE_EXPAND, true);
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM item)
{
    if (!IsItem(item))
        return FALSE;
    bool changed = false;
    // Ancestors are opened silently and marked TVIS_EXPANDEDONCE, so a later Expand of them also
    // sends no notification.
    for (TreeItemNode* p = item->parent; p; p = p->parent) {
        if (!p->expanded) {
            p->expanded = true;
            p->state |= TVIS_EXPANDEDONCE;
            changed = true;
        }
    }
    if (changed)
        Relayout();
    const int row = RowOf(item);
    QScrollBar* bar = verticalScrollBar();
    // At least one row, so a viewport shorter than a row still scrolls. With fit 10 and top 5, row
    // 20 sets the value to 11, showing rows 11 to 20.
    const int fit = std::max(1, static_cast<int>(GetVisibleCount()));
    if (row < bar->value())
        bar->setValue(row);
    else if (row >= bar->value() + fit)
        bar->setValue(row - fit + 1);
    return TRUE;
}

// ---- Geometry ---------------------------------------------------------------

const std::vector<TreeItemNode*>& CTreeCtrl::Rows() const
{
    // The flat pre-order list of every item whose ancestors are all expanded. It is rebuilt only
    // when m_rowsDirty is set, and the returned reference is invalidated by the next rebuild.
    if (m_rowsDirty) {
        m_rows.clear();
        // Roots are pushed in reverse so they pop in order, and children are treated the same way.
        std::vector<TreeItemNode*> pending(m_roots.rbegin(), m_roots.rend());
        while (!pending.empty()) {
            TreeItemNode* node = pending.back();
            pending.pop_back();
            m_rows.push_back(node);
            if (node->expanded)
                pending.insert(pending.end(), node->children.rbegin(), node->children.rend());
        }
        m_rowsDirty = false;
    }
    return m_rows;
}

int CTreeCtrl::RowOf(const TreeItemNode* node) const
{
    // -1 for null, or for an item hidden in a collapsed parent; the search is linear over the
    // rows.
    if (!node)
        return -1;
    const std::vector<TreeItemNode*>& rows = Rows();
    auto it = std::find(rows.begin(), rows.end(), node);
    return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
}

int CTreeCtrl::GetItemHeight() const
{
    const int image = m_images ? m_images->CellHeight() : 0;
    // The tallest of text height plus 3, the image cell and 16. A font of height 13 gives 16,
    // while an image cell of 20 gives 20.
    return std::max({QFontMetrics(font()).height() + 3, image, 16});
}

void CTreeCtrl::SetIndent(UINT indent)
{
    // Clamped to at least 1 pixel.
    m_indent = std::max(indent, 1u);
    Relayout();
}

UINT CTreeCtrl::GetVisibleCount() const
{
    // Counts whole rows only, so a partly shown bottom row is left out. The result can be 0, which
    // callers clamp.
    return static_cast<UINT>(viewport()->height() / GetItemHeight());
}

int CTreeCtrl::ItemX(int level) const
{
    // A root column one indent wide is added when lines at root go with lines or buttons.
    const bool rootColumn = (m_style & TVS_LINESATROOT) && (m_style & (TVS_HASLINES | TVS_HASBUTTONS));
    // The left edge of the item's image in viewport pixels. With indent 19, level 2 and a root
    // column this is 57 minus the horizontal scroll.
    return (level + (rootColumn ? 1 : 0)) * static_cast<int>(m_indent) - horizontalScrollBar()->value();
}

int CTreeCtrl::ImageWidth() const
{
    return m_images ? m_images->CellWidth() : 0;
}

int CTreeCtrl::TextWidth(const TreeItemNode* node) const
{
    QFont f = font();
    if (node->state & TVIS_BOLD)
        f.setBold(true);
    return QFontMetrics(f).horizontalAdvance(node->text);
}

QRect CTreeCtrl::TextRect(const TreeItemNode* node, int row) const
{
    // The label starts after the image and the gap, and its width is the text plus padding on both
    // sides.
    const int left = ItemX(Level(node)) + ImageWidth() + kTextGap;
    const int top = (row - verticalScrollBar()->value()) * GetItemHeight();
    return QRect(left, top, TextWidth(node) + 2 * kTextPadding, GetItemHeight());
}

bool CTreeCtrl::HasButton(const TreeItemNode* node) const
{
    // Needs TVS_HASBUTTONS and real or marked children; top-level items also need TVS_LINESATROOT.
    if (!(m_style & TVS_HASBUTTONS) || !(node->hasChildren || !node->children.empty()))
        return false;
    return node->parent || (m_style & TVS_LINESATROOT);
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM item, QRect* rect, BOOL textOnly) const
{
    if (!IsItem(item) || !rect)
        return FALSE;
    const int row = RowOf(item);
    // An item inside a collapsed parent has no rectangle.
    if (row < 0)
        return FALSE;
    const QRect text = TextRect(item, row);
    *rect = textOnly ? text : QRect(0, text.top(), viewport()->width(), text.height());
    return TRUE;
}

HTREEITEM CTreeCtrl::HitTest(QPoint point, UINT* flags) const
{
    UINT result = 0;
    HTREEITEM item = nullptr;
    const int height = GetItemHeight();
    // A point outside the viewport gets only the TOLEFT, TORIGHT, ABOVE or BELOW flags and no
    // item.
    if (point.x() < 0)
        result |= TVHT_TOLEFT;
    else if (point.x() >= viewport()->width())
        result |= TVHT_TORIGHT;
    if (point.y() < 0)
        result |= TVHT_ABOVE;
    else if (point.y() >= viewport()->height())
        result |= TVHT_BELOW;
    if (!result) {
        // Inside, x is classified from right to left: past the label, then from the image's right
        // edge, then on the image, then within one indent to its left where a button is drawn.
        // Example: indent 19, level 0, root column and no image give x = 19, so a point at x = 10
        // on an item with a button is TVHT_ONITEMBUTTON.
        const int row = point.y() / height + verticalScrollBar()->value();
        if (row < static_cast<int>(Rows().size())) {
            item = Rows()[row];
            const int x = ItemX(Level(item));
            const QRect text = TextRect(item, row);
            if (point.x() >= text.right() + 1)
                result = TVHT_ONITEMRIGHT;
            else if (point.x() >= x + ImageWidth())
                result = TVHT_ONITEMLABEL;
            else if (point.x() >= x)
                result = TVHT_ONITEMICON;
            else if (point.x() >= x - static_cast<int>(m_indent) && HasButton(item))
                result = TVHT_ONITEMBUTTON;
            else
                result = TVHT_ONITEMINDENT;
        } else {
            // Below the last row there is still no item.
            result = TVHT_NOWHERE;
        }
    }
    if (flags)
        *flags = result;
    return item;
}

void CTreeCtrl::Relayout()
{
    // Marking the cache dirty is enough; UpdateScrollBars rebuilds it through Rows.
    m_rowsDirty = true;
    UpdateScrollBars();
    viewport()->update();
}

void CTreeCtrl::UpdateScrollBars()
{
    const std::vector<TreeItemNode*>& rows = Rows();
    const int fit = std::max(1, static_cast<int>(GetVisibleCount()));
    QScrollBar* vertical = verticalScrollBar();
    // The vertical range is in rows: 25 rows with 10 fitting give 0 to 15.
    vertical->setRange(0, std::max(0, static_cast<int>(rows.size()) - fit));
    vertical->setPageStep(fit);
    vertical->setSingleStep(1);
    int widest = 0;
    const int origin = horizontalScrollBar()->value();
    for (int row = 0; row < static_cast<int>(rows.size()); ++row)
        widest = std::max(widest, TextRect(rows[row], row).right() + 1 + origin);
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setRange(0, std::max(0, widest - viewport()->width()));
    horizontal->setPageStep(std::max(1, viewport()->width()));
    horizontal->setSingleStep(static_cast<int>(m_indent));
}

CImageList* CTreeCtrl::SetImageList(CImageList* list, int kind)
{
    // Only the normal list is kept. The previous one is returned, and this code never deletes it.
    if (kind != TVSIL_NORMAL)
        return nullptr;
    CImageList* previous = m_images;
    m_images = list;
    Relayout();
    return previous;
}

CImageList* CTreeCtrl::GetImageList(int kind) const
{
    return kind == TVSIL_NORMAL ? m_images : nullptr;
}

COLORREF CTreeCtrl::SetTextColor(COLORREF colour)
{
    const COLORREF previous = m_textColour;
    m_textColour = colour;
    viewport()->update();
    return previous;
}

COLORREF CTreeCtrl::SetBkColor(COLORREF colour)
{
    const COLORREF previous = m_backColour;
    m_backColour = colour;
    viewport()->update();
    return previous;
}

// ---- Painting ---------------------------------------------------------------

QColor CTreeCtrl::Colour(COLORREF colour, bool text) const
{
    // CLR_DEFAULT takes the palette's text or base colour.
    if (colour == CLR_DEFAULT)
        return palette().color(text ? QPalette::Text : QPalette::Base);
    return ColorFromRef(colour);
}

bool CTreeCtrl::ShowsSelected(const TreeItemNode* node) const
{
    // Drop-highlighted items always look selected. Selected items other than the caret do too,
    // since SetItemState can select more than one item.
    if (node->state & TVIS_DROPHILITED)
        return true;
    if (!(node->state & TVIS_SELECTED))
        return false;
    // While a drop target is shown the caret looks like any other item.
    if (node == m_caret && m_dropTarget && m_dropTarget != node)
        return false;
    // The caret looks selected only with focus, or with TVS_SHOWSELALWAYS.
    return hasFocus() || (m_style & TVS_SHOWSELALWAYS) || node != m_caret;
}

void CTreeCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.setFont(font());
    const QColor back = Colour(m_backColour, false);
    painter.fillRect(viewport()->rect(), back);

    // The result of the CDDS_PREPAINT stage decides whether each item gets item stages and whether
    // a final post-paint stage follows.
    NMTVCUSTOMDRAW paint;
    paint.dwDrawStage = CDDS_PREPAINT;
    paint.painter = &painter;
    paint.rc = viewport()->rect();
    // save and restore keep a handler's painter changes out of the default drawing.
    painter.save();
    const LRESULT paintFlags = Notify(NM_CUSTOMDRAW, paint.hdr);
    painter.restore();

    // A copy, because custom draw handlers can change the tree and rebuild the cached rows.
    const std::vector<TreeItemNode*> rows = Rows();
    const int height = GetItemHeight();
    const int first = verticalScrollBar()->value();
    // The one extra row covers a partly shown bottom row: a height of 16 in a 100-pixel viewport
    // draws 7 rows.
    const int last = std::min(static_cast<int>(rows.size()), first + viewport()->height() / height + 1);
    for (int row = first; row < last; ++row) {
        TreeItemNode* node = rows[row];
        // Skips nodes that a handler deleted during this paint.
        if (!IsItem(node))
            continue;
        const bool selected = ShowsSelected(node);
        const bool focused = hasFocus() && node == m_caret;
        // CLR_DEFAULT is resolved so a custom draw handler sees a real colour.
        COLORREF text = m_textColour == CLR_DEFAULT ? RefFromColor(Colour(m_textColour, true)) : m_textColour;
        COLORREF textBack = RefFromColor(back);
        if (selected) {
            // The caret without focus uses button colours; ShowsSelected lets this happen only
            // with TVS_SHOWSELALWAYS.
            const bool active = hasFocus() || node != m_caret || (node->state & TVIS_DROPHILITED);
            text = RefFromColor(palette().color(active ? QPalette::HighlightedText : QPalette::ButtonText));
            textBack = RefFromColor(palette().color(active ? QPalette::Highlight : QPalette::Button));
        }
        NMTVCUSTOMDRAW item;
        item.painter = &painter;
        item.rc = QRect(0, (row - first) * height, viewport()->width(), height);
        item.item = node;
        // CDIS_SELECTED follows the state bit, not the highlight that ShowsSelected decides.
        item.uItemState = ((node->state & TVIS_SELECTED) ? CDIS_SELECTED : 0) | (focused ? CDIS_FOCUS : 0);
        item.lItemlParam = node->data;
        item.clrText = text;
        item.clrTextBk = textBack;
        item.iLevel = Level(node);
        LRESULT itemFlags = CDRF_DODEFAULT;
        if (paintFlags & CDRF_NOTIFYITEMDRAW) {
            item.dwDrawStage = CDDS_ITEMPREPAINT;
            painter.save();
            itemFlags = Notify(NM_CUSTOMDRAW, item.hdr);
            painter.restore();
        }
        // The handler may have changed clrText and clrTextBk, and DrawItem uses those values;
        // CDRF_SKIPDEFAULT means the handler drew the item itself.
        if (!(itemFlags & CDRF_SKIPDEFAULT))
            DrawItem(painter, node, row, item.clrText, item.clrTextBk);
        if (itemFlags & CDRF_NOTIFYPOSTPAINT) {
            item.dwDrawStage = CDDS_ITEMPOSTPAINT;
            painter.save();
            Notify(NM_CUSTOMDRAW, item.hdr);
            painter.restore();
        }
    }
    if (paintFlags & CDRF_NOTIFYPOSTPAINT) {
        paint.dwDrawStage = CDDS_POSTPAINT;
        Notify(NM_CUSTOMDRAW, paint.hdr);
    }
}

void CTreeCtrl::DrawLines(QPainter& painter, const TreeItemNode* node, int row)
{
    const int height = GetItemHeight();
    const int top = (row - verticalScrollBar()->value()) * height;
    const int middle = top + height / 2;
    const int level = Level(node);
    const bool rootColumn = (m_style & TVS_LINESATROOT) && (m_style & (TVS_HASLINES | TVS_HASBUTTONS));
    // The connector column sits in the middle of the indent to the left of the item.
    const int column = ItemX(level) - static_cast<int>(m_indent) / 2 - 1;
    const QColor ink = Colour(m_textColour, true);
    QColor lineColour = ink;
    lineColour.setAlpha(110);
    if (m_style & TVS_HASLINES) {
        painter.setPen(QPen(lineColour, 1, Qt::DotLine));
        if (node->parent || rootColumn) {
            // The item's line runs up to the top if anything comes before it (a parent or an
            // earlier root), and down to the bottom if a later sibling follows.
            const bool before = node->parent || Siblings(node).front() != node;
            const bool after = Siblings(node).back() != node;
            painter.drawLine(column, before ? top : middle, column, after ? top + height - 1 : middle);
            painter.drawLine(column, middle, ItemX(level) - 1, middle);
        }
        // The lines of the ancestors that have siblings below.
        for (const TreeItemNode* p = node->parent; p; p = p->parent) {
            const int pLevel = Level(p);
            // Top-level ancestors have a column only when the root column is shown.
            if (!p->parent && !rootColumn)
                break;
            if (Siblings(p).back() != p) {
                const int x = ItemX(pLevel) - static_cast<int>(m_indent) / 2 - 1;
                painter.drawLine(x, top, x, top + height - 1);
            }
        }
    }
    if (HasButton(node)) {
        const QRect box(column - kButtonSize / 2, middle - kButtonSize / 2, kButtonSize, kButtonSize);
        painter.setPen(QPen(lineColour.lighter(130), 1));
        painter.setBrush(Colour(m_backColour, false));
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        painter.setPen(QPen(ink, 1));
        painter.drawLine(box.left() + 2, middle, box.right() - 2, middle);
        // The vertical stroke turns the minus into a plus for a collapsed item.
        if (!node->expanded)
            painter.drawLine(column, box.top() + 2, column, box.bottom() - 2);
        painter.setBrush(Qt::NoBrush);
    }
}

void CTreeCtrl::DrawItem(QPainter& painter, TreeItemNode* node, int row, COLORREF text, COLORREF back)
{
    DrawLines(painter, node, row);
    const QRect label = TextRect(node, row);
    if (m_images) {
        // The selected image follows the TVIS_SELECTED bit; the image is centred vertically in the
        // row.
        const int image = (node->state & TVIS_SELECTED) ? node->selectedImage : node->image;
        m_images->Draw(painter, image,
                       QPoint(ItemX(Level(node)), label.top() + (label.height() - m_images->CellHeight()) / 2));
    }
    painter.fillRect(label, ColorFromRef(back));
    QFont f = font();
    if (node->state & TVIS_BOLD)
        f.setBold(true);
    painter.setFont(f);
    painter.setPen(ColorFromRef(text));
    DrawWinText(painter, node->text, label.adjusted(kTextPadding, 0, 0, 0), DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    // The control font is restored so bold does not carry over to the next row.
    painter.setFont(font());
}

// ---- Mouse ------------------------------------------------------------------

void CTreeCtrl::mousePressEvent(QMouseEvent* event)
{
    m_lastMessagePos = event->globalPosition().toPoint();
    const QPoint point = event->position().toPoint();
    // Any press cancels a pending edit timer and ends an open edit, offering its text.
    m_editTimer.stop();
    m_editTimerItem = nullptr;
    if (m_edit)
        EndEditLabelNow(FALSE);
    UINT flags = 0;
    HTREEITEM item = HitTest(point, &flags);
    if (event->button() == Qt::RightButton) {
        // A right press only arms NM_RCLICK for the matching release.
        m_rightPressed = true;
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    const bool hadFocus = hasFocus();
    setFocus(Qt::MouseFocusReason);
    // A button toggles at once, without selecting or tracking.
    if (flags & TVHT_ONITEMBUTTON) {
        ToggleByUser(item);
        return;
    }
    m_tracking = true;
    m_pressPoint = point;
    // Only presses on the item's icon or label pick an item; the indent and the space to the right
    // of the label do not.
    m_pressItem = (flags & TVHT_ONITEM) ? item : nullptr;
    // Only a press on the label of the caret, while the control already had focus, can start label
    // editing on release.
    m_pressOnCaret = hadFocus && item && item == m_caret && (flags & TVHT_ONITEMLABEL);
}

void CTreeCtrl::mouseMoveEvent(QMouseEvent* event)
{
    m_lastMessagePos = event->globalPosition().toPoint();
    const QPoint point = event->position().toPoint();
    // During a drag, each move reports UMN_TREE_DRAG_MOVE with the current point.
    if (m_dragging) {
        NMTREEVIEW nm;
        nm.itemNew = Describe(m_dragItem);
        nm.ptDrag = point;
        Notify(UMN_TREE_DRAG_MOVE, nm.hdr);
        return;
    }
    if (!m_tracking || !(event->buttons() & Qt::LeftButton) || !IsItem(m_pressItem) ||
        (m_style & TVS_DISABLEDRAGDROP))
        return;
    // A drag starts once the pointer has moved the platform drag distance (Manhattan) from the
    // press with the left button held; TVN_BEGINDRAG reports the press point.
    if ((point - m_pressPoint).manhattanLength() < QApplication::startDragDistance())
        return;
    m_tracking = false;
    m_dragging = true;
    m_dragItem = m_pressItem;
    NMTREEVIEW nm;
    nm.itemNew = Describe(m_dragItem);
    nm.ptDrag = m_pressPoint;
    Notify(TVN_BEGINDRAG, nm.hdr);
}

void CTreeCtrl::EndDrag(bool dropped, QPoint point)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    NMTREEVIEW nm;
    nm.action = dropped ? 1 : 0;
    nm.itemNew = Describe(m_dragItem);
    nm.ptDrag = point;
    // Cleared before notifying, so a handler already sees the drag as over; action is 1 for a drop
    // and 0 for a cancel.
    m_dragItem = nullptr;
    Notify(UMN_TREE_DRAG_END, nm.hdr);
}

void CTreeCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    m_lastMessagePos = event->globalPosition().toPoint();
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        // NM_RCLICK is sent only if the right press happened on this control.
        if (m_rightPressed) {
            m_rightPressed = false;
            NotifyHeader header;
            Notify(NM_RCLICK, header);
        }
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (m_dragging) {
        EndDrag(true, point);
        return;
    }
    if (!m_tracking)
        return;
    m_tracking = false;
    HTREEITEM item = m_pressItem;
    const bool onCaret = m_pressOnCaret;
    m_pressItem = nullptr;
    NotifyHeader header;
    // Selection happens on release, and a nonzero NM_CLICK result prevents it.
    if (Notify(NM_CLICK, header) != 0)
        return;
    if (IsItem(item)) {
        SelectInternal(item, TVC_BYMOUSE);
        // Editing waits for the double-click interval, so a double-click, which stops the timer,
        // toggles the item instead of editing it.
        if (onCaret && item == m_caret && (m_style & TVS_EDITLABELS))
            StartEditTimer(item);
    }
}

void CTreeCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_lastMessagePos = event->globalPosition().toPoint();
    m_editTimer.stop();
    m_editTimerItem = nullptr;
    // Tracking ends here, so the second release neither selects nor arms editing.
    m_tracking = false;
    m_pressItem = nullptr;
    if (event->button() == Qt::LeftButton)
        OnLButtonDblClk(event->position().toPoint());
}

void CTreeCtrl::OnLButtonDblClk(QPoint point)
{
    NotifyHeader header;
    // A nonzero NM_DBLCLK result suppresses the toggle.
    if (Notify(NM_DBLCLK, header) != 0)
        return;
    UINT flags = 0;
    HTREEITEM item = HitTest(point, &flags);
    if (item && (flags & TVHT_ONITEM))
        ToggleByUser(item);
}

void CTreeCtrl::StartEditTimer(HTREEITEM item)
{
    m_editTimerItem = item;
    m_editTimer.start(QApplication::doubleClickInterval());
}

// ---- Keys and focus ---------------------------------------------------------

void CTreeCtrl::keyPressEvent(QKeyEvent* event)
{
    const WORD key = VirtualKeyFromQt(event->key(), event->modifiers() & Qt::KeypadModifier);
    if (key) {
        NMTVKEYDOWN nm;
        nm.wVKey = key;
        // TVN_KEYDOWN goes out for every mapped key before any handling, and its result is
        // ignored.
        Notify(TVN_KEYDOWN, nm.hdr);
    }
    if (m_dragging && key == VK_ESCAPE) {
        EndDrag(false, viewport()->mapFromGlobal(QCursor::pos()));
        return;
    }
    const std::vector<TreeItemNode*> rows = Rows();
    if (rows.empty())
        return;
    HTREEITEM caret = m_caret;
    const int row = RowOf(caret);
    // A page is one row less than fits. With 10 rows fitting and the caret on row 3, Page Down
    // moves to row 12, clamped to the last row.
    const int page = std::max(1, static_cast<int>(GetVisibleCount()) - 1);
    const int count = static_cast<int>(rows.size());
    HTREEITEM target = nullptr;
    switch (key) {
    // With no caret, row is -1, so Up and Down both go to the first row.
    case VK_UP: target = row > 0 ? rows[row - 1] : rows.front(); break;
    case VK_DOWN: target = row < 0 ? rows.front() : rows[std::min(row + 1, count - 1)]; break;
    case VK_HOME: target = rows.front(); break;
    case VK_END: target = rows.back(); break;
    case VK_PRIOR: target = rows[std::max(0, row - page)]; break;
    case VK_NEXT: target = rows[std::min(count - 1, std::max(0, row) + page)]; break;
    // Left collapses an expanded caret, or else moves to its parent; for a top-level item the
    // target is null and nothing happens.
    case VK_LEFT:
        if (caret && caret->expanded)
            ToggleByUser(caret);
        else if (caret)
            target = caret->parent;
        break;
    // Right expands a collapsed caret that has children, or else moves into its first child.
    case VK_RIGHT:
        if (caret && !caret->expanded && ItemHasChildren(caret))
            ToggleByUser(caret);
        else if (caret && caret->expanded && !caret->children.empty())
            target = caret->children.front();
        break;
    case VK_ADD:
        if (caret && !caret->expanded)
            ToggleByUser(caret);
        break;
    case VK_SUBTRACT:
        if (caret && caret->expanded)
            ToggleByUser(caret);
        break;
    default: break;
    }
    if (target && target != caret)
        SelectInternal(target, TVC_BYKEYBOARD);
}

void CTreeCtrl::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void CTreeCtrl::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // The mouse went elsewhere in the middle of a drag.
    if (m_dragging && event->reason() != Qt::PopupFocusReason)
        EndDrag(false, viewport()->mapFromGlobal(QCursor::pos()));
    viewport()->update();
}

void CTreeCtrl::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The number of rows that fit changes, and with it both scroll ranges.
    UpdateScrollBars();
}

void CTreeCtrl::scrollContentsBy(int, int)
{
    // The editor would no longer sit over its label, so it is ended with its text offered. The
    // whole viewport repaints because the rows are drawn from the scroll value.
    if (m_edit)
        EndEditLabelNow(FALSE);
    viewport()->update();
}

void CTreeCtrl::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    // Row height and label widths depend on the font.
    if (event->type() == QEvent::FontChange)
        Relayout();
}

// ---- Label editing ----------------------------------------------------------

QLineEdit* CTreeCtrl::EditLabel(HTREEITEM item, int maxLength)
{
    if (!IsItem(item))
        return nullptr;
    // An edit already open is cancelled, not committed.
    if (m_edit)
        EndEditLabelNow(TRUE);
    m_editTimer.stop();
    m_editTimerItem = nullptr;
    // The selection result is ignored, so editing goes on even if a handler vetoed the selection.
    SelectInternal(item, TVC_UNKNOWN);
    if (!IsItem(item))
        return nullptr;
    EnsureVisible(item);
    const QString text = item->text;
    NMTVDISPINFO begin;
    begin.item = Describe(item);
    // Points at a local copy that is valid only while the notification runs; a nonzero result
    // cancels the edit.
    begin.item.pszText = &text;
    if (Notify(TVN_BEGINLABELEDIT, begin.hdr) != 0 || !IsItem(item))
        return nullptr;
    QRect rect;
    GetItemRect(item, &rect, TRUE);
    auto* edit = new QLineEdit(viewport());
    edit->setFont(font());
    // The limit goes first: setting it afterwards sets the text again and
    // drops the selection.
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    edit->setText(text);
    edit->selectAll();
    // The label width plus padding and 8, at least 80, capped to the space right of the label but
    // never below 80. A 120-pixel label at x = 200 in a 300-pixel viewport gets 132, capped to
    // 100.
    const int width = std::max(rect.width() + 2 * kTextPadding + 8, kMinEditWidth);
    edit->setGeometry(rect.left() - 1, rect.top(), std::min(width, std::max(kMinEditWidth, viewport()->width() - rect.left())),
                      rect.height());
    edit->installEventFilter(this);
    m_edit = edit;
    m_editItem = item;
    edit->show();
    edit->setFocus(Qt::OtherFocusReason);
    return edit;
}

BOOL CTreeCtrl::EndEditLabelNow(BOOL cancel)
{
    if (!m_edit)
        return FALSE;
    QLineEdit* edit = m_edit;
    TreeItemNode* item = m_editItem;
    const QString text = edit->text();
    const bool hadFocus = edit->hasFocus();
    // Cleared before anything can call out, so a nested call returns FALSE.
    m_edit = nullptr;
    m_editItem = nullptr;
    edit->removeEventFilter(this);
    edit->hide();
    // Deleted later, since this can run from inside the editor's own event filter.
    edit->deleteLater();
    if (hadFocus && !m_destroying)
        setFocus(Qt::OtherFocusReason);
    // If the item is gone, there is no notification and the text is dropped.
    if (!IsItem(item))
        return TRUE;
    NMTVDISPINFO end;
    end.item = Describe(item);
    // A cancel sends null text. On commit, a nonzero result applies the text to the item.
    end.item.pszText = cancel ? nullptr : &text;
    const LRESULT accept = Notify(TVN_ENDLABELEDIT, end.hdr);
    if (!cancel && accept != 0 && IsItem(item))
        SetItemText(item, text);
    return TRUE;
}

bool CTreeCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (m_edit && watched == m_edit) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Enter commits and Escape cancels, and the key is consumed either way.
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
                EndEditLabelNow(key == Qt::Key_Escape);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Losing focus to a popup or to another window keeps the edit open; any other focus
            // loss commits it.
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                EndEditLabelNow(FALSE);
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}
