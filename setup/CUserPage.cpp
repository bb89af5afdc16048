/*
 * Runs the user-account page: users in a tree on the left, the chosen user's rows in a property
 * list on the right, and Save and Cancel buttons that are enabled only while a user is being
 * edited. Tree messages and right-click menu commands lead to AddUser, EditUser and DeleteUser.
 * AddUser and EditUser fill the list with editable rows and lock the tree until Save or Cancel.
 * Save checks the ID against USER_TABLE, then StoreNewUser inserts a row at the smallest free
 * INDEX or StoreEdit updates the stored one, and each logs a change to the setup dialog. A tree
 * node whose index is -1 is a user not yet saved, and Cancel removes it.
 */
#include "setup/CUserPage.h"

#include "setup/CSetupDialog.h"
#include "setup/CSetupTreePane.h"
#include "setup/PropertyRows.h"
#include "setup/SetupMessages.h"
#include "setup/UserPassword.h"

#include "controls/ControlWindows.h"
#include "controls/VirtualKeys.h"
#include "db/DatabaseLayer.h"
#include "db/DatabaseSchema.h"
#include "db/DbTables.h"
#include "lang/ClientLog.h"
#include "lang/LanguageFile.h"
#include "platform/CPrompt.h"
#include "platform/Tick.h"
#include "services/AppGlobals.h"
#include "services/WindowHelpers.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace {

constexpr UINT IDS_NAME_COLUMN = 61268;
constexpr UINT IDS_PROPERTY_COLUMN = 61269;
constexpr UINT IDS_ROW_ID = 61338;
constexpr UINT IDS_ROW_NAME = 61339;
constexpr UINT IDS_ROW_PASSWORD = 61276;
constexpr UINT IDS_ROW_LEVEL = 61340;
constexpr UINT IDS_MANAGER = 61341;
constexpr UINT IDS_USER = 61342;
constexpr UINT IDS_ROW_DESCRIPTION = 61279;
constexpr UINT IDS_NEW_USER = 61287;
constexpr UINT IDS_NOT_ALLOWED = 61206;
constexpr UINT IDS_DELETE_QUESTION = 61209;
constexpr UINT IDS_CANNOT_DELETE = 61210;
constexpr UINT IDS_UPDATE = 61404;
constexpr UINT IDS_DELETE_USER = 61405;

// Bit 0 of m_UserLevel marks a manager; StoreEdit changes only this bit and keeps the others.
constexpr DWORD kManagerBit = 0x1;

// kUserWhereId matches a stored USER_ID equal to the typed ID or to the typed ID without spaces,
// so typing "a b" finds a stored "a b" or "ab".
const QString kUserWhereIndex = QStringLiteral("SELECT * FROM %1 WHERE INDEX = ?").arg(QLatin1String(USER_TABLE));
const QString kUserWhereId = QStringLiteral("SELECT * FROM %1 WHERE USER_ID = ? OR USER_ID = ?").arg(QLatin1String(USER_TABLE));

QString WithoutBlanks(QString text)
{
    // Removes space characters only; tabs and other blanks stay.
    return text.remove(QLatin1Char(' '));
}

// The INDEX of the user whose USER_ID is id in the main file (not the work
// copy, which the pages change), -1 when none.
int FindLoggedInUser(const QString& id)
{
    CUserTable users;
    const QString statement = QStringLiteral("SELECT * FROM %1 WHERE USER_ID = ?").arg(QLatin1String(USER_TABLE));
    LONG count = 0;
    if (FAILED(users.Open(statement, false, DbParams{id})) || FAILED(users.CountSelected(count)) || count == 0)
        return -1;
    return users.m_Index;
}

}  // namespace

CUserPage::CUserPage(QWidget* setupDialog) : CSetupPage(setupDialog, kTemplateId)
{
    // m_currentUser stays -1 when the parent is not a setup dialog or nobody is logged in; the
    // menu and DeleteUser then protect only INDEX 0.
    if (CSetupDialog* dialog = Dialog()) {
        if (dialog->User().loggedIn)
            m_currentUser = FindLoggedInUser(dialog->User().id);
    }
    const QFont font = MakeDialogFont();
    m_userLabel = new QLabel(QStringLiteral("User"), this);
    m_infoLabel = new QLabel(QStringLiteral("Information"), this);
    m_save = new QPushButton(QStringLiteral("Save"), this);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    struct Place {
        QWidget* control;
        UINT id;
        QRect rect;
    };
    // Left half holds the tree side from x 14; the information side and both buttons start at x
    // 326.
    const Place places[] = {{m_userLabel, kUserLabelId, QRect(14, 14, 280, 16)},
                            {m_infoLabel, kInfoLabelId, QRect(326, 14, 280, 16)},
                            {m_save, kSaveId, QRect(326, 522, 100, 28)},
                            {m_cancel, kCancelId, QRect(506, 522, 100, 28)}};
    for (const Place& p : places) {
        SetDlgCtrlID(p.control, p.id);
        p.control->setFont(font);
        p.control->setGeometry(p.rect);
    }
    // Neither button is a default or auto-default button, so Enter in a list cell editor does not
    // press Save or Cancel.
    for (QPushButton* button : {m_save, m_cancel}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(m_save, &QPushButton::clicked, this, [this] { Save(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { Cancel(); });

    m_pane = new CSetupTreePane(this, TREE_USERS);
    m_pane->setGeometry(14, 40, 280, 470);
    m_pane->show();

    m_list.Create(QRect(326, 40, 280, 470), this, kListId);
    m_list.setFont(font);
    m_list.InsertColumn(0, LoadLangString(IDS_NAME_COLUMN), LVCFMT_LEFT, 120);
    // The property column takes the rest of the list width: the name column's 120 plus a margin of
    // 10 are subtracted.
    m_list.InsertColumn(1, LoadLangString(IDS_PROPERTY_COLUMN), LVCFMT_LEFT, m_list.width() - 130);

    // Starts out not editing, with the tree enabled and Save and Cancel disabled; IsEditing reads
    // that state back from the Save button.
    SetEditing(false);
    TranslateDialog(static_cast<int>(kTemplateId), this);
}

CUserPage::~CUserPage()
{
    // Deleting the pane here takes it out of the page's children, so Qt does not delete it a
    // second time.
    delete m_pane;
    m_pane = nullptr;
}

CSetupDialog* CUserPage::Dialog() const
{
    // Null when the parent is not a CSetupDialog; the constructor and RecordChange check for that.
    return dynamic_cast<CSetupDialog*>(parentWidget());
}

QString CUserPage::Caption() const
{
    return parentWidget() ? parentWidget()->windowTitle() : QString();
}

QString CUserPage::UnchangedPasswordText()
{
    // Eight characters of the private use area: nothing a keyboard types,
    // and as long as the longest password the row takes.
    return QString(8, QChar(0xE000));
}

bool CUserPage::IsEditing() const
{
    // The editing state is kept only as the Save button's enabled flag, which SetEditing sets.
    return m_save->isEnabled();
}

bool CUserPage::IsUserNode(HTREEITEM node) const
{
    const TreeItemData* data = m_pane->Data(node);
    return data && data->kind == NODE_USER;
}

void CUserPage::ErrorBox(UINT stringId, const QString& name)
{
    CPrompt::MessageBox(this, LoadLangString(stringId) + QStringLiteral("\r\n") + name, Caption(), MB_OK | MB_ICONERROR);
}

// ---- Messages -----------------------------------------------------------------

LRESULT CUserPage::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    // Every selection change clears the list; only user nodes fill it, so a root node leaves it
    // empty.
    case UM_SETUPTREE_SELCHANGED:
        m_list.DeleteAllItems();
        m_item = reinterpret_cast<HTREEITEM>(wParam);
        if (IsUserNode(m_item))
            ShowProperties(m_item);
        return 0;
    case UM_SETUPTREE_RCLICK:
        // The clicked node is selected before the menu opens, so menu commands, which act on
        // m_item, match the highlighted node.
        m_item = reinterpret_cast<HTREEITEM>(wParam);
        m_pane->Tree().SelectItem(m_item);
        OpenMenu(m_item);
        return 0;
    case UM_SETUPTREE_KEYDOWN:
        // Delete counts only when the key came from this page's own pane; DeleteUser then works on
        // the pane's current node.
        if (wParam == VK_DELETE && lParam == static_cast<LPARAM>(m_pane->GetSafeHwnd()))
            DeleteUser();
        return 0;
    case UM_PROPLIST_GETOPTIONS:
        // The level row's drop-down asks for its choices this way. StoreNewUser and StoreEdit
        // compare the row's text with the same manager string to set the manager bit.
        OnGetOptions();
        return 0;
    default:
        return CSetupPage::OnMessage(msg, wParam, lParam);
    }
}

void CUserPage::OnTreeRefresh()
{
    // An open edit is cancelled first, so an unsaved new node is removed before the tree is
    // rebuilt.
    if (IsEditing())
        Cancel();
    CSetupPage::OnTreeRefresh();
}

void CUserPage::OnGetOptions()
{
    m_list.Options().clear();
    m_list.Options() << LoadLangString(IDS_MANAGER) << LoadLangString(IDS_USER);
}

QMenu* CUserPage::OpenMenu(HTREEITEM node)
{
    const TreeItemData* data = m_pane->Data(node);
    // Only the user root and user nodes get a menu.
    if (!data || (data->kind != NODE_USER_ROOT && data->kind != NODE_USER))
        return nullptr;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto add = [&](UINT id, const char* text) {
        QAction* action = menu->addAction(QString::fromLatin1(text));
        action->setData(id);
        return action;
    };
    add(kCmdAddUser, "Add User");
    QAction* edit = add(kCmdEditUser, "Edit User");
    QAction* remove = add(kCmdDeleteUser, "Delete User");
    TranslateMenu(static_cast<int>(kMenuId), menu);
    // On the root only Add is enabled. On a user, Delete is disabled for INDEX 0 and for the
    // logged-in user, the same rule DeleteUser checks again.
    if (data->kind == NODE_USER_ROOT) {
        edit->setEnabled(false);
        remove->setEnabled(false);
    } else if (data->index == 0 || data->index == m_currentUser) {
        remove->setEnabled(false);
    }
    // Each action carries its command id, so one handler sends every choice through OnCommand.
    connect(menu, &QMenu::triggered, this, [this](QAction* action) { OnCommand(action->data().toUInt()); });
    menu->popup(QCursor::pos());
    return menu;
}

void CUserPage::OnCommand(UINT id)
{
    switch (id) {
    case kCmdAddUser: AddUser(); break;
    case kCmdEditUser: EditUser(); break;
    case kCmdDeleteUser: DeleteUser(); break;
    default: break;
    }
}

// ---- Showing and editing ------------------------------------------------------

void CUserPage::ShowProperties(HTREEITEM node)
{
    const TreeItemData* data = m_pane->Data(node);
    // index < 0 is a node that is not saved yet, so there is no row to show.
    if (!data || data->index < 0)
        return;
    CUserTable user;
    LONG count = 0;
    if (FAILED(user.Open(kUserWhereIndex, true, DbParams{data->index})) || FAILED(user.CountSelected(count)) || count == 0)
        return;
    // The stored hash is never shown. A non-empty password shows as the placeholder and an empty
    // one as an empty row, so the viewer only sees whether a password is set.
    const QString password = FieldText(user.m_UserPwd).isEmpty() ? QString() : UnchangedPasswordText();
    AppendPropertyRows(m_list, {
        {IDS_ROW_ID, FieldText(user.m_UserId), 0},
        {IDS_ROW_NAME, FieldText(user.m_UserName), 0},
        {IDS_ROW_PASSWORD, password, kPropertyPassword},
        {IDS_ROW_LEVEL, LoadLangString((user.m_UserLevel & kManagerBit) ? IDS_MANAGER : IDS_USER), 0},
        {IDS_ROW_DESCRIPTION, FieldText(user.m_UserDesc), 0},
    });
}

void CUserPage::FillForEditing()
{
    const TreeItemData* data = m_pane->Data(m_item);
    if (!data)
        return;
    QString name, password, description;
    QString level = LoadLangString(IDS_USER);
    // A new node (index -1) keeps the defaults: empty name, password and description, and level
    // User.
    if (data->index >= 0) {
        CUserTable user;
        LONG count = 0;
        if (SUCCEEDED(user.Open(kUserWhereIndex, true, DbParams{data->index})) && SUCCEEDED(user.CountSelected(count)) &&
            count > 0) {
            name = FieldText(user.m_UserName);
            password = FieldText(user.m_UserPwd).isEmpty() ? QString() : UnchangedPasswordText();
            level = LoadLangString((user.m_UserLevel & kManagerBit) ? IDS_MANAGER : IDS_USER);
            description = FieldText(user.m_UserDesc);
        }
    }
    // INDEX 0 cannot change its ID or level, so those rows get no edit flags, and editing starts
    // at the name instead of the ID.
    const bool administrator = data->index == 0;
    m_list.DeleteAllItems();
    // The ID text comes from the tree label, which is the default name for a new user. Lengths are
    // 32 for ID and name, 8 for the password (the placeholder's length) and 255 for the
    // description.
    AppendPropertyRows(m_list, {
        {IDS_ROW_ID, m_pane->Tree().GetItemText(m_item), administrator ? 0 : MakePropertyFlags(kPropertyEdit, 32)},
        {IDS_ROW_NAME, name, MakePropertyFlags(kPropertyEdit, 32)},
        {IDS_ROW_PASSWORD, password, MakePropertyFlags(kPropertyEdit | kPropertyPassword, 8)},
        {IDS_ROW_LEVEL, level, administrator ? 0u : static_cast<DWORD>(kPropertyDropDown)},
        {IDS_ROW_DESCRIPTION, description, MakePropertyFlags(kPropertyEdit, 255)},
    });
    OnGetOptions();
    m_list.EditCell(administrator ? ROW_NAME : ROW_ID, 1, true);
}

void CUserPage::SetEditing(bool on)
{
    // The tree is locked while editing, so the selection, and with it m_item, cannot move away
    // from the open edit.
    m_pane->setEnabled(!on);
    m_pane->Tree().viewport()->update();
    m_save->setEnabled(on);
    m_cancel->setEnabled(on);
}

QString CUserPage::DefaultNewUserName() const
{
    const QString base = LoadLangString(IDS_NEW_USER);
    // Counts up from 0 and returns the first unused name: with "X 0" and "X 1" taken it returns "X
    // 2", X being the language string.
    for (int n = 0;; ++n) {
        const QString name = QStringLiteral("%1 %2").arg(base).arg(n);
        if (!m_pane->FindItemByName(name, nullptr, CSetupTreePane::SCOPE_USERS))
            return name;
    }
}

void CUserPage::AddUser()
{
    CTreeCtrl& tree = m_pane->Tree();
    const TreeItemData* data = m_pane->Data(m_item);
    if (!data)
        return;
    HTREEITEM parent = nullptr;
    if (data->kind == NODE_USER_ROOT) {
        if (!tree.GetChildItem(m_item))
            tree.Expand(m_item, TVE_EXPAND);
        parent = m_item;
    } else if (data->kind == NODE_USER) {
        parent = tree.GetParentItem(m_item);
    } else {
        return;
    }
    HTREEITEM node = tree.InsertItem(DefaultNewUserName(), CSetupTreePane::ICON_USER, CSetupTreePane::ICON_USER, parent, TVI_LAST);
    if (!node)
        return;
    // index -1 marks the node as unsaved until StoreNewUser writes the real INDEX into it.
    auto* record = new TreeItemData;
    record->index = -1;
    record->favIndex = -1;
    record->camera = -1;
    record->kind = NODE_USER;
    tree.SetItemData(node, reinterpret_cast<std::uintptr_t>(record));
    tree.Expand(parent, TVE_EXPAND);
    tree.SelectItem(node);
    m_item = node;
    // m_item must point at the new node before filling, because FillForEditing and then Save read
    // it.
    FillForEditing();
    SetEditing(true);
}

void CUserPage::EditUser()
{
    if (!IsUserNode(m_item))
        return;
    m_list.DeleteAllItems();
    FillForEditing();
    SetEditing(true);
}

void CUserPage::ReselectNode(HTREEITEM node)
{
    CTreeCtrl& tree = m_pane->Tree();
    // The parent is selected first and then the node, so a selection change is reported even for a
    // node that was already selected, and the list is refilled from the stored row.
    if (HTREEITEM parent = tree.GetParentItem(node))
        tree.SelectItem(parent);
    tree.SelectItem(node);
    tree.setFocus();
}

bool CUserPage::Save()
{
    if (!IsEditing() || !IsUserNode(m_item))
        return false;
    // The open cell edit is ended first, so its typed text is in the list before the rows are
    // read.
    m_list.EndEditing();
    const QString id = m_list.GetItemText(ROW_ID, 1);
    const TreeItemData* data = m_pane->Data(m_item);
    QString shown;
    const bool fresh = data->index < 0;
    // A new ID must match no row; an edited ID may match only its own row.
    if (!(fresh ? ValidateNewId(id, shown) : ValidateEditedId(id, data->index, shown))) {
        ErrorBox(IDS_NOT_ALLOWED, shown);
        // On refusal editing stays on and the ID cell is opened again.
        m_list.EditCell(ROW_ID, 1, true);
        return false;
    }
    if (fresh)
        StoreNewUser();
    else
        StoreEdit();
    m_pane->setEnabled(true);
    ReselectNode(m_item);
    SetEditing(false);
    return true;
}

void CUserPage::Cancel()
{
    m_list.EndEditing();
    SetEditing(false);
    CTreeCtrl& tree = m_pane->Tree();
    const TreeItemData* data = m_pane->Data(m_item);
    // An unsaved new node is removed and its parent selected; a saved node is reselected so the
    // list shows its stored values again.
    if (data && data->kind == NODE_USER && data->index < 0) {
        HTREEITEM parent = tree.GetParentItem(m_item);
        tree.DeleteItem(m_item);
        m_item = parent;
        if (parent)
            tree.SelectItem(parent);
        tree.setFocus();
    } else if (tree.IsItem(m_item)) {
        ReselectNode(m_item);
    }
}

// ---- Validation ---------------------------------------------------------------

bool CUserPage::ValidateNewId(const QString& id, QString& shown)
{
    const QString compact = WithoutBlanks(id);
    shown = id;
    // An ID made only of spaces is refused: the ID itself is not empty, but its form without
    // spaces is.
    if (id.isEmpty() || compact.isEmpty())
        return false;
    CUserTable users;
    LONG count = 0;
    // When the ID is taken, shown becomes the stored ID that clashes, not the one typed.
    if (SUCCEEDED(users.Open(kUserWhereId, true, DbParams{id, compact})) && SUCCEEDED(users.CountSelected(count)) && count > 0) {
        shown = FieldText(users.m_UserId);
        return false;
    }
    return true;
}

bool CUserPage::ValidateEditedId(const QString& id, int userIndex, QString& shown)
{
    shown = id;
    if (id.isEmpty())
        return false;
    const QString compact = WithoutBlanks(id);
    CUserTable users;
    LONG count = 0;
    // A query that fails, or finds no row, counts as no clash and lets the ID through.
    if (FAILED(users.Open(kUserWhereId, true, DbParams{id, compact})) || FAILED(users.CountSelected(count)) || count == 0)
        return true;
    // One match is allowed only when it is this user's own row. Two or more, for example typed "a
    // b" matching rows "a b" and "ab", always refuse.
    if (count == 1)
        return users.m_Index == userIndex;
    shown = compact;
    return false;
}

int CUserPage::FreeUserIndex()
{
    CUserTable users;
    if (FAILED(users.Open(QString(), true)))
        return 0;
    int position = 0;
    // Walks the rows in the order they come and stops at the first gap: with INDEX 0, 1, 3 it
    // returns 2, and with 0, 1, 2 it returns 3.
    for (HRESULT hr = users.MoveFirst(); hr == S_OK; hr = users.MoveNext()) {
        if (users.m_Index != position)
            break;
        ++position;
    }
    return position;
}

// ---- Storing ------------------------------------------------------------------

void CUserPage::RecordChange(UINT descriptionId, const QString& userId)
{
    CSetupDialog* dialog = Dialog();
    if (!dialog)
        return;
    ClientLogEntry entry;
    entry.m_Type = MakeClientLogType(3, 3, 4, 0, 0, 0, 0, 1, 0);
    entry.m_Description = LoadLangString(descriptionId);
    entry.m_Remark = userId;
    // The change time is the tick count cut to 32 bits, not a calendar time.
    entry.m_ChangeTime = static_cast<std::int32_t>(GetTickCount());
    dialog->AddChange(entry);
}

bool CUserPage::StoreNewUser()
{
    const int index = FreeUserIndex();
    const QString id = m_list.GetItemText(ROW_ID, 1);
    // The level row holds display text, so the manager choice is found by comparing it with the
    // translated manager string.
    const bool manager = m_list.GetItemText(ROW_LEVEL, 1) == LoadLangString(IDS_MANAGER);
    CUserTable users;
    if (FAILED(users.Open(QString(), true)))
        return false;
    users.m_Index = index;
    SetFieldText(users.m_UserId, id);
    SetFieldText(users.m_UserName, m_list.GetItemText(ROW_NAME, 1));
    SetFieldText(users.m_UserPwd, HashUserPassword(m_list.GetItemText(ROW_PASSWORD, 1)));
    users.m_UserLevel = manager ? 1 : 0;
    SetFieldText(users.m_UserDesc, m_list.GetItemText(ROW_DESCRIPTION, 1));
    // Main and Event start on the primary display; the other display fields start at -1.
    users.m_Main = users.m_Event = GetPrimaryDisplayIndex();
    users.m_Ext1 = users.m_Ext2 = -1;
    users.m_Rot0 = users.m_Rot1 = users.m_Rot2 = -1;
    if (FAILED(users.Insert()))
        return false;
    users.Close();

    CTreeCtrl& tree = m_pane->Tree();
    // The tree label becomes the saved ID in place of the default name.
    tree.SetItemText(m_item, id);
    const int icon = manager ? CSetupTreePane::ICON_MANAGER : CSetupTreePane::ICON_USER;
    tree.SetItemImage(m_item, icon, icon);

    CDbSession session;
    if (SUCCEEDED(OpenDatabase(MainDatabasePath(true), DatabasePassword(), session))) {
        const QString dvrs = UserDvrTableName(index);
        // A USERDVR table left from an earlier user of this INDEX is emptied rather than created
        // again, so the new user starts with no DVRs either way.
        if (TableExists(session, dvrs))
            DeleteRows(session, QStringLiteral("SELECT * FROM %1").arg(dvrs));
        else
            CreateUserDvrTable(session, index);
        // A favourite or rotation table left over from an earlier user of
        // this INDEX must not hand that user's assignments to the new one.
        for (const QString& leftover : {UserFavTableName(index), UserRotTableName(index)}) {
            if (TableExists(session, leftover))
                DeleteRows(session, QStringLiteral("SELECT * FROM %1").arg(leftover));
        }
        CloseDatabase(session);
    }
    // Set last: if the insert failed, the method has returned and the node keeps -1, so it stays
    // unsaved.
    m_pane->Data(m_item)->index = index;
    RecordChange(IDS_NEW_USER, id);
    return true;
}

bool CUserPage::StoreEdit()
{
    TreeItemData* data = m_pane->Data(m_item);
    CUserTable user;
    LONG count = 0;
    if (FAILED(user.Open(kUserWhereIndex, true, DbParams{data->index})) || FAILED(user.CountSelected(count)) || count == 0)
        return false;
    const bool administrator = data->index == 0;
    // For INDEX 0 only the name, password and description are written; the ID and level stay as
    // stored.
    if (!administrator) {
        const bool manager = m_list.GetItemText(ROW_LEVEL, 1) == LoadLangString(IDS_MANAGER);
        SetFieldText(user.m_UserId, m_list.GetItemText(ROW_ID, 1));
        // Only the manager bit is set or cleared; the other bits of the level keep their stored
        // values.
        user.m_UserLevel = manager ? (user.m_UserLevel | static_cast<int>(kManagerBit))
                                   : (user.m_UserLevel & ~static_cast<int>(kManagerBit));
    }
    SetFieldText(user.m_UserName, m_list.GetItemText(ROW_NAME, 1));
    const QString password = m_list.GetItemText(ROW_PASSWORD, 1);
    // The placeholder means the password was not retyped, so the stored hash stays; any other
    // text, an empty one included, is hashed and stored.
    if (password != UnchangedPasswordText())
        SetFieldText(user.m_UserPwd, HashUserPassword(password));
    SetFieldText(user.m_UserDesc, m_list.GetItemText(ROW_DESCRIPTION, 1));
    if (FAILED(user.SetData()))
        return false;
    // The label is read back from the row, so an administrator edit still shows the unchanged ID.
    const QString id = FieldText(user.m_UserId);
    CTreeCtrl& tree = m_pane->Tree();
    tree.SetItemText(m_item, id);
    const int icon = (user.m_UserLevel & kManagerBit) ? CSetupTreePane::ICON_MANAGER : CSetupTreePane::ICON_USER;
    tree.SetItemImage(m_item, icon, icon);
    RecordChange(IDS_UPDATE, id);
    return true;
}

void CUserPage::DeleteUser()
{
    // Works on the pane's current node rather than m_item, so the Delete key and the menu share
    // it.
    HTREEITEM node = m_pane->m_current;
    if (!IsUserNode(node))
        return;
    const int index = m_pane->Data(node)->index;
    const QString label = m_pane->Tree().GetItemText(node);
    // Checked here as well as in the menu, because the Delete key does not go through the menu.
    if (index == 0 || index == m_currentUser) {
        ErrorBox(IDS_CANNOT_DELETE, label);
        return;
    }
    if (CPrompt::MessageBox(this, LoadLangString(IDS_DELETE_QUESTION) + QStringLiteral("\r\n") + label, Caption(),
                            MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // An unsaved node has no tables and no row; only its tree item is removed.
    if (index >= 0) {
        CDbSession session;
        if (SUCCEEDED(OpenDatabase(MainDatabasePath(true), DatabasePassword(), session))) {
            // All three side tables of the INDEX are dropped, so when FreeUserIndex hands the
            // INDEX to a new user, that user starts without the old assignments.
            DropDbTable(session, UserDvrTableName(index));
            DropDbTable(session, UserFavTableName(index));
            DropDbTable(session, UserRotTableName(index));
            CloseDatabase(session);
        }
        CUserTable user;
        LONG count = 0;
        QString id = label;
        if (SUCCEEDED(user.Open(kUserWhereIndex, true, DbParams{index})) && SUCCEEDED(user.CountSelected(count)) && count > 0) {
            id = FieldText(user.m_UserId);
            // The change is logged before the row is deleted, while the stored ID can still be
            // read.
            RecordChange(IDS_DELETE_USER, id);
            user.Delete();
        }
    }
    // m_item is cleared so that later commands do not act on the deleted node.
    if (m_item == node)
        m_item = nullptr;
    m_pane->Tree().DeleteItem(node);
    // The selection goes with the node and no new node is reported: the list
    // would go on showing the deleted user.
    if (!m_pane->Tree().GetSelectedItem())
        m_list.DeleteAllItems();
}
