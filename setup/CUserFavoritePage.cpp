/*
 * Lets favourites be dragged onto users and keeps each user's USERFAV table in the work copy in
 * step with the assignment tree. Drop finds the user node under the drop target and calls
 * AssignFavorite, which copies the favourite's name and image from FAVORITE_TABLE into a new row.
 * The node is copied into the tree only when that row went in. DeleteAssignment hands removals to
 * DeleteFlat, which calls UnassignFavorite once per node; when DeleteFlat passes no node data, -1
 * is passed and the whole table is emptied.
 */
#include "setup/CUserFavoritePage.h"

#include "db/DatabaseLayer.h"
#include "db/DatabaseSchema.h"
#include "db/DbTables.h"
#include "lang/LanguageFile.h"

namespace {

constexpr UINT IDS_DELETE_ALL_FAVORITES = 61382;

}  // namespace

CUserFavoritePage::CUserFavoritePage(QWidget* setupDialog)
    : CUserAssignPage(setupDialog, kTemplateId, TREE_FAVORITES, QRect(14, 40, 280, 470), TREE_USER_FAVORITES, NODE_FAVORITE)
{
    AddLabel(4000, "Favorite", QRect(14, 14, 280, 16));
    AddLabel(4001, "User", QRect(326, 14, 280, 16));
    TranslateDialog(static_cast<int>(kTemplateId), this);
}

CUserFavoritePage::~CUserFavoritePage() = default;

bool CUserFavoritePage::IsDraggable(DWORD kind) const
{
    return kind == NODE_FAVORITE;
}

bool CUserFavoritePage::HasMenu(DWORD kind) const
{
    return kind == NODE_FAVORITE || kind == NODE_USER;
}

bool CUserFavoritePage::AssignFavorite(int userIndex, int favoriteIndex)
{
    CFavoriteTable favorite;
    const QString statement = QStringLiteral("SELECT * FROM %1 WHERE INDEX = ?").arg(QLatin1String(FAVORITE_TABLE));
    LONG count = 0;
    // The favourite must exist, since its name and image are copied into the user's row; a missing
    // favourite adds nothing.
    if (FAILED(favorite.Open(statement, true, DbParams{favoriteIndex})) || FAILED(favorite.CountSelected(count)) || count == 0)
        return false;
    const QString name = FieldText(favorite.m_FavName);
    const QString image = FieldText(favorite.m_FavImg);
    favorite.Close();

    // The lambda is how CanAddRow can create this user's table; when CanAddRow refuses, no row is
    // written and false is returned.
    if (!CanAddRow(UserFavTableName(userIndex), [userIndex](CDbSession& s) { return CreateUserFavTable(s, userIndex); },
                   "FAV_INDEX", favoriteIndex))
        return false;
    CUserFavTable rows;
    if (FAILED(rows.Open(userIndex, QString(), true)))
        return false;
    rows.m_FavIndex = favoriteIndex;
    SetFieldText(rows.m_FavName, name);
    SetFieldText(rows.m_FavImg, image);
    // New rows start at order 0; the order is not worked out from the rows already there.
    rows.m_FavOrder = 0;
    return SUCCEEDED(rows.Insert());
}

void CUserFavoritePage::UnassignFavorite(int userIndex, int favoriteIndex)
{
    const QString table = UserFavTableName(userIndex);
    // -1 empties the user's whole table through a direct session on the work copy rather than a
    // single-row lookup.
    if (favoriteIndex == -1) {
        CDbSession session;
        if (OpenWorkCopy(session)) {
            DeleteRows(session, QStringLiteral("SELECT * FROM %1").arg(table));
            CloseDatabase(session);
        }
        return;
    }
    CUserFavTable rows;
    LONG count = 0;
    // Only a matched row is deleted; with no row for the favourite nothing happens.
    if (SUCCEEDED(rows.Open(userIndex, QStringLiteral("SELECT * FROM %1 WHERE FAV_INDEX = ?").arg(table), true,
                            DbParams{favoriteIndex})) &&
        SUCCEEDED(rows.CountSelected(count)) && count > 0)
        rows.Delete();
}

void CUserFavoritePage::Drop(HTREEITEM sourceNode, HTREEITEM target)
{
    const TreeItemData* data = m_assign->Data(target);
    if (!data)
        return;
    HTREEITEM user = nullptr;
    // A drop on a favourite node counts as a drop on the user above it; any other kind leaves user
    // null, and the drop is ignored.
    if (data->kind == NODE_FAVORITE)
        user = m_assign->Tree().GetParentItem(target);
    else if (data->kind == NODE_USER)
        user = target;
    const TreeItemData* userData = m_assign->Data(user);
    if (!userData || userData->kind != NODE_USER)
        return;
    LoadUser(user);
    // The tree gets the copy only when the row was inserted, so the tree and the table list the
    // same favourites.
    if (AssignFavorite(userData->index, m_source->Data(sourceNode)->favIndex))
        AddCopy(user, sourceNode, CSetupTreePane::ICON_FAVORITE);
}

void CUserFavoritePage::DeleteAssignment(HTREEITEM node)
{
    DeleteFlat(node, NODE_FAVORITE, IDS_DELETE_ALL_FAVORITES,
               [](int userIndex, const TreeItemData* data) { UnassignFavorite(userIndex, data ? data->favIndex : -1); });
}
