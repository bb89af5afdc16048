/*
 * Builds and runs the database tree that setup pages embed. The constructor sets up the icons and
 * the tree control and inserts the roots of the mode. After that, a TVN_ITEMEXPANDING report on a
 * node without children calls LoadChildren, which picks a loader by the node's kind; the loader
 * walks one table with ForEachRow and inserts children through AddNode. AddNode copies each node's
 * record to the heap, and the TVN_DELETEITEM branch frees it and drops the node from m_selection
 * and m_current. Tree reports arrive as WM_NOTIFY in OnMessage and go on to the parent page as
 * UM_SETUPTREE_* messages.
 */
#include "setup/CSetupTreePane.h"

#include "setup/SetupMessages.h"

#include "controls/ControlWindows.h"
#include "controls/SkinResources.h"
#include "controls/VirtualKeys.h"
#include "db/DatabaseSchema.h"
#include "db/DbTables.h"
#include "db/RecordLoaders.h"
#include "lang/LanguageFile.h"
#include "services/AppGlobals.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace {

// String ids of the root labels.
constexpr UINT kDvrRootString = 61343;
constexpr UINT kFavoriteRootString = 61344;
constexpr UINT kRotationRootString = 61345;
constexpr UINT kUserRootString = 61346;

// The MAC text of a DVR registered without its information.
const QString kNoMac = QStringLiteral("000000");

// Runs each(table) for every row that open(table) names; a table that cannot
// be opened gives no rows.
template <class Table, class Open, class Each>
void ForEachRow(Open open, Each each)
{
    Table table;
    if (FAILED(open(table)))
        return;
    // Walks rows until MoveFirst or MoveNext returns anything but S_OK, or until each returns
    // false, which is how a loader stops early.
    for (HRESULT hr = table.MoveFirst(); hr == S_OK; hr = table.MoveNext()) {
        if (!each(table))
            break;
    }
}

// The object field is always null here; every node in this file gets its record from this
// function, and AddNode copies it to the heap.
TreeItemData MakeData(LONG index, LONG favIndex, LONG camera, LONG order, DWORD kind)
{
    TreeItemData data;
    data.index = index;
    data.favIndex = favIndex;
    data.camera = camera;
    data.order = order;
    data.object = nullptr;
    data.kind = kind;
    return data;
}

QString ViewPointLabel(int seconds, const QString& name)
{
    // The seconds are right-aligned in five columns: 30 and "Lobby" give "[   30 sec] Lobby".
    return QString::asprintf("[%5d sec] ", seconds) + name;
}

QString CameraPointLabel(int seconds, int camera, const QString& dvrName)
{
    // %02d pads the channel to two digits: 15 seconds, camera 3 and DVR "Gate" give "[   15 sec]
    // CH-03_Gate".
    return QString::asprintf("[%5d sec] CH-%02d_", seconds, camera) + dvrName;
}

}  // namespace

CSetupTreePane::CSetupTreePane(QWidget* page, int mode) : QWidget(page), m_mode(mode)
{
    m_icons.Create(LoadSkinBitmap(kIconBitmap), kIconSize);
    // The key colour is the tree's background, split into its red, green and blue parts.
    m_icons.SetKeyColor(qRgb(GetRValue(kBackColor), GetGValue(kBackColor), GetBValue(kBackColor)));
    // The tree fills the pane; resizeEvent keeps it filling the pane later.
    m_tree.Create(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, rect(), this, kTreeId);
    m_tree.SetImageList(&m_icons, TVSIL_NORMAL);
    m_tree.SetBkColor(kBackColor);
    m_tree.SetTextColor(kTextColor);
    m_tree.setFont(MakeDialogFont());
    // The roots go in last, once the image list is attached, so their icon indexes refer to loaded
    // images.
    BuildRoots();
}

CSetupTreePane::~CSetupTreePane()
{
    // Every node goes (and frees its record) while the pane still handles
    // the tree's reports.
    m_tree.DeleteAllItems();
    m_tree.SetImageList(nullptr, TVSIL_NORMAL);
}

TreeItemData* CSetupTreePane::Data(HTREEITEM node) const
{
    // A handle the tree no longer knows gives null instead of its item data, and the callers in
    // this file check for null.
    return m_tree.IsItem(node) ? reinterpret_cast<TreeItemData*>(m_tree.GetItemData(node)) : nullptr;
}

HTREEITEM CSetupTreePane::AddNode(HTREEITEM parent, const QString& label, int icon, TreeItemData data, bool expandable)
{
    // A null parent inserts at the root, and every item goes to the end, so children stand in the
    // order their rows are read.
    HTREEITEM node = m_tree.InsertItem(label, icon, icon, parent ? parent : TVI_ROOT, TVI_LAST);
    // On a failed insert no record is allocated and null goes back to the caller.
    if (!node)
        return nullptr;
    // The heap copy belongs to the node until the TVN_DELETEITEM branch frees it.
    m_tree.SetItemData(node, reinterpret_cast<std::uintptr_t>(new TreeItemData(data)));
    if (expandable)
        m_tree.SetItemHasChildren(node, true);
    return node;
}

// ---- Roots and loading -------------------------------------------------------

void CSetupTreePane::BuildRoots()
{
    // Every root gets an all-zero record and an expand button, so its first expansion loads its
    // level.
    const auto root = [this](UINT string, int icon, DWORD kind) {
        AddNode(nullptr, LoadLangString(string), icon, MakeData(0, 0, 0, 0, kind), true);
    };
    // Mode 2 inserts two roots, DVR first; modes 4 to 7 share one user root, and the mode decides
    // later whether users expand.
    switch (m_mode) {
    case TREE_DVRS: root(kDvrRootString, ICON_DVR_ROOT, NODE_DVR_ROOT); break;
    case TREE_FAVORITES: root(kFavoriteRootString, ICON_FAVORITE_MAP, NODE_FAVORITE_ROOT); break;
    case TREE_DVRS_AND_FAVORITES:
        root(kDvrRootString, ICON_DVR_ROOT, NODE_DVR_ROOT);
        root(kFavoriteRootString, ICON_FAVORITE_MAP, NODE_FAVORITE_ROOT);
        break;
    case TREE_ROTATIONS: root(kRotationRootString, ICON_ROTATION_ROOT, NODE_ROTATION_ROOT); break;
    case TREE_USERS:
    case TREE_USER_DVRS:
    case TREE_USER_FAVORITES:
    case TREE_USER_ROTATIONS: root(kUserRootString, ICON_USER_ROOT, NODE_USER_ROOT); break;
    default: break;  // no roots
    }
}

void CSetupTreePane::LoadChildren(HTREEITEM node)
{
    const TreeItemData* record = Data(node);
    if (!record)
        return;
    const TreeItemData data = *record;
    switch (data.kind) {
    case NODE_DVR_ROOT: LoadGroups(node); break;
    case NODE_GROUP: {
        // Groups under a user (mode 5) come with their DVRs.
        const TreeItemData* parent = Data(m_tree.GetParentItem(node));
        // Only a group directly under the DVR root queries its DVRs; a group under a user node
        // gets its DVRs from LoadUserDvrs when it is created.
        if (parent && parent->kind == NODE_DVR_ROOT)
            LoadGroupDvrs(node);
        break;
    }
    case NODE_DVR:
    case NODE_FAVORITE:
        // A favourite record (index -1, favourite index set) loads slots, a DVR record (camera -1)
        // loads cameras. E.g. a favourite view point (-1, fav, -1) takes the first branch, a DVR
        // from LoadGroupDvrs (dvr, -1, -1) the second.
        if (data.index < 0 && data.favIndex >= 0)
            LoadFavoriteSlots(node, data);
        else if (data.camera < 0)
            LoadDvrCameras(node, data);
        break;
    case NODE_FAVORITE_ROOT: LoadFavorites(node); break;
    case NODE_ROTATION_ROOT: LoadRotations(node); break;
    case NODE_ROTATION: LoadViewPoints(node, data); break;
    case NODE_USER_ROOT: LoadUsers(node); break;
    case NODE_USER:
        // Only modes 5 to 7 load anything under a user; in mode 4 users are added without expand
        // buttons.
        if (m_mode == TREE_USER_DVRS)
            LoadUserDvrs(node, data);
        else if (m_mode == TREE_USER_FAVORITES)
            LoadUserFavorites(node, data);
        else if (m_mode == TREE_USER_ROTATIONS)
            LoadUserRotations(node, data);
        break;
    default: break;  // cameras, slots: nothing below
    }
}

void CSetupTreePane::LoadGroups(HTREEITEM root)
{
    // Every DVR row is read and each group name is added once; names match ignoring case and
    // blanks, so "North Wing" and "northwing" share one node labelled as first seen.
    ForEachRow<CDvrTable>([](CDvrTable& t) { return t.Open(QString(), true); },
                          [&](CDvrTable& t) {
                              const QString group = FieldText(t.m_DvrGroup);
                              if (!FindChildByName(group, root))
                                  AddNode(root, group, ICON_GROUP, MakeData(0, 0, 0, 0, NODE_GROUP), true);
                              return true;
                          });
}

void CSetupTreePane::LoadGroupDvrs(HTREEITEM group)
{
    const QString statement = QStringLiteral("SELECT * FROM %1 WHERE DVR_GROUP = ? ORDER BY INDEX ASC").arg(QLatin1String(DVR_TABLE));
    // The group's label is bound in lower case to DVR_GROUP, and rows come ordered by INDEX.
    const QString name = m_tree.GetItemText(group).toLower();
    ForEachRow<CDvrTable>([&](CDvrTable& t) { return t.Open(statement, true, DbParams{name}); },
                          [&](CDvrTable& t) {
                              // A DVR whose MAC text is kNoMac gets its own icon and no expand
                              // button, so its cameras are never loaded.
                              const bool noMac = FieldText(t.m_DvrMac) == kNoMac;
                              AddNode(group, FieldText(t.m_DvrName), noMac ? ICON_DVR_NO_MAC : ICON_DVR,
                                      MakeData(t.m_Index, -1, -1, 0, NODE_DVR), !noMac);
                              return true;
                          });
}

void CSetupTreePane::LoadFavoriteSlots(HTREEITEM favorite, const TreeItemData& data)
{
    LONG position = 0;
    ForEachRow<CFavCameraTable>([&](CFavCameraTable& t) { return t.Open(data.favIndex, QString(), true); },
                                [&](CFavCameraTable& t) {
                                    // position counts every row read, skipped ones too, so order
                                    // is the row's position in the table, not its slot number.
                                    const LONG row = position++;
                                    if (t.m_Index >= kSlotCount)
                                        return true;  // links and sensor points
                                    // An empty slot shows its number counted from 1: INDEX 4 with
                                    // no camera or no DVR shows "5".
                                    const bool empty = t.m_CamId < 0 || t.m_DvrIndex < 0;
                                    AddNode(favorite, empty ? QString::number(t.m_Index + 1) : FieldText(t.m_CamName),
                                            empty ? ICON_EMPTY_SLOT : ICON_CAMERA,
                                            MakeData(data.index, data.favIndex, t.m_CamId, row, NODE_CAMERA), false);
                                    return true;
                                });
}

void CSetupTreePane::LoadDvrCameras(HTREEITEM dvr, const TreeItemData& data)
{
    const QString mac = LoadDvrMac(data.index, true);
    // The DVR's MAC names its camera table; when CameraTableName gives an empty name the DVR gets
    // no children.
    if (CameraTableName(mac).isEmpty())
        return;
    ForEachRow<CCameraTable>([&](CCameraTable& t) { return t.Open(mac, QString(), true); },
                             [&](CCameraTable& t) {
                                 AddNode(dvr, FieldText(t.m_CameraName), ICON_CAMERA,
                                         MakeData(data.index, -1, t.m_Index, 0, NODE_CAMERA), false);
                                 return true;
                             });
}

void CSetupTreePane::LoadFavorites(HTREEITEM root)
{
    ForEachRow<CFavoriteTable>([](CFavoriteTable& t) { return t.Open(QString(), true); },
                               [&](CFavoriteTable& t) {
                                   // A favourite with image text is a map: map icon, camera -1 and
                                   // order 1; others get camera 0 and order 0. Both have index -1,
                                   // so both expand to slots.
                                   const bool map = !FieldText(t.m_FavImg).isEmpty();
                                   AddNode(root, FieldText(t.m_FavName), map ? ICON_FAVORITE_MAP : ICON_FAVORITE,
                                           MakeData(-1, t.m_Index, map ? -1 : 0, map ? 1 : 0, NODE_FAVORITE), true);
                                   return true;
                               });
}

void CSetupTreePane::LoadRotations(HTREEITEM root)
{
    ForEachRow<CRotationTable>([](CRotationTable& t) { return t.Open(QString(), true); },
                               [&](CRotationTable& t) {
                                   AddNode(root, FieldText(t.m_PointName), ICON_ROTATION,
                                           MakeData(t.m_Index, -1, -1, 0, NODE_ROTATION), true);
                                   return true;
                               });
}

void CSetupTreePane::LoadViewPoints(HTREEITEM rotation, const TreeItemData& data)
{
    ForEachRow<CRotationPointTable>(
        [&](CRotationPointTable& t) { return t.Open(data.index, QString(), true); },
        [&](CRotationPointTable& t) {
            // Type 1 adds an expandable DVR point, 2 an expandable favourite point and 3 a camera
            // point; m_DvrFav holds the DVR or favourite index, and the row's INDEX goes into
            // order.
            switch (t.m_Type) {
            case 1:
                AddNode(rotation, ViewPointLabel(t.m_Time, LoadDvrName(t.m_DvrFav, true)), ICON_DVR,
                        MakeData(t.m_DvrFav, -1, -1, t.m_Index, NODE_DVR), true);
                return true;
            case 2:
                AddNode(rotation, ViewPointLabel(t.m_Time, LoadFavoriteName(t.m_DvrFav, true)), ICON_FAVORITE,
                        MakeData(-1, t.m_DvrFav, -1, t.m_Index, NODE_FAVORITE), true);
                return true;
            case 3:
                AddNode(rotation, CameraPointLabel(t.m_Time, t.m_CamId, LoadDvrName(t.m_DvrFav, true)), ICON_CAMERA,
                        MakeData(t.m_DvrFav, -1, t.m_CamId, t.m_Index, NODE_CAMERA), false);
                return true;
            default:
                return false;  // an unknown point ends the list
            }
        });
}

void CSetupTreePane::LoadUsers(HTREEITEM root)
{
    // Users expand only in modes 5 to 7, the modes in which LoadChildren loads something under a
    // user.
    const bool expandable = m_mode >= TREE_USER_DVRS && m_mode <= TREE_USER_ROTATIONS;
    ForEachRow<CUserTable>([](CUserTable& t) { return t.Open(QString(), true); },
                           [&](CUserTable& t) {
                               // Bit 0 of the user level picks the manager icon: level 3 shows a
                               // manager, level 2 a user.
                               AddNode(root, FieldText(t.m_UserId), (t.m_UserLevel & 1) ? ICON_MANAGER : ICON_USER,
                                       MakeData(t.m_Index, -1, -1, 0, NODE_USER), expandable);
                               return true;
                           });
}

void CSetupTreePane::LoadUserDvrs(HTREEITEM user, const TreeItemData& data)
{
    ForEachRow<CUserDvrTable>([&](CUserDvrTable& t) { return t.Open(data.index, QString(), true); },
                              [&](CUserDvrTable& t) {
                                  const int dvr = t.m_DvrIndex;
                                  const QString groupName = LoadDvrGroup(dvr, true);
                                  // A group is created under the user when first needed and reused
                                  // after, so the user's groups stand in the order their first DVR
                                  // is read; group records hold -1 indexes.
                                  HTREEITEM group = FindChildByName(groupName, user);
                                  if (!group)
                                      group = AddNode(user, groupName, ICON_GROUP, MakeData(-1, -1, -1, 0, NODE_GROUP), true);
                                  // Group, MAC and name are each looked up separately by the DVR's
                                  // index.
                                  const bool noMac = LoadDvrMac(dvr, true) == kNoMac;
                                  AddNode(group, LoadDvrName(dvr, true), noMac ? ICON_DVR_NO_MAC : ICON_DVR,
                                          MakeData(dvr, -1, -1, 0, NODE_DVR), false);
                                  return true;
                              });
}

void CSetupTreePane::LoadUserFavorites(HTREEITEM user, const TreeItemData& data)
{
    ForEachRow<CUserFavTable>([&](CUserFavTable& t) { return t.Open(data.index, QString(), true); },
                              [&](CUserFavTable& t) {
                                  // The map test only sets order to 1; the icon is always the
                                  // plain favourite one and the node has no children.
                                  const bool map = !FieldText(t.m_FavImg).isEmpty();
                                  AddNode(user, FieldText(t.m_FavName), ICON_FAVORITE,
                                          MakeData(-1, t.m_FavIndex, -1, map ? 1 : 0, NODE_FAVORITE), false);
                                  return true;
                              });
}

void CSetupTreePane::LoadUserRotations(HTREEITEM user, const TreeItemData& data)
{
    ForEachRow<CUserRotTable>([&](CUserRotTable& t) { return t.Open(data.index, QString(), true); },
                              [&](CUserRotTable& t) {
                                  // Rotations under a user do not expand, so their view points are
                                  // not shown here.
                                  AddNode(user, FieldText(t.m_RotName), ICON_ROTATION,
                                          MakeData(t.m_RotIndex, -1, -1, 0, NODE_ROTATION), false);
                                  return true;
                              });
}

// ---- Names --------------------------------------------------------------------

bool CSetupTreePane::NamesMatch(const QString& a, const QString& b)
{
    const QString la = a.toLower();
    const QString lb = b.toLower();
    // Equal lower-case labels match at once; only then are spaces removed, so "Front Door" matches
    // "frontdoor", while tabs still count.
    if (la == lb)
        return true;
    QString ca = la;
    QString cb = lb;
    ca.remove(QLatin1Char(' '));
    cb.remove(QLatin1Char(' '));
    return ca == cb;
}

HTREEITEM CSetupTreePane::RootOfKind(DWORD kind) const
{
    // Only top-level nodes are scanned, and the first root of the kind wins.
    for (HTREEITEM root = m_tree.GetRootItem(); root; root = m_tree.GetNextSiblingItem(root)) {
        const TreeItemData* data = Data(root);
        if (data && data->kind == kind)
            return root;
    }
    return nullptr;
}

HTREEITEM CSetupTreePane::FindAmong(const QString& name, const std::vector<HTREEITEM>& parents) const
{
    for (HTREEITEM parent : parents) {
        // Parents are searched in the given order, each one's children from the top, and the first
        // match wins.
        for (HTREEITEM child = m_tree.GetChildItem(parent); child; child = m_tree.GetNextSiblingItem(child)) {
            if (NamesMatch(name, m_tree.GetItemText(child)))
                return child;
        }
    }
    return nullptr;
}

HTREEITEM CSetupTreePane::FindChildByName(const QString& name, HTREEITEM parent)
{
    // With no parent the DVR root stands in; a mode without one finds nothing.
    if (!parent)
        parent = RootOfKind(NODE_DVR_ROOT);
    if (!parent)
        return nullptr;
    return FindAmong(name, {parent});
}

HTREEITEM CSetupTreePane::FindItemByName(const QString& name, HTREEITEM parent, int scope)
{
    if (parent)
        return FindAmong(name, {parent});
    std::vector<HTREEITEM> roots;
    // The user scope searches the user root's own children, one level down instead of two.
    if (scope == SCOPE_USERS) {
        if (HTREEITEM users = RootOfKind(NODE_USER_ROOT))
            return FindAmong(name, {users});
        return nullptr;
    }
    if (scope == SCOPE_ALL) {
        for (HTREEITEM root = m_tree.GetRootItem(); root; root = m_tree.GetNextSiblingItem(root))
            roots.push_back(root);
    } else {
        DWORD kind = 0;
        if (scope == SCOPE_DVRS)
            kind = NODE_DVR_ROOT;
        else if (scope == SCOPE_FAVORITES)
            kind = NODE_FAVORITE_ROOT;
        else if (scope == SCOPE_ROTATIONS)
            kind = NODE_ROTATION_ROOT;
        // A scope of no known kind leaves kind 0, so no root is added and the search finds
        // nothing.
        if (HTREEITEM root = kind ? RootOfKind(kind) : nullptr)
            roots.push_back(root);
    }
    // Two levels below the roots.
    std::vector<HTREEITEM> middle;
    // The search reaches grandchildren of the roots (a group's DVRs, a favourite's slots, a
    // rotation's view points), and only those already loaded.
    for (HTREEITEM root : roots) {
        for (HTREEITEM child = m_tree.GetChildItem(root); child; child = m_tree.GetNextSiblingItem(child))
            middle.push_back(child);
    }
    return FindAmong(name, middle);
}

void CSetupTreePane::EnableLabelEdit(bool on)
{
    // ModifyStyle removes the first style and adds the second, so this only toggles
    // TVS_EDITLABELS.
    m_tree.ModifyStyle(on ? 0 : TVS_EDITLABELS, on ? TVS_EDITLABELS : 0);
}

void CSetupTreePane::BeginLabelEdit(HTREEITEM node, int maxLength)
{
    m_tree.setFocus();
    EnableLabelEdit(true);
    m_tree.EditLabel(node, maxLength);
}

// ---- Multi-selection ----------------------------------------------------------

void CSetupTreePane::AddToSelection(HTREEITEM node)
{
    // Handles the tree no longer knows and nodes already listed are ignored, so m_selection never
    // holds one node twice.
    if (!m_tree.IsItem(node) || std::find(m_selection.begin(), m_selection.end(), node) != m_selection.end())
        return;
    m_selection.push_back(node);
    m_tree.SetItemState(node, TVIS_SELECTED, TVIS_SELECTED);
}

void CSetupTreePane::RemoveFromSelection(HTREEITEM node)
{
    // A null node unmarks every listed node in the tree and empties the list.
    if (!node) {
        for (HTREEITEM selected : m_selection)
            m_tree.SetItemState(selected, 0, TVIS_SELECTED);
        m_selection.clear();
        return;
    }
    const auto it = std::find(m_selection.begin(), m_selection.end(), node);
    // A node that is not listed changes nothing.
    if (it == m_selection.end())
        return;
    m_selection.erase(it);
    m_tree.SetItemState(node, 0, TVIS_SELECTED);
}

HTREEITEM CSetupTreePane::SelectedAtEdge(bool top) const
{
    // The first node of the list wins a tie.
    HTREEITEM best = nullptr;
    int bestTop = 0;
    for (HTREEITEM node : m_selection) {
        QRect r;
        // Positions come from item rectangles, so edges follow the order on screen, not the order
        // of m_selection.
        m_tree.GetItemRect(node, &r, FALSE);
        if (!best || (top ? r.top() < bestTop : r.top() > bestTop)) {
            best = node;
            bestTop = r.top();
        }
    }
    return best;
}

HTREEITEM CSetupTreePane::TopSelected() const
{
    return SelectedAtEdge(true);
}

HTREEITEM CSetupTreePane::BottomSelected() const
{
    return SelectedAtEdge(false);
}

DWORD CSetupTreePane::JudgedKind(HTREEITEM node) const
{
    // With m_useParentKind a node is judged by its parent's kind, e.g. a camera under a DVR counts
    // as a DVR; a root has no parent and is judged by its own kind.
    if (m_useParentKind) {
        if (HTREEITEM parent = m_tree.GetParentItem(node)) {
            const TreeItemData* data = Data(parent);
            return data ? data->kind : 0;
        }
    }
    const TreeItemData* data = Data(node);
    return data ? data->kind : 0;
}

void CSetupTreePane::MultiSelectClick(HTREEITEM node, bool ctrl, bool shift)
{
    if (!m_tree.IsItem(node))
        return;
    // A click on a node of any other kind clears the multi-selection and returns before the tree
    // selects that node.
    if (JudgedKind(node) != m_multiKind) {
        RemoveFromSelection(nullptr);
        return;
    }
    if (ctrl) {
        // Ctrl toggles the node by the tree's own selected state.
        if (m_tree.GetItemState(node, TVIS_SELECTED))
            RemoveFromSelection(node);
        else
            AddToSelection(node);
    } else if (shift && !m_selection.empty() && m_tree.GetParentItem(m_selection.back()) == m_tree.GetParentItem(node)) {
        HTREEITEM last = m_selection.back();
        QRect lastRect, nodeRect;
        m_tree.GetItemRect(last, &lastRect, FALSE);
        m_tree.GetItemRect(node, &nodeRect, FALSE);
        // The range runs down the siblings from whichever node is shown higher: last at top 40 and
        // the clicked node at top 0 start at the clicked node and stop at last.
        HTREEITEM start = lastRect.top() <= nodeRect.top() ? last : node;
        HTREEITEM end = start == last ? node : last;
        for (HTREEITEM at = start; at; at = m_tree.GetNextSiblingItem(at)) {
            AddToSelection(at);
            if (at == end)
                break;
        }
    } else {
        RemoveFromSelection(nullptr);
        AddToSelection(node);
    }
    // Every click that passed the kind test leaves the clicked node as the tree's selection.
    m_tree.SelectItem(node);
}

// ---- Notifications ------------------------------------------------------------

LRESULT CSetupTreePane::ToPage(UINT msg, WPARAM wParam)
{
    // The page is the pane's parent widget, and lParam carries the pane's own handle.
    return ::SendMessage(HwndOf(parentWidget()), msg, wParam, static_cast<LPARAM>(GetSafeHwnd()));
}

LRESULT CSetupTreePane::OnMessage(UINT msg, WPARAM, LPARAM lParam)
{
    // Only WM_NOTIFY with a header pointer is handled; anything else returns 0.
    if (msg == WM_NOTIFY && lParam)
        return OnTreeNotify(*reinterpret_cast<NotifyHeader*>(lParam));
    return 0;
}

LRESULT CSetupTreePane::OnTreeNotify(NotifyHeader& header)
{
    // Reports from any window but the tree are ignored.
    if (header.hwndFrom != m_tree.GetSafeHwnd())
        return 0;
    // The position of the last message, mapped into the tree's viewport, serves the hit tests of
    // both clicks.
    const QPoint pointer = m_tree.viewport()->mapFromGlobal(m_tree.GetLastMessagePos());
    switch (header.code) {
    case NM_CLICK:
        // Plain clicks matter only while multi-selection is on.
        if (m_multiSelect) {
            if (HTREEITEM node = m_tree.HitTest(pointer)) {
                const Qt::KeyboardModifiers keys = QGuiApplication::keyboardModifiers();
                MultiSelectClick(node, keys & Qt::ControlModifier, keys & Qt::ShiftModifier);
            }
        }
        return 0;
    case NM_RCLICK:
        if (HTREEITEM node = m_tree.HitTest(pointer)) {
            // The right-clicked node becomes the selection before the page receives its handle.
            m_tree.SelectItem(node);
            if (m_tree.IsItem(node))
                ToPage(UM_SETUPTREE_RCLICK, reinterpret_cast<WPARAM>(node));
        }
        return 0;
    case TVN_SELCHANGING: {
        if (!m_multiSelect)
            return 0;
        const auto& nm = reinterpret_cast<NMTREEVIEW&>(header);
        HTREEITEM node = nm.itemNew.hItem;
        if (!node)
            return 0;
        if (m_useParentKind && !m_tree.GetParentItem(node))
            return 0;
        // Returning 1 refuses the change: while more than one node is selected, a node of the
        // judged kind cannot replace the selection. With m_useParentKind, a root can always be
        // selected.
        return JudgedKind(node) == m_multiKind && m_selection.size() > 1 ? 1 : 0;
    }
    case TVN_SELCHANGED: {
        const auto& nm = reinterpret_cast<NMTREEVIEW&>(header);
        // m_current follows every change, to null as well, but the page hears only of real nodes.
        m_current = nm.itemNew.hItem;
        if (m_current)
            ToPage(UM_SETUPTREE_SELCHANGED, reinterpret_cast<WPARAM>(m_current));
        return 0;
    }
    case TVN_ITEMEXPANDING: {
        const auto& nm = reinterpret_cast<NMTREEVIEW&>(header);
        // A node that already has children is never reloaded, while a node whose table gave no
        // rows is queried again on each expansion.
        if (m_tree.IsItem(nm.itemNew.hItem) && !m_tree.GetChildItem(nm.itemNew.hItem))
            LoadChildren(nm.itemNew.hItem);
        return 0;
    }
    case TVN_BEGINLABELEDIT:
        return 0;
    case TVN_ENDLABELEDIT:
        // The tree keeps its label; the page sets the new one when it takes it.
        ToPage(UM_SETUPTREE_ENDLABELEDIT, reinterpret_cast<WPARAM>(&header));
        return 0;
    case TVN_BEGINDRAG: {
        const auto& nm = reinterpret_cast<NMTREEVIEW&>(header);
        const TreeItemData* data = Data(nm.itemNew.hItem);
        // Drags start from anything but the DVR and favourite roots, so the rotation and user
        // roots can still be dragged.
        if (data && data->kind != NODE_DVR_ROOT && data->kind != NODE_FAVORITE_ROOT)
            ToPage(UM_SETUPTREE_BEGINDRAG, reinterpret_cast<WPARAM>(nm.itemNew.hItem));
        return 0;
    }
    case TVN_KEYDOWN:
        // Only the key's virtual-key code goes to the page.
        ToPage(UM_SETUPTREE_KEYDOWN, reinterpret_cast<NMTVKEYDOWN&>(header).wVKey);
        return 0;
    case TVN_DELETEITEM: {
        const auto& nm = reinterpret_cast<NMTREEVIEW&>(header);
        HTREEITEM node = nm.itemOld.hItem;
        // The record comes from the report's old lParam; the item data is zeroed afterwards, so
        // Data on this node gives null.
        delete reinterpret_cast<TreeItemData*>(nm.itemOld.lParam);
        m_tree.SetItemData(node, 0);
        // Nothing keeps a handle of a node that is gone.
        m_selection.erase(std::remove(m_selection.begin(), m_selection.end(), node), m_selection.end());
        if (m_current == node)
            m_current = nullptr;
        return 0;
    }
    default:
        return 0;
    }
}

void CSetupTreePane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The tree is resized with the pane so it always fills it.
    m_tree.setGeometry(rect());
}

void CSetupTreePane::keyPressEvent(QKeyEvent* event)
{
    // Enter and Esc never reach the page's dialog handling.
    if (IsEnterOrEscape(event->key())) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
