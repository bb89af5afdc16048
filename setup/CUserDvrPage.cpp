/*
 * DVR page of the user assignment base: the source pane lists DVR groups and their DVRs, with an
 * information list below showing the selected DVR's properties. Dropping a DVR or a whole group
 * onto a user adds rows to that user's DVR table and copies the DVR under a group node of the same
 * name beneath the user. Rows are refused when the DVR index is already there or another row has
 * the same MAC. Deletes remove one DVR, the selected DVRs, a group's DVRs or all of a user's rows,
 * and the tree nodes with them.
 */
#include "setup/CUserDvrPage.h"

#include "setup/PropertyRows.h"

#include "db/DatabaseLayer.h"
#include "db/DatabaseSchema.h"
#include "db/DbTables.h"
#include "db/RecordLoaders.h"
#include "lang/LanguageFile.h"
#include "platform/CPrompt.h"
#include "services/AppGlobals.h"

namespace {

// Language string ids for the messages, questions and list texts of this page.
constexpr UINT IDS_DUPLICATED = 61204;
constexpr UINT IDS_DELETE_ALL_DVRS = 61381;
constexpr UINT IDS_NAME_COLUMN = 61268;
constexpr UINT IDS_PROPERTY_COLUMN = 61269;
constexpr UINT IDS_YES = 61288;
constexpr UINT IDS_NO = 61289;

const QString kNoMac = QStringLiteral("000000");

}  // namespace

CUserDvrPage::CUserDvrPage(QWidget* setupDialog)
    : CUserAssignPage(setupDialog, kTemplateId, TREE_DVRS, QRect(14, 40, 280, 240), TREE_USER_DVRS, NODE_DVR)
{
    AddLabel(4000, "DVR Group / DVR / Camera", QRect(14, 14, 280, 16));
    AddLabel(4001, "Information", QRect(14, 286, 280, 16));
    AddLabel(4003, "User", QRect(326, 14, 280, 16));
    m_info.Create(QRect(14, 310, 280, 240), this, kInfoListId);
    m_info.setFont(MakeDialogFont());
    m_info.InsertColumn(0, LoadLangString(IDS_NAME_COLUMN), LVCFMT_LEFT, 120);
    // The property column takes the list width left after the 120-wide name column and a 10-pixel
    // margin.
    m_info.InsertColumn(1, LoadLangString(IDS_PROPERTY_COLUMN), LVCFMT_LEFT, m_info.width() - 130);
    // Translation runs after the labels and columns exist so their texts are replaced too.
    TranslateDialog(static_cast<int>(kTemplateId), this);
}

CUserDvrPage::~CUserDvrPage() = default;

bool CUserDvrPage::IsDraggable(DWORD kind) const
{
    return kind == NODE_GROUP || kind == NODE_DVR;
}

bool CUserDvrPage::HasMenu(DWORD kind) const
{
    // DVR, group and user nodes of the assignment tree each have a delete path in
    // DeleteAssignment.
    return kind == NODE_DVR || kind == NODE_GROUP || kind == NODE_USER;
}

void CUserDvrPage::OnSelChanged(CSetupTreePane* pane, HTREEITEM node)
{
    // Only the source pane is followed here; selections in the assignment pane are not recorded.
    if (pane != m_source)
        return;
    m_sourceCurrent = node;
    ShowDvrInfo(node);
}

// ---- Rows ---------------------------------------------------------------------

int CUserDvrPage::AssignDvr(int userIndex, int dvrIndex)
{
    const QString mac = LoadDvrMac(dvrIndex, true);
    const QString table = UserDvrTableName(userIndex);
    // Returns 0, with no message, when the table cannot be made or already holds this DVR index.
    if (!CanAddRow(table, [userIndex](CDbSession& s) { return CreateUserDvrTable(s, userIndex); }, "DVR_INDEX", dvrIndex))
        return 0;
    // The duplicate-MAC check is skipped when the MAC equals kNoMac.
    if (mac != kNoMac) {
        CDbSession session;
        LONG count = 0;
        if (OpenWorkCopy(session)) {
            CountRows(session, QStringLiteral("SELECT * FROM %1 WHERE DVR_MAC = ?").arg(table), count, DbParams{mac});
            CloseDatabase(session);
        }
        if (count > 0)
            return -1;
    }
    CUserDvrTable rows;
    if (FAILED(rows.Open(userIndex, QString(), true)))
        return 0;
    rows.m_DvrIndex = dvrIndex;
    SetFieldText(rows.m_DvrMac, mac);
    // New rows always get order 0.
    rows.m_DvrOrder = 0;
    return SUCCEEDED(rows.Insert()) ? 1 : 0;
}

void CUserDvrPage::UnassignDvr(int userIndex, int dvrIndex)
{
    CUserDvrTable rows;
    const QString statement = QStringLiteral("SELECT * FROM %1 WHERE DVR_INDEX = ?").arg(UserDvrTableName(userIndex));
    LONG count = 0;
    // The delete runs only when the select found at least one row for this DVR index.
    if (SUCCEEDED(rows.Open(userIndex, statement, true, DbParams{dvrIndex})) && SUCCEEDED(rows.CountSelected(count)) && count > 0)
        rows.Delete();
}

// ---- Information list ---------------------------------------------------------

void CUserDvrPage::ShowDvrInfo(HTREEITEM node)
{
    // Cleared on every selection, so groups and other nodes leave the list empty.
    m_info.DeleteAllItems();
    const TreeItemData* data = m_source->Data(node);
    if (data && data->kind == NODE_DVR)
        FillDvrInfo(m_info, data->index);
}

void CUserDvrPage::FillDvrInfo(CPropertyListCtrl& list, int dvrIndex)
{
    CDvrTable dvr;
    const QString statement = QStringLiteral("SELECT * FROM %1 WHERE INDEX = ?").arg(QLatin1String(DVR_TABLE));
    LONG count = 0;
    // When no DVR row has this index, the list stays as it is.
    if (FAILED(dvr.Open(statement, true, DbParams{dvrIndex})) || FAILED(dvr.CountSelected(count)) || count == 0)
        return;
    AppendPropertyRows(list, {
        {61271, FieldText(dvr.m_DvrName), 0},
        {61272, FieldText(dvr.m_DvrGroup), 0},
        {61273, FieldText(dvr.m_DvrAddr), 0},
        {61274, FieldText(dvr.m_DvrMac), kPropertyMac},
        {61275, FieldText(dvr.m_LoginId), 0},
        {61276, FieldText(dvr.m_LoginPwd), kPropertyPassword},
        {61277, QString::number(dvr.m_DvrPort), 0},
        {61278, LoadLangString((dvr.m_DvrConfig & 1) ? IDS_YES : IDS_NO), 0},
        {61279, FieldText(dvr.m_DvrDesc), 0},
    });
}

// ---- Drop ---------------------------------------------------------------------

bool CUserDvrPage::AssignNode(HTREEITEM dvrNode, int userIndex, HTREEITEM group)
{
    const TreeItemData* data = m_source->Data(dvrNode);
    // Group nodes and other kinds are not assigned one by one here.
    if (!data || data->kind != NODE_DVR)
        return false;
    const int result = AssignDvr(userIndex, data->index);
    // True only when the row was inserted and the tree copy was made.
    if (result == 1)
        return AddCopy(group, dvrNode, ImageOf(m_source, dvrNode)) != nullptr;
    if (result == -1) {
        CPrompt::MessageBox(this,
                            QStringLiteral("%1\r\n\r\n%2").arg(LoadLangString(IDS_DUPLICATED), m_source->Tree().GetItemText(dvrNode)),
                            Caption(), MB_OK | MB_ICONERROR);
    }
    return false;
}

void CUserDvrPage::Drop(HTREEITEM sourceNode, HTREEITEM target)
{
    CTreeCtrl& tree = m_assign->Tree();
    CTreeCtrl& source = m_source->Tree();
    const TreeItemData* targetData = m_assign->Data(target);
    if (!targetData)
        return;
    HTREEITEM user = nullptr;
    // A target DVR lies under group under user, so its grandparent is the user; a group's parent
    // is the user.
    if (targetData->kind == NODE_DVR)
        user = tree.GetParentItem(tree.GetParentItem(target));
    else if (targetData->kind == NODE_GROUP)
        user = tree.GetParentItem(target);
    else if (targetData->kind == NODE_USER)
        user = target;
    const TreeItemData* userData = m_assign->Data(user);
    // Drops onto anything that does not lead to a user node do nothing.
    if (!userData || userData->kind != NODE_USER)
        return;
    const int userIndex = userData->index;
    LoadUser(user);

    // Not null, because DropOn checked the source record before calling Drop.
    const TreeItemData* dragged = m_source->Data(sourceNode);
    const bool isGroup = dragged->kind == NODE_GROUP;
    // Assigned DVRs are grouped by the source group's text: the dragged group itself, or the
    // parent of a dragged DVR.
    const QString groupName = source.GetItemText(isGroup ? sourceNode : source.GetParentItem(sourceNode));
    HTREEITEM group = m_assign->FindChildByName(groupName, user);
    if (!group) {
        group = tree.InsertItem(groupName, CSetupTreePane::ICON_GROUP, CSetupTreePane::ICON_GROUP, user, TVI_LAST);
        if (!group)
            return;
        auto* record = new TreeItemData;
        // The new group record gets only its kind set.
        record->kind = NODE_GROUP;
        tree.SetItemData(group, reinterpret_cast<std::uintptr_t>(record));
        tree.Expand(user, TVE_EXPAND);
    }

    if (isGroup) {
        // A group whose DVRs were never loaded is filled first, so dropping a collapsed group
        // still assigns its DVRs.
        if (!source.GetChildItem(sourceNode))
            m_source->LoadChildren(sourceNode);
        for (HTREEITEM dvr = source.GetChildItem(sourceNode); dvr; dvr = source.GetNextSiblingItem(dvr))
            AssignNode(dvr, userIndex, group);
        tree.SelectItem(group);
    } else {
        AssignNode(sourceNode, userIndex, group);
    }
    // A group left empty, for example when every DVR was already assigned, is removed again.
    if (!tree.GetChildItem(group))
        tree.DeleteItem(group);
}

// ---- Delete -------------------------------------------------------------------

void CUserDvrPage::RemoveDvrNode(HTREEITEM node)
{
    CTreeCtrl& tree = m_assign->Tree();
    const TreeItemData* data = m_assign->Data(node);
    HTREEITEM group = tree.GetParentItem(node);
    // The user is the group's parent, two levels above the DVR node.
    const TreeItemData* user = m_assign->Data(tree.GetParentItem(group));
    if (!data || !user)
        return;
    UnassignDvr(user->index, data->index);
    tree.DeleteItem(node);
    // The group goes too once its last DVR is removed.
    if (group && !tree.GetChildItem(group))
        tree.DeleteItem(group);
}

void CUserDvrPage::DeleteAssignment(HTREEITEM node)
{
    CTreeCtrl& tree = m_assign->Tree();
    const TreeItemData* data = m_assign->Data(node);
    if (!data)
        return;
    switch (data->kind) {
    case NODE_DVR: {
        if (!AskDelete(node))
            return;
        RemoveNodes(node, [this](HTREEITEM each) { RemoveDvrNode(each); });
        return;
    }
    case NODE_GROUP: {
        // A group node goes on its own, whatever else is selected.
        m_assign->RemoveFromSelection(nullptr);
        if (!AskDelete(node))
            return;
        const TreeItemData* user = m_assign->Data(tree.GetParentItem(node));
        if (!user)
            return;
        for (HTREEITEM dvr = tree.GetChildItem(node); dvr; dvr = tree.GetNextSiblingItem(dvr)) {
            if (const TreeItemData* d = m_assign->Data(dvr))
                UnassignDvr(user->index, d->index);
        }
        // Deleting the group node also removes its DVR children from the tree.
        tree.DeleteItem(node);
        return;
    }
    case NODE_USER: {
        if (!AskDeleteAll(IDS_DELETE_ALL_DVRS, node))
            return;
        CDbSession session;
        if (OpenWorkCopy(session)) {
            // Every row of the user's DVR table is deleted, whatever the tree currently shows.
            DeleteRows(session, QStringLiteral("SELECT * FROM %1").arg(UserDvrTableName(data->index)));
            CloseDatabase(session);
        }
        DeleteChildren(tree, node);
        return;
    }
    default:
        return;
    }
}
