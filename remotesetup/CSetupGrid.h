// What every setup grid shares: an owner-drawn report list with one row per
// camera (sensor, entry) of the DVR, in which a left click on a value cell
// opens an in-place editor over that cell, and whose edits go straight into
// the view's configuration block. The Record, Camera, Sensor and Motion grids,
// the IP list and the user grid derive from it.
//
// What the base does:
// - Init: creates the column editors (CreateEditors), the "ALL" button when
//   the grid has an "ALL" row, the columns (short widths, no captions yet)
//   and the rows: one per item with its 1-based number ("%2d"), then the
//   "ALL" row.
// - Retranslate: re-fills the editors' choices (FillEditorChoices), sets the
//   column captions and widths of the label mode (short: the column table's
//   caption and short width; long: the page's caption control's text without
//   its trailing " :", at the long width) and refreshes every row. A click on
//   a column header toggles the label mode the same way and, going long,
//   keeps the clicked column in view.
// - Drawing: item rows in the normal colours, the selected item row in the
//   selection colours, the "ALL" row greyed; while the grid's bit of the
//   uniform-settings word is set item rows are greyed and the "ALL" row
//   normal (the selected row keeps its highlight, with greyed text), and
//   every value column shows row 0's value (ColumnShowsOwnRow excepted).
//   IsCellGreyed greys single cells. After each paint the "ALL" button sits
//   over the first cell of the "ALL" row (hidden when that row is out of
//   view) and the editing flag is cleared.
// - Selection: a left click selects the row. Only item rows become the
//   selected row; OnRowSelected runs for them (by default UM_SETTING_CHANGED
//   (row, -1) to the page when SendsSettingChanged), and OnRowLeft for the
//   row that had the focus before.
// - Editing: only when the DVR grants setup (bit 0 of the rights byte at 282
//   of the setup session's DvrInfoRecord). The clicked cell is scrolled into
//   view horizontally; while the uniform bit is set only the "ALL" row edits,
//   and the edit goes to row 0; otherwise only item rows edit; the first
//   column never edits. PrepareEdit may refuse the cell and fills the editor;
//   then the editor is placed over the cell, given the cell's text and the
//   focus (combos drop down).
// - Commit (UM_CELL_COMMIT from an editor): CommitCell writes the value into
//   the block (a non-item row counts as row 0); the row is refreshed; while
//   the uniform bit is set the column is copied from row 0 to every item row
//   (ApplyColumnToAll, CopyCellToRow) and all rows are refreshed. Then, when
//   SendsSettingChanged and (the bit is set or the edited row is the
//   selected one), UM_SETTING_CHANGED (selected row, column) goes to the page.
// - "ALL" (UM_GRID_ALL_CHECK from the button): checked sets the grid's bit,
//   writes the defaults (ResetToDefaults -> WriteDefaults), refreshes and,
//   when SendsSettingChanged, sends UM_SETTING_CHANGED (selected row, 0);
//   unchecked clears the bit. The list then repaints and takes the focus.
// - Scrolling (bars and wheel) is ignored while the editing flag is set;
//   right clicks, double clicks and keys are swallowed.
//
// The block, the view's uniform-settings word and the setup session's
// information record come from the main view unless SetContext gives others
// (tests, or a page that edits another block). UI thread only.
#pragma once

#include "remotesetup/CCellCheckButton.h"
#include "remotesetup/SetupGridColors.h"

#include "platform/CMessageTarget.h"

#include <QPointer>
#include <QTableWidget>

#include <span>
#include <vector>

struct DvrCameraConfig;
struct DvrConfigBlock;
struct DvrInfoRecord;

// One column of a grid's column table.
struct SetupGridColumn {
    UINT captionId;            // control id of the page's caption of this value (long caption); 0 none
    const char* shortCaption;  // the short caption
    int longWidth;
    int shortWidth;
};

// Where a grid reads and writes.
struct SetupGridContext {
    DvrConfigBlock* block = nullptr;       // the configuration block edited
    DWORD* uniformFlags = nullptr;         // the view's UniformSettingsFlags word
    const DvrInfoRecord* info = nullptr;   // the setup session's information record
};

class CSetupGrid : public QTableWidget, public CMessageTarget {
public:
    static constexpr int kRowHeight = 16;
    static constexpr UINT kAllButtonId = 1000;

    // The context is the main view's (none without a view).
    explicit CSetupGrid(QWidget* parent = nullptr);
    ~CSetupGrid() override;

    // Replaces the context; the model, variant and item count are read from
    // it again. Call before Init.
    void SetContext(const SetupGridContext& context);
    // The receiver of UM_SETTING_CHANGED; 0 (the default) means the parent.
    void SetNotifyWindow(HWND window) { m_notify = window; }

    // --- Operations of every grid (see above) ---
    void Init();
    void Retranslate();
    void RefreshRows();
    void RefreshRow(int row);
    // Copies column from row 0 to every other item row.
    void ApplyColumnToAll(int column);
    // Writes the defaults into every item row and refreshes.
    void ResetToDefaults();
    void DestroyEditors();

    // As a left click on the cell: selects the row and, when allowed, opens
    // the column's editor. Returns the editor shown, null when none.
    QWidget* ClickCell(int row, int column);
    // Makes an item row the selected row without telling anyone (the page
    // restores its selection).
    void SetSelectedRow(int row);
    // As a click on a column header.
    void ToggleLabels(int clickedColumn);
    // As a click on the "ALL" button, delivered at once.
    void SetUniform(bool on);

    // --- State ---
    int Model() const { return m_model; }
    int Variant() const { return m_variant; }
    int ItemRows() const { return m_itemRows; }
    // -1 without an "ALL" row.
    int AllRow() const;
    bool IsItemRow(int row) const { return row >= 0 && row < m_itemRows; }
    int SelectedRow() const { return m_selectedRow; }
    bool LongLabels() const { return m_longLabels; }
    bool IsEditing() const { return m_editing; }
    int CurrentRow() const { return m_curRow; }
    int CurrentColumn() const { return m_curColumn; }
    // The grid's bit of the uniform-settings word is set.
    bool IsUniform() const;
    bool SetupGranted() const;
    bool Ntsc() const;
    CCellCheckButton* AllButton() const { return m_allButton; }
    QWidget* Editor(int column) const;
    QString CellDisplayText(int row, int column) const;
    // The colours the cell is drawn in.
    CellInk CellInkOf(int row, int column) const;
    // The cell's rectangle in the grid's own coordinates.
    QRect CellRect(int row, int column) const;

protected:
    // ===== Hooks of the concrete grids =====
    // The column table: column 0 is the item number column.
    virtual std::span<const SetupGridColumn> Columns() const = 0;
    // The number of item rows; by default the model's camera count.
    virtual int CountItemRows() const;
    // The text of value column (>= 1) for item row (already the row whose
    // value is shown: row 0 for every row while uniform).
    virtual QString CellText(int row, int column) const = 0;
    // Columns that show their own row's value even while uniform.
    virtual bool ColumnShowsOwnRow(int /*column*/) const { return false; }
    // Creates the column editors as hidden children of the grid
    // (SetEditor); they report with UM_CELL_COMMIT.
    virtual void CreateEditors() = 0;
    // Re-fills the editors' choice lists in the current label mode.
    virtual void FillEditorChoices() {}
    // The grid's own guards and editor preparation for an edit of
    // (row, column); row is an item row (row 0 while uniform). False refuses.
    virtual bool PrepareEdit(int /*row*/, int /*column*/, QWidget* /*editor*/) { return true; }
    // Writes the committed value into the block; false when nothing changed.
    // Text editors: read the editor's text (Editor(column)).
    virtual bool CommitCell(int row, int column, WPARAM value, LPARAM extra) = 0;
    // The "ALL" copy of one cell: column of fromRow into toRow.
    virtual void CopyCellToRow(int /*column*/, int /*fromRow*/, int /*toRow*/) {}
    // The defaults of every item row (the "ALL" reset).
    virtual void WriteDefaults() {}
    // A single greyed cell of an item row.
    virtual bool IsCellGreyed(int /*row*/, int /*column*/) const { return false; }
    virtual bool HasAllRow() const { return true; }
    // The grid's bit of the uniform-settings word (UniformSettingsFlags);
    // 0 for grids without an "ALL" row.
    virtual DWORD UniformBit() const { return 0; }
    // Camera and Record grids tell their page of edits and selection.
    virtual bool SendsSettingChanged() const { return false; }
    virtual Qt::Alignment CellAlignment(int /*column*/) const { return Qt::AlignHCenter; }
    // An item row became the selected row.
    virtual void OnRowSelected(int row);
    // The row that had the focus lost it to another row.
    virtual void OnRowLeft(int /*row*/) {}

    // ===== Helpers for the concrete grids =====
    void SetEditor(int column, QWidget* editor);
    DvrConfigBlock* Block() const { return m_context.block; }
    DvrCameraConfig* CameraPart() const;
    const DvrInfoRecord* Info() const { return m_context.info; }
    DWORD UniformFlags() const;
    void SendSettingChanged(WPARAM row, LPARAM column);
    HWND NotifyWindow() const;

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void ReadModel();
    void OnCommit(WPARAM value, LPARAM extra);
    void OnAllCheck(bool checked);
    void ApplyCaptions();
    QString LongCaption(const SetupGridColumn& column) const;
    void ScrollColumnIntoView(int column, bool keepFirst);
    void ShowEditor(QWidget* editor, int row, int column);
    void PlaceAllButton();
    void DrawCell(QPainter& painter, const QRect& rect, int row, int column);
    void SetCellText(int row, int column, const QString& text);
    void GuardScrollBar(class QScrollBar* bar);

    SetupGridContext m_context;
    HWND m_notify = 0;
    int m_model = 0;
    int m_variant = 0;
    int m_itemRows = 0;
    int m_selectedRow = -1;
    int m_focusRow = -1;
    bool m_longLabels = false;
    bool m_editing = false;
    int m_curRow = -1;
    int m_curColumn = -1;
    std::vector<QPointer<QWidget>> m_editors;
    QPointer<CCellCheckButton> m_allButton;
};
