/*
 * Assigns the logged-in user's displays to three roles (main and two extensions) and ties
 * rotations to them, all stored in the user's USER_TABLE row. The monitor tree has one node per
 * role, and each node's item data is its 1-based display number; its info lines are loaded when
 * the node is expanded. The property list shows one role's details and edits them only after Setup
 * Monitor, which also enables Save and Cancel; OnSave reads the row, checks the edits through
 * ApplySave and writes the row back. The rotation tree loads the user's rotations lazily, each
 * node owning a heap TreeItemData, and dropping a rotation on a role stores it for that role. Qt
 * screen changes are coalesced into one refill of the monitor side.
 */
#include "setup/CMultiMonitorPage.h"

#include "setup/CSetupDialog.h"
#include "setup/CSetupTreePane.h"
#include "setup/SetupMessages.h"

#include "services/MonitorTable.h"

#include "controls/ControlWindows.h"
#include "controls/SkinResources.h"
#include "controls/TreeItemData.h"
#include "db/DatabaseLayer.h"
#include "db/DbTables.h"
#include "db/RecordLoaders.h"
#include "lang/LanguageFile.h"
#include "platform/CPrompt.h"
#include "services/AppGlobals.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <memory>

namespace {

constexpr UINT IDS_DUPLICATED = 61204;
constexpr UINT IDS_NAME_COLUMN = 61268;
constexpr UINT IDS_PROPERTY_COLUMN = 61269;
constexpr UINT IDS_SEC = 61301;
constexpr UINT IDS_FIRST_ROLE = 61302;   // to 61304
constexpr UINT IDS_ROTATION_ROOT = 61305;
constexpr UINT IDS_FIRST_INFO = 61306;   // to 61310
constexpr UINT IDS_USE = 61331;
constexpr UINT IDS_NOT_USE = 61332;

// Shared by ReadAssignment and WriteAssignment; the INDEX is bound on each call.
const QString kUserByIndex = QStringLiteral("SELECT * FROM %1 WHERE INDEX = ?").arg(QLatin1String(USER_TABLE));


// Returns the INDEX of the first row with that USER_ID, or -1 when the query fails or finds no
// row.
int FindUser(const QString& id)
{
    CUserTable users;
    LONG count = 0;
    const QString statement = QStringLiteral("SELECT * FROM %1 WHERE USER_ID = ?").arg(QLatin1String(USER_TABLE));
    if (FAILED(users.Open(statement, true, DbParams{id})) || FAILED(users.CountSelected(count)) || count == 0)
        return -1;
    return users.m_Index;
}

}  // namespace

CMultiMonitorPage::CMultiMonitorPage(QWidget* setupDialog) : CSetupPage(setupDialog, kTemplateId)
{
    // The user's row is looked up only for a logged-in user; every later read and write of the
    // assignment goes to this INDEX.
    if (auto* dialog = dynamic_cast<CSetupDialog*>(setupDialog); dialog && dialog->User().loggedIn)
        m_user = FindUser(dialog->User().id);
    const QFont font = MakeDialogFont();
    PlaceControl(new QLabel(QStringLiteral("Monitor"), this), 4000, QRect(18, 18, 280, 16));
    PlaceControl(new QLabel(QStringLiteral("Rotation"), this), 4002, QRect(18, 292, 280, 16));
    PlaceControl(new QLabel(QStringLiteral("Information"), this), 4004, QRect(326, 18, 280, 16));
    m_save = AddButton(QStringLiteral("Save"), kSaveId, QRect(328, 522, 100, 28));
    m_cancel = AddButton(QStringLiteral("Cancel"), kCancelId, QRect(506, 522, 100, 28));
    connect(m_save, &QPushButton::clicked, this, [this] { OnSave(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { OnCancel(); });

    m_icons.Create(LoadSkinBitmap(CSetupTreePane::kIconBitmap), CSetupTreePane::kIconSize);
    m_icons.SetKeyColor(qRgb(0x11, 0x38, 0x62));
    // Both trees get the same styling; the control id depends on which tree is being created.
    for (CTreeCtrl* tree : {&m_monitors, &m_rotations}) {
        tree->Create(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, QRect(), this,
                     tree == &m_monitors ? kMonitorTreeId : kRotationTreeId);
        tree->SetBkColor(RGB(0x11, 0x38, 0x62));
        tree->SetTextColor(RGB(0xE6, 0xE6, 0xE6));
        tree->setFont(font);
    }
    m_monitors.setGeometry(14, 40, 280, 232);
    m_rotations.setGeometry(14, 318, 280, 232);
    // Only the rotation tree shows icons.
    m_rotations.SetImageList(&m_icons, TVSIL_NORMAL);
    m_list.Create(QRect(326, 40, 280, 470), this, kListId);
    m_list.setFont(font);
    m_list.InsertColumn(0, LoadLangString(IDS_NAME_COLUMN), LVCFMT_LEFT, 120);
    // The property column takes the list width minus 130, leaving room next to the 120-pixel name
    // column.
    m_list.InsertColumn(1, LoadLangString(IDS_PROPERTY_COLUMN), LVCFMT_LEFT, m_list.width() - 130);

    // The root is marked expandable with no children, so its rotations are loaded by
    // LoadRotationChildren on first expansion.
    m_rotationRoot = AddRotationNode(TVI_ROOT, LoadLangString(IDS_ROTATION_ROOT), CSetupTreePane::ICON_ROTATION_ROOT,
                                     NODE_ROTATION_ROOT, -1, -1, -1, -1, true);
    FillMonitors();
    WatchDisplays();
    TranslateDialog(static_cast<int>(kTemplateId), this);
}

void CMultiMonitorPage::WatchDisplays()
{
    // The lambda is also captured by the screenAdded handler, so screens plugged in later get
    // watched too.
    const auto watch = [this](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, &CMultiMonitorPage::RefillSoon);
    };
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // If the application is not a QGuiApplication, only the screens present now are watched.
    if (!app)
        return;
    connect(app, &QGuiApplication::screenAdded, this, [this, watch](QScreen* screen) {
        watch(screen);
        RefillSoon();
    });
    connect(app, &QGuiApplication::screenRemoved, this, &CMultiMonitorPage::RefillSoon);
    connect(app, &QGuiApplication::primaryScreenChanged, this, &CMultiMonitorPage::RefillSoon);
}

void CMultiMonitorPage::RefillSoon()
{
    // A change comes as several signals; the system's list is complete
    // once they have all been sent.
    if (m_refillPending)
        return;
    // The flag coalesces signals. For example, screenAdded and geometryChanged sent in the same
    // pass give a single FillMonitors on the next event-loop turn.
    m_refillPending = true;
    QTimer::singleShot(0, this, [this] {
        m_refillPending = false;
        FillMonitors();
    });
}

CMultiMonitorPage::~CMultiMonitorPage()
{
    // Tree items hold raw TreeItemData pointers, so these are freed before the items are cleared.
    // The root's own data is freed separately because DeleteRotationNodes removes only children.
    DeleteRotationNodes(m_rotationRoot);
    delete reinterpret_cast<TreeItemData*>(m_rotations.GetItemData(m_rotationRoot));
    m_rotations.DeleteAllItems();
    m_monitors.DeleteAllItems();
}

// ---- Rules ---------------------------------------------------------------------

std::vector<int> CMultiMonitorPage::RoleDisplayNumbers(int displays, int primaryPosition)
{
    // Gives the 1-based display number for each role, starting at the primary and wrapping to 1.
    // Example: 3 displays with the primary at position 2 gives p = 2, main 3, ext1 1 (because 4 >
    // 3), ext2 2. There are at most three entries, and an out-of-range primary counts as position
    // 0.
    std::vector<int> numbers;
    if (displays <= 0)
        return numbers;
    const int p = primaryPosition >= 0 && primaryPosition < displays ? primaryPosition : 0;
    numbers.push_back(p + 1);
    if (displays >= 2)
        numbers.push_back(p + 2 > displays ? 1 : p + 2);
    if (displays >= 3)
        numbers.push_back(numbers[1] + 1 > displays ? 1 : numbers[1] + 1);
    return numbers;
}

CMultiMonitorPage::SaveResult CMultiMonitorPage::ApplySave(Assignment& row, int role, bool primary, int nodeDisplay, int chosenDisplay,
                                                           bool eventScreen, int rotation)
{
    // An out-of-range role leaves the row unchanged and still reports SAVE_DONE.
    if (role < 0 || role >= kRoleCount)
        return SAVE_DONE;
    // The work is done on a copy, so a duplicate result leaves the caller's row untouched.
    Assignment next = row;
    int d = nodeDisplay;
    // A primary node keeps its own display, and main is never changed here. Other roles take the
    // display chosen in the list; 0 or less means "not used", which is stored as -1. Stored values
    // are 0-based.
    if (!primary) {
        d = chosenDisplay > 0 ? chosenDisplay : 0;
        int& mine = role == ROLE_EXT2 ? next.ext2 : next.ext1;
        int& other = role == ROLE_EXT2 ? next.ext1 : next.ext2;
        mine = d > 0 ? d - 1 : -1;
        // Example: main = 0 and ext1 chooses display 1, so d - 1 = 0 equals main and the save is
        // refused.
        if (d > 0 && d - 1 == next.main)
            return SAVE_DUPLICATE_DISPLAY;
        // Taking the other extension's display moves it here, and the other extension is left
        // without a display.
        if (d > 0 && d - 1 == other)
            other = -1;
    }
    next.rot[role] = rotation;
    // The event screen may not also run a rotation. Marking this display as the event screen while
    // choosing a rotation is reported as a duplicate.
    if (eventScreen) {
        next.event = d > 0 ? d - 1 : -1;
        if (rotation >= 0)
            return SAVE_DUPLICATE_EVENT;
    } else if (d > 0 && next.event == d - 1) {
        next.event = -1;
    }
    row = next;
    return SAVE_DONE;
}

// ---- The user's row ------------------------------------------------------------

bool CMultiMonitorPage::ReadAssignment(Assignment& row) const
{
    CUserTable t;
    LONG count = 0;
    // Returns false when there is no user, the query fails or no row is found; the row is not
    // touched in that case.
    if (m_user < 0 || FAILED(t.Open(kUserByIndex, true, DbParams{m_user})) || FAILED(t.CountSelected(count)) || count == 0)
        return false;
    row.main = t.m_Main;
    row.event = t.m_Event;
    row.ext1 = t.m_Ext1;
    row.ext2 = t.m_Ext2;
    row.rot[0] = t.m_Rot0;
    row.rot[1] = t.m_Rot1;
    row.rot[2] = t.m_Rot2;
    return true;
}

bool CMultiMonitorPage::WriteAssignment(const Assignment& row) const
{
    CUserTable t;
    LONG count = 0;
    if (m_user < 0 || FAILED(t.Open(kUserByIndex, true, DbParams{m_user})) || FAILED(t.CountSelected(count)) || count == 0)
        return false;
    // Only the assignment columns of the selected row are changed; success comes from SetData
    // alone.
    t.m_Main = row.main;
    t.m_Event = row.event;
    t.m_Ext1 = row.ext1;
    t.m_Ext2 = row.ext2;
    t.m_Rot0 = row.rot[0];
    t.m_Rot1 = row.rot[1];
    t.m_Rot2 = row.rot[2];
    return SUCCEEDED(t.SetData());
}

// ---- The monitor side ----------------------------------------------------------

void CMultiMonitorPage::FillMonitors()
{
    std::vector<DisplayDeviceEntry> displays;
    // The global MonitorTable is refreshed first. Each entry is then matched to a QScreen by name
    // or geometry to get its manufacturer, model and primary flag.
    FillMonitorTable();
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (int i = 0; i < MonitorTable.count; ++i) {
        DisplayDeviceEntry entry;
        entry.name = MonitorTable.deviceNames[size_t(i)];
        entry.width = MonitorTable.rects[size_t(i)].width();
        entry.height = MonitorTable.rects[size_t(i)].height();
        for (const QScreen* screen : screens) {
            if (screen->name() == entry.name || screen->geometry() == MonitorTable.rects[size_t(i)]) {
                // The description is "manufacturer model", or just the model when no manufacturer
                // is given.
                entry.description = screen->manufacturer().isEmpty() ? screen->model() : screen->manufacturer() + QLatin1Char(' ') + screen->model();
                if (screen == primary)
                    entry.stateFlags |= DisplayDeviceEntry::kPrimaryDevice;
                break;
            }
        }
        // A blank description falls back to the device name.
        if (entry.description.trimmed().isEmpty())
            entry.description = entry.name;
        displays.push_back(entry);
    }
    SetDisplays(displays);
}

void CMultiMonitorPage::SetDisplays(const std::vector<DisplayDeviceEntry>& displays)
{
    // Any open cell edit is ended before the rows it belongs to are deleted.
    m_list.EndEditing();
    m_monitors.DeleteAllItems();
    m_list.DeleteAllItems();
    m_displays = displays;
    // With no display marked primary, position 0 is used.
    int primary = 0;
    for (size_t i = 0; i < m_displays.size(); ++i)
        if (m_displays[i].IsPrimary()) {
            primary = int(i);
            break;
        }
    const std::vector<int> numbers = RoleDisplayNumbers(int(m_displays.size()), primary);
    for (size_t role = 0; role < numbers.size(); ++role) {
        HTREEITEM node = m_monitors.InsertItem(LoadLangString(IDS_FIRST_ROLE + UINT(role)));
        // DisplayOf reads this number back; info lines get 0, so they never count as a display.
        m_monitors.SetItemData(node, std::uintptr_t(numbers[role]));
        // Marked expandable so that expanding can fill in the details through TVN_ITEMEXPANDING.
        m_monitors.SetItemHasChildren(node, true);
    }
    // A fresh display list always leaves setup mode.
    m_save->setEnabled(false);
    m_cancel->setEnabled(false);
}

HTREEITEM CMultiMonitorPage::RoleNode(int role) const
{
    // Returns the role-th top-level node, or nullptr past the end.
    int n = 0;
    for (HTREEITEM node = m_monitors.GetRootItem(); node; node = m_monitors.GetNextSiblingItem(node), ++n)
        if (n == role)
            return node;
    return nullptr;
}

HTREEITEM CMultiMonitorPage::RoleNodeOf(HTREEITEM node) const
{
    if (!node || !m_monitors.IsItem(node))
        return nullptr;
    // Info lines are exactly one level below role nodes, so an info line gives its parent and a
    // role node gives itself.
    HTREEITEM parent = m_monitors.GetParentItem(node);
    return parent ? parent : node;
}

int CMultiMonitorPage::RoleOf(HTREEITEM node) const
{
    HTREEITEM role = RoleNodeOf(node);
    const QString text = role ? m_monitors.GetItemText(role) : QString();
    // The role is found by matching the node's text against the role captions, so it relies on
    // SetDisplays having used the same strings.
    for (int r = 0; r < kRoleCount; ++r)
        if (text == LoadLangString(IDS_FIRST_ROLE + UINT(r)))
            return r;
    return -1;
}

int CMultiMonitorPage::DisplayOf(HTREEITEM node) const
{
    // Returns 0 for null or stale handles and for info lines.
    return node && m_monitors.IsItem(node) ? int(m_monitors.GetItemData(node)) : 0;
}

bool CMultiMonitorPage::IsSetup() const
{
    // Setup mode is marked only by whether Save is enabled.
    return m_save->isEnabled();
}

QStringList CMultiMonitorPage::RoleValues(HTREEITEM roleNode) const
{
    const QString notUse = LoadLangString(IDS_NOT_USE);
    // There are five values indexed by the ROW_ constants, all "not used" by default.
    QStringList values = {notUse, notUse, notUse, notUse, notUse};
    Assignment row;
    const int role = RoleOf(roleNode);
    if (role < 0 || !ReadAssignment(row))
        return values;
    const int display = role == ROLE_MAIN ? row.main : role == ROLE_EXT1 ? row.ext1 : row.ext2;
    // A stored display outside the current display list keeps the defaults.
    if (display < 0 || display >= int(m_displays.size()))
        return values;
    const DisplayDeviceEntry& entry = m_displays[size_t(display)];
    values[ROW_MONITOR] = QString::number(display + 1);
    values[ROW_ADAPTOR] = entry.description;
    values[ROW_RESOLUTION] = QStringLiteral("%1 x %2").arg(entry.width).arg(entry.height);
    // "Use" is shown when this display is the event screen.
    values[ROW_EVENT] = LoadLangString(display == row.event ? IDS_USE : IDS_NOT_USE);
    // The rotation row shows a name only when a rotation is stored for this role.
    if (row.rot[role] >= 0)
        values[ROW_ROTATION] = LoadRotationName(row.rot[role], true);
    return values;
}

void CMultiMonitorPage::ShowMonitorDetails(HTREEITEM roleNode)
{
    const QStringList values = RoleValues(roleNode);
    for (int r = 0; r < kInfoRows; ++r) {
        // Each child reads "caption : value"; item data 0 keeps DisplayOf from treating it as a
        // display.
        HTREEITEM line = m_monitors.InsertItem(LoadLangString(IDS_FIRST_INFO + UINT(r)) + QStringLiteral(" : ") + values[r], roleNode);
        m_monitors.SetItemData(line, 0);
    }
}

void CMultiMonitorPage::ShowMonitorInfo(HTREEITEM node)
{
    m_list.EndEditing();
    m_list.DeleteAllItems();
    // An info line, a null node or a node with no display leaves the list empty.
    if (DisplayOf(node) <= 0)
        return;
    const QStringList values = RoleValues(node);
    for (int r = 0; r < kInfoRows; ++r) {
        m_list.InsertItem(r, LoadLangString(IDS_FIRST_INFO + UINT(r)));
        m_list.SetItemText(r, 1, values[r]);
        // Data 0 makes the row read-only; OnSetupMonitor turns chosen rows into drop-downs.
        m_list.SetItemData(r, 0);
    }
}

void CMultiMonitorPage::RefreshMonitorTree()
{
    for (HTREEITEM role = m_monitors.GetRootItem(); role; role = m_monitors.GetNextSiblingItem(role)) {
        // Only role nodes that are already expanded are rebuilt; the others load fresh on their
        // next expansion.
        if (!m_monitors.GetChildItem(role))
            continue;
        while (HTREEITEM line = m_monitors.GetChildItem(role))
            m_monitors.DeleteItem(line);
        m_monitors.SetItemHasChildren(role, true);
        ShowMonitorDetails(role);
        m_monitors.Expand(role, TVE_EXPAND);
    }
    m_monitors.SelectItem(nullptr);
}

void CMultiMonitorPage::OnMonitorSelected(HTREEITEM node)
{
    // Changing the selection drops setup mode without saving.
    if (IsSetup()) {
        m_save->setEnabled(false);
        m_cancel->setEnabled(false);
    }
    ShowMonitorInfo(node);
}

QMenu* CMultiMonitorPage::OpenMenu(HTREEITEM node)
{
    if (!node)
        return nullptr;
    m_monitors.SelectItem(node);
    auto* menu = new QMenu(this);
    // The menu deletes itself when closed, so the returned pointer can become dangling after that.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* setup = menu->addAction(QStringLiteral("Setup Monitor"));
    // The command is matched by its data rather than its text, so translating the menu does not
    // break it.
    setup->setData(kCmdSetupMonitor);
    TranslateMenu(static_cast<int>(kMenuId), menu);
    connect(menu, &QMenu::triggered, this, [this](QAction* action) {
        if (action->data().toUInt() == kCmdSetupMonitor)
            OnSetupMonitor();
    });
    menu->popup(QCursor::pos());
    return menu;
}

void CMultiMonitorPage::OnSetupMonitor()
{
    HTREEITEM node = m_monitors.GetSelectedItem();
    if (!node)
        return;
    // When an info line is selected, its role node is used and selected instead.
    if (HTREEITEM parent = m_monitors.GetParentItem(node)) {
        node = parent;
        m_monitors.SelectItem(node);
    }
    const int display = DisplayOf(node);
    if (display <= 0 || display > int(m_displays.size()))
        return;
    ShowMonitorInfo(node);
    // The primary display's monitor cannot be changed; only its event and rotation rows become
    // editable.
    const bool primary = m_displays[size_t(display - 1)].IsPrimary();
    int first = ROW_EVENT;
    if (!primary) {
        m_list.SetItemData(ROW_MONITOR, kPropertyDropDown);
        first = ROW_MONITOR;
    }
    m_list.SetItemData(ROW_EVENT, kPropertyDropDown);
    m_list.SetItemData(ROW_ROTATION, kPropertyDropDown);
    m_list.SelectRow(first);
    m_save->setEnabled(true);
    m_cancel->setEnabled(true);
    // Editing opens on the first editable row: the monitor row for extensions, the event row for
    // the primary.
    m_list.EditCell(first, 1, true);
}

QStringList CMultiMonitorPage::Choices(int row)
{
    const QString notUse = LoadLangString(IDS_NOT_USE);
    QStringList choices;
    // Monitor choices are "not used" plus every non-primary display. For example, with 3 displays
    // and the primary at position 0, the choices are "not used", 2 and 3.
    if (row == ROW_MONITOR) {
        choices << notUse;
        for (size_t i = 0; i < m_displays.size(); ++i)
            if (!m_displays[i].IsPrimary())
                choices << QString::number(int(i) + 1);
    } else if (row == ROW_ROTATION) {
        choices << notUse;
        // Rotation choices are "not used" plus the names of the user's rotations; the event row
        // gets "use" or "not used".
        CUserRotTable rotations;
        if (m_user >= 0 && SUCCEEDED(rotations.Open(m_user, QString(), true)))
            for (HRESULT hr = rotations.MoveFirst(); hr == S_OK; hr = rotations.MoveNext())
                choices << FieldText(rotations.m_RotName);
    } else {
        choices << LoadLangString(IDS_USE) << notUse;
    }
    return choices;
}

void CMultiMonitorPage::OnInfoChanged(int row)
{
    if (row != ROW_MONITOR)
        return;
    bool number = false;
    const int display = m_list.GetItemText(ROW_MONITOR, 1).toInt(&number);
    // A valid number fills the adaptor and resolution rows. Anything else, such as "not used",
    // sets every row's value to "not used", event and rotation included.
    if (number && display >= 1 && display <= int(m_displays.size())) {
        const DisplayDeviceEntry& entry = m_displays[size_t(display - 1)];
        m_list.SetItemText(ROW_ADAPTOR, 1, entry.description);
        m_list.SetItemText(ROW_RESOLUTION, 1, QStringLiteral("%1 x %2").arg(entry.width).arg(entry.height));
    } else {
        for (int r = 0; r < m_list.GetItemCount(); ++r)
            m_list.SetItemText(r, 1, LoadLangString(IDS_NOT_USE));
    }
    m_list.viewport()->update();
}

bool CMultiMonitorPage::OnSave()
{
    HTREEITEM node = RoleNodeOf(m_monitors.GetSelectedItem());
    const int role = RoleOf(node);
    const int display = DisplayOf(node);
    // Saving requires setup mode and a role node whose display is within the current list.
    if (!IsSetup() || role < 0 || display <= 0 || display > int(m_displays.size()))
        return false;
    // The open edit is ended first so the texts read below are final.
    m_list.EndEditing();
    Assignment row;
    if (!ReadAssignment(row))
        return false;
    const QString notUse = LoadLangString(IDS_NOT_USE);
    const QString rotationText = m_list.GetItemText(ROW_ROTATION, 1);
    // A rotation name is mapped to its index; "not used" becomes -1.
    const int rotation = rotationText == notUse ? -1 : FindRotationByName(rotationText, true);
    // toInt on a "not used" text gives 0, which ApplySave treats as no display.
    const SaveResult result = ApplySave(row, role, m_displays[size_t(display - 1)].IsPrimary(), display,
                                        m_list.GetItemText(ROW_MONITOR, 1).toInt(), m_list.GetItemText(ROW_EVENT, 1) == LoadLangString(IDS_USE),
                                        rotation);
    if (result != SAVE_DONE) {
        const QString caption = parentWidget() ? parentWidget()->windowTitle() : QString();
        CPrompt::MessageBox(this, LoadLangString(IDS_DUPLICATED), caption, MB_OK | MB_ICONERROR);
        // A duplicate display reopens the monitor row. A duplicate event screen clears the
        // rotation and reopens that row instead.
        const int again = result == SAVE_DUPLICATE_DISPLAY ? int(ROW_MONITOR) : int(ROW_ROTATION);
        if (result == SAVE_DUPLICATE_EVENT)
            m_list.SetItemText(ROW_ROTATION, 1, notUse);
        m_list.SelectRow(again);
        m_list.EditCell(again, 1, true);
        return false;
    }
    WriteAssignment(row);
    // The tree is rebuilt from the row as stored.
    RefreshMonitorTree();
    m_save->setEnabled(false);
    m_cancel->setEnabled(false);
    // All list rows go back to read-only.
    for (int r = 0; r < m_list.GetItemCount(); ++r)
        m_list.SetItemData(r, 0);
    return true;
}

void CMultiMonitorPage::OnCancel()
{
    m_list.EndEditing();
    m_save->setEnabled(false);
    m_cancel->setEnabled(false);
    HTREEITEM node = m_monitors.GetSelectedItem();
    // Clearing and restoring the selection runs the selection-change handling for the same node
    // again; the list is then refilled from the stored row.
    m_monitors.SelectItem(nullptr);
    if (node)
        m_monitors.SelectItem(node);
    ShowMonitorInfo(node);
}

// ---- The rotation side ---------------------------------------------------------

HTREEITEM CMultiMonitorPage::AddRotationNode(HTREEITEM parent, const QString& text, int icon, DWORD kind, LONG index, LONG fav,
                                             LONG camera, LONG order, bool expandable)
{
    HTREEITEM node = m_rotations.InsertItem(text, parent);
    // The tree item owns this data until DeleteRotationNodes or the destructor frees it.
    auto* data = new TreeItemData;
    data->index = index;
    data->favIndex = fav;
    data->camera = camera;
    data->order = order;
    data->kind = kind;
    m_rotations.SetItemData(node, reinterpret_cast<std::uintptr_t>(data));
    m_rotations.SetItemImage(node, icon, icon);
    // Cameras are added as not expandable, so they are leaves.
    m_rotations.SetItemHasChildren(node, expandable);
    return node;
}

void CMultiMonitorPage::LoadRotationChildren(HTREEITEM node)
{
    const auto* data = reinterpret_cast<const TreeItemData*>(m_rotations.GetItemData(node));
    // Children are loaded once: nodes that already have children, or that carry no data, are
    // skipped.
    if (!data || m_rotations.GetChildItem(node))
        return;
    const QString sec = LoadLangString(IDS_SEC);
    if (data->kind == NODE_ROTATION_ROOT) {
        CUserRotTable rotations;
        if (m_user >= 0 && SUCCEEDED(rotations.Open(m_user, QString(), true)))
            for (HRESULT hr = rotations.MoveFirst(); hr == S_OK; hr = rotations.MoveNext())
                AddRotationNode(node, FieldText(rotations.m_RotName), CSetupTreePane::ICON_ROTATION, NODE_ROTATION, rotations.m_RotIndex, -1,
                                -1, -1, true);
    } else if (data->kind == NODE_ROTATION) {
        CRotationPointTable points;
        if (FAILED(points.Open(data->index, QString(), true)))
            return;
        for (HRESULT hr = points.MoveFirst(); hr == S_OK; hr = points.MoveNext()) {
            // Each point gets a time prefix; for example, time 30 gives "[   30 " followed by the
            // seconds word and "] ".
            const QString time = QString::asprintf("[%5d ", int(points.m_Time)) + sec + QStringLiteral("] ");
            // Point types 1, 2 and 3 become a DVR, favorite or camera node; any other type stops
            // the list at that point.
            if (points.m_Type == 1)
                AddRotationNode(node, time + LoadDvrName(points.m_DvrFav, true), CSetupTreePane::ICON_DVR, NODE_DVR, points.m_DvrFav, -1, -1,
                                points.m_Index, true);
            else if (points.m_Type == 2)
                AddRotationNode(node, time + LoadFavoriteName(points.m_DvrFav, true), CSetupTreePane::ICON_FAVORITE, NODE_FAVORITE, -1,
                                points.m_DvrFav, -1, points.m_Index, true);
            else if (points.m_Type == 3)
                AddRotationNode(node, time + QString::asprintf("CH-%02d_", int(points.m_CamId)) + LoadDvrName(points.m_DvrFav, true),
                                CSetupTreePane::ICON_CAMERA, NODE_CAMERA, points.m_DvrFav, -1, points.m_CamId, points.m_Index, false);
            else
                break;
        }
    } else if (data->kind == NODE_DVR) {
        CCameraTable cameras;
        if (FAILED(cameras.Open(LoadDvrMac(data->index, true), QString(), true)))
            return;
        for (HRESULT hr = cameras.MoveFirst(); hr == S_OK; hr = cameras.MoveNext())
            AddRotationNode(node, FieldText(cameras.m_CameraName), CSetupTreePane::ICON_CAMERA, NODE_CAMERA, data->index, -1,
                            cameras.m_Index, -1, false);
    } else if (data->kind == NODE_FAVORITE) {
        CFavCameraTable favSlots;
        if (FAILED(favSlots.Open(data->favIndex, QString(), true)))
            return;
        int position = 0;
        for (HRESULT hr = favSlots.MoveFirst(); hr == S_OK; hr = favSlots.MoveNext(), ++position) {
            const bool assigned = favSlots.m_CamId >= 0 && favSlots.m_DvrIndex >= 0;
            // An assigned slot shows "CAM-07_" plus the DVR name; an empty slot shows its Index +
            // 1.
            const QString text = assigned ? QString::asprintf("CAM-%02d_", int(favSlots.m_CamId)) + LoadDvrName(favSlots.m_DvrIndex, true)
                                          : QString::number(favSlots.m_Index + 1);
            AddRotationNode(node, text, assigned ? CSetupTreePane::ICON_CAMERA : CSetupTreePane::ICON_EMPTY_SLOT, NODE_CAMERA, -1,
                            data->favIndex, favSlots.m_CamId, position, false);
        }
    }
    // If nothing was found, the expand marker is removed.
    if (!m_rotations.GetChildItem(node))
        m_rotations.SetItemHasChildren(node, false);
}

void CMultiMonitorPage::DeleteRotationNodes(HTREEITEM parent)
{
    // Works depth-first, freeing each child's data before removing the child; the parent itself is
    // kept.
    while (HTREEITEM child = m_rotations.GetChildItem(parent)) {
        DeleteRotationNodes(child);
        delete reinterpret_cast<TreeItemData*>(m_rotations.GetItemData(child));
        m_rotations.DeleteItem(child);
    }
}

void CMultiMonitorPage::LoadRotations()
{
    DeleteRotationNodes(m_rotationRoot);
    // The root's expand marker is restored and its rotations are reloaded at once.
    m_rotations.SetItemHasChildren(m_rotationRoot, true);
    LoadRotationChildren(m_rotationRoot);
}

bool CMultiMonitorPage::DropRotation(HTREEITEM rotation, HTREEITEM target)
{
    const auto* data = rotation && m_rotations.IsItem(rotation) ? reinterpret_cast<const TreeItemData*>(m_rotations.GetItemData(rotation))
                                                                : nullptr;
    HTREEITEM role = RoleNodeOf(target);
    const int r = RoleOf(role);
    // Only a rotation node dropped on a role node is accepted.
    if (!data || data->kind != NODE_ROTATION || r < 0)
        return false;
    Assignment row;
    // Refused when the role's display is the event screen, matching the rule in ApplySave.
    if (!ReadAssignment(row) || DisplayOf(role) == row.event + 1)
        return false;
    row.rot[r] = data->index;
    if (!WriteAssignment(row))
        return false;
    m_monitors.SelectItem(role);
    RefreshMonitorTree();
    return true;
}

// ---- Messages ------------------------------------------------------------------

void CMultiMonitorPage::OnTreeRefresh()
{
    // Order: first leave setup mode, then reload the rotations, rebuild the expanded role nodes
    // and show the first role's details.
    OnCancel();
    LoadRotations();
    RefreshMonitorTree();
    ShowMonitorInfo(m_monitors.GetRootItem());
    CSetupPage::OnTreeRefresh();
}

LRESULT CMultiMonitorPage::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    // The property list asks for the choices of row wParam; they are written into its option list.
    case UM_PROPLIST_GETOPTIONS: m_list.Options() = Choices(int(wParam)); return 0;
    case UM_PROPLIST_CHANGED: OnInfoChanged(int(wParam)); return 0;
    case WM_NOTIFY: {
        if (!lParam)
            return 0;
        auto& header = *reinterpret_cast<NotifyHeader*>(lParam);
        // The notification is read as an NMTREEVIEW that begins with this header.
        const auto& nm = reinterpret_cast<const NMTREEVIEW&>(header);
        if (header.hwndFrom == m_monitors.GetSafeHwnd()) {
            // The first expansion of a role node fills in its details.
            if (header.code == TVN_ITEMEXPANDING && DisplayOf(nm.itemNew.hItem) > 0 && !m_monitors.GetChildItem(nm.itemNew.hItem))
                ShowMonitorDetails(nm.itemNew.hItem);
            else if (header.code == TVN_SELCHANGED)
                OnMonitorSelected(nm.itemNew.hItem);
            else if (header.code == NM_RCLICK)
                OpenMenu(m_monitors.HitTest(m_monitors.viewport()->mapFromGlobal(m_monitors.GetLastMessagePos())));
        } else if (header.hwndFrom == m_rotations.GetSafeHwnd()) {
            if (header.code == TVN_ITEMEXPANDING)
                LoadRotationChildren(nm.itemNew.hItem);
            else if (header.code == UMN_TREE_DRAG_END && nm.action == 1) {
                // The drop point is mapped from the rotation tree's viewport to the monitor tree
                // to find the role under it.
                const QPoint global = m_rotations.viewport()->mapToGlobal(nm.ptDrag);
                DropRotation(nm.itemNew.hItem, m_monitors.HitTest(m_monitors.viewport()->mapFromGlobal(global)));
            }
        }
        return 0;
    }
    default: return CSetupPage::OnMessage(msg, wParam, lParam);
    }
}
