// What the three user assignment pages (User-DVR, User-Favorite and
// User-Rotation Assignment) share: a source tree at the left with what can be
// assigned, the assignment tree at the right with every user and what is
// assigned to him or her, dragging from the left onto a user, the delete
// question and menu of the right tree, and the refresh when the page is
// chosen again.
//
// An assignment is a row of USERDVR_<n>, USERFAV_<n> or USERROT_<n> in the
// work copy, n the user's INDEX; a missing table is made on the first
// assignment (MakeUserTable). The pages add nothing to the change list.
// UI thread only.
#pragma once

#include "setup/CSetupPage.h"
#include "setup/CSetupTreePane.h"

#include "db/CDbSession.h"

#include <QPoint>

#include <functional>
#include <initializer_list>
#include <vector>

class QLabel;
class QMenu;

class CUserAssignPage : public CSetupPage {
public:
    static constexpr UINT kMenuId = 5625;
    static constexpr UINT kCmdDelete = 32811;
    static constexpr UINT kDragCursor = 1132;

    ~CUserAssignPage() override;

    CSetupTreePane* Source() const { return m_source; }
    CSetupTreePane* Assignments() const { return m_assign; }
    bool IsDragging() const { return m_dragging; }

    // The drag as the mouse drives it: a start for a draggable node of the
    // source tree, moves and the drop at points in global coordinates.
    void BeginDrag(HTREEITEM sourceNode);
    void DragMove(QPoint global);
    void EndDrag(QPoint global);
    void CancelDrag();
    // Drops a source node on a node of the assignment tree.
    void DropOn(HTREEITEM sourceNode, HTREEITEM target);

    // The delete command on a node of the assignment tree.
    virtual void DeleteAssignment(HTREEITEM node) = 0;
    // The menu of the assignment tree for a node (null where none opens).
    QMenu* OpenMenu(HTREEITEM node);

    // Makes the user's table when it is missing and waits, checking every
    // interval, until the session sees it, at most `checks` times. False
    // (told on stderr) when it never appeared.
    static bool MakeUserTable(CDbSession& session, const QString& table, const std::function<bool(CDbSession&)>& create);
    static void SetTableWait(int checks, int intervalMs);
    // Whether a table failed to appear since the last call (and forgets it).
    static bool TakeTableFailure();
    // Makes the user's table when missing (MakeUserTable) and tells whether
    // it has no row whose keyColumn holds key yet.
    static bool CanAddRow(const QString& table, const std::function<bool(CDbSession&)>& create, const char* keyColumn, int key);
    // Opens the work copy for one action.
    static bool OpenWorkCopy(CDbSession& session);
    // The INDEX of every user of the work copy, ascending.
    static std::vector<int> UserIndexes();
    // Runs act on the work copy for every user whose table (named by
    // tableOf from the user's INDEX) exists.
    static void ForEachUserTable(const std::function<QString(int user)>& tableOf,
                                 const std::function<void(CDbSession& session, int user, const QString& table)>& act);

protected:
    // Builds both panes from their modes and places them.
    CUserAssignPage(QWidget* setupDialog, UINT templateId, int sourceMode, const QRect& sourcePlace, int assignMode,
                    DWORD multiKind);

    // One item of a command menu; a null text is a separator.
    struct MenuItem {
        UINT command;
        const char* text;
        bool enabled;
    };
    // Pops up a translated menu at the cursor; a chosen item runs RunCommand.
    QMenu* PopupCommandMenu(UINT menuId, std::initializer_list<MenuItem> items);
    virtual void RunCommand(UINT command) { (void)command; }
    // A right click on a node of the assignment tree (default: the Delete
    // menu), and the end of a label edit there (text empty: cancelled).
    virtual void OnRightClick(HTREEITEM node) { OpenMenu(node); }
    virtual void OnEndLabelEdit(HTREEITEM node, const QString& text) { (void)node, (void)text; }

    // Whether a source node of this kind can be dragged.
    virtual bool IsDraggable(DWORD kind) const = 0;
    // The drop of a source node on a node of the assignment tree.
    virtual void Drop(HTREEITEM sourceNode, HTREEITEM target) = 0;
    // The node kinds the menu opens on.
    virtual bool HasMenu(DWORD kind) const = 0;
    virtual void OnSelChanged(CSetupTreePane* pane, HTREEITEM node);

    // The user node that holds node (itself for a user), 0 when none.
    HTREEITEM UserAbove(HTREEITEM node) const;
    // Expands a user node whose assignments were never loaded.
    void LoadUser(HTREEITEM user);
    // Appends a copy of a source node under parent and makes it the caret.
    HTREEITEM AddCopy(HTREEITEM parent, HTREEITEM sourceNode, int image);
    // The question before a delete: the node alone, or the multi-selection.
    bool AskDelete(HTREEITEM node);
    bool AskDeleteAll(UINT stringId, HTREEITEM user);
    // The delete of the favourite and rotation pages: on a user node every
    // row after the delete-all question (unassign with no record), on a node
    // of the page's kind its row, or the rows of the multi-selection.
    void DeleteFlat(HTREEITEM node, DWORD kind, UINT deleteAllString,
                    const std::function<void(int userIndex, const TreeItemData* data)>& unassign);
    // Removes the node, or every node of the multi-selection when two or
    // more are selected (the multi-selection is cleared then).
    void RemoveNodes(HTREEITEM node, const std::function<void(HTREEITEM)>& remove);
    // Deletes every child node of a node.
    static void DeleteChildren(CTreeCtrl& tree, HTREEITEM node);
    QString Caption() const;
    // Tells the user, once per drop, that a table did not appear.
    void ReportTableFailure();
    // A label of the page in the page font.
    QLabel* AddLabel(UINT id, const char* text, const QRect& place);
    int ImageOf(CSetupTreePane* pane, HTREEITEM node) const;

    void OnTreeRefresh() override;
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    CSetupTreePane* m_source = nullptr;
    CSetupTreePane* m_assign = nullptr;
    HTREEITEM m_sourceCurrent = nullptr;
    HTREEITEM m_assignCurrent = nullptr;

private:
    void ReloadTree(CSetupTreePane* pane);

    HTREEITEM m_dragNode = nullptr;
    bool m_dragging = false;
    QLabel* m_dragImage = nullptr;
};
