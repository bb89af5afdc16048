// The property list of the setup pages: a two-column report list (name,
// value), one row per property of the object a page edits. Each row's item
// data holds its PropertyRowFlags: how the value is edited (edit box,
// drop-down, "..." browse button), shown (password, MAC address, section
// heading) and limited (digits only, length).
//
// The list paints every cell itself on dark blue, opens the in-place editors
// (CPropertyEdit, CPropertyCombo) on a value cell when it is clicked or
// EditCell asks, moves the editor from row to row with the keyboard and tells
// its notify window (by default the parent) with UM_PROPLIST_CHANGED after it
// stored a value. Before a drop-down opens it asks for the row's choices with
// UM_PROPLIST_GETOPTIONS, synchronously: the receiver refills Options().
//
// At most one editor is open; opening another, clicking the list or moving
// the focus elsewhere ends it (its text is stored unless it ended with
// Escape). A press anywhere else in the list's window ends it as well, before
// the press acts: a click on a button, another row or another page takes the
// typed value and then does its work, in one click, even while the editor's
// drop-down list is open (which would otherwise only close). UI thread only.
#pragma once

#include "controls/CellEditorMessages.h"
#include "controls/PropertyRowFlags.h"

#include "platform/CMessageTarget.h"

#include <QPointer>
#include <QStringList>
#include <QTableWidget>

#include <functional>

#include <QPushButton>

// Column alignment of InsertColumn.
constexpr int LVCFMT_LEFT = 0;
constexpr int LVCFMT_RIGHT = 1;
constexpr int LVCFMT_CENTER = 2;

class CPropertyListCtrl : public QTableWidget, public CMessageTarget {
public:
    // Colours of the cells (COLORREF).
    static constexpr COLORREF kBackColor = 0x623811;     // dark blue
    static constexpr COLORREF kValueText = 0xFFFFFF;     // names and editable values
    static constexpr COLORREF kHeadingText = 0x91F7FF;   // light yellow
    // Text inset from the cell's left edge, and the gap kept at its right.
    static constexpr int kTextInset = 6;
    static constexpr int kTextRightGap = 7;
    // The fixed maker prefix of MAC rows.
    static constexpr const char* kMacPrefix = "02-7A-C1";

    explicit CPropertyListCtrl(QWidget* parent = nullptr);
    ~CPropertyListCtrl() override;

    // Places the list in parent with its control id and shows it.
    BOOL Create(const QRect& rect, QWidget* parent, UINT id);
    UINT GetDlgCtrlID() const;
    // The receiver of UM_PROPLIST_CHANGED and UM_PROPLIST_GETOPTIONS; 0 (the
    // default) means the parent widget.
    void SetNotifyWindow(HWND window) { m_notify = window; }
    HWND GetNotifyWindow() const;

    // The list-control operations the pages use.
    int InsertColumn(int column, const QString& heading, int format = LVCFMT_LEFT, int width = 100);
    int GetColumnCount() const { return columnCount(); }
    int GetColumnWidth(int column) const { return columnWidth(column); }
    void SetColumnWidth(int column, int width) { setColumnWidth(column, width); }
    // Inserts a row at row (at most the row count) with its name; returns its
    // index, -1 when there is no column. A name wider than the name column
    // widens it as far as the value column keeps room for a MAC address.
    int InsertItem(int row, const QString& name);
    BOOL DeleteItem(int row);
    BOOL DeleteAllItems();
    int GetItemCount() const { return rowCount(); }
    QString GetItemText(int row, int column) const;
    BOOL SetItemText(int row, int column, const QString& text);
    // The row's PropertyRowFlags.
    DWORD GetItemData(int row) const;
    BOOL SetItemData(int row, DWORD flags);
    int GetSelectedRow() const;
    void SelectRow(int row);
    // Rows that fit fully in the client area.
    int GetCountPerPage() const;

    // The drop-down choices: the notify window refills them while it handles
    // UM_PROPLIST_GETOPTIONS (or fills them once for every drop-down row).
    QStringList& Options() { return m_options; }

    // Gives the list the focus and opens the editor the row's flags ask for
    // in that cell. A row without one (or one that cannot be shown) is
    // skipped: forward to the next row, backward to the previous one, but a
    // backward skip never lands on row 0. Column 0 opens only on rows with
    // kPropertyNameEditable. Null when no editor opened.
    QWidget* EditCell(int row, int column, bool forward);
    // The open editor (edit box or drop-down), null when none.
    QWidget* Editor() const { return m_editor; }
    // Ends the open editor as losing the focus would (its text is stored
    // unless it ended with Escape).
    void EndEditing();
    QPushButton* BrowseButton() const { return m_browse; }
    int EditedRow() const { return m_editRow; }
    int EditedColumn() const { return m_editColumn; }

    // The cell's rectangle in viewport coordinates: a value column's cell;
    // column 0 from the row's left edge to where column 1 begins.
    QRect GetCellRect(int row, int column) const;

    // What a cell shows: a MAC row's value as the full address ("N/A" for
    // "000000"), a password masked.
    QString CellDisplayText(int row, int column) const;
    // The horizontal scale a row's name is drawn at: 1, or less for a name
    // wider than its cell, which is drawn narrower rather than cut.
    double NameTextScale(int row) const;
    // Draws one cell into rect (the list's own painting).
    void DrawCell(QPainter& painter, const QRect& rect, int row, int column, bool selected) const;

    // An editor's end: stores the text (when given) in the cell and sends the
    // notify window UM_PROPLIST_CHANGED (row, column).
    void OnEndLabelEdit(const LabelEditEnd& end);

    // Where the folder browser of folder rows starts: the snapshot folder of
    // the options, given by the application (unset: no start folder).
    static void SetSnapshotFolderSource(std::function<QString()> source);

    // The browse button's click (control id 4661 program, 4662 folder).
    void OnBrowse(UINT id);

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Watches the presses of the windows an open editor lives in.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Widens the name column so that the name fits in font (see InsertItem).
    void FitNameColumn(const QString& name, const QFont& font);
    // The font a row's name is drawn in: the list's, bold for a heading.
    QFont NameFont(int row) const;
    friend class CPropertyEdit;
    friend class CPropertyCombo;

    // Scrolls the row fully into view and returns the cell's rectangle
    // within the client area; an empty rectangle when it cannot be shown.
    QRect PlaceCell(int row, int column);
    QWidget* OpenEdit(int row, int column);
    QWidget* OpenCombo(int row, int column);
    void DeleteBrowseButton();
    // Called by an editor as it goes.
    void EditorGone(QWidget* editor);
    // After an editor opened: the presses of its window and of its open
    // drop-down list reach eventFilter.
    void WatchPresses();
    // A press that came to window while an editor is open. A press outside
    // the editor (and its list and browse button) but inside the list's
    // window ends the editor first; one the open list would swallow is
    // passed to the window under it. True when the press was passed on.
    bool PressWhileEditing(QWindow* window, QMouseEvent* press);
    Qt::Alignment ColumnAlignment(int column) const;

    HWND m_notify = 0;
    QStringList m_options;
    QPointer<QWidget> m_editor;
    QPointer<QPushButton> m_browse;
    int m_editRow = -1;
    int m_editColumn = -1;
    int m_pressRow = -1;
    int m_pressColumn = -1;
};
