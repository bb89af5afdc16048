/*
 * Manages favourites, which are named sets of camera slots with an optional e-map. The page's left
 * tree lists DVRs and cameras, and its right tree lists the favourites and their slots. Cameras
 * are assigned by dropping a DVR or camera onto a favourite or slot, and each change is written to
 * the work copy at once rather than on a save. The static helpers do the database work: the
 * FAVORITE_TABLE row, one camera-slot table per favourite, per-user copies kept in step by
 * SyncFavoriteCopies, and the rotation points and map links removed with a favourite. The tree
 * handlers update TreeItemData and node texts along with each write, and both the menu and the
 * buttons end in RunCommand.
 */
#include "setup/CFavoriteSetupPage.h"

#include "setup/CUserDvrPage.h"
#include "setup/PropertyRows.h"
#include "setup/SetupMessages.h"

#include "controls/CellEditorMessages.h"
#include "controls/ControlWindows.h"
#include "db/DatabaseLayer.h"
#include "db/DatabaseSchema.h"
#include "db/DbTables.h"
#include "db/RecordLoaders.h"
#include "lang/LanguageFile.h"
#include "panels/CEMapEditorDialog.h"
#include "platform/CPrompt.h"
#include "services/AppGlobals.h"

#include <QMenu>
#include <QPushButton>
#include <QThread>

namespace {

constexpr UINT IDS_DELETE_QUESTION = 61209;
constexpr UINT IDS_NEW_FAV = 61285;
constexpr UINT IDS_DELETE_FAVORITE = 61375;
constexpr UINT IDS_DELETE_EMAP = 61376;
constexpr UINT IDS_DELETE_CAMERA = 61377;
constexpr UINT IDS_CAMERA_NAME = 61281;
constexpr UINT IDS_CAMERA_INDEX = 61282;
constexpr UINT IDS_NAME_COLUMN = 61268;
constexpr UINT IDS_PROPERTY_COLUMN = 61269;

constexpr int kLinkIndex = 100;
constexpr int kLinkType = 1;
constexpr int kViewPointFavorite = 2;

bool OpenWork(CDbSession& session)
{
    return CUserAssignPage::OpenWorkCopy(session);
}

// Every INDEX of a table of the work copy, ascending.
template <class Table>
std::vector<int> IndexesOf()
{
    std::vector<int> indexes;
    Table rows;
    if (FAILED(rows.Open(QString(), true)))
        return indexes;
    for (HRESULT hr = rows.RowCount() ? S_OK : DB_S_ENDOFROWSET; hr == S_OK; hr = rows.MoveNext())
        indexes.push_back(rows.m_Index);
    return indexes;
}

// The SET part that empties one slot. Its two placeholders take the slot's default x and y, and
// ClearSlot appends the INDEX placeholder after them.
const QString kEmptySlot = QStringLiteral("DVR_INDEX = -1, DVR_MAC = '', CAM_ID = -1, CAM_IMG = 0, CAM_NAME = '', POS_X = ?, POS_Y = ?");

}  // namespace

// Lays slots on a grid five wide, 100 apart across and 40 apart down. Example: slot 7 is column 2,
// row 1, so it sits at (280, 100).
QPoint CFavoriteSetupPage::DefaultSlotPosition(int slot)
{
    return QPoint(80 + 100 * (slot % 5), 60 + 40 * (slot / 5));
}

// Returns the smallest index missing from the ascending list, or one past the end when none is
// missing. Example: {0, 1, 3} gives 2, {0, 1, 2} gives 3, and an empty table gives 0.
int CFavoriteSetupPage::NewFavoriteIndex()
{
    const std::vector<int> used = IndexesOf<CFavoriteTable>();
    for (std::size_t i = 0; i < used.size(); ++i)
        if (used[i] != static_cast<int>(i))
            return static_cast<int>(i);
    return static_cast<int>(used.size());
}

// Returns false only when the favourite row cannot be opened or inserted. The row's table has its
// own scope, so it is closed before the session opens. If the session or the slot table fails, the
// function still returns true and the favourite has no slots.
bool CFavoriteSetupPage::CreateFavorite(int favoriteIndex, const QString& name)
{
    {
        CFavoriteTable favorites;
        if (FAILED(favorites.Open(QString(), true)))
            return false;
        favorites.m_Index = favoriteIndex;
        SetFieldText(favorites.m_FavName, name);
        SetFieldText(favorites.m_FavImg, QString());
        SetFieldText(favorites.m_FavDesc, QString());
        if (FAILED(favorites.Insert()))
            return false;
    }
    CDbSession session;
    if (!OpenWork(session))
        return true;
    const QString table = FavCameraTableName(favoriteIndex);
    const bool existed = TableExists(session, table);
    if (!MakeUserTable(session, table, [favoriteIndex](CDbSession& s) { return CreateFavCameraTable(s, favoriteIndex); })) {
        // The favourite stays without camera slots.
        CloseDatabase(session);
        return true;
    }
    // Clearing an existing table and inserting kSlots empty slots run inside one BEGIN/COMMIT.
    // Each slot's INDEX equals its slot number, and each slot gets its default position.
    session.ExecuteNative(QStringLiteral("BEGIN"));
    if (existed)
        session.Execute(QStringLiteral("DELETE FROM %1").arg(table));
    for (int slot = 0; slot < kSlots; ++slot) {
        const QPoint at = DefaultSlotPosition(slot);
        session.Execute(QStringLiteral("INSERT INTO %1 (INDEX, DVR_INDEX, DVR_MAC, CAM_ID, POS_X, POS_Y, CAM_TYPE, CAM_IMG, CAM_NAME) "
                                       "VALUES (?, -1, '', -1, ?, ?, 0, 0, '')")
                            .arg(table),
                        {slot, at.x(), at.y()});
    }
    session.ExecuteNative(QStringLiteral("COMMIT"));
    CloseDatabase(session);
    return true;
}

// Finds the row by its current name and returns false if there is none or the write fails;
// otherwise it pushes the new name into every user copy.
bool CFavoriteSetupPage::RenameFavorite(const QString& oldName, const QString& newName)
{
    CFavoriteTable favorites;
    const QString statement = QStringLiteral("SELECT * FROM %1 WHERE FAV_NAME = ?").arg(QLatin1String(FAVORITE_TABLE));
    if (FAILED(favorites.Open(statement, true, DbParams{oldName})) || favorites.RowCount() == 0)
        return false;
    SetFieldText(favorites.m_FavName, newName);
    if (FAILED(favorites.SetData()))
        return false;
    const int index = favorites.m_Index;
    // Closed before SyncFavoriteCopies opens the table again by index.
    favorites.Close();
    SyncFavoriteCopies(index);
    return true;
}

// Reads the favourite's current name and image and writes both into every per-user favourite table
// row with this FAV_INDEX. Nothing happens when the row is not found.
void CFavoriteSetupPage::SyncFavoriteCopies(int favoriteIndex)
{
    CFavoriteTable favorite;
    const QString statement = QStringLiteral("SELECT * FROM %1 WHERE INDEX = ?").arg(QLatin1String(FAVORITE_TABLE));
    if (FAILED(favorite.Open(statement, true, DbParams{favoriteIndex})) || favorite.RowCount() == 0)
        return;
    const QString name = FieldText(favorite.m_FavName);
    const QString image = FieldText(favorite.m_FavImg);
    favorite.Close();
    ForEachUserTable(UserFavTableName, [&](CDbSession& session, int, const QString& table) {
        session.Execute(QStringLiteral("UPDATE %1 SET FAV_NAME = ?, FAV_IMG = ? WHERE FAV_INDEX = ?").arg(table), {name, image, favoriteIndex});
    });
}

void CFavoriteSetupPage::DeleteFavorite(int favoriteIndex)
{
    // The rotation indexes are read before the session opens; IndexesOf opens its own table.
    const std::vector<int> rotations = IndexesOf<CRotationTable>();
    CDbSession session;
    if (!OpenWork(session))
        return;
    session.Execute(QStringLiteral("DELETE FROM %1 WHERE INDEX = ?").arg(QLatin1String(FAVORITE_TABLE)), {favoriteIndex});
    if (TableExists(session, FavCameraTableName(favoriteIndex)))
        DropDbTable(session, FavCameraTableName(favoriteIndex));
    // Each rotation's point table loses the points of type kViewPointFavorite that name this
    // favourite.
    for (int rotation : rotations) {
        const QString table = RotationPointTableName(rotation);
        if (TableExists(session, table))
            session.Execute(QStringLiteral("DELETE FROM %1 WHERE DVRFAV = ? AND TYPE = ?").arg(table), {favoriteIndex, kViewPointFavorite});
    }
    CloseDatabase(session);
    // The session is closed first; ForEachUserTable supplies a session for each user table.
    ForEachUserTable(UserFavTableName, [&](CDbSession& users, int, const QString& table) {
        users.Execute(QStringLiteral("DELETE FROM %1 WHERE FAV_INDEX = ?").arg(table), {favoriteIndex});
    });
    // The favourites left: their map links to the deleted one.
    const std::vector<int> favorites = IndexesOf<CFavoriteTable>();
    // The remaining indexes are read after the deletion, so the dropped favourite's table is not
    // among them; the session is then reopened for the link cleanup.
    if (!OpenWork(session))
        return;
    // Each remaining favourite's table loses the row with INDEX kLinkIndex and CAM_TYPE kLinkType
    // whose DVR_INDEX holds the deleted favourite's index.
    for (int other : favorites) {
        const QString table = FavCameraTableName(other);
        if (TableExists(session, table))
            session.Execute(QStringLiteral("DELETE FROM %1 WHERE INDEX = ? AND DVR_INDEX = ? AND CAM_TYPE = ?").arg(table),
                            {kLinkIndex, favoriteIndex, kLinkType});
    }
    CloseDatabase(session);
}

// With allSlots false, only the row whose INDEX is slot is emptied and moved to that slot's
// default place. With allSlots true, slot is ignored and every CAM_TYPE 0 row is emptied.
void CFavoriteSetupPage::ClearSlot(int favoriteIndex, int slot, bool allSlots)
{
    CDbSession session;
    if (!OpenWork(session))
        return;
    const QString table = FavCameraTableName(favoriteIndex);
    if (!allSlots) {
        const QPoint at = DefaultSlotPosition(slot);
        session.Execute(QStringLiteral("UPDATE %1 SET %2 WHERE INDEX = ?").arg(table, kEmptySlot), {at.x(), at.y(), slot});
        CloseDatabase(session);
        return;
    }
    CloseDatabase(session);
    // The k-th camera slot in INDEX order goes to the k-th default place.
    CFavCameraTable rows;
    // Only CAM_TYPE 0 rows are emptied and moved onto the grid, so rows of other types, such as
    // the links DeleteFavorite removes, stay as they are. Example: the third such row (k = 2) goes
    // to (280, 60).
    if (FAILED(rows.Open(favoriteIndex, QStringLiteral("SELECT * FROM %1 WHERE CAM_TYPE = 0 ORDER BY INDEX ASC").arg(table), true)))
        return;
    // All rows are updated in one transaction, which is committed after the loop.
    rows.BeginTransaction();
    int k = 0;
    for (HRESULT hr = rows.RowCount() ? S_OK : DB_S_ENDOFROWSET; hr == S_OK; hr = rows.MoveNext(), ++k) {
        const QPoint at = DefaultSlotPosition(k);
        rows.m_DvrIndex = -1;
        SetFieldText(rows.m_DvrMac, QString());
        rows.m_CamId = -1;
        rows.m_CamImg = 0;
        SetFieldText(rows.m_CamName, QString());
        rows.m_PosX = at.x();
        rows.m_PosY = at.y();
        rows.SetData();
    }
    rows.CommitTransaction();
}

// ---- The page ---------------------------------------------------------------------

CFavoriteSetupPage::CFavoriteSetupPage(QWidget* setupDialog)
    : CUserAssignPage(setupDialog, kTemplateId, TREE_DVRS, QRect(14, 40, 280, 240), TREE_FAVORITES, NODE_CAMERA)
{
    AddLabel(4000, "DVR Group / DVR / Camera", QRect(14, 14, 280, 16));
    AddLabel(4001, "Information", QRect(14, 286, 280, 16));
    AddLabel(4003, "Favorite", QRect(326, 14, 280, 16));
    m_info.Create(QRect(14, 310, 280, 240), this, kInfoListId);
    m_info.setFont(MakeDialogFont());
    m_info.InsertColumn(0, LoadLangString(IDS_NAME_COLUMN), LVCFMT_LEFT, 120);
    m_info.InsertColumn(1, LoadLangString(IDS_PROPERTY_COLUMN), LVCFMT_LEFT, m_info.width() - 130);
    // Both buttons start disabled until UpdateButtons sees a favourite or a slot, and their clicks
    // run the same commands as the menu.
    auto button = [this](UINT id, const char* text, const QRect& rect, UINT command) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        SetDlgCtrlID(b, id);
        b->setFont(MakeDialogFont());
        b->setGeometry(rect);
        b->setAutoDefault(false);
        b->setEnabled(false);
        connect(b, &QPushButton::clicked, this, [this, command] { RunCommand(command); });
        return b;
    };
    m_design = button(kDesignButtonId, "Design E-Map", QRect(326, 522, 100, 28), kCmdDesign);
    m_deleteMap = button(kDeleteMapButtonId, "Delete E-Map", QRect(502, 522, 100, 28), kCmdDeleteMap);
    TranslateDialog(static_cast<int>(kTemplateId), this);
}

CFavoriteSetupPage::~CFavoriteSetupPage() = default;

// Only DVRs and cameras of the left tree can be dragged onto the favourite tree.
bool CFavoriteSetupPage::IsDraggable(DWORD kind) const
{
    return kind == NODE_DVR || kind == NODE_CAMERA;
}

// Favourites, slots and the favourites root open the menu; OpenFavoriteMenu returns null for any
// other node.
bool CFavoriteSetupPage::HasMenu(DWORD kind) const
{
    return kind == NODE_FAVORITE || kind == NODE_CAMERA || kind == NODE_FAVORITE_ROOT;
}

HTREEITEM CFavoriteSetupPage::FavoriteRoot() const
{
    return m_assign->Tree().GetRootItem();
}

// Searches only the direct children of the root and matches by favIndex, not by text.
HTREEITEM CFavoriteSetupPage::FindFavoriteNode(int favoriteIndex) const
{
    CTreeCtrl& tree = m_assign->Tree();
    for (HTREEITEM node = tree.GetChildItem(FavoriteRoot()); node; node = tree.GetNextSiblingItem(node)) {
        const TreeItemData* data = m_assign->Data(node);
        if (data && data->kind == NODE_FAVORITE && data->favIndex == favoriteIndex)
            return node;
    }
    return nullptr;
}

// A slot node's parent is its favourite. Any other node, or a node without data, gives null.
HTREEITEM CFavoriteSetupPage::FavoriteOf(HTREEITEM node) const
{
    const TreeItemData* data = m_assign->Data(node);
    if (!data)
        return nullptr;
    if (data->kind == NODE_FAVORITE)
        return node;
    if (data->kind == NODE_CAMERA)
        return m_assign->Tree().GetParentItem(node);
    return nullptr;
}

// Slots are loaded only while the favourite has no children, so repeated calls do not add them
// twice.
void CFavoriteSetupPage::LoadSlots(HTREEITEM favorite)
{
    CTreeCtrl& tree = m_assign->Tree();
    if (tree.IsItem(favorite) && !tree.GetChildItem(favorite))
        m_assign->LoadChildren(favorite);
}

// The base class handles the selection first. A selection in the left tree shows its information,
// and one in the favourite tree updates the buttons.
void CFavoriteSetupPage::OnSelChanged(CSetupTreePane* pane, HTREEITEM node)
{
    CUserAssignPage::OnSelChanged(pane, node);
    if (pane == m_source)
        ShowInfo(node);
    else
        UpdateButtons(node);
}

// Design is enabled for any node except the root or a node without data. Delete E-Map is enabled
// only for a favourite whose order is 1, the value DeleteEMap resets to 0 when it clears FAV_IMG.
void CFavoriteSetupPage::UpdateButtons(HTREEITEM node)
{
    const TreeItemData* data = m_assign->Data(node);
    const bool root = !data || data->kind == NODE_FAVORITE_ROOT;
    m_design->setEnabled(!root);
    m_deleteMap->setEnabled(!root && data->kind == NODE_FAVORITE && data->order == 1);
}

// A DVR shows the DVR page's information rows, a camera shows its tree text and camera number, and
// any other node leaves the list empty.
void CFavoriteSetupPage::ShowInfo(HTREEITEM node)
{
    m_info.DeleteAllItems();
    const TreeItemData* data = m_source->Data(node);
    if (!data)
        return;
    if (data->kind == NODE_DVR) {
        CUserDvrPage::FillDvrInfo(m_info, data->index);
    } else if (data->kind == NODE_CAMERA) {
        AppendPropertyRows(m_info, {{IDS_CAMERA_NAME, m_source->Tree().GetItemText(node), 0},
                                    {IDS_CAMERA_INDEX, QString::number(data->camera), 0}});
    }
}

// ---- Favourites -------------------------------------------------------------------

HTREEITEM CFavoriteSetupPage::AddFavorite()
{
    // Expanding a root with no children first loads the existing favourites, so the name check
    // below sees them.
    CTreeCtrl& tree = m_assign->Tree();
    HTREEITEM root = FavoriteRoot();
    if (!root)
        return nullptr;
    if (!tree.GetChildItem(root))
        tree.Expand(root, TVE_EXPAND);
    const int index = NewFavoriteIndex();
    QString name;
    // Tries the new-favourite word followed by " 0", then " 1" and so on, until no favourite node
    // has that name.
    for (int n = 0;; ++n) {
        name = QStringLiteral("%1 %2").arg(LoadLangString(IDS_NEW_FAV)).arg(n);
        if (!m_assign->FindItemByName(name, root, CSetupTreePane::SCOPE_FAVORITES))
            break;
    }
    TakeTableFailure();
    // If the row is not created, no node is added.
    if (!CreateFavorite(index, name))
        return nullptr;
    ReportTableFailure();
    HTREEITEM node = tree.InsertItem(name, CSetupTreePane::ICON_FAVORITE, CSetupTreePane::ICON_FAVORITE, root, TVI_LAST);
    if (!node)
        return nullptr;
    // On a favourite node, index, camera and order are -1; only favIndex identifies it.
    auto* data = new TreeItemData;
    data->index = -1;
    data->favIndex = index;
    data->camera = -1;
    data->order = -1;
    data->kind = NODE_FAVORITE;
    tree.SetItemData(node, reinterpret_cast<std::uintptr_t>(data));
    // Marked as having children, so it can be expanded before its slots are loaded.
    tree.SetItemHasChildren(node, true);
    tree.Expand(root, TVE_EXPAND);
    tree.SelectItem(node);
    // The new node opens for renaming at once, and EndRename applies the name.
    m_assign->BeginLabelEdit(node, kNameChars);
    return node;
}

// Refuses a node that is not a favourite, a name that is empty or only spaces, a name another
// favourite already has, and a failed database rename. The tree text changes only after the rename
// is stored.
bool CFavoriteSetupPage::EndRename(HTREEITEM node, const QString& text)
{
    m_assign->EnableLabelEdit(false);
    CTreeCtrl& tree = m_assign->Tree();
    const TreeItemData* data = m_assign->Data(node);
    if (!data || data->kind != NODE_FAVORITE || QString(text).remove(QLatin1Char(' ')).isEmpty())
        return false;
    if (m_assign->FindItemByName(text, FavoriteRoot(), CSetupTreePane::SCOPE_FAVORITES))
        return false;
    if (!RenameFavorite(tree.GetItemText(node), text))
        return false;
    tree.SetItemText(node, text);
    return true;
}

// Asks for confirmation, then removes the favourite's rows and copies before removing its node.
void CFavoriteSetupPage::DeleteFavoriteNode(HTREEITEM node)
{
    const TreeItemData* data = m_assign->Data(node);
    if (!data || data->kind != NODE_FAVORITE)
        return;
    const QString text = QStringLiteral("%1\r\n\r\n%2").arg(LoadLangString(IDS_DELETE_QUESTION), m_assign->Tree().GetItemText(node));
    if (CPrompt::MessageBox(this, text, LoadLangString(IDS_DELETE_FAVORITE), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    DeleteFavorite(data->favIndex);
    m_assign->Tree().DeleteItem(node);
    // The selection goes with the node and no new node is reported.
    UpdateButtons(m_assign->Tree().GetSelectedItem());
}

// ---- Slots ------------------------------------------------------------------------

void CFavoriteSetupPage::ShowSlotEmpty(HTREEITEM slot)
{
    // Resets a slot node in the tree only: its text becomes its 1-based number (order 0 shows
    // "1"). Callers clear the database row with ClearSlot.
    CTreeCtrl& tree = m_assign->Tree();
    TreeItemData* data = m_assign->Data(slot);
    if (!data)
        return;
    tree.SetItemText(slot, QString::number(data->order + 1));
    tree.SetItemImage(slot, CSetupTreePane::ICON_EMPTY_SLOT, CSetupTreePane::ICON_EMPTY_SLOT);
    data->index = -1;
    data->camera = -1;
}

// Puts a left-tree camera into a favourite slot. If another slot below kSlots of the same
// favourite already holds the camera, that slot is emptied first, in the table and in the tree.
// The slot text is "CAM-", the two-digit camera number, "_" and the DVR name; camera 3 of DVR
// Lobby gives CAM-03_Lobby, stored cut to kNameChars.
void CFavoriteSetupPage::PlaceCamera(HTREEITEM cameraNode, HTREEITEM slotNode)
{
    CTreeCtrl& tree = m_assign->Tree();
    const TreeItemData* camera = m_source->Data(cameraNode);
    TreeItemData* slot = m_assign->Data(slotNode);
    if (!camera || camera->kind != NODE_CAMERA || !slot || slot->kind != NODE_CAMERA)
        return;
    const int favorite = slot->favIndex;
    const QString mac = LoadDvrMac(camera->index, true);
    // A camera is held by one slot of a favourite at most.
    CFavCameraTable held;
    const QString table = FavCameraTableName(favorite);
    if (SUCCEEDED(held.Open(favorite, QStringLiteral("SELECT * FROM %1 WHERE INDEX < ? AND DVR_MAC = ? AND CAM_ID = ? ORDER BY INDEX ASC").arg(table),
                            true, DbParams{kSlots, mac, static_cast<int>(camera->camera)})) &&
        held.RowCount() > 0) {
        const int heldSlot = held.m_Index;
        // Closed before ClearSlot opens its own session.
        held.Close();
        ClearSlot(favorite, heldSlot, false);
        for (HTREEITEM node = tree.GetChildItem(tree.GetParentItem(slotNode)); node; node = tree.GetNextSiblingItem(node)) {
            const TreeItemData* d = m_assign->Data(node);
            if (d && d->order == heldSlot)
                ShowSlotEmpty(node);
        }
    }
    const QString dvrName = m_source->Tree().GetItemText(m_source->Tree().GetParentItem(cameraNode));
    const QString label = QString::asprintf("CAM-%02d_", static_cast<int>(camera->camera)) + dvrName;
    tree.SetItemText(slotNode, label);
    tree.SetItemImage(slotNode, CSetupTreePane::ICON_CAMERA, CSetupTreePane::ICON_CAMERA);
    slot->index = camera->index;
    slot->camera = camera->camera;
    CDbSession session;
    if (!OpenWork(session))
        return;
    // The slot row is found by an INDEX equal to the node's order.
    session.Execute(QStringLiteral("UPDATE %1 SET DVR_INDEX = ?, DVR_MAC = ?, CAM_ID = ?, CAM_IMG = 0, CAM_NAME = ? WHERE INDEX = ?").arg(table),
                    {static_cast<int>(camera->index), mac, static_cast<int>(camera->camera), label.left(kNameChars),
                     static_cast<int>(slot->order)});
    CloseDatabase(session);
}

void CFavoriteSetupPage::Drop(HTREEITEM sourceNode, HTREEITEM target)
{
    CTreeCtrl& tree = m_assign->Tree();
    CTreeCtrl& source = m_source->Tree();
    const TreeItemData* dragged = m_source->Data(sourceNode);
    const TreeItemData* onto = m_assign->Data(target);
    if (!dragged || !onto || (onto->kind != NODE_FAVORITE && onto->kind != NODE_CAMERA))
        return;
    // A drop onto a favourite starts at its first slot, loading the slots if needed; a drop onto a
    // slot starts at that slot.
    HTREEITEM firstSlot = target;
    if (onto->kind == NODE_FAVORITE) {
        LoadSlots(target);
        firstSlot = tree.GetChildItem(target);
    }
    if (dragged->kind == NODE_DVR) {
        if (!source.GetChildItem(sourceNode))
            m_source->LoadChildren(sourceNode);
        HTREEITEM slot = firstSlot;
        // A DVR's cameras fill consecutive slots from the start slot until the cameras or the
        // slots run out. Example: a four-camera DVR dropped on the third slot fills slots three to
        // six.
        for (HTREEITEM camera = source.GetChildItem(sourceNode); camera && slot; camera = source.GetNextSiblingItem(camera)) {
            PlaceCamera(camera, slot);
            slot = tree.GetNextSiblingItem(slot);
        }
    } else if (dragged->kind == NODE_CAMERA && firstSlot) {
        PlaceCamera(sourceNode, firstSlot);
    }
    source.viewport()->update();
    tree.viewport()->update();
}

void CFavoriteSetupPage::DeleteCamera(HTREEITEM node)
{
    CTreeCtrl& tree = m_assign->Tree();
    const TreeItemData* data = m_assign->Data(node);
    // Two or more selected nodes are handled as a batch. A single node that has no data, or is an
    // empty slot (index and camera both below 0), asks nothing.
    const bool many = m_assign->m_selection.size() >= 2;
    if (!many && (!data || (data->kind == NODE_CAMERA && data->index < 0 && data->camera < 0)))
        return;
    QString text;
    if (many) {
        // The question names the top and bottom selected nodes and the count, e.g. [1] - [4] (4).
        text = QStringLiteral("%1\r\n\r\n[%2] - [%3] (%4)")
                   .arg(LoadLangString(IDS_DELETE_QUESTION), tree.GetItemText(m_assign->TopSelected()),
                        tree.GetItemText(m_assign->BottomSelected()))
                   .arg(m_assign->m_selection.size());
    } else {
        text = QStringLiteral("%1\r\n\r\n%2").arg(LoadLangString(IDS_DELETE_QUESTION), tree.GetItemText(node));
    }
    if (CPrompt::MessageBox(this, text, LoadLangString(IDS_DELETE_CAMERA), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (many) {
        // A copy of the selection is walked, and nodes that no longer exist or are not slots are
        // skipped.
        const std::vector<HTREEITEM> selected = m_assign->m_selection;
        for (HTREEITEM slot : selected) {
            const TreeItemData* d = m_assign->Data(slot);
            if (!tree.IsItem(slot) || !d || d->kind != NODE_CAMERA)
                continue;
            ShowSlotEmpty(slot);
            ClearSlot(d->favIndex, d->order, false);
        }
        m_assign->RemoveFromSelection(nullptr);
        return;
    }
    // A favourite node empties every slot, loading the slots first so the tree matches the table.
    if (data->kind == NODE_FAVORITE) {
        LoadSlots(node);
        for (HTREEITEM slot = tree.GetChildItem(node); slot; slot = tree.GetNextSiblingItem(slot))
            ShowSlotEmpty(slot);
        ClearSlot(data->favIndex, 0, true);
    } else if (data->kind == NODE_CAMERA) {
        const int favorite = data->favIndex, slot = data->order;
        ShowSlotEmpty(node);
        ClearSlot(favorite, slot, false);
    }
}

// The base page's delete request is handled as DeleteCamera.
void CFavoriteSetupPage::DeleteAssignment(HTREEITEM node)
{
    DeleteCamera(node);
}

// ---- Maps ---------------------------------------------------------------------------

void CFavoriteSetupPage::RebuildFavorites(int favoriteIndex)
{
    // After the map editor closes, the favourite tree is rebuilt from the database and the edited
    // favourite, found by index, is selected again.
    CTreeCtrl& tree = m_assign->Tree();
    tree.DeleteAllItems();
    m_assign->BuildRoots();
    HTREEITEM root = FavoriteRoot();
    if (root && !tree.GetChildItem(root))
        tree.Expand(root, TVE_EXPAND);
    if (HTREEITEM node = FindFavoriteNode(favoriteIndex))
        tree.SelectItem(node);
    tree.setFocus();
}

// Modal: returns when the editor closes.
void CFavoriteSetupPage::RunEMapEditor(int favoriteIndex)
{
    CEMapEditorDialog editor;
    editor.SetFavorite(favoriteIndex);
    editor.exec();
}

void CFavoriteSetupPage::DesignEMap(HTREEITEM node)
{
    // Works from a favourite or one of its slots; the root, or a node without data, does nothing.
    HTREEITEM favorite = FavoriteOf(node);
    const TreeItemData* data = m_assign->Data(favorite);
    if (!data)
        return;
    const int index = data->favIndex;
    RunEMapEditor(index);
    RebuildFavorites(index);
}

// Confirms before checking the node. It then clears FAV_IMG, copies the change into the user
// tables, and resets the node's icon and order, which disables Delete E-Map.
void CFavoriteSetupPage::DeleteEMap(HTREEITEM node)
{
    CTreeCtrl& tree = m_assign->Tree();
    const QString text = QStringLiteral("%1\r\n\r\n%2").arg(LoadLangString(IDS_DELETE_QUESTION), tree.GetItemText(node));
    if (CPrompt::MessageBox(this, text, LoadLangString(IDS_DELETE_EMAP), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    TreeItemData* data = m_assign->Data(node);
    if (!data || data->kind != NODE_FAVORITE)
        return;
    CDbSession session;
    if (!OpenWork(session))
        return;
    session.Execute(QStringLiteral("UPDATE %1 SET FAV_IMG = '' WHERE INDEX = ?").arg(QLatin1String(FAVORITE_TABLE)), {static_cast<int>(data->favIndex)});
    CloseDatabase(session);
    SyncFavoriteCopies(data->favIndex);
    tree.SetItemImage(node, CSetupTreePane::ICON_FAVORITE, CSetupTreePane::ICON_FAVORITE);
    data->order = 0;
    tree.SelectItem(node);
    m_deleteMap->setEnabled(false);
    tree.setFocus();
}

// ---- Menu and messages ----------------------------------------------------------------

QMenu* CFavoriteSetupPage::OpenFavoriteMenu(HTREEITEM node)
{
    const TreeItemData* data = m_assign->Data(node);
    if (!data || !HasMenu(data->kind))
        return nullptr;
    CTreeCtrl& tree = m_assign->Tree();
    // Only loaded slots are scanned, so a favourite whose slots were never loaded offers Delete
    // Camera disabled.
    bool anyCamera = false;
    if (data->kind == NODE_FAVORITE)
        for (HTREEITEM slot = tree.GetChildItem(node); slot; slot = tree.GetNextSiblingItem(slot))
            if (const TreeItemData* d = m_assign->Data(slot); d && d->camera >= 0)
                anyCamera = true;
    // Each entry gives a command id, a text and whether the item is enabled.
    return PopupCommandMenu(kMenuId, {
        {kCmdAdd, "Add Favorite", true},
        {kCmdEdit, "Edit Favorite", data->kind == NODE_FAVORITE},
        {kCmdDelete, "Delete Favorite", data->kind == NODE_FAVORITE},
        {0, nullptr, false},
        {kCmdDeleteCamera, "Delete Camera", data->kind == NODE_CAMERA || anyCamera},
        {0, nullptr, false},
        {kCmdDesign, "Design E-Map", data->kind != NODE_FAVORITE_ROOT},
        {kCmdDeleteMap, "Delete E-Map", data->kind == NODE_FAVORITE && data->order == 1},
    });
}

void CFavoriteSetupPage::RunCommand(UINT command)
{
    CTreeCtrl& tree = m_assign->Tree();
    // The node last right-clicked, if any, takes precedence over the selection, so menu commands
    // act on the clicked node. Delete Camera always uses the selected item instead.
    HTREEITEM current = m_assign->m_current ? m_assign->m_current : tree.GetSelectedItem();
    switch (command) {
    case kCmdAdd: AddFavorite(); break;
    case kCmdEdit:
        if (const TreeItemData* d = m_assign->Data(current); d && d->kind == NODE_FAVORITE)
            m_assign->BeginLabelEdit(current, kNameChars);
        break;
    case kCmdDelete: DeleteFavoriteNode(current); break;
    case kCmdDeleteCamera: DeleteCamera(tree.GetSelectedItem()); break;
    case kCmdDesign: DesignEMap(current); break;
    case kCmdDeleteMap: DeleteEMap(current); break;
    default: break;
    }
}


void CFavoriteSetupPage::OnRightClick(HTREEITEM node)
{
    // Stored before the menu opens, so RunCommand knows which node was clicked.
    m_assign->m_current = node;
    OpenFavoriteMenu(node);
}

void CFavoriteSetupPage::OnEndLabelEdit(HTREEITEM node, const QString& text)
{
    // The result is not used; EndRename sets the node text only when the rename succeeds.
    EndRename(node, text);
}
