/*
 * Shared base of the user assignment pages: a source pane lists what can be assigned and a
 * multi-select assignment pane lists users, with a mouse drag from the first onto the second
 * calling the subclass's Drop. The page filters the source tree's events during a drag, moves a
 * drag image, highlights the hovered target and hands the drop to DropOn, which wraps Drop with
 * the table-failure report. Static helpers open the work copy per action, create a user's table on
 * demand and poll until it is visible, and set a process-wide failure flag that ReportTableFailure
 * turns into one message box. Delete questions, menus and tree reloads are shared here, while
 * subclasses decide which node kinds drag, drop and open menus.
 */
#include "setup/CUserAssignPage.h"

#include "setup/SetupMessages.h"

#include "controls/ControlWindows.h"
#include "controls/SkinResources.h"
#include "controls/VirtualKeys.h"
#include "db/DatabaseLayer.h"
#include "db/DatabaseSchema.h"
#include "db/DbTables.h"
#include "lang/LanguageFile.h"
#include "lang/OwnStrings.h"
#include "platform/CPrompt.h"
#include "services/AppGlobals.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QThread>

#include <cstdio>

namespace {

// Language string id of the question AskDelete puts above the node text.
constexpr UINT IDS_DELETE_QUESTION = 61209;

// The bounded wait for a table just made: 30 checks, 100 ms apart.
int g_tableChecks = 30;
// Shared by every page: SetTableWait changes these for all instances.
int g_tableIntervalMs = 100;
// Set by MakeUserTable on a timeout and cleared only by TakeTableFailure.
bool g_tableFailed = false;

}  // namespace

CUserAssignPage::CUserAssignPage(QWidget* setupDialog, UINT templateId, int sourceMode, const QRect& sourcePlace,
                                 int assignMode, DWORD multiKind)
    : CSetupPage(setupDialog, templateId)
{
    // The source pane's place comes from the subclass, while the assignment pane below always sits
    // at the same fixed rectangle.
    m_source = new CSetupTreePane(this, sourceMode);
    m_source->setGeometry(sourcePlace);
    m_source->show();
    m_assign = new CSetupTreePane(this, assignMode);
    m_assign->setGeometry(326, 40, 280, 470);
    m_assign->m_multiSelect = true;
    m_assign->m_multiKind = multiKind;
    m_assign->show();
    // The source tree keeps the mouse during a drag; the page follows it there.
    m_source->Tree().viewport()->installEventFilter(this);
    // The viewport receives the mouse moves and releases, while the tree widget itself receives
    // key presses, which is why eventFilter checks for Escape only on the tree.
    m_source->Tree().installEventFilter(this);
}

CUserAssignPage::~CUserAssignPage()
{
    // Removes the drag image and restores the cursor before the panes it refers to are deleted.
    CancelDrag();
    delete m_source;
    m_source = nullptr;
    delete m_assign;
    m_assign = nullptr;
}

QString CUserAssignPage::Caption() const
{
    // The setup dialog's title, used as the caption of every message box; empty when the page has
    // no parent.
    return parentWidget() ? parentWidget()->windowTitle() : QString();
}

QLabel* CUserAssignPage::AddLabel(UINT id, const char* text, const QRect& place)
{
    auto* label = new QLabel(QString::fromLatin1(text), this);
    SetDlgCtrlID(label, id);
    label->setFont(MakeDialogFont());
    label->setGeometry(place);
    return label;
}

int CUserAssignPage::ImageOf(CSetupTreePane* pane, HTREEITEM node) const
{
    int image = 0, selected = 0;
    pane->Tree().GetItemImage(node, image, selected);
    return image;
}

// ---- Tables -------------------------------------------------------------------

void CUserAssignPage::SetTableWait(int checks, int intervalMs)
{
    // Clamped so at least one check is made and a negative interval becomes no sleep;
    // SetTableWait(0, -5) gives one check and no waiting.
    g_tableChecks = std::max(1, checks);
    g_tableIntervalMs = std::max(0, intervalMs);
}

bool CUserAssignPage::TakeTableFailure()
{
    // Read-and-clear, so each failure is reported at most once.
    const bool failed = g_tableFailed;
    g_tableFailed = false;
    return failed;
}

void CUserAssignPage::ReportTableFailure()
{
    // Callers clear the flag before the work (see DropOn), so a box appears only for failures
    // during that work.
    if (TakeTableFailure())
        CPrompt::MessageBox(this, LoadLangString(OwnStrings::kAssignTableNotMade), Caption(), MB_OK | MB_ICONERROR);
}

bool CUserAssignPage::OpenWorkCopy(CDbSession& session)
{
    return SUCCEEDED(OpenDatabase(MainDatabasePath(true), DatabasePassword(), session));
}

std::vector<int> CUserAssignPage::UserIndexes()
{
    std::vector<int> users;
    CUserTable rows;
    // An empty table starts the loop at DB_S_ENDOFROWSET so it runs zero times; otherwise rows are
    // read until MoveNext stops returning S_OK.
    if (SUCCEEDED(rows.Open(QString(), true)))
        for (HRESULT hr = rows.RowCount() ? S_OK : DB_S_ENDOFROWSET; hr == S_OK; hr = rows.MoveNext())
            users.push_back(rows.m_Index);
    return users;
}

void CUserAssignPage::ForEachUserTable(const std::function<QString(int user)>& tableOf,
                                       const std::function<void(CDbSession& session, int user, const QString& table)>& act)
{
    // The user list is read before the work copy is opened; if opening fails, act runs for no
    // user.
    const std::vector<int> users = UserIndexes();
    CDbSession session;
    if (!OpenWorkCopy(session))
        return;
    for (int user : users) {
        const QString table = tableOf(user);
        // Users without a table are skipped, so act only ever sees existing tables.
        if (TableExists(session, table))
            act(session, user, table);
    }
    CloseDatabase(session);
}

bool CUserAssignPage::MakeUserTable(CDbSession& session, const QString& table, const std::function<bool(CDbSession&)>& create)
{
    // An existing table returns at once without calling create.
    if (TableExists(session, table))
        return true;
    // The result of create is not used; success is judged only by whether the session later sees
    // the table.
    create(session);
    // With the defaults of 30 checks 100 ms apart there are at most 29 sleeps, about 2.9 s,
    // because no sleep follows the last check.
    for (int check = 0; check < g_tableChecks; ++check) {
        if (TableExists(session, table))
            return true;
        if (check + 1 < g_tableChecks)
            QThread::msleep(static_cast<unsigned long>(g_tableIntervalMs));
    }
    // Leaves the flag for ReportTableFailure and writes the table name and check count to stderr.
    g_tableFailed = true;
    std::fprintf(stderr, "KUV: the assignment table %s did not appear after %d checks; nothing was assigned\n",
                 qPrintable(table), g_tableChecks);
    return false;
}

bool CUserAssignPage::CanAddRow(const QString& table, const std::function<bool(CDbSession&)>& create, const char* keyColumn,
                                int key)
{
    CDbSession session;
    if (!OpenWorkCopy(session))
        return false;
    LONG count = 0;
    // Making the table comes first so the count query never runs against a missing table.
    const bool made = MakeUserTable(session, table, create);
    if (made)
        CountRows(session, QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(table, QLatin1String(keyColumn)), count, DbParams{key});
    CloseDatabase(session);
    // False when the work copy did not open, the table never appeared, or a row with this key is
    // already present.
    return made && count == 0;
}

// ---- Tree helpers -------------------------------------------------------------

HTREEITEM CUserAssignPage::UserAbove(HTREEITEM node) const
{
    CTreeCtrl& tree = m_assign->Tree();
    // Starts with node itself, so a user node returns itself; null when no ancestor is a user.
    for (HTREEITEM at = node; at; at = tree.GetParentItem(at)) {
        const TreeItemData* data = m_assign->Data(at);
        if (data && data->kind == NODE_USER)
            return at;
    }
    return nullptr;
}

void CUserAssignPage::LoadUser(HTREEITEM user)
{
    CTreeCtrl& tree = m_assign->Tree();
    // Expands only a user node that still has no child nodes; one with children is left as it is.
    if (tree.IsItem(user) && !tree.GetChildItem(user))
        tree.Expand(user, TVE_EXPAND);
}

HTREEITEM CUserAssignPage::AddCopy(HTREEITEM parent, HTREEITEM sourceNode, int image)
{
    const TreeItemData* data = m_source->Data(sourceNode);
    if (!data)
        return nullptr;
    CTreeCtrl& tree = m_assign->Tree();
    HTREEITEM node = tree.InsertItem(m_source->Tree().GetItemText(sourceNode), image, image, parent, TVI_LAST);
    if (!node)
        return nullptr;
    // The new node gets its own heap copy of the source record, so the two trees never share one
    // record.
    tree.SetItemData(node, reinterpret_cast<std::uintptr_t>(new TreeItemData(*data)));
    tree.Expand(parent, TVE_EXPAND);
    // Selecting the copy makes it the caret the user sees after a drop.
    tree.SelectItem(node);
    return node;
}

void CUserAssignPage::DeleteChildren(CTreeCtrl& tree, HTREEITEM node)
{
    // Always deletes the first child until none remain, avoiding sibling iteration over nodes
    // being removed.
    while (HTREEITEM child = tree.GetChildItem(node))
        tree.DeleteItem(child);
}

bool CUserAssignPage::AskDelete(HTREEITEM node)
{
    CTreeCtrl& tree = m_assign->Tree();
    const QString question = LoadLangString(IDS_DELETE_QUESTION);
    QString text;
    const int selected = static_cast<int>(m_assign->m_selection.size());
    // With five nodes selected the text is the question, a blank line and "[top] - [bottom] (5)",
    // naming the first and last selected nodes.
    if (selected < 2) {
        text = QStringLiteral("%1\r\n\r\n%2").arg(question, tree.GetItemText(node));
    } else {
        text = QStringLiteral("%1\r\n\r\n[%2] - [%3] (%4)")
                   .arg(question, tree.GetItemText(m_assign->TopSelected()), tree.GetItemText(m_assign->BottomSelected()))
                   .arg(selected);
    }
    return CPrompt::MessageBox(this, text, Caption(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool CUserAssignPage::AskDeleteAll(UINT stringId, HTREEITEM user)
{
    const QString text = QStringLiteral("%1\r\n\r\n%2").arg(LoadLangString(stringId), m_assign->Tree().GetItemText(user));
    return CPrompt::MessageBox(this, text, Caption(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

QMenu* CUserAssignPage::PopupCommandMenu(UINT menuId, std::initializer_list<MenuItem> items)
{
    auto* menu = new QMenu(this);
    // The menu frees itself once closed, so callers need not delete the returned pointer.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const MenuItem& item : items) {
        if (!item.text) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromLatin1(item.text));
        // The command id is carried in the action's data and read back by the triggered handler.
        action->setData(item.command);
        action->setEnabled(item.enabled);
    }
    TranslateMenu(static_cast<int>(menuId), menu);
    connect(menu, &QMenu::triggered, this, [this](QAction* action) { RunCommand(action->data().toUInt()); });
    // popup does not block; the pointer is returned while the menu is still open.
    menu->popup(QCursor::pos());
    return menu;
}

QMenu* CUserAssignPage::OpenMenu(HTREEITEM node)
{
    const TreeItemData* data = m_assign->Data(node);
    // No menu for nodes without data or for kinds the subclass's HasMenu rejects.
    if (!data || !HasMenu(data->kind))
        return nullptr;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(QStringLiteral("Delete"))->setData(kCmdDelete);
    TranslateMenu(static_cast<int>(kMenuId), menu);
    connect(menu, &QMenu::triggered, this, [this](QAction* action) {
        if (action->data().toUInt() != kCmdDelete)
            return;
        // The command acts on the tree's selected item when it is chosen, not on node.
        if (HTREEITEM caret = m_assign->Tree().GetSelectedItem())
            DeleteAssignment(caret);
    });
    menu->popup(QCursor::pos());
    return menu;
}

void CUserAssignPage::DeleteFlat(HTREEITEM node, DWORD kind, UINT deleteAllString,
                                 const std::function<void(int userIndex, const TreeItemData* data)>& unassign)
{
    CTreeCtrl& tree = m_assign->Tree();
    const TreeItemData* data = m_assign->Data(node);
    if (!data)
        return;
    // A user node removes all of its assignments at once: unassign gets a null record, then every
    // child node goes.
    if (data->kind == NODE_USER) {
        if (!AskDeleteAll(deleteAllString, node))
            return;
        unassign(data->index, nullptr);
        DeleteChildren(tree, node);
        return;
    }
    // Other kinds than the page's own are ignored without a question.
    if (data->kind != kind || !AskDelete(node))
        return;
    const auto remove = [&](HTREEITEM each) {
        const TreeItemData* d = m_assign->Data(each);
        const TreeItemData* user = m_assign->Data(tree.GetParentItem(each));
        // A node is removed only when its parent is a user node, so the row is always taken from
        // that user's table.
        if (!d || !user || user->kind != NODE_USER)
            return;
        unassign(user->index, d);
        tree.DeleteItem(each);
    };
    RemoveNodes(node, remove);
}

void CUserAssignPage::RemoveNodes(HTREEITEM node, const std::function<void(HTREEITEM)>& remove)
{
    if (m_assign->m_selection.size() < 2) {
        remove(node);
        return;
    }
    // Copied because remove deletes nodes and may change the selection while iterating.
    const std::vector<HTREEITEM> selected = m_assign->m_selection;
    for (HTREEITEM each : selected) {
        // Skips selected nodes that are already gone from the tree.
        if (m_assign->Tree().IsItem(each))
            remove(each);
    }
    m_assign->RemoveFromSelection(nullptr);
}

// ---- Dragging -----------------------------------------------------------------

void CUserAssignPage::BeginDrag(HTREEITEM sourceNode)
{
    const TreeItemData* data = m_source->Data(sourceNode);
    if (!data || !IsDraggable(data->kind))
        return;
    // Clears any drag still running before this one starts.
    CancelDrag();
    setCursor(LoadSkinCursor(kDragCursor));
    m_dragging = true;
    m_dragNode = sourceNode;
    m_source->Tree().SelectItem(sourceNode);
    if (CImageList* images = m_source->Tree().GetImageList(TVSIL_NORMAL)) {
        m_dragImage = new QLabel(this);
        // The image lets mouse events pass through, so they still reach the trees beneath it.
        m_dragImage->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_dragImage->setPixmap(QPixmap::fromImage(images->GetCell(ImageOf(m_source, sourceNode))));
        m_dragImage->adjustSize();
        // Parked at the corner until the first DragMove places it under the cursor.
        m_dragImage->move(0, 0);
        m_dragImage->show();
        m_dragImage->raise();
    }
}

void CUserAssignPage::DragMove(QPoint global)
{
    if (!m_dragging)
        return;
    if (m_dragImage)
        m_dragImage->move(mapFromGlobal(global));
    CTreeCtrl& tree = m_assign->Tree();
    UINT flags = 0;
    HTREEITEM node = tree.HitTest(tree.viewport()->mapFromGlobal(global), &flags);
    // Hovering on an item selects and expands it, showing the drop target and opening collapsed
    // users.
    if (node && (flags & TVHT_ONITEM)) {
        tree.SelectItem(node);
        tree.Expand(node, TVE_EXPAND);
    }
    tree.viewport()->update();
}

void CUserAssignPage::EndDrag(QPoint global)
{
    if (!m_dragging)
        return;
    // Saved first because CancelDrag clears m_dragNode.
    HTREEITEM dragged = m_dragNode;
    CancelDrag();
    CTreeCtrl& tree = m_assign->Tree();
    const QPoint point = tree.viewport()->mapFromGlobal(global);
    // A release outside the assignment tree ends the drag without a drop; a miss on empty space
    // there passes a null target, which DropOn rejects.
    if (tree.viewport()->rect().contains(point))
        DropOn(dragged, tree.HitTest(point));
    m_source->Tree().viewport()->update();
    tree.viewport()->update();
}

void CUserAssignPage::CancelDrag()
{
    if (m_dragImage) {
        delete m_dragImage;
        m_dragImage = nullptr;
    }
    // The cursor is restored only when a drag was running; without one this call only clears the
    // fields.
    if (m_dragging)
        unsetCursor();
    m_dragging = false;
    m_dragNode = nullptr;
}

void CUserAssignPage::DropOn(HTREEITEM sourceNode, HTREEITEM target)
{
    // Both nodes are checked again because either tree may have changed since the drag began.
    if (!m_source->Tree().IsItem(sourceNode) || !m_assign->Tree().IsItem(target))
        return;
    const TreeItemData* data = m_source->Data(sourceNode);
    if (!data || !IsDraggable(data->kind))
        return;
    // Drops a failure left from earlier, so the report after Drop covers only this drop.
    TakeTableFailure();
    Drop(sourceNode, target);
    ReportTableFailure();
}

bool CUserAssignPage::eventFilter(QObject* watched, QEvent* event)
{
    // Outside a drag the filter does nothing.
    if (!m_dragging)
        return false;
    switch (event->type()) {
    case QEvent::MouseMove:
        DragMove(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            EndDrag(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        break;
    case QEvent::KeyPress:
        if (watched == &m_source->Tree() && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            CancelDrag();
        break;
    default:
        break;
    }
    // Events are never consumed, so both trees still see every event.
    return false;  // the tree ends its own drag as well
}

// ---- Messages -----------------------------------------------------------------

void CUserAssignPage::OnSelChanged(CSetupTreePane* pane, HTREEITEM node)
{
    if (pane == m_source)
        m_sourceCurrent = node;
    else
        m_assignCurrent = node;
}

LRESULT CUserAssignPage::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // lParam carries the sending pane's handle, which tells the two panes apart; messages from
    // neither are ignored.
    const bool fromSource = lParam == static_cast<LPARAM>(m_source->GetSafeHwnd());
    const bool fromAssign = lParam == static_cast<LPARAM>(m_assign->GetSafeHwnd());
    // wParam is the node for most messages, the key code for a key down and a NMTVDISPINFO pointer
    // for a label edit.
    const auto node = reinterpret_cast<HTREEITEM>(wParam);
    switch (msg) {
    case UM_SETUPTREE_SELCHANGED:
        if (fromSource || fromAssign)
            OnSelChanged(fromSource ? m_source : m_assign, node);
        return 0;
    case UM_SETUPTREE_BEGINDRAG:
        if (fromSource)
            BeginDrag(node);
        return 0;
    case UM_SETUPTREE_KEYDOWN:
        // Delete works on the pane's current node, not on wParam, which here holds the key code.
        if (fromAssign && wParam == VK_DELETE && m_assign->m_current)
            DeleteAssignment(m_assign->m_current);
        return 0;
    case UM_SETUPTREE_RCLICK:
        if (fromAssign)
            OnRightClick(node);
        return 0;
    case UM_SETUPTREE_ENDLABELEDIT:
        if (fromAssign) {
            const auto* info = reinterpret_cast<const NMTVDISPINFO*>(wParam);
            // A null text pointer becomes an empty string, which OnEndLabelEdit treats as a
            // cancelled edit.
            OnEndLabelEdit(info->item.hItem, info->item.pszText ? *info->item.pszText : QString());
        }
        return 0;
    default:
        return CSetupPage::OnMessage(msg, wParam, lParam);
    }
}

void CUserAssignPage::ReloadTree(CSetupTreePane* pane)
{
    CTreeCtrl& tree = pane->Tree();
    HTREEITEM root = tree.GetRootItem();
    // A tree whose root never loaded its children is left alone.
    if (!root || !tree.GetChildItem(root))
        return;
    DeleteChildren(tree, root);
    pane->LoadChildren(root);
    tree.Expand(root, TVE_EXPAND);
}

void CUserAssignPage::OnTreeRefresh()
{
    // Cancelled first because the reload deletes nodes a running drag may still point to.
    CancelDrag();
    ReloadTree(m_source);
    ReloadTree(m_assign);
    CSetupPage::OnTreeRefresh();
}
