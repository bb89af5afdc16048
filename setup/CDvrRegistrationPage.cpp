/*
 * Builds and runs the DVR setup page: a tree pane of groups, DVRs and cameras on the left, and a
 * two-column property list on the right. Messages from the pane, the list, the test session and
 * the timer reach OnMessage, which passes them to the handlers here. Selecting a node fills
 * read-only rows, while the context menu or the Delete key starts adds, edits and deletes. Enabled
 * Save and Cancel buttons mark an edit in progress, and during a DVR edit the pane is disabled so
 * the chosen node stays put. Saving a DVR only checks it and starts the connection test, but group
 * renames and drag-and-drop moves are written at once through MoveDvrGroup.
 */
#include "setup/CDvrRegistrationPage.h"

#include "setup/CConnectProgressDialog.h"
#include "setup/CSetupDialog.h"
#include "setup/CSetupTreePane.h"
#include "setup/DvrConfigFlags.h"
#include "setup/DvrRegistrationStrings.h"
#include "setup/SetupMessages.h"

#include "controls/CPropertyListCtrl.h"
#include "controls/ControlWindows.h"
#include "controls/SkinResources.h"
#include "controls/VirtualKeys.h"
#include "db/DbTables.h"
#include "lang/LanguageFile.h"
#include "platform/CPrompt.h"
#include "services/AppGlobals.h"
#include "services/CAppDvrSession.h"
#include "services/ViewMessages.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>

using namespace DvrRegStrings;

namespace {

// Flags of the 13 DVR rows while they are edited.
constexpr DWORD kDvrEditFlags[CDvrRegistrationPage::kDvrRowCount] = {
    0x200009, 0, 0x200009, kPropertyMac, 0x80009, 0x8000d, 0x50019, 0, 0xff0009, 0, kPropertyDropDown, kPropertyDropDown,
    kPropertyDropDown};

// Flags kept while a DVR is only shown.
DWORD ShownFlags(int row)
{
    // Only the MAC and password rows keep a flag while shown, so they can go on displaying their
    // values in their own way. Every other row is plain text.
    if (row == CDvrRegistrationPage::ROW_MAC)
        return kPropertyMac;
    if (row == CDvrRegistrationPage::ROW_PASSWORD)
        return kPropertyPassword;
    return 0;
}

QString YesNo(bool yes)
{
    // Loads the localized "Yes" or "No" text for a condition.
    return LoadLangString(yes ? kYes : kNo);
}

// The three choice texts of a DVR_CONFIG word.
QStringList ChoiceTexts(DWORD config)
{
    // The order is Auto Login, Backup Event Log, Save Event to DB, which is the order of the last
    // three DVR rows and of group rows 1-3. Two bits are inverted: a config of 0 gives Yes,
    // Automatic, Yes.
    return {YesNo(!(config & DVR_CONFIG_NO_AUTO_LOGIN)),
            LoadLangString(config & DVR_CONFIG_MANUAL_LOG_BACKUP ? kManual : kAutomatic),
            YesNo(!(config & DVR_CONFIG_NO_EVENT_SAVE))};
}

bool ReadDvrRow(int index, DvrRecord& row)
{
    // An unsaved DVR carries a negative index, so the query is skipped and the caller sees no
    // stored row.
    if (index < 0)
        return false;
    CDvrTable t;
    const QString statement = QStringLiteral("SELECT * FROM %1 WHERE [INDEX] = ?").arg(QLatin1String(DVR_TABLE));
    // Both a failed open and an empty result count as no row. Only the first match is copied.
    if (FAILED(t.Open(statement, true, {index})) || t.MoveFirst() != S_OK)
        return false;
    row = t;
    return true;
}

}  // namespace

CDvrRegistrationPage::CDvrRegistrationPage(QWidget* setupDialog) : CSetupPage(setupDialog, kTemplateId)
{
    // The page and its controls use fixed pixel geometry; the rectangles below lay out the tree on
    // the left and the list on the right, 280 pixels wide each.
    setGeometry(0, 0, kWidth, kHeight);
    const QFont font = MakeDialogFont();
    m_save = new QPushButton(QStringLiteral("Save"), this);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_infoLabel = new QLabel(QStringLiteral("Information"), this);
    m_list = new CPropertyListCtrl(this);
    m_treeLabel = new QLabel(QStringLiteral("DVR Group / DVR / Camera"), this);
    struct Place {
        QWidget* control;
        UINT id;
        QRect rect;
    };
    const Place places[] = {{m_save, kSaveId, QRect(326, 522, 100, 28)},
                            {m_cancel, kCancelId, QRect(506, 522, 100, 28)},
                            {m_infoLabel, kInfoLabelId, QRect(326, 14, 280, 16)},
                            {m_treeLabel, kTreeLabelId, QRect(14, 14, 280, 16)}};
    // Each placed control gets its dialog id, rectangle and font in one pass. The list is placed
    // separately because it is created through its own Create call with an id.
    for (const Place& p : places) {
        SetDlgCtrlID(p.control, p.id);
        p.control->setGeometry(p.rect);
        p.control->setFont(font);
    }
    m_list->Create(QRect(326, 40, 280, 470), this, kListId);
    m_list->setFont(font);
    connect(m_save, &QPushButton::clicked, this, [this] { OnSave(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { OnCancel(); });

    // The pane is told to show the DVR tree, and it sits under the tree label at the same height
    // as the list.
    m_pane = new CSetupTreePane(this, TREE_DVRS);
    m_pane->setGeometry(14, 40, 280, 470);
    m_pane->show();

    m_list->InsertColumn(0, LoadLangString(kName), LVCFMT_LEFT, 120);
    // The property column takes the list width less the 120-pixel name column and a 10-pixel
    // margin.
    m_list->InsertColumn(1, LoadLangString(kProperty), LVCFMT_LEFT, m_list->width() - 130);

    // Both buttons stay disabled until an edit begins; SetEditing is the only other place that
    // switches them.
    m_save->setEnabled(false);
    m_cancel->setEnabled(false);
    // Translation runs last so that every control created above already exists when the texts are
    // replaced.
    TranslateDialog(kTemplateId, this);
}

CDvrRegistrationPage::~CDvrRegistrationPage()
{
    // A running test's dialog ends; its loop returns once this page is gone.
    m_testRunning = false;
    // Stopping the timer first means no test tick arrives while the session and dialog are being
    // torn down.
    KillTimer(kTestTimer);
    if (m_progress)
        m_progress->done(IDOK);
    m_testSession.reset();
    delete m_pane;
    m_pane = nullptr;
}

// ---- Small helpers ---------------------------------------------------------------

CSetupDialog* CDvrRegistrationPage::SetupDialog() const
{
    // Null when the parent is missing or is not a CSetupDialog.
    return dynamic_cast<CSetupDialog*>(parentWidget());
}

QString CDvrRegistrationPage::Caption() const
{
    const QWidget* dialog = parentWidget();
    // An empty caption when the page has no parent.
    return dialog ? dialog->windowTitle() : QString();
}

TreeItemData* CDvrRegistrationPage::NodeData(HTREEITEM node) const
{
    // Null for a null node or before the pane exists, so callers can pass any handle.
    return m_pane && node ? m_pane->Data(node) : nullptr;
}

DWORD CDvrRegistrationPage::KindOf(HTREEITEM node) const
{
    const TreeItemData* data = NodeData(node);
    // Kind 0 stands for a node without data, which matches none of the NODE_ kinds tested below.
    return data ? data->kind : 0;
}

void CDvrRegistrationPage::SetEditing(bool on)
{
    m_save->setEnabled(on);
    m_cancel->setEnabled(on);
}

void CDvrRegistrationPage::ReselectNode(HTREEITEM node)
{
    CTreeCtrl& tree = m_pane->Tree();
    // Clearing the selection first makes selecting the same node a real change again, so its rows
    // are shown anew.
    tree.SelectItem(nullptr);
    tree.SelectItem(node);
}

LONG CDvrRegistrationPage::CountGroupDvrs(const QString& group)
{
    LONG count = 0;
    // Returns -1 when the count cannot be read, so a caller testing "> 0" treats an unreadable
    // work copy like an empty group.
    return CountDvrRows(QStringLiteral("DVR_GROUP = ?"), {group}, count) ? count : -1;
}

// ---- Messages ----------------------------------------------------------------------

LRESULT CDvrRegistrationPage::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Label-edit and key messages count only when lParam names this page's pane window; other
    // senders are ignored.
    const bool fromPane = m_pane && static_cast<HWND>(lParam) == m_pane->GetSafeHwnd();
    switch (msg) {
    case UM_SETUPTREE_RCLICK: OnTreeRClick(reinterpret_cast<HTREEITEM>(wParam)); return 0;
    case UM_SETUPTREE_SELCHANGED: OnTreeSelChanged(reinterpret_cast<HTREEITEM>(wParam)); return 0;
    case UM_SETUPTREE_ENDLABELEDIT: {
        if (!fromPane)
            return 0;
        const auto* info = reinterpret_cast<const NMTVDISPINFO*>(wParam);
        // A null pszText is passed on as a null QString, which OnTreeEndLabelEdit reads as a
        // cancelled edit.
        OnTreeEndLabelEdit(info->item.hItem, info->item.pszText ? *info->item.pszText : QString());
        return 0;
    }
    case UM_SETUPTREE_BEGINDRAG: OnTreeBeginDrag(reinterpret_cast<HTREEITEM>(wParam)); return 0;
    case UM_SETUPTREE_KEYDOWN:
        if (fromPane)
            OnTreeKeyDown(static_cast<UINT>(wParam));
        return 0;
    case UM_PROPLIST_CHANGED: OnPropertyChanged(static_cast<int>(wParam)); return 0;
    case UM_PROPLIST_GETOPTIONS: OnGetOptions(static_cast<int>(wParam)); return 0;
    case UM_SESSION_RESULT: OnConnectResult(wParam, lParam); return 0;
    case WM_TIMER:
        // Only timer 1, the connection-test tick, is handled; other timer ids are swallowed.
        if (wParam == kTestTimer)
            OnTestTimer();
        return 0;
    default: return CSetupPage::OnMessage(msg, wParam, lParam);
    }
}

void CDvrRegistrationPage::OnTreeRefresh()
{
    // An enabled Save button means an edit is open, so it is cancelled before the tree is rebuilt,
    // which also deletes an unsaved new DVR node.
    if (m_save->isEnabled())
        OnCancel();
    CSetupPage::OnTreeRefresh();
}

// ---- Showing a node ------------------------------------------------------------------

void CDvrRegistrationPage::OnTreeSelChanged(HTREEITEM node)
{
    m_list->DeleteAllItems();
    // The current node changes even when the node has no data, and the list then stays empty.
    m_currentNode = node;
    const TreeItemData* data = NodeData(node);
    if (data) {
        if (data->kind == NODE_DVR) {
            DvrRecord row{};
            // A new DVR that is not yet stored has no row, so its node shows no rows at all.
            if (ReadDvrRow(data->index, row)) {
                const QStringList choices = ChoiceTexts(DWORD(row.m_DvrConfig));
                // Sensors are shown as an unsigned 16-bit number, so a stored -1 appears as 65535.
                const QString values[kDvrRowCount] = {FieldText(row.m_DvrName), FieldText(row.m_DvrGroup), FieldText(row.m_DvrAddr),
                                                      FieldText(row.m_DvrMac), FieldText(row.m_LoginId), FieldText(row.m_LoginPwd),
                                                      QString::number(row.m_DvrPort), YesNo(row.m_DvrConfig & DVR_CONFIG_BROADCAST),
                                                      FieldText(row.m_DvrDesc), QString::number(std::uint16_t(row.m_Sensor)),
                                                      choices[0], choices[1], choices[2]};
                for (int r = 0; r < kDvrRowCount; ++r) {
                    m_list->InsertItem(r, LoadLangString(kRowLabels[r]));
                    m_list->SetItemText(r, 1, values[r]);
                    m_list->SetItemData(r, ShownFlags(r));
                }
            }
        } else if (data->kind == NODE_CAMERA) {
            m_list->InsertItem(0, LoadLangString(kCameraName));
            m_list->SetItemText(0, 1, m_pane->Tree().GetItemText(node));
            m_list->InsertItem(1, LoadLangString(kCameraIndex));
            m_list->SetItemText(1, 1, QString::number(data->camera));
        } else if (data->kind == NODE_GROUP) {
            // Group rows are filled read-only here; EditGroup fills them with drop-down flags.
            FillGroupRows(node, false);
        }
    }
    SetEditing(false);
}

void CDvrRegistrationPage::FillGroupRows(HTREEITEM group, bool editing)
{
    const QString label = m_pane->Tree().GetItemText(group);
    CDvrTable t;
    const QString statement = QStringLiteral("SELECT * FROM %1 WHERE DVR_GROUP = ? ORDER BY [INDEX]").arg(QLatin1String(DVR_TABLE));
    // A group with no stored DVRs, or an unreadable work copy, leaves the list without rows.
    if (FAILED(t.Open(statement, true, {label})) || t.MoveFirst() != S_OK)
        return;
    // Starts from the first DVR's three texts and blanks any text that a later DVR does not share.
    // For example, DVRs showing Yes/Automatic/Yes and No/Automatic/Yes give "", Automatic, Yes.
    QStringList shown = ChoiceTexts(DWORD(t.m_DvrConfig));
    for (HRESULT hr = t.MoveNext(); hr == S_OK; hr = t.MoveNext()) {
        const QStringList texts = ChoiceTexts(DWORD(t.m_DvrConfig));
        for (int i = 0; i < 3; ++i)
            if (texts[i] != shown[i])
                shown[i].clear();
    }
    const UINT labels[kGroupRowCount] = {kRowLabels[ROW_GROUP], kRowLabels[ROW_AUTO_LOGIN], kRowLabels[ROW_LOG_BACKUP],
                                         kRowLabels[ROW_EVENT_SAVE]};
    for (int r = 0; r < kGroupRowCount; ++r) {
        m_list->InsertItem(r, LoadLangString(labels[r]));
        m_list->SetItemText(r, 1, r == 0 ? label : shown[r - 1]);
        // Row 0, the group name, never gets a flag, because the name is edited through the tree
        // label. Rows 1-3 become drop-downs only while editing.
        m_list->SetItemData(r, editing && r > 0 ? DWORD(kPropertyDropDown) : DWORD(0));
    }
}

void CDvrRegistrationPage::FillDvrEditRows(HTREEITEM node)
{
    const TreeItemData* data = NodeData(node);
    if (!data)
        return;
    DvrRecord row{};
    const bool stored = ReadDvrRow(data->index, row);
    // The group row shows the parent node's text rather than the stored DVR_GROUP, so a DVR placed
    // under a group by this page shows that group.
    const QString group = m_pane->Tree().GetItemText(m_pane->Tree().GetParentItem(node));
    QString values[kDvrRowCount];
    if (stored) {
        const QStringList choices = ChoiceTexts(DWORD(row.m_DvrConfig));
        const QString texts[kDvrRowCount] = {FieldText(row.m_DvrName), group, FieldText(row.m_DvrAddr), FieldText(row.m_DvrMac),
                                             FieldText(row.m_LoginId), FieldText(row.m_LoginPwd), QString::number(row.m_DvrPort),
                                             YesNo(row.m_DvrConfig & DVR_CONFIG_BROADCAST), FieldText(row.m_DvrDesc),
                                             QString::number(std::uint16_t(row.m_Sensor)), choices[0], choices[1], choices[2]};
        std::copy(std::begin(texts), std::end(texts), values);
    } else {
        const QStringList choices = ChoiceTexts(0);
        // Defaults of a new DVR: the node's generated name, an empty address, MAC "000000", port
        // 2710, broadcast No, sensors 0, and the choices of config 0 (Yes, Automatic, Yes).
        const QString texts[kDvrRowCount] = {m_pane->Tree().GetItemText(node), group, QString(), QStringLiteral("000000"),
                                             QString(), QString(), QString::number(kDefaultPort), YesNo(false), QString(),
                                             QStringLiteral("0"), choices[0], choices[1], choices[2]};
        std::copy(std::begin(texts), std::end(texts), values);
    }
    m_list->DeleteAllItems();
    for (int r = 0; r < kDvrRowCount; ++r) {
        m_list->InsertItem(r, LoadLangString(kRowLabels[r]));
        m_list->SetItemText(r, 1, values[r]);
        m_list->SetItemData(r, kDvrEditFlags[r]);
    }
    // Opens the name cell for editing and keeps the editor in a QPointer, so the pointer becomes
    // null once the list destroys the editor.
    m_editor = m_list->EditCell(ROW_NAME, 1, true);
}

void CDvrRegistrationPage::OnGetOptions(int row)
{
    const DWORD kind = KindOf(m_currentNode);
    int choice = -1;
    // Maps a row to its choice index 0-2: DVR rows 10-12 or group rows 1-3. Any other row leaves
    // the list's options untouched.
    if (kind == NODE_DVR && row >= ROW_AUTO_LOGIN && row <= ROW_EVENT_SAVE)
        choice = row - ROW_AUTO_LOGIN;
    else if (kind == NODE_GROUP && row >= GROUP_ROW_AUTO_LOGIN && row <= GROUP_ROW_EVENT_SAVE)
        choice = row - GROUP_ROW_AUTO_LOGIN;
    if (choice < 0)
        return;
    QStringList& options = m_list->Options();
    // The first option of each list matches the text ChoiceTexts gives for a cleared bit: Yes, or
    // Manual for the backup row.
    switch (choice) {
    case 0: options = {LoadLangString(kYes), LoadLangString(kNo)}; break;
    case 1: options = {LoadLangString(kManual), LoadLangString(kAutomatic)}; break;
    default: options = {LoadLangString(kYes), LoadLangString(kNo)}; break;
    }
}

void CDvrRegistrationPage::OnPropertyChanged(int row)
{
    // Only the port row of a DVR is rewritten; for example, a text that reads as 0 becomes "2710".
    // The row-count check guards against a list with fewer rows than the port row.
    if (row == ROW_PORT && KindOf(m_currentNode) == NODE_DVR && row < m_list->GetItemCount())
        m_list->SetItemText(row, 1, NormalizedPortText(m_list->GetItemText(row, 1)));
}

// ---- Context menu and commands ---------------------------------------------------

void CDvrRegistrationPage::OnTreeRClick(HTREEITEM node)
{
    const DWORD kind = KindOf(node);
    // Cameras, DVRs, groups and the DVR root get the menu; any other node gets none.
    if (kind != NODE_DVR_ROOT && kind != NODE_GROUP && kind != NODE_DVR && kind != NODE_CAMERA)
        return;
    m_pane->Tree().SelectItem(node);
    m_currentNode = node;
    auto* menu = new QMenu(this);
    // The menu deletes itself once it closes, so each right-click builds a fresh one without
    // piling up menus.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    struct Item {
        const char* text;
        UINT command;
        bool enabled;
    };
    const bool group = kind == NODE_GROUP, dvr = kind == NODE_DVR;
    // A null text marks the separator. Add Group is always enabled, Add DVR is enabled on any of
    // the four kinds except the root, and the edit and delete items only on their own kind.
    const Item items[] = {{"Add Group", kCmdAddGroup, true},
                          {"Edit Group", kCmdEditGroup, group},
                          {"Delete Group", kCmdDeleteGroup, group},
                          {nullptr, 0, false},
                          {"Add DVR", kCmdAddDvr, kind != NODE_DVR_ROOT},
                          {"Edit DVR", kCmdEditDvr, dvr},
                          {"Delete DVR", kCmdDeleteDvr, dvr}};
    for (const Item& item : items) {
        if (!item.text) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromLatin1(item.text));
        action->setData(item.command);
        action->setEnabled(item.enabled);
        const UINT command = item.command;
        // The command is captured by value, so each action runs its own handler after popup
        // returns, since popup does not wait.
        connect(action, &QAction::triggered, this, [this, command] {
            switch (command) {
            case kCmdAddGroup: OnAddGroup(); break;
            case kCmdEditGroup: OnEditGroup(); break;
            case kCmdDeleteGroup: OnDeleteGroup(); break;
            case kCmdAddDvr: OnAddDvr(); break;
            case kCmdEditDvr: OnEditDvr(); break;
            case kCmdDeleteDvr: OnDeleteDvr(); break;
            default: break;
            }
        });
    }
    // Translation runs after every action exists, so it reaches all of the menu texts.
    TranslateMenu(kMenuId, menu);
    menu->popup(QCursor::pos());
}

QString CDvrRegistrationPage::NewGroupName()
{
    const QString base = LoadLangString(kNewGroup);
    // Names are checked only against the children of the first top-level node, where groups are
    // inserted.
    const HTREEITEM root = m_pane->Tree().GetChildItem(TVI_ROOT);
    // Tries "<base> 0", "<base> 1" and so on, and returns the first name that no child has; the
    // loop ends at the first free number.
    for (int n = 0;; ++n) {
        const QString name = QStringLiteral("%1 %2").arg(base).arg(n);
        if (!m_pane->FindChildByName(name, root))
            return name;
    }
}

QString CDvrRegistrationPage::NewDvrName()
{
    const QString base = LoadLangString(kNewDvr);
    for (int n = 0;; ++n) {
        const QString name = QStringLiteral("%1 %2").arg(base).arg(n);
        // DVR names are checked across the whole DVR scope, not only within one group.
        if (!m_pane->FindItemByName(name, nullptr, CSetupTreePane::SCOPE_DVRS))
            return name;
    }
}

void CDvrRegistrationPage::OnAddGroup()
{
    CTreeCtrl& tree = m_pane->Tree();
    HTREEITEM root = m_currentNode;
    // Walks up from the chosen node to the DVR root through the fallthroughs, so a camera climbs
    // three parents, a DVR two and a group one. Other kinds add nothing.
    switch (KindOf(root)) {
    case NODE_CAMERA: root = tree.GetParentItem(root); [[fallthrough]];
    case NODE_DVR: root = tree.GetParentItem(root); [[fallthrough]];
    case NODE_GROUP: root = tree.GetParentItem(root); [[fallthrough]];
    case NODE_DVR_ROOT: break;
    default: return;
    }
    if (!tree.GetChildItem(root))
        tree.Expand(root, TVE_EXPAND);
    const QString name = NewGroupName();
    HTREEITEM node = tree.InsertItem(name, CSetupTreePane::ICON_GROUP, CSetupTreePane::ICON_GROUP, root, TVI_LAST);
    if (!node)
        return;
    TreeItemData data;
    data.index = 0;
    data.favIndex = 0;
    data.camera = 0;
    data.kind = NODE_GROUP;
    // The node owns a heap copy of its data through the item-data slot.
    tree.SetItemData(node, reinterpret_cast<std::uintptr_t>(new TreeItemData(data)));
    tree.SelectItem(node);
    // Starts the label edit at once, so the new group's generated name can be replaced right away.
    EditGroup(node);
    tree.update();
}

void CDvrRegistrationPage::OnEditGroup()
{
    if (KindOf(m_currentNode) == NODE_GROUP)
        EditGroup(m_currentNode);
}

void CDvrRegistrationPage::EditGroup(HTREEITEM node)
{
    CTreeCtrl& tree = m_pane->Tree();
    // The label editor is limited to kGroupNameChars (32) characters.
    m_pane->BeginLabelEdit(node, kGroupNameChars);
    // The choice rows appear only when the group has stored DVRs, so a new, empty group edits its
    // name alone and Save stays disabled.
    if (CountGroupDvrs(tree.GetItemText(node)) > 0) {
        m_list->DeleteAllItems();
        FillGroupRows(node, true);
        SetEditing(true);
    }
}

void CDvrRegistrationPage::OnTreeEndLabelEdit(HTREEITEM node, const QString& text)
{
    // Label editing is switched off first, so every way out of the edit leaves the pane unable to
    // start another one by itself.
    m_pane->EnableLabelEdit(false);
    CTreeCtrl& tree = m_pane->Tree();
    // Cancelled edits, non-group nodes and names made only of blanks are dropped, and the node
    // keeps its old text.
    if (text.isNull() || KindOf(node) != NODE_GROUP || QString(text).remove(QLatin1Char(' ')).isEmpty())
        return;
    // A name already used by a sibling is dropped without a message.
    if (m_pane->FindChildByName(text, tree.GetParentItem(node)))
        return;
    // A group named like a DVR would make every later check of that DVR's
    // name fail.
    if (IsDvrName(text)) {
        ShowNotAllowed(kRowLabels[ROW_GROUP], text);
        return;
    }
    // The old name is read from the node before SetItemText replaces it; an index of -1 moves
    // every DVR of the old group.
    MoveDvrGroup(tree.GetItemText(node), text, -1);
    tree.SetItemText(node, text);
    // When the list shows this group's four rows, its name row follows the new text.
    if (m_list->GetItemCount() == kGroupRowCount && node == m_currentNode)
        m_list->SetItemText(GROUP_ROW_NAME, 1, text);
}

void CDvrRegistrationPage::OnAddDvr()
{
    CTreeCtrl& tree = m_pane->Tree();
    HTREEITEM group = m_currentNode;
    // A camera climbs two parents and a DVR one, so the new DVR joins the chosen node's group. The
    // root and other kinds add nothing.
    switch (KindOf(group)) {
    case NODE_CAMERA: group = tree.GetParentItem(group); [[fallthrough]];
    case NODE_DVR: group = tree.GetParentItem(group); break;
    case NODE_GROUP: tree.Expand(group, TVE_EXPAND); break;
    default: return;
    }
    const QString name = NewDvrName();
    HTREEITEM node = tree.InsertItem(name, CSetupTreePane::ICON_DVR, CSetupTreePane::ICON_DVR, group, TVI_LAST);
    if (!node)
        return;
    TreeItemData data;
    data.kind = NODE_DVR;
    // Only the kind is set, and the index keeps TreeItemData's default; OnSave and OnCancel treat
    // a negative index as an unsaved DVR.
    tree.SetItemData(node, reinterpret_cast<std::uintptr_t>(new TreeItemData(data)));
    tree.SelectItem(node);
    // With the pane disabled the selection cannot move during the edit; OnCancel switches it back
    // on.
    m_pane->setEnabled(false);
    // The current node is set before the rows are filled, since FillDvrEditRows and later Save use
    // it.
    m_currentNode = node;
    FillDvrEditRows(node);
    SetEditing(true);
}

void CDvrRegistrationPage::OnEditDvr()
{
    if (KindOf(m_currentNode) != NODE_DVR)
        return;
    m_list->DeleteAllItems();
    FillDvrEditRows(m_currentNode);
    m_pane->setEnabled(false);
    SetEditing(true);
}

void CDvrRegistrationPage::OnSave()
{
    // An open cell editor is committed first, so its text is in the rows that the checks read.
    if (m_list->Editor())
        m_list->EndEditing();
    TreeItemData* data = NodeData(m_currentNode);
    if (!data)
        return;
    if (data->kind == NODE_DVR) {
        // A negative index means the DVR has never been stored. Passing the checks only starts the
        // connection test, and storing follows its result.
        const bool passed = data->index >= 0 ? ValidateDvrChanges(*data) : ValidateNewDvr();
        if (passed)
            TestDvrConnection();
    } else if (data->kind == NODE_GROUP) {
        SaveDvrGroup();
        SetEditing(false);
        // Reselecting shows the group's saved rows read-only again.
        ReselectNode(m_currentNode);
        m_pane->Tree().setFocus();
    }
}

void CDvrRegistrationPage::OnCancel()
{
    if (m_list->Editor())
        m_list->EndEditing();
    m_pane->setEnabled(true);
    SetEditing(false);
    CTreeCtrl& tree = m_pane->Tree();
    HTREEITEM node = m_currentNode;
    const TreeItemData* data = NodeData(node);
    if (data && data->kind == NODE_DVR) {
        // Whether the DVR is unsaved is read before the selection moves.
        const bool unsaved = data->index < 0;
        // Selecting the parent first makes reselecting a stored DVR a real change, so its stored
        // rows come back, and it keeps a live selection when the unsaved node is deleted.
        tree.SelectItem(tree.GetParentItem(node));
        if (unsaved)
            tree.DeleteItem(node);
        else
            tree.SelectItem(node);
    } else if (data && data->kind == NODE_GROUP) {
        ReselectNode(node);
    }
    tree.setFocus();
}

void CDvrRegistrationPage::OnDeleteDvr()
{
    if (KindOf(m_currentNode) != NODE_DVR)
        return;
    const QString text = QStringLiteral("%1\r\n\r\n%2").arg(LoadLangString(kDeleteQuestion), m_pane->Tree().GetItemText(m_currentNode));
    // Only a "No" answer stops here, and the DVR is deleted on "Yes".
    if (CPrompt::MessageBox(this, text, LoadLangString(kDeleteDvr), MB_YESNO | MB_ICONQUESTION) == IDNO)
        return;
    DeleteDvrNode(m_currentNode);
    ShowSelectedNode();
}

void CDvrRegistrationPage::DeleteDvrNode(HTREEITEM node)
{
    const TreeItemData* data = NodeData(node);
    if (!data)
        return;
    // The stored DVR is deleted by index before its node goes away, and the current node is
    // cleared so no handler keeps a deleted handle.
    DeleteDvr(data->index);
    if (m_currentNode == node)
        m_currentNode = nullptr;
    m_pane->Tree().DeleteItem(node);
}

void CDvrRegistrationPage::OnDeleteGroup()
{
    // The group comes from the pane's own current node, not from m_currentNode; OnTreeKeyDown sets
    // it before calling.
    HTREEITEM group = m_pane->m_current;
    if (KindOf(group) != NODE_GROUP)
        return;
    CTreeCtrl& tree = m_pane->Tree();
    // A group without child items is expanded first, so any children it gets that way are counted
    // and deleted.
    if (!tree.GetChildItem(group))
        tree.Expand(group, TVE_EXPAND);
    // Only a group with children asks for confirmation; an empty group is removed without a
    // question.
    if (tree.GetChildItem(group)) {
        const QString text = QStringLiteral("%1\r\n\r\n%2").arg(LoadLangString(kDeleteQuestion), tree.GetItemText(group));
        if (CPrompt::MessageBox(this, text, LoadLangString(kDeleteGroup), MB_YESNO | MB_ICONQUESTION) == IDNO)
            return;
        DeleteGroupNodes(group);
    }
    if (m_currentNode == group)
        m_currentNode = nullptr;
    m_pane->m_current = nullptr;
    tree.DeleteItem(group);
    ShowSelectedNode();
}

void CDvrRegistrationPage::ShowSelectedNode()
{
    // A deleted node takes the tree's selection with it and the pane reports
    // no new node: the list would go on showing the node that is gone.
    OnTreeSelChanged(m_pane->Tree().GetSelectedItem());
}

void CDvrRegistrationPage::DeleteGroupNodes(HTREEITEM group)
{
    CTreeCtrl& tree = m_pane->Tree();
    // Removes the first child until none is left. DVR children are deleted from the work copy as
    // well, and others only leave the tree.
    while (HTREEITEM child = tree.GetChildItem(group)) {
        if (KindOf(child) == NODE_DVR)
            DeleteDvr(NodeData(child)->index);
        if (m_currentNode == child)
            m_currentNode = nullptr;
        tree.DeleteItem(child);
    }
}

void CDvrRegistrationPage::OnTreeKeyDown(UINT key)
{
    if (key != VK_DELETE)
        return;
    HTREEITEM node = m_pane->Tree().GetSelectedItem();
    const DWORD kind = KindOf(node);
    // The selected node becomes current because the delete handlers act on m_currentNode.
    m_currentNode = node;
    if (kind == NODE_DVR)
        OnDeleteDvr();
    else if (kind == NODE_GROUP) {
        // OnDeleteGroup reads the pane's current node, so it is set here as well.
        m_pane->m_current = node;
        OnDeleteGroup();
    }
}

// ---- Drag and drop ------------------------------------------------------------------

void CDvrRegistrationPage::OnTreeBeginDrag(HTREEITEM node)
{
    if (KindOf(node) != NODE_DVR)
        return;
    // The page grabs the mouse, so it receives every move and the release until the drag ends,
    // even while the pointer is over the tree.
    m_dragging = true;
    m_dragged = node;
    m_pane->Tree().SelectItem(node);
    setCursor(LoadSkinCursor(kDragCursor));
    grabMouse();
}

void CDvrRegistrationPage::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return CSetupPage::mouseMoveEvent(event);
    CTreeCtrl& tree = m_pane->Tree();
    const QPoint point = tree.mapFrom(this, event->position().toPoint());
    if (HTREEITEM target = tree.HitTest(point)) {
        const DWORD kind = KindOf(target);
        // A hovered group or other container is expanded, and the selection follows the pointer so
        // that the release can use it as the drop target.
        if (kind != NODE_DVR && kind != NODE_DVR_ROOT)
            tree.Expand(target, TVE_EXPAND);
        tree.SelectItem(target);
    }
    tree.update();
}

void CDvrRegistrationPage::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a left-button release ends a drag; other buttons go to the base class while the drag
    // goes on.
    if (!m_dragging || event->button() != Qt::LeftButton)
        return CSetupPage::mouseReleaseEvent(event);
    unsetCursor();
    releaseMouse();
    m_dragging = false;
    // The drop target is whatever the moves last selected, which can still be the dragged node
    // when the pointer never reached another item.
    DropDvr(m_dragged, m_pane->Tree().GetSelectedItem());
    m_dragged = nullptr;
    m_pane->Tree().update();
}

void CDvrRegistrationPage::DropDvr(HTREEITEM dragged, HTREEITEM target)
{
    CTreeCtrl& tree = m_pane->Tree();
    const TreeItemData* data = NodeData(dragged);
    if (!data || data->kind != NODE_DVR)
        return;
    HTREEITEM group = target;
    // Dropping on a DVR targets its group, and dropping on a group targets the group itself; other
    // targets do nothing.
    if (KindOf(target) == NODE_DVR)
        group = tree.GetParentItem(target);
    else if (KindOf(target) != NODE_GROUP)
        return;
    if (!tree.GetChildItem(group))
        m_pane->LoadChildren(group);
    // A drop into the DVR's own group changes nothing.
    if (group == tree.GetParentItem(dragged))
        return;
    int image = CSetupTreePane::ICON_DVR, selected = CSetupTreePane::ICON_DVR;
    tree.GetItemImage(dragged, image, selected);
    HTREEITEM node = tree.InsertItem(tree.GetItemText(dragged), image, image, group, TVI_LAST);
    if (!node)
        return;
    TreeItemData moved;
    moved.index = data->index;
    moved.kind = NODE_DVR;
    tree.SetItemData(node, reinterpret_cast<std::uintptr_t>(new TreeItemData(moved)));
    // A DVR node with the DVR icon is marked as having children, so its cameras can still be
    // opened under its new place.
    if (image == CSetupTreePane::ICON_DVR)
        tree.SetItemHasChildren(node, true);
    // An empty old group together with the DVR's index moves only this DVR to the new group.
    MoveDvrGroup(QString(), tree.GetItemText(group), moved.index);
    if (m_currentNode == dragged)
        m_currentNode = node;
    // The dragged node is deleted only after its data has been copied, and the current node has
    // already moved to the copy.
    tree.DeleteItem(dragged);
}
