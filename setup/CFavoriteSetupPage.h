// The "Favorite" setup page: favourites (named sets of up to 25 cameras of
// any DVRs, with an optional map) are made, renamed and deleted here, their
// camera slots filled by dragging DVRs or cameras from the DVR tree, slots
// emptied, and a favourite's map opened in the E-Map editor or removed.
// Works on the work copy; adds nothing to the setup dialog's change list.
#pragma once

#include "setup/CUserAssignPage.h"

#include "controls/CPropertyListCtrl.h"

#include <QPoint>

class CFavoriteSetupPage : public CUserAssignPage {
public:
    static constexpr UINT kTemplateId = 4106;
    static constexpr UINT kMenuId = 5466;
    static constexpr UINT kInfoListId = 4002;
    static constexpr UINT kDesignButtonId = 4004;
    static constexpr UINT kDeleteMapButtonId = 4005;
    static constexpr UINT kCmdAdd = 32781;
    static constexpr UINT kCmdEdit = 32782;
    static constexpr UINT kCmdDesign = 32783;
    static constexpr UINT kCmdDelete = 32784;
    static constexpr UINT kCmdDeleteMap = 32786;
    static constexpr UINT kCmdDeleteCamera = 32812;
    static constexpr int kSlots = 25;
    static constexpr int kNameChars = 32;

    explicit CFavoriteSetupPage(QWidget* setupDialog);
    ~CFavoriteSetupPage() override;

    // Where camera slot i stands when it is empty or new.
    static QPoint DefaultSlotPosition(int slot);
    // The smallest INDEX no favourite uses.
    static int NewFavoriteIndex();
    // Writes the favourite's row and its 25 empty camera slots; false when
    // the row could not be written.
    static bool CreateFavorite(int favoriteIndex, const QString& name);
    static bool RenameFavorite(const QString& oldName, const QString& newName);
    static void SyncFavoriteCopies(int favoriteIndex);
    // The favourite, its camera table, the users' copies, the rotations'
    // view points of it and the other favourites' map links to it.
    static void DeleteFavorite(int favoriteIndex);
    // Empties one slot, or every camera slot of the favourite (slot ignored).
    static void ClearSlot(int favoriteIndex, int slot, bool allSlots);

    // The commands, on the favourite tree's nodes.
    HTREEITEM AddFavorite();
    // The end of a label edit of a favourite node: true when renamed.
    bool EndRename(HTREEITEM node, const QString& text);
    void DeleteFavoriteNode(HTREEITEM node);
    void PlaceCamera(HTREEITEM cameraNode, HTREEITEM slotNode);
    void DeleteCamera(HTREEITEM node);
    void DesignEMap(HTREEITEM node);
    void DeleteEMap(HTREEITEM node);
    // The menu of a node (null where none opens); its items enabled by the
    // node's kind.
    QMenu* OpenFavoriteMenu(HTREEITEM node);
    void ShowInfo(HTREEITEM node);

    CPropertyListCtrl& InfoList() { return m_info; }
    QWidget* DesignButton() const { return m_design; }
    QWidget* DeleteMapButton() const { return m_deleteMap; }
    HTREEITEM FavoriteRoot() const;
    // The favourite node of a favourite INDEX, null when there is none.
    HTREEITEM FindFavoriteNode(int favoriteIndex) const;

    void DeleteAssignment(HTREEITEM node) override;
    // Reloads both trees (the page chosen again).
    void RefreshTrees() { OnTreeRefresh(); }

protected:
    bool IsDraggable(DWORD kind) const override;
    void Drop(HTREEITEM sourceNode, HTREEITEM target) override;
    bool HasMenu(DWORD kind) const override;
    void OnSelChanged(CSetupTreePane* pane, HTREEITEM node) override;
    void OnRightClick(HTREEITEM node) override;
    void OnEndLabelEdit(HTREEITEM node, const QString& text) override;

private:
    void RunCommand(UINT command) override;
    void UpdateButtons(HTREEITEM node);
    // Shows a slot node empty.
    void ShowSlotEmpty(HTREEITEM slot);
    // The favourite node a favourite or slot node belongs to.
    HTREEITEM FavoriteOf(HTREEITEM node) const;
    // Loads a favourite node's slots when they are not loaded yet.
    void LoadSlots(HTREEITEM favorite);
    // Rebuilds the favourite tree and puts the caret on a favourite.
    void RebuildFavorites(int favoriteIndex);
    // Runs the E-Map editor on the favourite, modally.
    void RunEMapEditor(int favoriteIndex);

    CPropertyListCtrl m_info;
    QWidget* m_design = nullptr;
    QWidget* m_deleteMap = nullptr;
};
