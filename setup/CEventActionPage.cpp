/*
 * Runs the Event setup page. Selecting a DVR or DVR group in the setup tree fills the Information
 * list and the 24-row event list from DVREVENT_TABLE, first giving a DVR that has no row one with
 * default actions. A right-click on a DVR or group offers Setup Event, which makes the value rows
 * editable, locks the tree and enables Save and Cancel; the Save button's enabled state serves as
 * the editing flag. Save writes the cells back into the row of the selected DVR, or of each DVR of
 * the group. Cancel reselects the node to reload it. Pane and property-list messages reach these
 * handlers through OnMessage.
 */
#include "setup/CEventActionPage.h"

#include "setup/CSetupTreePane.h"
#include "setup/DvrConfigFlags.h"
#include "setup/SetupMessages.h"

#include "controls/ControlWindows.h"
#include "db/DatabaseLayer.h"
#include "db/DbTables.h"
#include "db/RecordLoaders.h"
#include "lang/LanguageFile.h"
#include "services/AppGlobals.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace {

constexpr UINT IDS_NAME_COLUMN = 61268;
constexpr UINT IDS_PROPERTY_COLUMN = 61269;
// FillDvrInfo adds the row number r (0 to 8) to this id for the label of row r.
constexpr UINT IDS_FIRST_INFO_ROW = 61271;  // to 61279
constexpr UINT IDS_YES = 61288;
constexpr UINT IDS_NO = 61289;
// InsertEventRows adds the section number r / kSectionRows to this id for each heading row.
constexpr UINT IDS_FIRST_SECTION = 61290;  // to 61293
constexpr UINT IDS_FIRST_EVENT_ROW = 61294;  // to 61298, by role 1-5
constexpr UINT IDS_ON = 61299;
constexpr UINT IDS_OFF = 61300;
constexpr UINT IDS_SEC = 61301;

// The fixed value text of every heading row; ValueText also returns it for ROLE_HEADING.
const QString kSectionText = QStringLiteral("----------------");

// Selects one DVR's event row by MAC. It is built once and shared by ReadEventRow,
// EnsureDvrEventRow and SaveDvrEventRow.
const QString kEventRowOfMac = QStringLiteral("SELECT * FROM %1 WHERE DVR_MAC = ?").arg(QLatin1String(DVREVENT_TABLE));

// Copies the selected row into record. On an open or count failure, or when no row matches, it
// returns false and leaves record as it was.
bool ReadEventRow(const QString& mac, DvrEventRecord& record)
{
    CDvrEventTable t;
    LONG count = 0;
    if (FAILED(t.Open(kEventRowOfMac, true, DbParams{mac})) || FAILED(t.CountSelected(count)) || count == 0)
        return false;
    record = t.Rec();
    return true;
}

}  // namespace

// Both buttons start disabled, so the page opens outside editing; both lists get the same two
// columns.
CEventActionPage::CEventActionPage(QWidget* setupDialog) : CSetupPage(setupDialog, kTemplateId)
{
    const QFont font = MakeDialogFont();
    PlaceControl(new QLabel(QStringLiteral("DVR Group / DVR / Camera"), this), 4000, QRect(14, 14, 280, 16));
    PlaceControl(new QLabel(QStringLiteral("Information"), this), 4001, QRect(14, 286, 280, 16));
    PlaceControl(new QLabel(QStringLiteral("Event"), this), 4003, QRect(326, 14, 280, 16));
    m_save = AddButton(QStringLiteral("Save"), kSaveId, QRect(326, 522, 100, 28));
    m_cancel = AddButton(QStringLiteral("Cancel"), kCancelId, QRect(506, 522, 100, 28));
    connect(m_save, &QPushButton::clicked, this, [this] { OnSave(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { OnCancel(); });

    m_pane = new CSetupTreePane(this, TREE_DVRS);
    m_pane->setGeometry(14, 40, 280, 240);
    m_pane->show();

    m_info.Create(QRect(14, 310, 280, 240), this, kInfoListId);
    m_events.Create(QRect(326, 40, 280, 470), this, kEventListId);
    for (CPropertyListCtrl* list : {&m_info, &m_events}) {
        list->setFont(font);
        list->InsertColumn(0, LoadLangString(IDS_NAME_COLUMN), LVCFMT_LEFT, 120);
        list->InsertColumn(1, LoadLangString(IDS_PROPERTY_COLUMN), LVCFMT_LEFT, m_info.width() - 130);
    }
    m_save->setEnabled(false);
    m_cancel->setEnabled(false);
    TranslateDialog(static_cast<int>(kTemplateId), this);
}

// The page deletes the pane here and clears m_pane afterwards, so OnMessage's null check sees no
// pane.
CEventActionPage::~CEventActionPage()
{
    delete m_pane;
    m_pane = nullptr;
}

// There is no separate editing flag: OnSetupEvent enables Save and EndEditing disables it, so
// Save's state tells whether the event rows are open for editing.
bool CEventActionPage::IsEditing() const
{
    return m_save->isEnabled();
}

// Returns 0 for a null node or for a node without item data.
DWORD CEventActionPage::NodeKind(HTREEITEM node) const
{
    const TreeItemData* data = node ? m_pane->Data(node) : nullptr;
    return data ? data->kind : 0;
}

// ---- Values and texts ----------------------------------------------------------

DvrEventAction CEventActionPage::DefaultAction()
{
    // Value-initialised first, so every other field, including the program and parameter texts,
    // starts zeroed.
    DvrEventAction action{};
    action.m_View = 1;
    action.m_Duration = 10;
    action.m_Beep = 1;
    return action;
}

// A MAC that already has a row is left untouched and returns true. Otherwise the table's record
// buffer is cleared, given the MAC and the default action in every element of m_Action, and then
// inserted.
bool CEventActionPage::EnsureDvrEventRow(const QString& macText)
{
    CDvrEventTable t;
    LONG count = 0;
    if (FAILED(t.Open(kEventRowOfMac, true, DbParams{macText})) || FAILED(t.CountSelected(count)))
        return false;
    if (count > 0)
        return true;
    DvrEventRecord& record = t.Rec();
    record = DvrEventRecord{};
    SetFieldText(record.m_DvrMac, macText);
    for (DvrEventAction& action : record.m_Action)
        action = DefaultAction();
    return SUCCEEDED(t.Insert());
}

// Example: 10 gives "10 " followed by the loaded unit word; ParseDuration reads such a text back.
QString CEventActionPage::DurationText(int seconds)
{
    return QStringLiteral("%1 %2").arg(seconds).arg(LoadLangString(IDS_SEC));
}

// Maps a row role to cell text: the on or off word for view and beep, DurationText for duration,
// and the stored texts for program and parameter. An unknown role gives an empty string.
QString CEventActionPage::ValueText(const DvrEventAction& action, int role)
{
    switch (role) {
    case ROLE_HEADING: return kSectionText;
    case ROLE_VIEW: return LoadLangString(action.m_View ? IDS_ON : IDS_OFF);
    case ROLE_DURATION: return DurationText(action.m_Duration);
    case ROLE_BEEP: return LoadLangString(action.m_Beep ? IDS_ON : IDS_OFF);
    case ROLE_EXE: return FieldText(action.m_Exe);
    case ROLE_PARAM: return FieldText(action.m_Param);
    default: return QString();
    }
}

// Example, with the unit word sec: "15 sec" becomes "15" and gives 15. "abc" gives 0, and "12a"
// gives 12, because reading stops at the first character that is not an ASCII digit.
int CEventActionPage::ParseDuration(const QString& text)
{
    const QString digits = QString(text).remove(LoadLangString(IDS_SEC)).trimmed();
    long long value = 0;
    int n = 0;
    // Reading stops once value passes 2147483647, so it never exceeds that times ten plus nine and
    // cannot overflow long long; the result is then capped at 2147483647.
    while (n < digits.size() && digits[n].isDigit() && digits[n].unicode() < 128 && value <= 0x7FFFFFFF) {
        value = value * 10 + (digits[n].unicode() - '0');
        ++n;
    }
    return int(std::min<long long>(value, 0x7FFFFFFF));
}

// The inverse of ValueText. A choice row stores 1 only when the text equals the loaded on word, so
// an empty or any other text stores 0. Headings and unknown roles change nothing.
void CEventActionPage::StoreCell(DvrEventAction& action, int role, const QString& text)
{
    switch (role) {
    case ROLE_VIEW: action.m_View = text == LoadLangString(IDS_ON) ? 1 : 0; break;
    case ROLE_DURATION: action.m_Duration = ParseDuration(text); break;
    case ROLE_BEEP: action.m_Beep = text == LoadLangString(IDS_ON) ? 1 : 0; break;
    case ROLE_EXE: SetFieldText(action.m_Exe, text); break;
    case ROLE_PARAM: SetFieldText(action.m_Param, text); break;
    default: break;
    }
}

// ---- Messages ------------------------------------------------------------------

LRESULT CEventActionPage::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Tree messages carry the sending pane's handle in lParam. Only those from this page's pane
    // are handled; the rest are still answered with 0.
    const bool fromPane = m_pane && lParam == static_cast<LPARAM>(m_pane->GetSafeHwnd());
    switch (msg) {
    case UM_SETUPTREE_SELCHANGED:
        if (fromPane)
            OnTreeSelChanged(reinterpret_cast<HTREEITEM>(wParam));
        return 0;
    case UM_SETUPTREE_RCLICK:
        if (fromPane)
            OnTreeRightClick(reinterpret_cast<HTREEITEM>(wParam));
        return 0;
    // Answered with 0; the choices stay as MakeRowsEditable set them.
    case UM_PROPLIST_GETOPTIONS:
        return 0;
    case UM_PROPLIST_CHANGED:
        // wParam is the changed row of the event list.
        OnItemChanged(int(wParam));
        return 0;
    default:
        return CSetupPage::OnMessage(msg, wParam, lParam);
    }
}

// Both lists and every mixed mark are cleared before filling, so nothing of the previous node
// survives. m_current keeps the node even when it has no data. A DVR fills both lists, a group
// only the event list, and any other node leaves both empty.
void CEventActionPage::OnTreeSelChanged(HTREEITEM node)
{
    m_events.DeleteAllItems();
    m_info.DeleteAllItems();
    m_mixed.fill(false);
    m_current = node;
    const TreeItemData* data = node ? m_pane->Data(node) : nullptr;
    if (!data)
        return;
    if (data->kind == NODE_DVR) {
        FillDvrInfo(data->index);
        FillDvrEvents(data->index);
    } else if (data->kind == NODE_GROUP) {
        FillGroupEvents(node);
    }
}

QMenu* CEventActionPage::OnTreeRightClick(HTREEITEM node)
{
    // The clicked node is selected first, so OnSetupEvent, which reads the selected item, acts on
    // this node.
    m_pane->Tree().SelectItem(node);
    const DWORD kind = NodeKind(node);
    if (kind != NODE_DVR && kind != NODE_GROUP)
        return nullptr;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* setup = menu->addAction(QStringLiteral("Setup Event"));
    setup->setData(kCmdSetupEvent);
    TranslateMenu(static_cast<int>(kMenuId), menu);
    // The action is recognised by its data rather than its text, since TranslateMenu may replace
    // the text.
    connect(menu, &QMenu::triggered, this, [this](QAction* action) {
        if (action->data().toUInt() == kCmdSetupEvent)
            OnSetupEvent();
    });
    menu->popup(QCursor::pos());
    return menu;
}

// The root's children are reloaded only when they had been loaded before. Edit mode is then left,
// so Save, Cancel and the tree return to their normal state.
void CEventActionPage::OnTreeRefresh()
{
    CTreeCtrl& tree = m_pane->Tree();
    HTREEITEM root = tree.GetRootItem();
    if (root && tree.GetChildItem(root)) {
        while (HTREEITEM child = tree.GetChildItem(root))
            tree.DeleteItem(child);
        m_pane->LoadChildren(root);
        tree.Expand(root, TVE_EXPAND);
    }
    EndEditing();
    CSetupPage::OnTreeRefresh();
}

// ---- Filling -------------------------------------------------------------------

void CEventActionPage::FillDvrInfo(int dvrIndex)
{
    CDvrTable t;
    LONG count = 0;
    const QString statement = QStringLiteral("SELECT * FROM %1 WHERE INDEX = ?").arg(QLatin1String(DVR_TABLE));
    if (FAILED(t.Open(statement, true, DbParams{dvrIndex})) || FAILED(t.CountSelected(count)) || count == 0)
        return;
    // Nine values in the order of the IDS_FIRST_INFO_ROW labels. The port is shown in decimal and
    // the broadcast bit of m_DvrConfig as the yes or no word.
    const QString values[9] = {FieldText(t.m_DvrName), FieldText(t.m_DvrGroup), FieldText(t.m_DvrAddr),
                               FieldText(t.m_DvrMac), FieldText(t.m_LoginId), FieldText(t.m_LoginPwd),
                               QString::asprintf("%d", int(t.m_DvrPort)),
                               LoadLangString((t.m_DvrConfig & DVR_CONFIG_BROADCAST) ? IDS_YES : IDS_NO), FieldText(t.m_DvrDesc)};
    for (int r = 0; r < 9; ++r) {
        m_info.InsertItem(r, LoadLangString(IDS_FIRST_INFO_ROW + UINT(r)));
        m_info.SetItemText(r, 1, values[r]);
        // Row 3 (the MAC) and row 5 (the password) carry property flags; every other row gets 0.
        m_info.SetItemData(r, r == 3 ? DWORD(kPropertyMac) : r == 5 ? DWORD(kPropertyPassword) : 0u);
    }
}

void CEventActionPage::InsertEventRows()
{
    for (int r = 0; r < kEventRows; ++r) {
        const int role = r % kSectionRows;
        // Example: row 8 has role 2 (duration) and uses IDS_FIRST_EVENT_ROW + 1. Row 12 is the
        // heading of section 2 and uses IDS_FIRST_SECTION + 2.
        const UINT name = role == ROLE_HEADING ? IDS_FIRST_SECTION + UINT(r / kSectionRows) : IDS_FIRST_EVENT_ROW + UINT(role - 1);
        m_events.InsertItem(r, LoadLangString(name));
        if (role == ROLE_HEADING)
            m_events.SetItemText(r, 1, kSectionText);
    }
}

void CEventActionPage::ShowRecord(const DvrEventRecord& record)
{
    // Row r shows role r % kSectionRows of m_Action[r / kSectionRows]; heading rows keep the text
    // set by InsertEventRows.
    for (int r = 0; r < kEventRows; ++r)
        if (r % kSectionRows != ROLE_HEADING)
            m_events.SetItemText(r, 1, ValueText(record.m_Action[r / kSectionRows], r % kSectionRows));
}

void CEventActionPage::FillDvrEvents(int dvrIndex)
{
    // The row is created first so that a new DVR shows the defaults. If the row still cannot be
    // read, the zeroed record is shown.
    const QString mac = LoadDvrMac(dvrIndex, true);
    EnsureDvrEventRow(mac);
    DvrEventRecord record{};
    ReadEventRow(mac, record);
    InsertEventRows();
    ShowRecord(record);
    // Leaves every value row without editing flags until OnSetupEvent.
    ResetRowFlags();
}

QStringList CEventActionPage::GroupMacs(const QString& group) const
{
    QStringList macs;
    CDvrTable t;
    // Ordered by MAC so that equal MACs come next to each other; each MAC is upper-cased and
    // skipped when it equals the one before.
    const QString statement = QStringLiteral("SELECT * FROM %1 WHERE DVR_GROUP = ? ORDER BY DVR_MAC ASC").arg(QLatin1String(DVR_TABLE));
    if (FAILED(t.Open(statement, true, DbParams{group})))
        return macs;
    QString previous;
    for (HRESULT hr = t.MoveFirst(); hr == S_OK; hr = t.MoveNext()) {
        const QString mac = FieldText(t.m_DvrMac).toUpper();
        if (mac == previous)
            continue;
        previous = mac;
        macs << mac;
    }
    return macs;
}

void CEventActionPage::FillGroupEvents(HTREEITEM group)
{
    InsertEventRows();
    bool first = true;
    // The first DVR's texts fill the cells. A later DVR whose text differs empties the cell and
    // marks it in m_mixed, and that cell is not compared again. Example: durations 10, 10 and 20
    // show "10 sec" after two DVRs and an empty mixed cell after the third. A group without DVRs
    // shows only the headings.
    for (const QString& mac : GroupMacs(m_pane->Tree().GetItemText(group))) {
        EnsureDvrEventRow(mac);
        DvrEventRecord record{};
        ReadEventRow(mac, record);
        for (int r = 0; r < kEventRows; ++r) {
            if (r % kSectionRows == ROLE_HEADING)
                continue;
            const QString text = ValueText(record.m_Action[r / kSectionRows], r % kSectionRows);
            if (first)
                m_events.SetItemText(r, 1, text);
            else if (!m_mixed[size_t(r)] && m_events.GetItemText(r, 1) != text) {
                m_events.SetItemText(r, 1, QString());
                m_mixed[size_t(r)] = true;
            }
        }
        first = false;
    }
    ResetRowFlags();
}

// ---- Editing -------------------------------------------------------------------

void CEventActionPage::MakeRowsEditable()
{
    // The two choices offered for the view and beep rows; StoreCell compares against the same on
    // word.
    m_events.Options().clear();
    m_events.Options() << LoadLangString(IDS_ON) << LoadLangString(IDS_OFF);
    // One flag set per role, indexed by r % kSectionRows, so each of the four sections gets the
    // same pattern.
    static constexpr DWORD kFlags[kSectionRows] = {kPropertyHeading, kChoiceFlags, kDurationFlags, kChoiceFlags, kExeFlags, kParamFlags};
    for (int r = 0; r < m_events.GetItemCount(); ++r)
        m_events.SetItemData(r, kFlags[r % kSectionRows]);
}

void CEventActionPage::ResetRowFlags()
{
    // Headings keep kPropertyHeading, and value rows lose their editing flags.
    for (int r = 0; r < m_events.GetItemCount(); ++r)
        m_events.SetItemData(r, r % kSectionRows == ROLE_HEADING ? DWORD(kPropertyHeading) : 0);
}

void CEventActionPage::OnSetupEvent()
{
    // Only a DVR or a group can be edited. The tree is disabled so the selection, and with it the
    // rows being edited, cannot change until Save or Cancel.
    const DWORD kind = NodeKind(m_pane->Tree().GetSelectedItem());
    if (kind != NODE_DVR && kind != NODE_GROUP)
        return;
    MakeRowsEditable();
    m_pane->setEnabled(false);
    m_save->setEnabled(true);
    m_cancel->setEnabled(true);
}

void CEventActionPage::OnItemChanged(int row)
{
    if (row < 0 || row >= m_events.GetItemCount())
        return;
    const int role = row % kSectionRows;
    // The duration text is rewritten in its usual form, e.g. "7" becomes "7 sec". That text is
    // never empty, so the cell is no longer mixed.
    if (role == ROLE_DURATION) {
        m_events.SetItemText(row, 1, DurationText(ParseDuration(m_events.GetItemText(row, 1))));
        m_mixed[size_t(row)] = false;
    } else if (role == ROLE_VIEW) {
        m_events.SetItemData(row + 1, m_events.GetItemText(row, 1) == LoadLangString(IDS_ON) ? kDurationFlags : 0);
    }
    // Any non-empty value clears the mixed mark, so Save writes it to every DVR of the group.
    if (role != ROLE_HEADING && !m_events.GetItemText(row, 1).isEmpty())
        m_mixed[size_t(row)] = false;
    m_events.viewport()->update();
}

// Reads the DVR's existing row (false if there is none), overwrites its actions from the cells and
// writes it back with SetData.
bool CEventActionPage::SaveDvrEventRow(const QString& macText, bool group)
{
    CDvrEventTable t;
    LONG count = 0;
    if (FAILED(t.Open(kEventRowOfMac, true, DbParams{macText})) || FAILED(t.CountSelected(count)) || count == 0)
        return false;
    for (int r = 0; r < kEventRows; ++r) {
        const int role = r % kSectionRows;
        if (role == ROLE_HEADING)
            continue;
        const QString text = m_events.GetItemText(r, 1);
        // A cell the group's DVRs differ in and the user left alone: every
        // DVR keeps its own value.
        if (group && m_mixed[size_t(r)] && text.isEmpty())
            continue;
        StoreCell(t.m_Action[r / kSectionRows], role, text);
    }
    return SUCCEEDED(t.SetData());
}

void CEventActionPage::EndEditing()
{
    // Closes any open cell editor, then resets the flags and re-enables the tree.
    m_events.EndEditing();
    ResetRowFlags();
    m_pane->setEnabled(true);
    m_save->setEnabled(false);
    m_cancel->setEnabled(false);
}

void CEventActionPage::OnSave()
{
    if (!IsEditing())
        return;
    // An open cell editor is closed first, so its text is in the cell when the rows are read.
    m_events.EndEditing();
    HTREEITEM node = m_pane->Tree().GetSelectedItem();
    const TreeItemData* data = node ? m_pane->Data(node) : nullptr;
    if (data && data->kind == NODE_GROUP) {
        // Each DVR of the group is saved with group set to true, so mixed cells left empty keep
        // each DVR's own value.
        for (const QString& mac : GroupMacs(m_pane->Tree().GetItemText(node)))
            SaveDvrEventRow(mac, true);
    } else if (data && data->kind == NODE_DVR) {
        SaveDvrEventRow(LoadDvrMac(data->index, true), false);
    }
    EndEditing();
    m_pane->Tree().setFocus();
}

void CEventActionPage::OnCancel()
{
    EndEditing();
    CTreeCtrl& tree = m_pane->Tree();
    HTREEITEM node = tree.GetSelectedItem();
    // Clearing and then restoring the selection fills the lists again from the stored rows, which
    // drops any unsaved edits.
    tree.SelectItem(nullptr);
    if (node)
        tree.SelectItem(node);
    tree.setFocus();
}
