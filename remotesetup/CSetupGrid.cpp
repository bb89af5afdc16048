/*
 * A QTableWidget base with one row per item plus an optional "ALL" row, every cell drawn by
 * DrawCell from texts cached by RefreshRow. Subclasses supply the columns, texts, editors and
 * commits through virtual hooks. The constructor takes the view's block, uniform flags and DVR
 * information, and Init must follow to build rows, editors and the "ALL" button; Retranslate then
 * fills choices and texts. A left click goes through ClickCell, which selects the row and opens
 * the column's editor over the cell. The editor's UM_CELL_COMMIT reaches OnCommit, which stores
 * the value, refreshes rows and sends UM_SETTING_CHANGED. In uniform mode, item 0 holds the values
 * every row shows, and only the "ALL" row edits.
 */
#include "remotesetup/CSetupGrid.h"

#include "remotesetup/CCellCheckButton.h"
#include "remotesetup/CCellCombo.h"
#include "remotesetup/CCellIpEditor.h"
#include "remotesetup/CCellEdit.h"
#include "remotesetup/RemoteSetupMessages.h"

#include "controls/CMaskComboBase.h"
#include "controls/COwnerDrawDelegate.h"
#include "controls/ControlDefs.h"
#include "controls/CellEditorMessages.h"
#include "controls/ControlWindows.h"
#include "controls/WinDrawText.h"
#include "dvrlib/DvrCameraConfig.h"
#include "dvrlib/DvrRecords.h"
#include "lang/ControlIds.h"
#include "lang/LanguageFile.h"
#include "services/CAppDvrSession.h"
#include "services/MainViewState.h"
#include "services/ViewGlobals.h"
#include "services/DvrModelTable.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {

// The height of a combo editor with its open list.
constexpr int kComboListHeight = 202;
// Extra height of the text editors over their cell.
constexpr int kEditExtraHeight = 3;

// Without a global view the context stays empty; the information record comes only with a setup
// session.
SetupGridContext ViewContext()
{
    SetupGridContext context;
    if (MainViewState* view = GlobalViewState) {
        context.block = &view->m_configBlock;
        context.uniformFlags = &view->m_uniformSettingsFlags;
        if (view->m_setupSession)
            context.info = view->m_setupSession->GetDvrInfo();
    }
    return context;
}

}  // namespace

CSetupGrid::CSetupGrid(QWidget* parent) : QTableWidget(parent), m_context(ViewContext())
{
    // Qt's own selection and editing are off: the grid tracks its selected row itself and opens
    // its own editors.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setShowGrid(true);
    setWordWrap(false);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(kRowHeight);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    // A click on any heading toggles short and long labels.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) { ToggleLabels(column); });
    // Every cell is drawn by DrawCell at the fixed row height.
    setItemDelegate(new COwnerDrawDelegate(
        this, [this](QPainter& p, const QRect& r, int row, int column, bool) { DrawCell(p, r, row, column); },
        [] { return kRowHeight; }));
    GuardScrollBar(horizontalScrollBar());
    GuardScrollBar(verticalScrollBar());
    ReadModel();
}

CSetupGrid::~CSetupGrid() = default;

void CSetupGrid::SetContext(const SetupGridContext& context)
{
    m_context = context;
    ReadModel();
}

void CSetupGrid::ReadModel()
{
    const DvrInfoRecord* info = m_context.info;
    // The model is the high byte of modelWord, and the variant is 1 when its low nibble is
    // non-zero: 0x1203 gives model 0x12, variant 1.
    m_model = info ? info->modelWord >> 8 : 0;
    m_variant = info && (info->modelWord & 0x0F) ? 1 : 0;
}

int CSetupGrid::CountItemRows() const
{
    if (!m_context.info)
        return 0;
    // Without information there are no rows; otherwise the model table's camera count, clamped to
    // 0-kCameras.
    return std::clamp<int>(DvrModelRow(m_context.info->modelWord)[MODEL_CAMERAS], 0, DvrCameraConfig::kCameras);
}

void CSetupGrid::GuardScrollBar(QScrollBar* bar)
{
    // actionTriggered fires before the slider moves, so resetting it to the current value cancels
    // the step while m_editing is set.
    connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar](int) {
        // No scrolling while an editor is being opened over a cell.
        if (m_editing)
            bar->setSliderPosition(bar->value());
    });
}

int CSetupGrid::AllRow() const
{
    // The "ALL" row follows the item rows: 16 items put it at row 16.
    return HasAllRow() ? m_itemRows : -1;
}

bool CSetupGrid::IsUniform() const
{
    const DWORD bit = UniformBit();
    // Uniform needs a non-zero UniformBit, an "ALL" row and that bit set in the view's flags.
    return bit && HasAllRow() && (UniformFlags() & bit);
}

DWORD CSetupGrid::UniformFlags() const
{
    return m_context.uniformFlags ? *m_context.uniformFlags : 0;
}

bool CSetupGrid::SetupGranted() const
{
    return m_context.info && (m_context.info->rights & DVR_RIGHT_CONFIG_WRITE);
}

bool CSetupGrid::Ntsc() const
{
    // Byte 10 of the status part: non-zero NTSC.
    return m_context.block && reinterpret_cast<const BYTE*>(&m_context.block->status)[10] != 0;
}

DvrCameraConfig* CSetupGrid::CameraPart() const
{
    return m_context.block ? &CameraConfig(*m_context.block) : nullptr;
}

QWidget* CSetupGrid::Editor(int column) const
{
    // Columns without an editor, or out of range, give null.
    return column >= 0 && column < static_cast<int>(m_editors.size()) ? m_editors[column].data() : nullptr;
}

void CSetupGrid::SetEditor(int column, QWidget* editor)
{
    if (column < 0)
        return;
    // Growing the vector leaves any skipped column with a null editor.
    if (column >= static_cast<int>(m_editors.size()))
        m_editors.resize(column + 1);
    m_editors[column] = editor;
    if (editor) {
        editor->hide();
        if (editor->parentWidget() != this)
            editor->setParent(this);
        editor->setFont(font());
    }
}

HWND CSetupGrid::NotifyWindow() const
{
    // An explicit notify window wins; otherwise the parent's window.
    return m_notify ? m_notify : HwndOf(parentWidget());
}

void CSetupGrid::SendSettingChanged(WPARAM row, LPARAM column)
{
    ::SendMessage(NotifyWindow(), UM_SETTING_CHANGED, row, column);
}

void CSetupGrid::Init()
{
    // The item row count is read once here; the table rows and every row loop depend on it.
    m_itemRows = CountItemRows();
    CreateEditors();
    if (HasAllRow()) {
        m_allButton = new CCellCheckButton;
        m_allButton->Create(QStringLiteral("ALL"), this, kAllButtonId, GetSafeHwnd());
        m_allButton->setFont(font());
        // The check shows the current uniform flag.
        m_allButton->SetCheck(IsUniform());
    }
    const std::span<const SetupGridColumn> columns = Columns();
    setColumnCount(static_cast<int>(columns.size()));
    for (int c = 0; c < columnCount(); ++c) {
        setHorizontalHeaderItem(c, new QTableWidgetItem(QString()));
        // Headings start empty at short widths; ApplyCaptions, through Retranslate, sets them.
        setColumnWidth(c, columns[c].shortWidth);
    }
    setRowCount(m_itemRows + (HasAllRow() ? 1 : 0));
    for (int r = 0; r < rowCount(); ++r) {
        for (int c = 0; c < columnCount(); ++c)
            setItem(r, c, new QTableWidgetItem);
        if (IsItemRow(r))
            SetCellText(r, 0, QStringLiteral("%1").arg(r + 1, 2));
    }
}

void CSetupGrid::Retranslate()
{
    FillEditorChoices();
    ApplyCaptions();
    RefreshRows();
}

QString CSetupGrid::LongCaption(const SetupGridColumn& column) const
{
    QString text;
    // A long caption is the text of the parent's control with the caption id. Failing that it is
    // the language string, and without an id the short caption. A trailing " :" is dropped:
    // "Duration :" becomes "Duration".
    if (QWidget* caption = column.captionId && parentWidget() ? FindControl(parentWidget(), int(column.captionId)) : nullptr)
        text = ControlText(caption);
    else
        text = column.captionId ? LoadLangString(column.captionId) : QString::fromLatin1(column.shortCaption);
    if (text.endsWith(QStringLiteral(" :")))
        text.chop(2);
    return text;
}

void CSetupGrid::ApplyCaptions()
{
    const std::span<const SetupGridColumn> columns = Columns();
    for (int c = 0; c < columnCount() && c < static_cast<int>(columns.size()); ++c) {
        const QString caption = m_longLabels ? LongCaption(columns[c]) : QString::fromLatin1(columns[c].shortCaption);
        if (QTableWidgetItem* header = horizontalHeaderItem(c))
            header->setText(caption);
        else
            setHorizontalHeaderItem(c, new QTableWidgetItem(caption));
        setColumnWidth(c, m_longLabels ? columns[c].longWidth : columns[c].shortWidth);
    }
}

void CSetupGrid::SetSelectedRow(int row)
{
    if (!IsItemRow(row))
        return;
    m_selectedRow = row;
    m_focusRow = row;
    viewport()->update();
}

void CSetupGrid::ToggleLabels(int clickedColumn)
{
    m_longLabels = !m_longLabels;
    // Choices, captions and texts all depend on LongLabels, so all three are rebuilt.
    FillEditorChoices();
    ApplyCaptions();
    RefreshRows();
    // Only on switching to long labels is the clicked column brought into view, and never column
    // 0.
    if (m_longLabels && clickedColumn > 0)
        ScrollColumnIntoView(clickedColumn, false);
}

void CSetupGrid::SetCellText(int row, int column, const QString& text)
{
    QTableWidgetItem* cell = item(row, column);
    if (!cell) {
        cell = new QTableWidgetItem;
        setItem(row, column, cell);
    }
    cell->setText(text);
}

QString CSetupGrid::CellDisplayText(int row, int column) const
{
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->text() : QString();
}

void CSetupGrid::RefreshRow(int row)
{
    // Without a block nothing is read, and the cached texts stay.
    if (row < 0 || row >= rowCount() || !m_context.block)
        return;
    const bool uniform = IsUniform();
    for (int c = 1; c < columnCount(); ++c) {
        QString text;
        // While uniform, item rows and the "ALL" row show item 0 in every column not marked
        // ColumnShowsOwnRow. Otherwise the "ALL" row stays blank.
        if (IsItemRow(row))
            text = CellText(uniform && !ColumnShowsOwnRow(c) ? 0 : row, c);
        else if (uniform && m_itemRows > 0)
            text = CellText(0, c);
        SetCellText(row, c, text);
    }
    viewport()->update();
}

void CSetupGrid::RefreshRows()
{
    for (int r = 0; r < rowCount(); ++r)
        RefreshRow(r);
}

void CSetupGrid::ApplyColumnToAll(int column)
{
    // Item 0 is copied to items 1 to m_itemRows − 1; the "ALL" row holds no data of its own.
    for (int r = 1; r < m_itemRows; ++r)
        CopyCellToRow(column, 0, r);
}

void CSetupGrid::ResetToDefaults()
{
    WriteDefaults();
    RefreshRows();
}

void CSetupGrid::DestroyEditors()
{
    // QPointer gives null for an editor already destroyed, and deleting null does nothing.
    for (QPointer<QWidget>& editor : m_editors)
        delete editor.data();
    m_editors.clear();
    delete m_allButton.data();
}

void CSetupGrid::OnRowSelected(int row)
{
    // Column −1 tells the page that only the selected row changed.
    if (SendsSettingChanged())
        SendSettingChanged(row, -1);
}

CellInk CSetupGrid::CellInkOf(int row, int column) const
{
    const bool uniform = IsUniform();
    const bool allRow = row == AllRow();
    // In uniform mode the selected row keeps the selection background but greyed text.
    if (IsItemRow(row) && row == m_selectedRow) {
        CellInk ink = SelectedCellInk();
        if (uniform)
            ink.text = GreyedCellInk().text;
        return ink;
    }
    // The "ALL" row and the item rows swap roles while uniform.
    if (allRow != uniform)
        return GreyedCellInk();
    // The subclass decides per cell, reading item 0 where the row mirrors it.
    if (IsItemRow(row) && m_context.block && IsCellGreyed(uniform && !ColumnShowsOwnRow(column) ? 0 : row, column))
        return GreyedCellInk();
    return NormalCellInk();
}

void CSetupGrid::DrawCell(QPainter& painter, const QRect& rect, int row, int column)
{
    const CellInk ink = CellInkOf(row, column);
    painter.fillRect(rect, ink.back);
    painter.setPen(ink.text);
    // Row numbers in column 0 are always centred.
    const Qt::Alignment align = column == 0 ? Qt::AlignHCenter : CellAlignment(column);
    UINT flags = DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    if (align & Qt::AlignHCenter)
        flags |= DT_CENTER;
    else if (align & Qt::AlignRight)
        flags |= DT_RIGHT;
    // The text is inset two pixels on each side.
    DrawWinText(painter, CellDisplayText(row, column), rect.adjusted(2, 0, -2, 0), flags);
}

void CSetupGrid::paintEvent(QPaintEvent* event)
{
    QTableWidget::paintEvent(event);
    PlaceAllButton();
    // m_editing lasts only until the first paint after an editor opens, which ends the scroll and
    // wheel guard.
    m_editing = false;
}

void CSetupGrid::PlaceAllButton()
{
    if (!m_allButton)
        return;
    const int row = AllRow();
    const QRect cell = CellRect(row, 0);
    const QRect view = viewport()->geometry();
    // The button hides without an "ALL" row or when that row is scrolled out of the viewport.
    if (row < 0 || cell.isEmpty() || !view.intersects(cell)) {
        m_allButton->hide();
        return;
    }
    if (m_allButton->geometry() != cell)
        m_allButton->setGeometry(cell);
    m_allButton->show();
}

QRect CSetupGrid::CellRect(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    // visualRect is in viewport coordinates; adding the viewport's offset gives the grid's own
    // coordinates, where its child editors and the button sit.
    return visualRect(model()->index(row, column)).translated(viewport()->geometry().topLeft());
}

void CSetupGrid::ScrollColumnIntoView(int column, bool keepFirst)
{
    QScrollBar* bar = horizontalScrollBar();
    const int left = columnViewportPosition(column);
    const int right = left + columnWidth(column);
    const int width = viewport()->width();
    // A column cut off on the left scrolls into view. One overflowing on the right scrolls by the
    // overflow, at most its left position, so its left edge stays visible. E.g. left 300, width
    // 100, viewport 350: scrolls by 50.
    if (left < 0)
        bar->setValue(bar->value() + left);
    else if ((column != 0 || keepFirst) && right > width)
        bar->setValue(bar->value() + std::min(right - width, left));
}

QWidget* CSetupGrid::ClickCell(int row, int column)
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    // The list's own handling first: the row is selected.
    if (row != m_focusRow) {
        // The row that loses focus is told first.
        if (m_focusRow >= 0)
            OnRowLeft(m_focusRow);
        m_focusRow = row;
    }
    // Only item rows become selected, and OnRowSelected tells the page.
    if (IsItemRow(row) && row != m_selectedRow) {
        const int old = m_selectedRow;
        m_selectedRow = row;
        if (old >= 0)
            viewport()->update();
        OnRowSelected(row);
    }
    viewport()->update();
    // Without write rights, a block or a valid column, the row is still selected but nothing
    // opens.
    if (!SetupGranted() || !m_context.block || column < 0 || column >= columnCount())
        return nullptr;
    ScrollColumnIntoView(column, false);
    int target = row;
    // In uniform mode only the "ALL" row edits, and it edits item 0; otherwise the "ALL" row is
    // read-only.
    if (IsUniform()) {
        if (row != AllRow())
            return nullptr;
        target = 0;
    } else if (!IsItemRow(row)) {
        return nullptr;
    }
    // The row number column never edits, nor does a grid with no items.
    if (column == 0 || m_itemRows == 0)
        return nullptr;
    QWidget* editor = Editor(column);
    if (!editor || !PrepareEdit(target, column, editor))
        return nullptr;
    // m_curRow keeps the clicked row, possibly the "ALL" row, which OnCommit maps to item 0.
    m_curRow = row;
    m_curColumn = column;
    ShowEditor(editor, row, column);
    m_editing = true;
    return editor;
}

void CSetupGrid::ShowEditor(QWidget* editor, int row, int column)
{
    const QRect cell = CellRect(row, column);
    const QString text = CellDisplayText(row, column);
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        combo->setGeometry(cell.x(), cell.y(), cell.width(), cell.height() + kEditExtraHeight);
        const int itemHeight = std::max(1, combo->fontMetrics().height() + 2);
        // The open list fits within 202 pixels: combo height 21 and item height 15 give (202 − 21)
        // / 15 = 12 items.
        combo->setMaxVisibleItems(std::max(1, (kComboListHeight - combo->height()) / itemHeight));
        if (auto* cellCombo = dynamic_cast<CCellCombo*>(editor))
            cellCombo->SelectString(text);
        combo->show();
        combo->raise();
        combo->setFocus(Qt::MouseFocusReason);
        combo->showPopup();
        return;
    }
    editor->setGeometry(cell.x(), cell.y(), cell.width(), cell.height() + kEditExtraHeight);
    if (auto* edit = dynamic_cast<CCellEdit*>(editor))
        edit->setText(text);
    else if (auto* ip = dynamic_cast<CCellIpEditor*>(editor))
        ip->setText(text);
    editor->show();
    editor->raise();
    editor->setFocus(Qt::MouseFocusReason);
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->selectAll();
}

void CSetupGrid::OnCommit(WPARAM value, LPARAM extra)
{
    int row = m_curRow;
    const int column = m_curColumn;
    // A commit from the "ALL" row goes to item 0.
    if (!IsItemRow(row))
        row = 0;
    if (column <= 0 || column >= columnCount() || !IsItemRow(row) || !m_context.block)
        return;
    if (!CommitCell(row, column, value, extra))
        return;
    RefreshRow(row);
    const bool uniform = IsUniform();
    if (uniform) {
        // In uniform mode item 0 is copied to every item and all rows are redrawn.
        ApplyColumnToAll(column);
        RefreshRows();
        viewport()->update();
    }
    // The page hears of an edit only in uniform mode or on its selected row, and gets the selected
    // row and the column.
    if (SendsSettingChanged() && (uniform || row == m_selectedRow))
        SendSettingChanged(m_selectedRow, column);
}

void CSetupGrid::SetUniform(bool on)
{
    if (m_allButton)
        m_allButton->SetCheck(on);
    OnAllCheck(on);
}

void CSetupGrid::OnAllCheck(bool checked)
{
    const DWORD bit = UniformBit();
    // The bit is set or cleared in the view's shared flags, which other grids see too.
    if (m_context.uniformFlags && bit) {
        if (checked)
            *m_context.uniformFlags |= bit;
        else
            *m_context.uniformFlags &= ~bit;
    }
    // Turning uniform on resets every item to defaults and sends column 0. Turning it off keeps
    // the values and only redraws.
    if (checked && m_context.block) {
        ResetToDefaults();
        if (SendsSettingChanged())
            SendSettingChanged(m_selectedRow, 0);
    } else {
        RefreshRows();
    }
    viewport()->update();
    setFocus(Qt::OtherFocusReason);
}

LRESULT CSetupGrid::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // A commit carries the editor's value in wParam and its extra in lParam.
    if (msg == UM_CELL_COMMIT)
        OnCommit(wParam, lParam);
    else if (msg == UM_GRID_ALL_CHECK)
        OnAllCheck(wParam != 0);
    return 0;
}

void CSetupGrid::mousePressEvent(QMouseEvent* event)
{
    // Only left presses act; every other button is swallowed.
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    const int row = rowAt(point.y());
    // A press below the last row does nothing.
    if (row < 0)
        return;
    // A press right of the last column gives column −1, which only selects the row.
    ClickCell(row, columnAt(point.x()));
}

void CSetupGrid::mouseReleaseEvent(QMouseEvent* event)
{
    // Releases, moves, double clicks and keys are all swallowed, so the table's own dragging and
    // keyboard navigation never run.
    event->accept();
}

void CSetupGrid::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
}

void CSetupGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

void CSetupGrid::keyPressEvent(QKeyEvent* event)
{
    event->accept();
}

void CSetupGrid::wheelEvent(QWheelEvent* event)
{
    // The wheel does not scroll while an editor is opening.
    if (m_editing) {
        event->accept();
        return;
    }
    QTableWidget::wheelEvent(event);
}

void CSetupGrid::scrollContentsBy(int dx, int dy)
{
    QTableWidget::scrollContentsBy(dx, dy);
    // The "ALL" button moves with the scrolled row.
    PlaceAllButton();
    viewport()->update();
}
