// The setup tree pane against a real work copy: the nodes each kind loads,
// name matching, the multi-selection rules and what reaches the page.
#include "setup/CSetupTreePane.h"
#include "setup/SetupMessages.h"

#include "controls/VirtualKeys.h"

#include "SetupTestSupport.h"

#include <QtTest/QTest>

namespace {

// Every test starts from the filled installation, built or restored in SetUp.
class SetupTreePaneTest : public SetupTest {
protected:
    void SetUp() override
    {
        SetupTest::SetUp();
        FillInstallation();
    }

    // A snapshot of one node: label, normal image, the fields of its item data, and whether the
    // tree shows it as expandable.
    struct Node {
        QString label;
        int icon;
        LONG index, favIndex, camera, order;
        DWORD kind;
        bool expandable;
    };

    static Node Describe(CSetupTreePane& pane, HTREEITEM node)
    {
        // The item data is used without a null check, so only nodes that carry data may be
        // described.
        const TreeItemData* d = pane.Data(node);
        int image = -1, selected = -1;
        // Both images are read, but only the normal one is kept.
        pane.Tree().GetItemImage(node, image, selected);
        return {pane.Tree().GetItemText(node), image, d->index, d->favIndex, d->camera, d->order, d->kind,
                pane.Tree().ItemHasChildren(node)};
    }

    // Direct children only, in tree order; TVI_ROOT gives the top-level nodes.
    static std::vector<HTREEITEM> Children(CSetupTreePane& pane, HTREEITEM parent)
    {
        std::vector<HTREEITEM> nodes;
        for (HTREEITEM c = pane.Tree().GetChildItem(parent); c; c = pane.Tree().GetNextSiblingItem(c))
            nodes.push_back(c);
        return nodes;
    }

    static QStringList Labels(CSetupTreePane& pane, HTREEITEM parent)
    {
        QStringList labels;
        for (HTREEITEM c : Children(pane, parent))
            labels << pane.Tree().GetItemText(c);
        return labels;
    }

    // Expands a node as the user does, loading its children.
    static void Open(CSetupTreePane& pane, HTREEITEM node) { pane.Tree().Expand(node, TVE_EXPAND); }

    // Parts of the tests below; each test program run pays for its keyed
    // fixture once, so related parts share one test.
    void EachModeBuildsItsRoots();
    void DvrTreeLoadsGroupsDvrsAndCameras();
    void FavouriteTreeLoadsSlotsOnly();
    void RotationStopsAtAnUnknownViewPoint();
    void UserModesListEachUsersAssignments();
    void NamesMatchWithoutRegardToCaseAndBlanks();
    void MultiSelectionRules();
    void ParentKindJudgesViewPointsOfOneRotation();

    // The parent and message target of every pane built here. Its messages accumulate across the
    // parts of one test, so counts are compared with earlier counts.
    RecordingPage m_page;
};

void SetupTreePaneTest::EachModeBuildsItsRoots()
{
    // Expected root kinds for modes 0 to 8, indexed by mode: mode 2 has both a DVR and a favourite
    // root, modes 4 to 7 a user root, and mode 8 none.
    const std::vector<std::vector<DWORD>> roots = {
        {NODE_DVR_ROOT}, {NODE_FAVORITE_ROOT}, {NODE_DVR_ROOT, NODE_FAVORITE_ROOT}, {NODE_ROTATION_ROOT},
        {NODE_USER_ROOT}, {NODE_USER_ROOT}, {NODE_USER_ROOT}, {NODE_USER_ROOT}, {}};
    for (int mode = 0; mode < static_cast<int>(roots.size()); ++mode) {
        // Each pane is destroyed at the end of its own iteration.
        CSetupTreePane pane(&m_page, mode);
        std::vector<DWORD> kinds;
        for (HTREEITEM r : Children(pane, TVI_ROOT)) {
            kinds.push_back(pane.Data(r)->kind);
            // Every root must report children and carry index 0.
            EXPECT_TRUE(pane.Tree().ItemHasChildren(r));
            EXPECT_EQ(pane.Data(r)->index, 0);
        }
        EXPECT_EQ(kinds, roots[mode]) << "mode " << mode;
    }
    CSetupTreePane both(&m_page, TREE_DVRS_AND_FAVORITES);
    EXPECT_EQ(Labels(both, TVI_ROOT), (QStringList{"DVR", "FAV"}));
    // The first root reports children, yet has none until it is expanded.
    EXPECT_EQ(both.Tree().GetChildItem(both.Tree().GetRootItem()), nullptr) << "nothing loads before expansion";
}

void SetupTreePaneTest::DvrTreeLoadsGroupsDvrsAndCameras()
{
    CSetupTreePane pane(&m_page, TREE_DVRS);
    HTREEITEM root = pane.Tree().GetRootItem();
    // Expanding the root loads groups from the DVR group texts of the work copy.
    Open(pane, root);
    // "building a" joins "Building A": groups match without regard to case.
    ASSERT_EQ(Labels(pane, root), (QStringList{"Building A", "Outdoor"}));
    // Index 0 is "Building A", which holds both Lobby and Gate.
    HTREEITEM group = Children(pane, root)[0];
    EXPECT_EQ(Describe(pane, group).kind, NODE_GROUP);
    EXPECT_EQ(Describe(pane, group).icon, CSetupTreePane::ICON_GROUP);

    Open(pane, group);
    const auto dvrs = Children(pane, group);
    ASSERT_EQ(dvrs.size(), 2u);
    const Node lobby = Describe(pane, dvrs[0]);
    EXPECT_EQ(lobby.label, "Lobby");
    EXPECT_EQ(lobby.icon, CSetupTreePane::ICON_DVR);
    // Lobby is DVR 0, with no favourite (-1), no camera (-1) and order 0.
    EXPECT_EQ(std::tie(lobby.index, lobby.favIndex, lobby.camera, lobby.order), std::make_tuple(0, -1, -1, 0));
    EXPECT_TRUE(lobby.expandable);
    const Node gate = Describe(pane, dvrs[1]);
    // Gate's fixture MAC is "000000"; it gets the no-MAC icon and shows no children.
    EXPECT_EQ(gate.icon, CSetupTreePane::ICON_DVR_NO_MAC);
    EXPECT_FALSE(gate.expandable) << "a DVR without its MAC text cannot be expanded";

    Open(pane, dvrs[0]);
    ASSERT_EQ(Labels(pane, dvrs[0]), (QStringList{"Cam 1", "Cam 2"}));
    const Node cam = Describe(pane, Children(pane, dvrs[0])[1]);
    // The second camera carries its DVR's index 0 and camera 1.
    EXPECT_EQ(std::tie(cam.index, cam.favIndex, cam.camera, cam.kind), std::make_tuple(0, -1, 1, DWORD(NODE_CAMERA)));
    EXPECT_FALSE(cam.expandable);

    // Expanding again loads nothing twice.
    pane.Tree().Expand(dvrs[0], TVE_COLLAPSE);
    Open(pane, dvrs[0]);
    EXPECT_EQ(Children(pane, dvrs[0]).size(), 2u);
}

void SetupTreePaneTest::FavouriteTreeLoadsSlotsOnly()
{
    CSetupTreePane pane(&m_page, TREE_FAVORITES);
    HTREEITEM root = pane.Tree().GetRootItem();
    Open(pane, root);
    const auto favs = Children(pane, root);
    ASSERT_EQ(favs.size(), 2u);
    const Node map = Describe(pane, favs[0]);
    const Node plain = Describe(pane, favs[1]);
    // Entrance, which has an image, gets icon 3 and order 1. Parking, with an empty image, gets
    // icon 4, order 0 and camera 0. Both have index -1, and their favIndex follows their row.
    EXPECT_EQ(std::tie(map.icon, map.index, map.favIndex, map.camera, map.order), std::make_tuple(3, -1, 0, -1, 1));
    EXPECT_EQ(std::tie(plain.icon, plain.index, plain.favIndex, plain.camera, plain.order), std::make_tuple(4, -1, 1, 0, 0));

    Open(pane, favs[0]);
    const auto slotNodes = Children(pane, favs[0]);
    // Of the 28 rows in favourite 0's table, only indexes 0 to 24 become nodes; 100, 101 and 200
    // are left out.
    ASSERT_EQ(slotNodes.size(), 25u) << "links and sensor points are no slotNodes";
    const Node empty = Describe(pane, slotNodes[6]);
    // Slot labels count from 1: slot 6, whose camera is -1, shows "7" and the empty-slot icon.
    EXPECT_EQ(empty.label, "7");
    EXPECT_EQ(empty.icon, CSetupTreePane::ICON_EMPTY_SLOT);
    const Node slot = Describe(pane, slotNodes[3]);
    EXPECT_EQ(slot.label, "Slot cam 3");
    // Slot 3 keeps its stored name, camera 3 % 2 = 1 and order 3, its slot number.
    EXPECT_EQ(std::tie(slot.icon, slot.index, slot.favIndex, slot.camera, slot.order), std::make_tuple(2, -1, 0, 1, 3));

    // A favourite without its table shows nothing, and is asked again later.
    Open(pane, favs[1]);
    // Favourite 1 has no camera table in the fixture, so expanding it yields no children.
    EXPECT_TRUE(Children(pane, favs[1]).empty());
}

void SetupTreePaneTest::RotationStopsAtAnUnknownViewPoint()
{
    CSetupTreePane pane(&m_page, TREE_ROTATIONS);
    HTREEITEM root = pane.Tree().GetRootItem();
    Open(pane, root);
    ASSERT_EQ(Labels(pane, root), QStringList{"Night"});
    HTREEITEM night = Children(pane, root)[0];
    Open(pane, night);
    // Only point 0 is shown: point 1 has type 4, loading stops there, and point 2 is left out too.
    // The time is right-aligned in a field five wide, and the name is that of DVR 0.
    ASSERT_EQ(Labels(pane, night), QStringList{"[   15 sec] Lobby"});
    const Node point = Describe(pane, Children(pane, night)[0]);
    // Point 0's camera of -1 makes it a DVR node of DVR 0, expandable like the DVR itself.
    EXPECT_EQ(std::tie(point.index, point.camera, point.order, point.kind), std::make_tuple(0, -1, 0, DWORD(NODE_DVR)));
    EXPECT_TRUE(point.expandable);
}

void SetupTreePaneTest::UserModesListEachUsersAssignments()
{
    {
        CSetupTreePane pane(&m_page, TREE_USERS);
        HTREEITEM root = pane.Tree().GetRootItem();
        Open(pane, root);
        const auto users = Children(pane, root);
        ASSERT_EQ(Labels(pane, root), (QStringList{"admin", "guard"}));
        // admin, at level 1, gets the manager icon; guard, at level 0, the user icon.
        EXPECT_EQ(Describe(pane, users[0]).icon, CSetupTreePane::ICON_MANAGER);
        EXPECT_EQ(Describe(pane, users[1]).icon, CSetupTreePane::ICON_USER);
        EXPECT_FALSE(Describe(pane, users[1]).expandable) << "users have no children in the user mode";
    }
    {
        CSetupTreePane pane(&m_page, TREE_USER_DVRS);
        HTREEITEM root = pane.Tree().GetRootItem();
        Open(pane, root);
        // guard is the second user; its assigned DVRs, 2 then 0, are grouped as in the DVR tree.
        HTREEITEM guard = Children(pane, root)[1];
        Open(pane, guard);
        ASSERT_EQ(Labels(pane, guard), (QStringList{"Building A", "Outdoor"})) << "in DVR_INDEX order";
        HTREEITEM group = Children(pane, guard)[0];
        // The group's children are read without expanding it, and only assigned DVRs appear, so
        // Gate is absent.
        ASSERT_EQ(Labels(pane, group), QStringList{"Lobby"});
        EXPECT_EQ(Describe(pane, Children(pane, group)[0]).index, 0);
        // Assigned DVRs do not expand to cameras in this mode.
        EXPECT_FALSE(Describe(pane, Children(pane, group)[0]).expandable);
        Open(pane, Children(pane, root)[0]);
        // admin has no assignment tables in the fixture.
        EXPECT_TRUE(Children(pane, Children(pane, root)[0]).empty()) << "no assignment tables, no children";
    }
    {
        CSetupTreePane pane(&m_page, TREE_USER_FAVORITES);
        Open(pane, pane.Tree().GetRootItem());
        HTREEITEM guard = Children(pane, pane.Tree().GetRootItem())[1];
        Open(pane, guard);
        ASSERT_EQ(Labels(pane, guard), QStringList{"Entrance"});
        const Node fav = Describe(pane, Children(pane, guard)[0]);
        // guard's favourite has index 0 and shows with icon 4 and order 1.
        EXPECT_EQ(std::tie(fav.icon, fav.favIndex, fav.order), std::make_tuple(4, 0, 1));
    }
    {
        CSetupTreePane pane(&m_page, TREE_USER_ROTATIONS);
        Open(pane, pane.Tree().GetRootItem());
        HTREEITEM guard = Children(pane, pane.Tree().GetRootItem())[1];
        Open(pane, guard);
        ASSERT_EQ(Labels(pane, guard), QStringList{"Night"});
        EXPECT_EQ(Describe(pane, Children(pane, guard)[0]).kind, DWORD(NODE_ROTATION));
    }
}

void SetupTreePaneTest::NamesMatchWithoutRegardToCaseAndBlanks()
{
    CSetupTreePane pane(&m_page, TREE_DVRS_AND_FAVORITES);
    Open(pane, pane.Tree().GetRootItem());
    // Case and blanks are ignored: "BUILDINGA" finds "Building A". With a null start, the search
    // reaches the groups under the DVR root.
    HTREEITEM group = pane.FindChildByName(QStringLiteral("BUILDINGA"), nullptr);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(pane.Tree().GetItemText(group), "Building A");
    Open(pane, group);
    // The scope limits the search: Lobby is found among the DVRs but not among the favourites.
    EXPECT_NE(pane.FindItemByName(QStringLiteral("l o b b y"), nullptr, CSetupTreePane::SCOPE_DVRS), nullptr);
    EXPECT_EQ(pane.FindItemByName(QStringLiteral("Lobby"), nullptr, CSetupTreePane::SCOPE_FAVORITES), nullptr);
    // Only whole names match; a prefix does not.
    EXPECT_EQ(pane.FindItemByName(QStringLiteral("Lobb"), nullptr, CSetupTreePane::SCOPE_ALL), nullptr);
    // A search that starts at the group finds its DVR.
    EXPECT_NE(pane.FindItemByName(QStringLiteral("gate"), group, CSetupTreePane::SCOPE_ALL), nullptr);
    // A name that matches no node gives null.
    EXPECT_EQ(pane.FindItemByName(QStringLiteral("NEW DVR 0"), nullptr, CSetupTreePane::SCOPE_ALL), nullptr);
}

void SetupTreePaneTest::MultiSelectionRules()
{
    CSetupTreePane pane(&m_page, TREE_DVRS);
    CTreeCtrl& tree = pane.Tree();
    HTREEITEM root = tree.GetRootItem();
    Open(pane, root);
    for (HTREEITEM group : Children(pane, root))
        Open(pane, group);
    HTREEITEM groupA = Children(pane, root)[0];
    HTREEITEM outdoor = Children(pane, root)[1];
    HTREEITEM lobby = Children(pane, groupA)[0];
    HTREEITEM gate = Children(pane, groupA)[1];
    HTREEITEM yard = Children(pane, outdoor)[0];
    Open(pane, lobby);
    HTREEITEM camera = Children(pane, lobby)[0];
    // Multi-selection is switched on directly and limited to DVR nodes.
    pane.m_multiSelect = true;
    pane.m_multiKind = NODE_DVR;
    EXPECT_EQ(pane.TopSelected(), nullptr);

    // A plain click selects that node alone and makes it the tree's selected item.
    pane.MultiSelectClick(gate, false, false);
    EXPECT_EQ(pane.m_selection, std::vector<HTREEITEM>{gate});
    EXPECT_EQ(tree.GetSelectedItem(), gate);
    // Shift from Gate back to Lobby selects the run within their group. m_selection keeps the
    // click order, while Top and Bottom go by position in the tree.
    pane.MultiSelectClick(lobby, false, true);  // Shift: the run between
    EXPECT_EQ(pane.m_selection, (std::vector<HTREEITEM>{gate, lobby}));
    EXPECT_EQ(pane.TopSelected(), lobby);
    EXPECT_EQ(pane.BottomSelected(), gate);
    EXPECT_EQ(tree.GetSelectedItem(), gate) << "with two selected the selected node stays";
    // While several nodes are selected, the tree refuses a new single selection and sends the page
    // no selection-change message.
    const int selectionChanges = m_page.Count(UM_SETUPTREE_SELCHANGED);
    EXPECT_FALSE(tree.SelectItem(yard));
    EXPECT_EQ(m_page.Count(UM_SETUPTREE_SELCHANGED), selectionChanges);

    pane.MultiSelectClick(gate, true, false);  // Ctrl: toggles off
    EXPECT_EQ(pane.m_selection, std::vector<HTREEITEM>{lobby});
    EXPECT_FALSE(tree.GetItemState(gate, TVIS_SELECTED));
    // A Shift run does not cross groups: the selection becomes Yard alone.
    pane.MultiSelectClick(yard, false, true);  // Shift into another group: only that DVR
    EXPECT_EQ(pane.m_selection, std::vector<HTREEITEM>{yard});
    pane.MultiSelectClick(lobby, true, false);
    EXPECT_EQ(pane.m_selection.size(), 2u);
    // A camera is not of the multi kind, so the whole selection is cleared, along with the tree's
    // selected state on those nodes.
    pane.MultiSelectClick(camera, true, false);  // another kind clears
    EXPECT_TRUE(pane.m_selection.empty());
    EXPECT_FALSE(tree.GetItemState(yard, TVIS_SELECTED));

    // Deleting selected nodes leaves no handle of them behind.
    pane.MultiSelectClick(lobby, true, false);
    pane.MultiSelectClick(gate, true, false);
    // Deleting the group drops its DVRs' handles from m_selection, and the group can no longer be
    // found by name.
    tree.DeleteItem(groupA);
    EXPECT_TRUE(pane.m_selection.empty());
    EXPECT_EQ(pane.FindChildByName(QStringLiteral("Building A"), nullptr), nullptr);
}

void SetupTreePaneTest::ParentKindJudgesViewPointsOfOneRotation()
{
    // A fourth DVR goes into the work copy (true), which the pane reads.
    AddDvr(5, "Dock", "Outdoor", "112233", true);
    CRotationPointTable p;
    ASSERT_TRUE(SUCCEEDED(p.Open(0, QString(), true)));
    // The second row is the one at which the earlier part saw loading stop; it becomes type 1.
    ASSERT_TRUE(SUCCEEDED(p.MoveFirst()));
    ASSERT_TRUE(SUCCEEDED(p.MoveNext()));
    p.m_Type = 1;  // all three points are shown now
    ASSERT_TRUE(SUCCEEDED(p.SetData()));
    p.Close();
    CSetupTreePane pane(&m_page, TREE_ROTATIONS);
    pane.m_multiSelect = true;
    pane.m_multiKind = NODE_ROTATION;
    // View points are judged by their parent's kind, so the points of one rotation count as
    // NODE_ROTATION even though they show as DVR nodes.
    pane.m_useParentKind = true;
    Open(pane, pane.Tree().GetRootItem());
    HTREEITEM night = Children(pane, pane.Tree().GetRootItem())[0];
    Open(pane, night);
    const auto points = Children(pane, night);
    ASSERT_EQ(points.size(), 3u);
    pane.MultiSelectClick(points[2], false, false);
    // Shift from the last point to the first selects all three.
    pane.MultiSelectClick(points[0], false, true);
    EXPECT_EQ(pane.m_selection.size(), 3u);
    EXPECT_EQ(pane.TopSelected(), points[0]);
    pane.MultiSelectClick(night, false, false);  // the rotation itself is judged by the root: another kind
    EXPECT_TRUE(pane.m_selection.empty());
}

TEST_F(SetupTreePaneTest, PageHearsClicksKeysRenamesAndDrags)
{
    CSetupTreePane pane(&m_page, TREE_DVRS);
    pane.setGeometry(0, 0, 300, 400);
    m_page.show();
    // Waiting until the window is exposed gives the clicks below real item rectangles.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_page));
    EXPECT_EQ(pane.Tree().geometry(), pane.rect()) << "the tree fills the pane";
    HTREEITEM root = pane.Tree().GetRootItem();
    Open(pane, root);
    HTREEITEM group = Children(pane, root)[0];
    // The pane identifies itself by its handle in the lParam of each message it sends.
    const LPARAM self = static_cast<LPARAM>(pane.GetSafeHwnd());

    pane.Tree().SelectItem(group);
    // Selecting a node sends UM_SETUPTREE_SELCHANGED with the node in wParam and also sets
    // m_current.
    ASSERT_EQ(m_page.Count(UM_SETUPTREE_SELCHANGED), 1);
    EXPECT_EQ(m_page.messages.back().wParam, reinterpret_cast<WPARAM>(group));
    EXPECT_EQ(m_page.messages.back().lParam, self);
    EXPECT_EQ(pane.m_current, group);

    pane.Tree().setFocus();
    QTest::keyClick(&pane.Tree(), Qt::Key_Delete);
    // Keys reach the page as UM_SETUPTREE_KEYDOWN, with the virtual key code in wParam, as Escape
    // shows.
    ASSERT_EQ(m_page.Count(UM_SETUPTREE_KEYDOWN), 1);
    QTest::keyClick(&pane.Tree(), Qt::Key_Escape);
    EXPECT_EQ(m_page.messages.back().wParam, VK_ESCAPE);

    // A rename reaches the page; the tree keeps its label.
    pane.EnableLabelEdit(true);
    QString offered;
    // The edit info is read inside the hook, where wParam points to it; a null text counts as a
    // cancelled edit.
    m_page.onMessage = [&](UINT msg, WPARAM wParam, LPARAM) {
        if (msg == UM_SETUPTREE_ENDLABELEDIT) {
            const auto* info = reinterpret_cast<const NMTVDISPINFO*>(wParam);
            offered = info->item.pszText ? *info->item.pszText : QStringLiteral("<cancelled>");
        }
    };
    QLineEdit* edit = pane.Tree().EditLabel(group);
    ASSERT_NE(edit, nullptr);
    edit->setText(QStringLiteral("Building B"));
    // FALSE ends the edit and keeps the typed text. The page is offered the name, and because
    // OnMessage returns 0 the label stays unchanged.
    pane.Tree().EndEditLabelNow(FALSE);
    EXPECT_EQ(offered, "Building B");
    EXPECT_EQ(pane.Tree().GetItemText(group), "Building A");

    // Right click on a node selects it first.
    QRect r;
    // A right click on Outdoor's row sends UM_SETUPTREE_RCLICK, with that node already selected.
    ASSERT_TRUE(pane.Tree().GetItemRect(Children(pane, root)[1], &r, TRUE));
    QTest::mouseClick(pane.Tree().viewport(), Qt::RightButton, Qt::NoModifier, r.center());
    ASSERT_EQ(m_page.Count(UM_SETUPTREE_RCLICK), 1);
    EXPECT_EQ(pane.Tree().GetSelectedItem(), Children(pane, root)[1]);
}

// Each part runs under a trace that names it, so a failure shows which part failed; a failed
// ASSERT ends only that part.
TEST_F(SetupTreePaneTest, LoadsTheChildrenOfEachKindFromTheWorkCopy)
{
    {
        SCOPED_TRACE("EachModeBuildsItsRoots");
        EachModeBuildsItsRoots();
    }
    {
        SCOPED_TRACE("DvrTreeLoadsGroupsDvrsAndCameras");
        DvrTreeLoadsGroupsDvrsAndCameras();
    }
    {
        SCOPED_TRACE("FavouriteTreeLoadsSlotsOnly");
        FavouriteTreeLoadsSlotsOnly();
    }
    {
        SCOPED_TRACE("RotationStopsAtAnUnknownViewPoint");
        RotationStopsAtAnUnknownViewPoint();
    }
    {
        SCOPED_TRACE("UserModesListEachUsersAssignments");
        UserModesListEachUsersAssignments();
    }
}

// The last part writes to the work copy, so the parts before it see the fixture as built.
TEST_F(SetupTreePaneTest, NamesAndMultiSelection)
{
    {
        SCOPED_TRACE("NamesMatchWithoutRegardToCaseAndBlanks");
        NamesMatchWithoutRegardToCaseAndBlanks();
    }
    {
        SCOPED_TRACE("MultiSelectionRules");
        MultiSelectionRules();
    }
    {
        SCOPED_TRACE("ParentKindJudgesViewPointsOfOneRotation");
        ParentKindJudgesViewPointsOfOneRotation();
    }
}

}  // namespace
