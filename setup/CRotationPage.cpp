/*
 * Keeps the Rotation page's tree and the work copy in step: ROTATION_TABLE holds one row per
 * rotation (INDEX, POINT_NAME), and each rotation has its own point table whose rows carry INDEX,
 * TYPE, DVR-or-favourite number, camera and dwell time. The tree mirrors this: rotation nodes
 * under the root hold the rotation INDEX in their item data, and point nodes below them hold their
 * row's INDEX in `order`. Every edit writes the database first and only then changes the tree, and
 * deleting or renaming a rotation also updates each user's rotation table and the ROT0–ROT2
 * columns of USER_TABLE.
 */
#include "setup/CRotationPage.h"

#include "setup/CDwellTimeDialog.h"
#include "setup/SetupMessages.h"

#include "db/DatabaseLayer.h"
#include "db/DatabaseSchema.h"
#include "db/DbTables.h"
#include "db/RecordLoaders.h"
#include "lang/LanguageFile.h"
#include "platform/CPrompt.h"

#include <QMenu>

namespace {

// Language-string ids read through LoadLangString for the delete prompts and their captions, the
// base of new rotation names and the seconds unit in point labels.
constexpr UINT IDS_DELETE_QUESTION = 61209;
constexpr UINT IDS_NEW_ROTATION = 61286;
constexpr UINT IDS_SEC = 61301;
constexpr UINT IDS_DELETE_ROTATION = 61378;
constexpr UINT IDS_DELETE_VIEW_POINT = 61379;

// Values of a point row's TYPE column; PointLabel shows any value other than 2 or 3 as a DVR.
constexpr int kTypeDvr = 1;
constexpr int kTypeFavorite = 2;
constexpr int kTypeCamera = 3;

// The three node kinds a view point can be. A camera node has this kind too, so a camera under a
// point also passes this test.
bool IsPointKind(DWORD kind)
{
    return kind == NODE_DVR || kind == NODE_FAVORITE || kind == NODE_CAMERA;
}

// The first position whose INDEX differs from it, else the row count.
template <class Rows>
int FirstGap(Rows& rows)
{
    // The loop starts at end-of-rowset when there are no rows, so an empty table gives 0. Each
    // MoveNext also raises i, so when every INDEX matches its position the result is the row
    // count. For INDEX values 0, 1, 3 it returns 2. This is the lowest unused index only if the
    // rows arrive in ascending INDEX order without duplicates.
    int i = 0;
    for (HRESULT hr = rows.RowCount() ? S_OK : DB_S_ENDOFROWSET; hr == S_OK; hr = rows.MoveNext(), ++i)
        if (rows.m_Index != i)
            return i;
    return i;
}


// Builds a query on one rotation's point table. `where` is pasted in as raw SQL, and its `?` marks
// are filled from the DbParams passed to Open.
QString PointStatement(int rotationIndex, const char* where)
{
    return QStringLiteral("SELECT * FROM %1 %2").arg(RotationPointTableName(rotationIndex), QLatin1String(where));
}

}  // namespace

CRotationPage::CRotationPage(QWidget* setupDialog)
    : CUserAssignPage(setupDialog, kTemplateId, TREE_DVRS_AND_FAVORITES, QRect(14, 40, 280, 470), TREE_ROTATIONS, NODE_ROTATION)
{
    m_assign->m_useParentKind = true;
    AddLabel(4000, "DVR / Favorite ", QRect(14, 14, 280, 16));
    AddLabel(4001, "Rotation", QRect(326, 14, 280, 16));
    TranslateDialog(static_cast<int>(kTemplateId), this);
}

CRotationPage::~CRotationPage() = default;

// ---- Rows ---------------------------------------------------------------------------

int CRotationPage::FirstFreeRotationIndex()
{
    // A table that cannot be opened gives 0, the same as an empty one.
    CRotationTable rows;
    return SUCCEEDED(rows.Open(QString(), true)) ? FirstGap(rows) : 0;
}

int CRotationPage::FirstFreePointIndex(int rotationIndex)
{
    CRotationPointTable rows;
    return SUCCEEDED(rows.Open(rotationIndex, QString(), true)) ? FirstGap(rows) : 0;
}

void CRotationPage::ShiftPointsUp(int rotationIndex, int pointIndex)
{
    CRotationPointTable rows;
    // The rows are raised from the highest INDEX down. Each row then moves into a slot that is
    // already empty: with points 2, 3, 4 and pointIndex 2, 4 becomes 5, then 3 becomes 4, then 2
    // becomes 3. If the table cannot be opened, nothing is shifted.
    if (FAILED(rows.Open(rotationIndex, PointStatement(rotationIndex, "WHERE INDEX >= ? ORDER BY INDEX DESC"), true, DbParams{pointIndex})))
        return;
    // All the raised rows are committed as one transaction.
    rows.BeginTransaction();
    for (HRESULT hr = rows.RowCount() ? S_OK : DB_S_ENDOFROWSET; hr == S_OK; hr = rows.MoveNext()) {
        rows.m_Index += 1;
        rows.SetData();
    }
    rows.CommitTransaction();
}

bool CRotationPage::InsertRotationPoint(const TreeItemData& point, int rotationIndex, int pointIndex, int seconds)
{
    {
        // Only checks whether pointIndex is taken. This reader is closed before ShiftPointsUp
        // opens the same table.
        CRotationPointTable held;
        if (SUCCEEDED(held.Open(rotationIndex, PointStatement(rotationIndex, "WHERE INDEX = ?"), true, DbParams{pointIndex})) &&
            held.RowCount() > 0) {
            held.Close();
            ShiftPointsUp(rotationIndex, pointIndex);
        }
    }
    CRotationPointTable rows;
    if (FAILED(rows.Open(rotationIndex, QString(), true)))
        return false;
    rows.m_Index = pointIndex;
    rows.m_Time = seconds;
    // A favourite point stores its favourite number and camera -1. A camera point stores its DVR's
    // index and the camera number. Every other kind is stored as a whole DVR.
    if (point.kind == NODE_FAVORITE) {
        rows.m_DvrFav = point.favIndex;
        rows.m_CamId = -1;
        rows.m_Type = kTypeFavorite;
    } else if (point.kind == NODE_CAMERA) {
        rows.m_DvrFav = point.index;
        rows.m_CamId = point.camera;
        rows.m_Type = kTypeCamera;
    } else {
        rows.m_DvrFav = point.index;
        rows.m_CamId = -1;
        rows.m_Type = kTypeDvr;
    }
    // The result reports only the insert. A shift that ran before it is not undone when the insert
    // fails.
    return SUCCEEDED(rows.Insert());
}

void CRotationPage::DeletePoints(int rotationIndex, int pointIndex)
{
    CDbSession session;
    if (!OpenWorkCopy(session))
        return;
    const QString table = RotationPointTableName(rotationIndex);
    if (TableExists(session, table)) {
        // A negative pointIndex empties the whole point table. A rotation with no point table is
        // left alone.
        if (pointIndex < 0)
            session.Execute(QStringLiteral("DELETE FROM %1").arg(table));
        else
            session.Execute(QStringLiteral("DELETE FROM %1 WHERE INDEX = ?").arg(table), {pointIndex});
    }
    CloseDatabase(session);
}

bool CRotationPage::RenameRotation(const QString& oldName, const QString& newName)
{
    CRotationTable rows;
    const QString statement = QStringLiteral("SELECT * FROM %1 WHERE POINT_NAME = ?").arg(QLatin1String(ROTATION_TABLE));
    // Looks the rotation up by its current name, so only the first row with oldName is renamed. An
    // unknown name returns false.
    if (FAILED(rows.Open(statement, true, DbParams{oldName})) || rows.RowCount() == 0)
        return false;
    SetFieldText(rows.m_PointName, newName);
    if (FAILED(rows.SetData()))
        return false;
    // The INDEX is read before Close, then handed on so the user tables get the new name.
    const int index = rows.m_Index;
    rows.Close();
    SyncRotationNameToUsers(index);
    return true;
}

void CRotationPage::SyncRotationNameToUsers(int rotationIndex)
{
    // The name is read before checking that the rotation exists. If the rotation has no row, the
    // user tables are left untouched.
    const QString name = LoadRotationName(rotationIndex, true);
    {
        CRotationTable rows;
        const QString statement = QStringLiteral("SELECT * FROM %1 WHERE INDEX = ?").arg(QLatin1String(ROTATION_TABLE));
        if (FAILED(rows.Open(statement, true, DbParams{rotationIndex})) || rows.RowCount() == 0)
            return;
    }
    // Every user's rotation table gets the new ROT_NAME on the rows that point to this rotation.
    ForEachUserTable(UserRotTableName, [&](CDbSession& session, int, const QString& table) {
        session.Execute(QStringLiteral("UPDATE %1 SET ROT_NAME = ? WHERE ROT_INDEX = ?").arg(table), {name, rotationIndex});
    });
}

void CRotationPage::RemoveRotationFromUsers(int rotationIndex)
{
    // First drops the rotation from every user's rotation table, then sets each of ROT0, ROT1 and
    // ROT2 in USER_TABLE that held this index to -1.
    ForEachUserTable(UserRotTableName, [&](CDbSession& session, int, const QString& table) {
        session.Execute(QStringLiteral("DELETE FROM %1 WHERE ROT_INDEX = ?").arg(table), {rotationIndex});
    });
    CDbSession session;
    if (!OpenWorkCopy(session))
        return;
    for (const char* column : {"ROT0", "ROT1", "ROT2"})
        session.Execute(QStringLiteral("UPDATE %1 SET %2 = -1 WHERE %2 = ?").arg(QLatin1String(USER_TABLE), QLatin1String(column)), {rotationIndex});
    CloseDatabase(session);
}

QString CRotationPage::PointLabel(int type, int dvrFav, int camera, int seconds)
{
    const QString unit = LoadLangString(IDS_SEC);
    // Seconds are right-aligned in five places: 60 seconds gives "[   60 " plus the unit text plus
    // "] ". That keeps the labels of different points lined up.
    const QString head = QString::asprintf("[%5d ", seconds) + unit + QStringLiteral("] ");
    switch (type) {
    case kTypeFavorite: return head + LoadFavoriteName(dvrFav, true);
    // Camera points read "CH-03_" and then the DVR name for camera 3; the camera number is
    // zero-padded to two digits.
    case kTypeCamera: return head + QString::asprintf("CH-%02d_", camera) + LoadDvrName(dvrFav, true);
    default: return head + LoadDvrName(dvrFav, true);
    }
}

// ---- The page ------------------------------------------------------------------------

bool CRotationPage::IsDraggable(DWORD kind) const
{
    return kind == NODE_DVR || kind == NODE_FAVORITE || kind == NODE_CAMERA;
}

bool CRotationPage::HasMenu(DWORD kind) const
{
    return kind == NODE_ROTATION_ROOT || kind == NODE_ROTATION || IsPointKind(kind);
}

HTREEITEM CRotationPage::FindRotationNode(int rotationIndex) const
{
    CTreeCtrl& tree = m_assign->Tree();
    // Searches only the rotations directly under the root. Point nodes are never compared.
    for (HTREEITEM node = tree.GetChildItem(RotationRoot()); node; node = tree.GetNextSiblingItem(node)) {
        const TreeItemData* data = m_assign->Data(node);
        if (data && data->kind == NODE_ROTATION && data->index == rotationIndex)
            return node;
    }
    return nullptr;
}

bool CRotationPage::IsViewPoint(HTREEITEM node) const
{
    const TreeItemData* data = m_assign->Data(node);
    const TreeItemData* parent = m_assign->Data(m_assign->Tree().GetParentItem(node));
    // A node is a view point only when its parent is a rotation node. A camera under a DVR point
    // therefore does not count.
    return data && parent && IsPointKind(data->kind) && parent->kind == NODE_ROTATION;
}

HTREEITEM CRotationPage::PointOf(HTREEITEM node) const
{
    if (IsViewPoint(node))
        return node;
    HTREEITEM parent = m_assign->Tree().GetParentItem(node);
    const TreeItemData* data = m_assign->Data(node);
    // A camera shown under a view point is mapped to that point, so menu commands on it act on the
    // point's row.
    if (data && data->kind == NODE_CAMERA && IsViewPoint(parent))
        return parent;
    return nullptr;
}

QString CRotationPage::DefaultRotationName() const
{
    // Tries suffix 0, then 1, and so on, and returns the first name no rotation uses yet. If
    // "<base> 0" exists, the result is "<base> 1".
    for (int n = 0;; ++n) {
        const QString name = QStringLiteral("%1 %2").arg(LoadLangString(IDS_NEW_ROTATION)).arg(n);
        if (!m_assign->FindItemByName(name, RotationRoot(), CSetupTreePane::SCOPE_ROTATIONS))
            return name;
    }
}

void CRotationPage::BeginRename(HTREEITEM node)
{
    m_assign->BeginLabelEdit(node, kNameChars);
}

HTREEITEM CRotationPage::AddRotation()
{
    CTreeCtrl& tree = m_assign->Tree();
    HTREEITEM root = RotationRoot();
    if (!root)
        return nullptr;
    // The root is expanded once up front when it has no children. The tree is expanded again after
    // the insert.
    if (!tree.GetChildItem(root))
        tree.Expand(root, TVE_EXPAND);
    const QString name = DefaultRotationName();
    // Reuses the lowest free INDEX, including one left behind by a deleted rotation.
    const int index = FirstFreeRotationIndex();
    {
        CRotationTable rows;
        if (FAILED(rows.Open(QString(), true)))
            return nullptr;
        rows.m_Index = index;
        SetFieldText(rows.m_PointName, name);
        if (FAILED(rows.Insert()))
            return nullptr;
    }
    CDbSession session;
    // A point table left over under this INDEX is emptied, and a missing one is created, so the
    // new rotation starts with no points. If the work copy cannot be opened, the node is still
    // added.
    if (OpenWorkCopy(session)) {
        const QString table = RotationPointTableName(index);
        if (TableExists(session, table))
            session.Execute(QStringLiteral("DELETE FROM %1").arg(table));
        else
            CreateRotationPointTable(session, index);
        CloseDatabase(session);
    }
    HTREEITEM node = tree.InsertItem(name, CSetupTreePane::ICON_ROTATION, CSetupTreePane::ICON_ROTATION, root, TVI_LAST);
    // Rotation nodes keep only their INDEX. favIndex, camera and order are -1 because a rotation
    // is not a point.
    auto* data = new TreeItemData;
    data->index = index;
    data->favIndex = -1;
    data->camera = -1;
    data->order = -1;
    data->kind = NODE_ROTATION;
    tree.SetItemData(node, reinterpret_cast<std::uintptr_t>(data));
    tree.Expand(root, TVE_EXPAND);
    tree.SelectItem(node);
    // Starts editing the label right away, limited to kNameChars characters, so the user can
    // replace the generated name.
    BeginRename(node);
    return node;
}

bool CRotationPage::EndRename(HTREEITEM node, const QString& text)
{
    // Label editing is switched off first, so it stays off whichever check below fails.
    m_assign->EnableLabelEdit(false);
    const TreeItemData* data = m_assign->Data(node);
    // A name made only of spaces is refused, and so is any node that is not a rotation.
    if (!data || data->kind != NODE_ROTATION || QString(text).remove(QLatin1Char(' ')).isEmpty())
        return false;
    // The name must be unique among rotations. Renaming a node to its current name also finds
    // itself, so it returns false.
    if (m_assign->FindItemByName(text, RotationRoot(), CSetupTreePane::SCOPE_ROTATIONS))
        return false;
    // The row is looked up by the label the tree still shows. The tree text changes only after the
    // database rename has succeeded.
    if (!RenameRotation(m_assign->Tree().GetItemText(node), text))
        return false;
    m_assign->Tree().SetItemText(node, text);
    return true;
}

void CRotationPage::DeleteRotationNode(HTREEITEM node)
{
    const TreeItemData* data = m_assign->Data(node);
    if (!data || data->kind != NODE_ROTATION)
        return;
    // The prompt shows the question, a blank line, then the rotation's name.
    const QString text = QStringLiteral("%1\r\n\r\n%2").arg(LoadLangString(IDS_DELETE_QUESTION), m_assign->Tree().GetItemText(node));
    if (CPrompt::MessageBox(this, text, LoadLangString(IDS_DELETE_ROTATION), MB_YESNO | MB_ICONQUESTION) == IDNO)
        return;
    // The INDEX is copied before DeleteItem frees the node's data.
    const int index = data->index;
    CDbSession session;
    if (OpenWorkCopy(session)) {
        session.Execute(QStringLiteral("DELETE FROM %1 WHERE INDEX = ?").arg(QLatin1String(ROTATION_TABLE)), {index});
        if (TableExists(session, RotationPointTableName(index)))
            DropDbTable(session, RotationPointTableName(index));
        CloseDatabase(session);
    }
    // Runs after this session is closed, because RemoveRotationFromUsers opens its own sessions.
    RemoveRotationFromUsers(index);
    m_assign->Tree().DeleteItem(node);
}

void CRotationPage::DeleteViewPoints(HTREEITEM node)
{
    CTreeCtrl& tree = m_assign->Tree();
    const TreeItemData* data = m_assign->Data(node);
    // With two or more nodes selected, the prompt names the top and bottom selection and the
    // count. A single root node is refused before any prompt.
    const bool many = m_assign->m_selection.size() >= 2;
    if (!data || (!many && data->kind == NODE_ROTATION_ROOT))
        return;
    QString text;
    if (many) {
        text = QStringLiteral("%1\r\n\r\n[%2] - [%3] (%4)")
                   .arg(LoadLangString(IDS_DELETE_QUESTION), tree.GetItemText(m_assign->TopSelected()),
                        tree.GetItemText(m_assign->BottomSelected()))
                   .arg(m_assign->m_selection.size());
    } else {
        text = QStringLiteral("%1\r\n\r\n%2").arg(LoadLangString(IDS_DELETE_QUESTION), tree.GetItemText(node));
    }
    if (CPrompt::MessageBox(this, text, LoadLangString(IDS_DELETE_VIEW_POINT), MB_YESNO | MB_ICONQUESTION) == IDNO)
        return;
    // Skips any node that is not a view point, such as a camera under a point or a rotation. The
    // row is deleted by the node's `order`, and the other points are not renumbered, so gaps stay
    // in INDEX for FirstFreePointIndex to reuse.
    const auto removePoint = [&](HTREEITEM point) {
        if (!IsViewPoint(point))
            return;
        const TreeItemData* rotation = m_assign->Data(tree.GetParentItem(point));
        DeletePoints(rotation->index, m_assign->Data(point)->order);
        tree.DeleteItem(point);
    };
    // A point node removes points through RemoveNodes. A rotation node keeps the rotation itself
    // but empties its point table and its child nodes.
    if (IsPointKind(data->kind)) {
        RemoveNodes(node, removePoint);
    } else if (data->kind == NODE_ROTATION) {
        // The rotation is expanded before its children are deleted.
        tree.Expand(node, TVE_EXPAND);
        DeletePoints(data->index, -1);
        DeleteChildren(tree, node);
    }
}

void CRotationPage::DeleteAssignment(HTREEITEM node)
{
    // Deleting an assignment on this page means deleting view points.
    DeleteViewPoints(node);
}

void CRotationPage::ChangeDwellTime(HTREEITEM node)
{
    HTREEITEM point = PointOf(node);
    if (!point)
        return;
    const TreeItemData* rotation = m_assign->Data(m_assign->Tree().GetParentItem(point));
    CRotationPointTable row;
    const int index = rotation->index;
    // Reads the point's current dwell time so the dialog can start from it. If the row is missing,
    // nothing happens.
    if (FAILED(row.Open(index, PointStatement(index, "WHERE INDEX = ?"), true, DbParams{static_cast<int>(m_assign->Data(point)->order)})) ||
        row.RowCount() == 0)
        return;
    CDwellTimeDialog dialog(this, row.m_Time);
    // The row is closed before the modal dialog runs, so the table is not held open while the
    // dialog waits.
    row.Close();
    // A cancelled dialog passes 0, which the overload below treats as "keep the time" and only
    // redraws the label.
    ChangeDwellTime(node, dialog.DoModal() == IDOK ? dialog.Value() : 0);
}

void CRotationPage::ChangeDwellTime(HTREEITEM node, int seconds)
{
    HTREEITEM point = PointOf(node);
    if (!point)
        return;
    const int rotation = m_assign->Data(m_assign->Tree().GetParentItem(point))->index;
    CRotationPointTable row;
    if (FAILED(row.Open(rotation, PointStatement(rotation, "WHERE INDEX = ?"), true, DbParams{static_cast<int>(m_assign->Data(point)->order)})) ||
        row.RowCount() == 0)
        return;
    // Times of zero or less are not written. Larger times are capped at
    // CDwellTimeDialog::kMaxSeconds before they are stored.
    if (seconds > 0) {
        row.m_Time = std::min(seconds, CDwellTimeDialog::kMaxSeconds);
        row.SetData();
    }
    // The label is rebuilt from the stored row, so it shows the capped value, or the old one when
    // nothing was written.
    m_assign->Tree().SetItemText(point, PointLabel(row.m_Type, row.m_DvrFav, row.m_CamId, row.m_Time));
}

// ---- Drop ----------------------------------------------------------------------------

void CRotationPage::Drop(HTREEITEM sourceNode, HTREEITEM target)
{
    const TreeItemData* onto = m_assign->Data(target);
    // Drops on the root, or on nodes without data, are ignored before the dwell-time dialog is
    // shown.
    if (!onto || onto->kind == NODE_ROTATION_ROOT)
        return;
    // The dialog offers kDefaultSeconds (60) to start with. Cancelling it drops nothing.
    CDwellTimeDialog dialog(nullptr, kDefaultSeconds);
    if (dialog.DoModal() != IDOK)
        return;
    DropWithSeconds(sourceNode, target, dialog.Value());
}

HTREEITEM CRotationPage::DropWithSeconds(HTREEITEM sourceNode, HTREEITEM target, int seconds)
{
    CTreeCtrl& tree = m_assign->Tree();
    CTreeCtrl& source = m_source->Tree();
    const TreeItemData* dragged = m_source->Data(sourceNode);
    const TreeItemData* onto = m_assign->Data(target);
    // Rejects the root, nodes without data and non-positive times, so a direct call with 0 seconds
    // adds nothing.
    if (!dragged || !onto || onto->kind == NODE_ROTATION_ROOT || seconds <= 0)
        return nullptr;
    // A camera of a favourite is no view point.
    if (dragged->kind == NODE_CAMERA) {
        const TreeItemData* parent = m_source->Data(source.GetParentItem(sourceNode));
        if (!parent || parent->kind != NODE_DVR)
            return nullptr;
    }
    // Capped here as well as in the label, so the stored row and the label agree.
    seconds = std::min(seconds, CDwellTimeDialog::kMaxSeconds);
    const QString unit = LoadLangString(IDS_SEC);
    // The label has the same bracketed seconds head as PointLabel, followed by the source node's
    // text. A camera also gets "_" and its DVR's text.
    QString label = QString::asprintf("[%5d ", seconds) + unit + QStringLiteral("] ") + source.GetItemText(sourceNode);
    if (dragged->kind == NODE_CAMERA)
        label += QStringLiteral("_") + source.GetItemText(source.GetParentItem(sourceNode));

    HTREEITEM rotationNode = nullptr;
    HTREEITEM after = TVI_LAST;
    int pointIndex = 0;
    // Dropped on a rotation, the point takes the lowest free INDEX and is shown last. Dropped on a
    // point, or on a camera under one, it takes that point's order + 1 and is shown right after
    // it.
    if (onto->kind == NODE_ROTATION) {
        rotationNode = target;
        pointIndex = FirstFreePointIndex(onto->index);
    } else {
        HTREEITEM point = PointOf(target);
        if (!point)
            return nullptr;
        rotationNode = tree.GetParentItem(point);
        pointIndex = m_assign->Data(point)->order + 1;
        after = point;
    }
    const int rotation = m_assign->Data(rotationNode)->index;
    tree.Expand(rotationNode, TVE_EXPAND);
    // The nodes of the rows the insert shifts follow them.
    CRotationPointTable held;
    // Checks before inserting whether pointIndex is already taken, because InsertRotationPoint
    // will then shift the rows and the tree must follow.
    const bool shifts = SUCCEEDED(held.Open(rotation, PointStatement(rotation, "WHERE INDEX = ?"), true, DbParams{pointIndex})) &&
                        held.RowCount() > 0;
    held.Close();
    // The row and the new node are built from a copy of the dragged node's data, so the source
    // tree's data is not changed.
    TreeItemData data = *dragged;
    data.order = pointIndex;
    if (!InsertRotationPoint(data, rotation, pointIndex, seconds))
        return nullptr;
    // Example: with points 0, 1, 2, a drop onto point 0 uses pointIndex 1. The rows become 0, 2,
    // 3, and nodes with order 1 and 2 become 2 and 3. The new node is inserted only afterwards, so
    // it keeps order 1.
    if (shifts) {
        for (HTREEITEM node = tree.GetChildItem(rotationNode); node; node = tree.GetNextSiblingItem(node))
            if (TreeItemData* d = m_assign->Data(node); d && d->order >= pointIndex)
                d->order += 1;
    }
    int image = 0, selected = 0;
    source.GetItemImage(sourceNode, image, selected);
    HTREEITEM node = tree.InsertItem(label, image, image, rotationNode, after);
    if (!node)
        return nullptr;
    tree.SetItemData(node, reinterpret_cast<std::uintptr_t>(new TreeItemData(data)));
    // DVR and favourite points are marked as having children so they can be expanded. Camera
    // points are not.
    if (data.kind != NODE_CAMERA)
        tree.SetItemHasChildren(node, true);
    tree.SelectItem(node);
    tree.viewport()->update();
    return node;
}

// ---- Menu and messages ------------------------------------------------------------------

QMenu* CRotationPage::OpenRotationMenu(HTREEITEM node)
{
    const TreeItemData* data = m_assign->Data(node);
    if (!data || !HasMenu(data->kind))
        return nullptr;
    const bool point = IsPointKind(data->kind);
    const bool rotation = data->kind == NODE_ROTATION;
    const bool root = data->kind == NODE_ROTATION_ROOT;
    // "Add Rotation" is always enabled. Edit and Delete Rotation need a rotation node. "Delete
    // View-Point" works on anything except the root. "Dwell Time" needs a point-kind node, which
    // includes a camera under a point.
    return PopupCommandMenu(kMenuId, {
        {kCmdAdd, "Add Rotation", true},
        {kCmdEdit, "Edit Rotation", rotation},
        {kCmdDelete, "Delete Rotation", rotation},
        {0, nullptr, false},
        {kCmdDeletePoints, "Delete View-Point", !root},
        {0, nullptr, false},
        {kCmdDwell, "Dwell Time", point},
    });
}

void CRotationPage::RunCommand(UINT command)
{
    CTreeCtrl& tree = m_assign->Tree();
    // Commands act on the node last right-clicked, and fall back to the selected item when none is
    // stored.
    HTREEITEM current = m_assign->m_current ? m_assign->m_current : tree.GetSelectedItem();
    switch (command) {
    case kCmdAdd: AddRotation(); break;
    case kCmdEdit:
        if (const TreeItemData* d = m_assign->Data(current); d && d->kind == NODE_ROTATION)
            BeginRename(current);
        break;
    case kCmdDelete: DeleteRotationNode(current); break;
    // Point deletion works on the selected item rather than the right-clicked one, because
    // DeleteViewPoints also reads the whole selection.
    case kCmdDeletePoints: DeleteViewPoints(tree.GetSelectedItem()); break;
    case kCmdDwell: ChangeDwellTime(current); break;
    default: break;
    }
}


void CRotationPage::OnRightClick(HTREEITEM node)
{
    // The clicked node is stored before the menu opens, so RunCommand acts on it even when it is
    // not the selection.
    m_assign->m_current = node;
    OpenRotationMenu(node);
}

void CRotationPage::OnEndLabelEdit(HTREEITEM node, const QString& text)
{
    EndRename(node, text);
}
