/*
 * Implements the page where rotation nodes are dragged from the source tree onto users in the
 * assignment tree. A drop resolves its target to a user node and loads that user. AssignRotation
 * then checks the node kinds, and AssignRotationIndex reads the rotation's point name from
 * ROTATION_TABLE and inserts a row into the user's rotation table once CanAddRow allows it. A copy
 * of the source node is added under the user only when that insert succeeds. Deleting goes through
 * DeleteFlat, which calls UnassignRotation with the node's index, or -1 to remove every row.
 */
#include "setup/CUserRotationPage.h"

#include "db/DatabaseLayer.h"
#include "db/DatabaseSchema.h"
#include "db/DbTables.h"
#include "lang/LanguageFile.h"

namespace {

constexpr UINT IDS_DELETE_ALL_ROTATIONS = 61383;

}  // namespace

CUserRotationPage::CUserRotationPage(QWidget* setupDialog)
    : CUserAssignPage(setupDialog, kTemplateId, TREE_ROTATIONS, QRect(14, 40, 280, 470), TREE_USER_ROTATIONS, NODE_ROTATION)
{
    AddLabel(4000, "Rotation", QRect(14, 14, 280, 16));
    AddLabel(4001, "User", QRect(326, 14, 280, 16));
    TranslateDialog(static_cast<int>(kTemplateId), this);
}

CUserRotationPage::~CUserRotationPage() = default;

bool CUserRotationPage::IsDraggable(DWORD kind) const
{
    return kind == NODE_ROTATION;
}

bool CUserRotationPage::HasMenu(DWORD kind) const
{
    return kind == NODE_ROTATION || kind == NODE_USER;
}

bool CUserRotationPage::AssignRotation(HTREEITEM userNode, HTREEITEM rotationNode)
{
    const TreeItemData* user = m_assign->Data(userNode);
    const TreeItemData* rotation = m_source->Data(rotationNode);
    // Null data or a node of the wrong kind on either side gives false, so dropping a
    // non-rotation, or dropping onto a non-user, adds nothing.
    if (!user || !rotation || user->kind != NODE_USER || rotation->kind != NODE_ROTATION)
        return false;
    return AssignRotationIndex(user->index, rotation->index);
}

bool CUserRotationPage::AssignRotationIndex(int userIndex, int rotationIndex)
{
    CRotationTable rotation;
    const QString statement = QStringLiteral("SELECT * FROM %1 WHERE INDEX = ?").arg(QLatin1String(ROTATION_TABLE));
    LONG count = 0;
    // A rotation index with no row in ROTATION_TABLE gives false before the user's table is
    // touched.
    if (FAILED(rotation.Open(statement, true, DbParams{rotationIndex})) || FAILED(rotation.CountSelected(count)) || count == 0)
        return false;
    const QString name = FieldText(rotation.m_PointName);
    // The name is read before Close because the user's row stores it alongside the rotation index.
    rotation.Close();

    // CanAddRow receives the lambda that creates this user's table; a false result means no row is
    // inserted.
    if (!CanAddRow(UserRotTableName(userIndex), [userIndex](CDbSession& s) { return CreateUserRotTable(s, userIndex); },
                   "ROT_INDEX", rotationIndex))
        return false;
    CUserRotTable rows;
    if (FAILED(rows.Open(userIndex, QString(), true)))
        return false;
    rows.m_RotIndex = rotationIndex;
    SetFieldText(rows.m_RotName, name);
    return SUCCEEDED(rows.Insert());
}

void CUserRotationPage::UnassignRotation(int userIndex, int rotationIndex)
{
    const QString table = UserRotTableName(userIndex);
    CDbSession session;
    if (!OpenWorkCopy(session))
        return;
    // -1 stands for every rotation of the user; DeleteAssignment passes it when the node carries
    // no data.
    if (rotationIndex == -1)
        DeleteRows(session, QStringLiteral("SELECT * FROM %1").arg(table));
    else
        DeleteRows(session, QStringLiteral("SELECT * FROM %1 WHERE ROT_INDEX = ?").arg(table), DbParams{rotationIndex});
    CloseDatabase(session);
}

void CUserRotationPage::Drop(HTREEITEM sourceNode, HTREEITEM target)
{
    const TreeItemData* data = m_assign->Data(target);
    if (!data)
        return;
    HTREEITEM user = nullptr;
    switch (data->kind) {
    case NODE_USER: user = target; break;
    // Dropping onto an assigned rotation means its parent user; dropping onto a DVR, favorite or
    // camera node lets UserAbove find the user above it.
    case NODE_ROTATION: user = m_assign->Tree().GetParentItem(target); break;
    case NODE_DVR:
    case NODE_FAVORITE:
    case NODE_CAMERA: user = UserAbove(target); break;
    default: return;
    }
    const TreeItemData* userData = m_assign->Data(user);
    // Whatever node was resolved must be a user node, otherwise the drop is ignored.
    if (!userData || userData->kind != NODE_USER)
        return;
    LoadUser(user);
    if (AssignRotation(user, sourceNode))
        AddCopy(user, sourceNode, ImageOf(m_source, sourceNode));
}

void CUserRotationPage::DeleteAssignment(HTREEITEM node)
{
    DeleteFlat(node, NODE_ROTATION, IDS_DELETE_ALL_ROTATIONS,
               [](int userIndex, const TreeItemData* data) { UnassignRotation(userIndex, data ? data->index : -1); });
}
