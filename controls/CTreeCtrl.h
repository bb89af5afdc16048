// The tree control of the program's panes and setup pages: items with a
// label, two image indexes (normal and selected) and a data word, drawn with
// lines, expand buttons and images from an image list, a caret (the selected
// item), label editing in place, drag detection and owner drawing through
// NM_CUSTOMDRAW. It reports to its notify window with the WM_NOTIFY records of
// TreeCtrlDefs.h.
//
// Mouse: a left click on an item's icon or label selects it on release and
// then sends NM_CLICK; a press on an expand button expands or collapses at
// once; a double click sends NM_DBLCLK and, unless the receiver returns
// non-zero, expands or collapses the item (an item with neither children
// nor the has-children mark is a leaf: no click or key of the user expands
// it, and no TVN_ITEMEXPANDING is sent for it); a right click sends NM_RCLICK and
// leaves the selection alone; pressing an item and moving the mouse past the
// drag distance sends TVN_BEGINDRAG (no selection change), then
// UMN_TREE_DRAG_MOVE and UMN_TREE_DRAG_END. With TVS_EDITLABELS a second
// click on the label of the selected item opens the label editor after the
// double-click time.
//
// Keys: arrows, Home, End, Page Up and Page Down move the caret; Left and
// Right (and keypad - and +) collapse and expand; every key is first reported
// with TVN_KEYDOWN. The tree keeps Enter and Escape to itself.
//
// A derived class may handle a notification before the notify window sees it
// (OnNotifyReflect). While the control is being destroyed it sends nothing to
// its notify window; it still deletes every item, so a derived class that
// frees item data on TVN_DELETEITEM calls DeleteAllItems in its own
// destructor.
//
// Items are handled on the UI thread only.
#pragma once

#include "controls/TreeCtrlDefs.h"

#include "platform/CMessageTarget.h"

#include <QAbstractScrollArea>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <vector>

class CImageList;
#include <QLineEdit>

class CTreeCtrl : public QAbstractScrollArea, public CMessageTarget {
public:
    static constexpr UINT kDefaultIndent = 19;

    CTreeCtrl();
    ~CTreeCtrl() override;

    // Places the control in parent (client coordinates) with its id and
    // shows it.
    BOOL Create(DWORD style, const QRect& rect, QWidget* parent, UINT id);
    DWORD GetStyle() const { return m_style; }
    void ModifyStyle(DWORD remove, DWORD add);
    UINT GetDlgCtrlID() const;

    // The receiver of the notifications; 0 (the default) means the parent
    // widget when it is a message target.
    void SetNotifyWindow(HWND window) { m_notify = window; }
    HWND GetNotifyWindow() const;

    // Items. parent TVI_ROOT (or null) for a top-level item; after TVI_FIRST,
    // TVI_LAST or a child of parent (else the item goes last).
    HTREEITEM InsertItem(const QString& text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT,
                         HTREEITEM after = TVI_LAST);
    HTREEITEM InsertItem(const QString& text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
    // Deletes the item and its descendants, reporting each with
    // TVN_DELETEITEM (the item first). When the selected item goes, the
    // selection becomes empty (TVN_SELCHANGED with no new item). TVI_ROOT
    // deletes every item.
    BOOL DeleteItem(HTREEITEM item);
    BOOL DeleteAllItems();
    // True while the handle names an item of this tree.
    bool IsItem(HTREEITEM item) const;
    UINT GetCount() const { return static_cast<UINT>(m_items.size()); }

    QString GetItemText(HTREEITEM item) const;
    BOOL SetItemText(HTREEITEM item, const QString& text);
    std::uintptr_t GetItemData(HTREEITEM item) const;
    BOOL SetItemData(HTREEITEM item, std::uintptr_t data);
    BOOL GetItemImage(HTREEITEM item, int& image, int& selectedImage) const;
    BOOL SetItemImage(HTREEITEM item, int image, int selectedImage);
    // TVIS_ bits within mask. TVIS_EXPANDED and TVIS_EXPANDEDONCE are read
    // only (Expand changes them).
    UINT GetItemState(HTREEITEM item, UINT mask) const;
    BOOL SetItemState(HTREEITEM item, UINT state, UINT mask);
    // True when the item has child items or is marked as having them.
    bool ItemHasChildren(HTREEITEM item) const;
    // Marks an item as having children before they are inserted (its button
    // shows, and expanding it asks the notify window to load them).
    BOOL SetItemHasChildren(HTREEITEM item, bool hasChildren);

    HTREEITEM GetRootItem() const;
    HTREEITEM GetChildItem(HTREEITEM item) const;  // TVI_ROOT or null: the first top-level item
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
    HTREEITEM GetPrevSiblingItem(HTREEITEM item) const;
    HTREEITEM GetParentItem(HTREEITEM item) const;  // null for a top-level item
    HTREEITEM GetFirstVisibleItem() const;          // the first item shown at the top
    HTREEITEM GetNextVisibleItem(HTREEITEM item) const;
    HTREEITEM GetPrevVisibleItem(HTREEITEM item) const;
    HTREEITEM GetSelectedItem() const { return m_caret; }
    HTREEITEM GetDropHilightItem() const { return m_dropTarget; }

    // Moves the caret (null: no selected item) with TVN_SELCHANGING and
    // TVN_SELCHANGED (cause TVC_UNKNOWN) and scrolls it into view. False when
    // the notify window refused or the item is not in this tree.
    BOOL SelectItem(HTREEITEM item);
    BOOL SelectDropTarget(HTREEITEM item);
    // TVE_EXPAND, TVE_COLLAPSE or TVE_TOGGLE. Only an item's first expansion
    // is reported (TVN_ITEMEXPANDING, which may load the children, and
    // TVN_ITEMEXPANDED). An item without children does not expand.
    BOOL Expand(HTREEITEM item, UINT code);
    // Expands the item's ancestors and scrolls it into view.
    BOOL EnsureVisible(HTREEITEM item);
    // The item at point (client coordinates) with TVHT_ flags.
    HTREEITEM HitTest(QPoint point, UINT* flags = nullptr) const;
    // The item's row, or with textOnly its label; false when a collapsed
    // ancestor hides the item.
    BOOL GetItemRect(HTREEITEM item, QRect* rect, BOOL textOnly) const;
    UINT GetVisibleCount() const;  // rows that fit fully in the client area

    // The image list is not owned; the previous one is returned.
    CImageList* SetImageList(CImageList* list, int kind);
    CImageList* GetImageList(int kind) const;
    // CLR_DEFAULT: the system colours. Return the previous value.
    COLORREF SetTextColor(COLORREF colour);
    COLORREF GetTextColor() const { return m_textColour; }
    COLORREF SetBkColor(COLORREF colour);
    COLORREF GetBkColor() const { return m_backColour; }
    UINT GetIndent() const { return m_indent; }
    void SetIndent(UINT indent);
    int GetItemHeight() const;

    // Opens the label editor on the item (selecting it) after
    // TVN_BEGINLABELEDIT allowed it; Enter or losing the focus ends it with
    // the new text, Escape cancels it; TVN_ENDLABELEDIT decides whether the
    // item takes the text. The editor opens with the whole label selected, so
    // what is typed replaces it; maxLength (when positive) limits its length.
    // Null when refused.
    QLineEdit* EditLabel(HTREEITEM item, int maxLength = 0);
    QLineEdit* GetEditControl() const { return m_edit; }
    BOOL EndEditLabelNow(BOOL cancel);

    // The screen position of the last mouse message the tree received.
    QPoint GetLastMessagePos() const { return m_lastMessagePos; }

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Called with every notification before it is sent; return true (and set
    // result) when the control handled it itself.
    virtual bool OnNotifyReflect(NotifyHeader& header, LRESULT& result);
    // Fills in the header, offers the notification to OnNotifyReflect, then
    // sends it to the notify window; the result.
    LRESULT Notify(UINT code, NotifyHeader& header);
    // The default double-click handling: NM_DBLCLK, then expand or collapse.
    virtual void OnLButtonDblClk(QPoint point);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    TVITEM Describe(HTREEITEM item) const;

private:
    std::vector<TreeItemNode*>& Siblings(TreeItemNode* node);
    const std::vector<TreeItemNode*>& Siblings(const TreeItemNode* node) const;
    int Level(const TreeItemNode* node) const;
    bool InSubtree(const TreeItemNode* node, const TreeItemNode* root) const;
    void DeleteNodes(TreeItemNode* node);

    const std::vector<TreeItemNode*>& Rows() const;
    int RowOf(const TreeItemNode* node) const;
    void Relayout();
    void UpdateScrollBars();
    int ItemX(int level) const;
    int ImageWidth() const;
    int TextWidth(const TreeItemNode* node) const;
    QRect TextRect(const TreeItemNode* node, int row) const;
    bool HasButton(const TreeItemNode* node) const;

    BOOL SelectInternal(HTREEITEM item, UINT cause);
    BOOL ExpandInternal(HTREEITEM item, UINT code, bool notify);
    void ToggleByUser(HTREEITEM item);
    void MoveCaretTo(HTREEITEM item);

    void DrawItem(QPainter& painter, TreeItemNode* node, int row, COLORREF text, COLORREF back);
    void DrawLines(QPainter& painter, const TreeItemNode* node, int row);
    QColor Colour(COLORREF colour, bool text) const;
    bool ShowsSelected(const TreeItemNode* node) const;

    void StartEditTimer(HTREEITEM item);
    void EndDrag(bool dropped, QPoint point);

    DWORD m_style = 0;
    HWND m_notify = 0;
    std::vector<TreeItemNode*> m_roots;
    QSet<const TreeItemNode*> m_items;
    mutable std::vector<TreeItemNode*> m_rows;
    mutable bool m_rowsDirty = true;
    TreeItemNode* m_caret = nullptr;
    TreeItemNode* m_dropTarget = nullptr;
    CImageList* m_images = nullptr;
    COLORREF m_textColour = CLR_DEFAULT;
    COLORREF m_backColour = CLR_DEFAULT;
    UINT m_indent = kDefaultIndent;
    bool m_destroying = false;

    // Mouse.
    QPoint m_lastMessagePos;
    TreeItemNode* m_pressItem = nullptr;
    QPoint m_pressPoint;
    bool m_tracking = false;       // a left press that may become a click or a drag
    bool m_pressOnCaret = false;   // ... on the label of the item that was already selected
    bool m_rightPressed = false;
    TreeItemNode* m_dragItem = nullptr;
    bool m_dragging = false;

    // Label editing.
    QPointer<QLineEdit> m_edit;
    TreeItemNode* m_editItem = nullptr;
    QTimer m_editTimer;
    TreeItemNode* m_editTimerItem = nullptr;
};
