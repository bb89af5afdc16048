// The tree of database objects that the setup pages embed: DVR groups with
// their DVRs and cameras, favourites with their camera slots, rotations with
// their view points, users, and each user's assigned DVRs, favourites or
// rotations. It reads the setup work copy (KUVDVRDBK.MDB), loads each level
// when it is first expanded, lets a page multi-select nodes of one kind with
// Ctrl and Shift, and reports right clicks, selection changes, finished
// renames, drag starts and keys to its page (UM_SETUPTREE_*, SetupMessages.h).
//
// Every node carries a TreeItemData record that the pane owns: created with
// the node, freed when the tree reports the node's deletion.
//
// Pages read and change m_current, m_selection, the multi-selection switches
// and the tree directly. UI thread only.
#pragma once

#include "controls/CTreeCtrl.h"
#include "controls/TreeItemData.h"

#include "platform/CImageList.h"
#include "platform/CMessageTarget.h"

#include <QString>
#include <QWidget>

#include <vector>

// The pane's mode, fixed at construction: which roots it shows.
enum SetupTreeMode : int {
    TREE_DVRS = 0,                 // DVR root: groups, DVRs, cameras
    TREE_FAVORITES = 1,            // favourite root: favourites, slots
    TREE_DVRS_AND_FAVORITES = 2,   // DVR root, then favourite root
    TREE_ROTATIONS = 3,            // rotation root: rotations, view points
    TREE_USERS = 4,                // user root: users
    TREE_USER_DVRS = 5,            // user root: users, their groups and DVRs
    TREE_USER_FAVORITES = 6,       // user root: users, their favourites
    TREE_USER_ROTATIONS = 7,       // user root: users, their rotations
};

class CSetupTreePane : public QWidget, public CMessageTarget {
public:
    static constexpr UINT kTemplateId = 4304;
    static constexpr UINT kTreeId = 4000;
    static constexpr UINT kIconBitmap = 3726;
    static constexpr int kIconSize = 20;
    // Navy background and light text.
    static constexpr COLORREF kBackColor = RGB(17, 56, 98);
    static constexpr COLORREF kTextColor = RGB(230, 230, 230);
    // Slots of a favourite are rows with an INDEX below this.
    static constexpr int kSlotCount = 25;

    // Node icons of bitmap 3726.
    enum NodeIcon : int {
        ICON_DVR_ROOT = 0,
        ICON_DVR = 1,
        ICON_CAMERA = 2,
        ICON_FAVORITE_MAP = 3,  // also the favourite root
        ICON_FAVORITE = 4,
        ICON_GROUP = 5,
        ICON_DVR_NO_MAC = 6,
        ICON_USER_ROOT = 7,
        ICON_MANAGER = 8,
        ICON_USER = 9,
        ICON_EMPTY_SLOT = 10,
        ICON_ROTATION_ROOT = 11,
        ICON_ROTATION = 12,
    };

    // Scopes of FindItemByName with no parent.
    enum FindScope : int { SCOPE_ALL = 0, SCOPE_DVRS = 1, SCOPE_FAVORITES = 2, SCOPE_USERS = 3, SCOPE_ROTATIONS = 4 };

    // The page creates the pane as a child with itself as parent (the pane
    // builds its tree and roots at once) and then shows and moves it.
    CSetupTreePane(QWidget* page, int mode);
    ~CSetupTreePane() override;

    int Mode() const { return m_mode; }
    CTreeCtrl& Tree() { return m_tree; }
    // The node's record (null for none).
    TreeItemData* Data(HTREEITEM node) const;

    // Inserts the root node(s) of the mode.
    void BuildRoots();
    // Loads the children of a node from the work copy by its kind.
    void LoadChildren(HTREEITEM node);
    // The child of parent (0: the DVR root) whose label matches name, ignoring
    // case and blanks; 0 when none.
    HTREEITEM FindChildByName(const QString& name, HTREEITEM parent);
    // With a parent, its matching child; with 0, the nodes two levels below
    // the roots of the scope (users: one level below the user root).
    HTREEITEM FindItemByName(const QString& name, HTREEITEM parent, int scope);
    // True when two labels match: equal without regard to case, or equal so
    // once every blank is removed.
    static bool NamesMatch(const QString& a, const QString& b);

    void EnableLabelEdit(bool on);
    // Turns label editing on and opens the editor on node, its label selected
    // and its length limited to maxLength; the page turns editing off again
    // when the edit ends.
    void BeginLabelEdit(HTREEITEM node, int maxLength);

    void AddToSelection(HTREEITEM node);
    // 0 clears the whole multi-selection.
    void RemoveFromSelection(HTREEITEM node);
    HTREEITEM TopSelected() const;
    HTREEITEM BottomSelected() const;
    // The multi-selection rules of a click on node with the keys held.
    void MultiSelectClick(HTREEITEM node, bool ctrl, bool shift);

    // Set by the page.
    HTREEITEM m_current = nullptr;
    bool m_multiSelect = false;
    DWORD m_multiKind = 0;
    std::vector<HTREEITEM> m_selection;
    bool m_useParentKind = false;

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    HTREEITEM AddNode(HTREEITEM parent, const QString& label, int icon, TreeItemData data, bool expandable);
    LRESULT OnTreeNotify(NotifyHeader& header);
    // The selected node shown highest (top) or lowest.
    HTREEITEM SelectedAtEdge(bool top) const;
    // The kind a click or selection is judged by.
    DWORD JudgedKind(HTREEITEM node) const;
    LRESULT ToPage(UINT msg, WPARAM wParam);
    HTREEITEM RootOfKind(DWORD kind) const;
    HTREEITEM FindAmong(const QString& name, const std::vector<HTREEITEM>& parents) const;

    void LoadGroups(HTREEITEM root);
    void LoadGroupDvrs(HTREEITEM group);
    void LoadFavoriteSlots(HTREEITEM favorite, const TreeItemData& data);
    void LoadDvrCameras(HTREEITEM dvr, const TreeItemData& data);
    void LoadFavorites(HTREEITEM root);
    void LoadRotations(HTREEITEM root);
    void LoadViewPoints(HTREEITEM rotation, const TreeItemData& data);
    void LoadUsers(HTREEITEM root);
    void LoadUserDvrs(HTREEITEM user, const TreeItemData& data);
    void LoadUserFavorites(HTREEITEM user, const TreeItemData& data);
    void LoadUserRotations(HTREEITEM user, const TreeItemData& data);

    int m_mode;
    CImageList m_icons;
    CTreeCtrl m_tree;
};
