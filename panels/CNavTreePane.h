// What the two panes of the tree panel share: the tree control with its
// image list, colours and font, the balloon tip over it, the owner (the
// tree panel that holds the selected node), the layouts of the loaded DVRs
// or favourites, and where a move command puts an item among its siblings.
//
// User-interface thread only.
#pragma once

#include "controls/CBalloonTip.h"
#include "controls/CDvrTreeCtrl.h"
#include "platform/CMessageTarget.h"
#include "services/FavoriteLayout.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class CAppDvrSession;
class CTreePanel;
class QAction;
class QMenu;

class CNavTreePane : public QWidget, public CMessageTarget {
public:
    static constexpr UINT kTreeId = 4000;
    static constexpr int kImageSize = 20;
    // Move commands of both context menus.
    static constexpr UINT kCmdMoveFirst = 32814;
    static constexpr UINT kCmdMoveUp = 32815;
    static constexpr UINT kCmdMoveDown = 32816;
    static constexpr UINT kCmdMoveLast = 32817;
    // Posted to itself after a move.
    static constexpr UINT UM_SAVE_TREE_ORDER = WM_USER + 210;

    CDvrTreeCtrl& Tree() { return m_tree; }
    CTreePanel* Owner() const { return m_owner; }

    // The balloon text and bitmap id of an item (empty text: no balloon).
    virtual QString BalloonText(HTREEITEM item, UINT* bitmap) const = 0;
    // A context menu command on the tree's selected item.
    virtual void OnCommand(UINT id) = 0;

protected:
    // The tree's images are the 20 x 20 cells of imageBitmap.
    CNavTreePane(CTreePanel* owner, QWidget* parent, UINT imageBitmap);

    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    TreeItemData* Record(HTREEITEM item) const;
    static CAppDvrSession* SessionOf(int dvrIndex);
    // A balloon's request for its text (WM_NOTIFY UMN_BALLOON_TEXT): true
    // when lParam is one, answered while the pane shows.
    bool AnswerBalloon(LPARAM lParam);
    // The item under the pointer at the tree's last message (a right click).
    HTREEITEM ItemUnderPointer() const;
    // A context menu that frees itself when closed; its actions carry their
    // command ids and run OnCommand once it is shown (ShowMenu).
    QMenu* NewMenu();
    static QAction* AddCommand(QMenu* menu, UINT id, const char* text);
    void ShowMenu(QMenu* menu);
    // Where a move command puts item among its siblings (TVI_FIRST,
    // TVI_LAST or the sibling to follow); null when it stays.
    HTREEITEM MoveTarget(HTREEITEM item, UINT command) const;

    // The layout of a DVR or favourite index.
    FavoriteLayout* FindLayout(int index) const;
    FavoriteLayout* LayoutFor(int index);
    // That index's layout, every one for -1; the view lets go of one it holds.
    void FreeLayouts(int index);

    CTreePanel* m_owner;
    CDvrTreeCtrl m_tree;
    CBalloonTip m_tip;
    std::vector<std::unique_ptr<FavoriteLayout>> m_layouts;
};
