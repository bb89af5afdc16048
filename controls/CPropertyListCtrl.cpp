/*
 * Implements a property table in the manner of a report list view: each row's flags are kept in
 * column 0's data and decide how its cells are drawn and edited. A click on a value cell, Enter,
 * or an editor's moving keys open a CPropertyEdit or CPropertyCombo over the cell and record it in
 * m_editor, m_editRow and m_editColumn. Editors report back through EditorGone and OnEndLabelEdit,
 * which stores the text and sends UM_PROPLIST_CHANGED to the notify window. While an editor is
 * open, press filters on the windows end the edit before a press elsewhere acts.
 */
#include "controls/CPropertyListCtrl.h"

#include "controls/COwnerDrawDelegate.h"
#include "controls/CPropertyCombo.h"
#include "controls/CPropertyEdit.h"
#include "controls/ControlWindows.h"
#include "controls/WinDrawText.h"

#include "platform/CPrompt.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QWindow>

namespace {

constexpr int kFlagsRole = Qt::UserRole;
constexpr int kAlignRole = Qt::UserRole + 1;
// The drop-down's height in cell heights.
constexpr int kComboCells = 31;

// A function-local static shared by every list; while it is unset, the folder prompt starts with
// an empty folder.
std::function<QString()>& SnapshotFolderSource()
{
    static std::function<QString()> source;
    return source;
}

// Whether widget is inner or one of its children, its pop-ups included.
bool IsWithin(const QWidget* widget, const QWidget* inner)
{
    for (; widget; widget = widget->parentWidget()) {
        if (widget == inner)
            return true;
    }
    return false;
}

QColor SystemColour(QPalette::ColorGroup group, QPalette::ColorRole role)
{
    return QApplication::palette().color(group, role);
}

}  // namespace

CPropertyListCtrl::CPropertyListCtrl(QWidget* parent) : QTableWidget(parent)
{
    // Report view, single selection, selection always shown.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    // Every cell is drawn by DrawCell, and the height function returns the same font height + 4
    // that InsertItem gives each row.
    setItemDelegate(new COwnerDrawDelegate(
        this,
        [this](QPainter& p, const QRect& r, int row, int column, bool selected) {
            DrawCell(p, r, row, column, selected);
        },
        [this] { return fontMetrics().height() + 4; }));
    QPalette p = palette();
    p.setColor(QPalette::Base, ColorFromRef(kBackColor));
    setPalette(p);
}

CPropertyListCtrl::~CPropertyListCtrl()
{
    // An open editor is deleted at once rather than ended through End.
    if (m_editor)
        delete m_editor.data();
    DeleteBrowseButton();
}

BOOL CPropertyListCtrl::Create(const QRect& rect, QWidget* parent, UINT id)
{
    setParent(parent);
    setGeometry(rect);
    SetDlgCtrlID(this, id);
    show();
    return TRUE;
}

UINT CPropertyListCtrl::GetDlgCtrlID() const
{
    return ::GetDlgCtrlID(this);
}

HWND CPropertyListCtrl::GetNotifyWindow() const
{
    // m_notify, when set, takes the place of the parent as the receiver of the list's messages.
    return m_notify ? m_notify : HwndOf(parentWidget());
}

LRESULT CPropertyListCtrl::OnMessage(UINT, WPARAM, LPARAM)
{
    return 0;
}

// ---- Rows and columns ---------------------------------------------------------

int CPropertyListCtrl::InsertColumn(int column, const QString& heading, int format, int width)
{
    // An out-of-range column is clamped: -1 inserts first, and 99 in a two-column list inserts
    // third.
    column = std::clamp(column, 0, columnCount());
    insertColumn(column);
    auto* header = new QTableWidgetItem(heading);
    // Formats other than right and centre are taken as left; the alignment is stored on the header
    // so that editors opened later can read it.
    const Qt::Alignment align = format == LVCFMT_RIGHT    ? Qt::AlignRight
                                : format == LVCFMT_CENTER ? Qt::AlignHCenter
                                                          : Qt::AlignLeft;
    header->setData(kAlignRole, static_cast<int>(align));
    header->setTextAlignment(align | Qt::AlignVCenter);
    setHorizontalHeaderItem(column, header);
    setColumnWidth(column, width);
    return column;
}

Qt::Alignment CPropertyListCtrl::ColumnAlignment(int column) const
{
    const QTableWidgetItem* header = horizontalHeaderItem(column);
    return header ? Qt::Alignment(header->data(kAlignRole).toInt()) : Qt::AlignLeft;
}

int CPropertyListCtrl::InsertItem(int row, const QString& name)
{
    // A row needs column 0 to hold its name and its flags, so a list without columns refuses rows
    // with -1.
    if (columnCount() == 0)
        return -1;
    row = std::clamp(row, 0, rowCount());
    insertRow(row);
    for (int c = 0; c < columnCount(); ++c)
        setItem(row, c, new QTableWidgetItem(c == 0 ? name : QString()));
    setRowHeight(row, fontMetrics().height() + 4);
    // The name column is widened if the new name does not fit; heading names are measured again in
    // bold when their flag is set.
    FitNameColumn(name, font());
    return row;
}

QFont CPropertyListCtrl::NameFont(int row) const
{
    QFont name = font();
    if (GetItemData(row) & kPropertyHeading)
        name.setWeight(QFont::Bold);
    return name;
}

void CPropertyListCtrl::FitNameColumn(const QString& name, const QFont& nameFont)
{
    const int needed = QFontMetrics(nameFont).horizontalAdvance(name) + kTextInset + kTextRightGap + 1;
    const int available = width() - 2 * frameWidth();
    if (columnCount() != 2 || needed <= columnWidth(0))
        return;
    // The value column keeps room for a whole MAC address, the widest value
    // of a fixed form; a name that still does not fit is drawn narrower.
    const int macRoom = fontMetrics().horizontalAdvance(QString::fromLatin1(kMacPrefix) + QStringLiteral("-DD-DD-DD")) + kTextInset +
                        kTextRightGap + 1;
    // With a 300-pixel client, a name needing 140 and a MAC room of 180, column 0 gets min(140,
    // 120) = 120, but only if that is wider than it is now, and column 1 gets the remaining 180.
    const int name0 = std::min(needed, available - macRoom);
    if (name0 <= columnWidth(0))
        return;
    setColumnWidth(0, name0);
    setColumnWidth(1, available - name0);
}

double CPropertyListCtrl::NameTextScale(int row) const
{
    const int room = GetCellRect(row, 0).width() - kTextInset - kTextRightGap;
    const int wide = QFontMetrics(NameFont(row)).horizontalAdvance(GetItemText(row, 0));
    // A name measuring 150 in a room of 100 is drawn at scale 0.67; a name that fits, or has no
    // width, keeps the scale 1.0.
    return wide <= room || wide <= 0 ? 1.0 : std::max(0.0, double(room) / wide);
}

BOOL CPropertyListCtrl::DeleteItem(int row)
{
    if (row < 0 || row >= rowCount())
        return FALSE;
    // The editor on this row is ended first, so its text is stored while the row still exists.
    if (row == m_editRow)
        EndEditing();
    removeRow(row);
    return TRUE;
}

BOOL CPropertyListCtrl::DeleteAllItems()
{
    EndEditing();
    // Once every row is gone, neither the editor nor the browse button has a cell left to stand
    // on.
    DeleteBrowseButton();
    setRowCount(0);
    return TRUE;
}

QString CPropertyListCtrl::GetItemText(int row, int column) const
{
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->text() : QString();
}

BOOL CPropertyListCtrl::SetItemText(int row, int column, const QString& text)
{
    QTableWidgetItem* cell = item(row, column);
    if (!cell)
        return FALSE;
    cell->setText(text);
    return TRUE;
}

DWORD CPropertyListCtrl::GetItemData(int row) const
{
    const QTableWidgetItem* cell = item(row, 0);
    return cell ? cell->data(kFlagsRole).value<DWORD>() : 0;
}

BOOL CPropertyListCtrl::SetItemData(int row, DWORD flags)
{
    QTableWidgetItem* cell = item(row, 0);
    if (!cell)
        return FALSE;
    cell->setData(kFlagsRole, QVariant::fromValue(flags));
    // A heading's name is drawn bold: wider than it was measured at insertion.
    if (flags & kPropertyHeading)
        FitNameColumn(cell->text(), NameFont(row));
    viewport()->update();
    return TRUE;
}

int CPropertyListCtrl::GetSelectedRow() const
{
    const QList<QTableWidgetSelectionRange> ranges = selectedRanges();
    // Selection is single, so the first range's top row is the selected row.
    return ranges.isEmpty() ? -1 : ranges.front().topRow();
}

void CPropertyListCtrl::SelectRow(int row)
{
    if (row < 0 || row >= rowCount())
        clearSelection();
    else
        selectRow(row);
}

int CPropertyListCtrl::GetCountPerPage() const
{
    // The row height comes from row 0, or from the font height + 4 that new rows get when the list
    // is empty; a viewport shorter than one row still counts as 1.
    const int height = rowCount() > 0 ? rowHeight(0) : fontMetrics().height() + 4;
    return std::max(1, viewport()->height() / std::max(1, height));
}

// ---- Editing ------------------------------------------------------------------

QRect CPropertyListCtrl::GetCellRect(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return QRect();
    if (column > 0)
        return visualRect(model()->index(row, column));
    const QRect first = visualRect(model()->index(row, 0));
    if (columnCount() == 1)
        return first;
    // The right edge of the name cell is taken from where column 1 begins in the viewport.
    return QRect(first.topLeft(), QPoint(columnViewportPosition(1) - 1, first.bottom()));
}

QRect CPropertyListCtrl::PlaceCell(int row, int column)
{
    // scrollTo brings the row into view; the cell is then refused if any part of it lies above or
    // below the viewport, for example when the row is taller than the view.
    scrollTo(model()->index(row, column), QAbstractItemView::EnsureVisible);
    QRect cell = GetCellRect(row, column);
    const QRect client = viewport()->rect();
    // The whole row must be shown.
    if (cell.isEmpty() || cell.top() < client.top() || cell.bottom() > client.bottom())
        return QRect();
    // A cell cut off on the left is scrolled into view horizontally and measured again; its right
    // edge is clipped to the viewport so the editor never reaches past it.
    if (cell.left() < client.left()) {
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + cell.left() - client.left());
        cell = GetCellRect(row, column);
    }
    cell.setRight(std::min(cell.left() + columnWidth(column) - 1, client.right()));
    return cell;
}

void CPropertyListCtrl::DeleteBrowseButton()
{
    if (m_browse)
        delete m_browse.data();
}

void CPropertyListCtrl::EditorGone(QWidget* editor)
{
    // Only the registered editor is cleared, so an older editor that ends late leaves a newer one
    // in place.
    if (m_editor == editor)
        m_editor = nullptr;
}

void CPropertyListCtrl::WatchPresses()
{
    if (!m_editor)
        return;
    // Installing again keeps one filter.
    if (QWindow* own = window()->windowHandle())
        own->installEventFilter(this);
    // The drop-down's own pop-up window is watched as well, since presses on it arrive at that
    // window and not at the main one.
    QWidget* popup = QApplication::activePopupWidget();
    if (popup && IsWithin(popup, m_editor) && popup->windowHandle())
        popup->windowHandle()->installEventFilter(this);
}

bool CPropertyListCtrl::eventFilter(QObject* watched, QEvent* event)
{
    // Only presses made while an editor is open, and only those on QWindow objects, are handled
    // here; everything else goes to the table's own filtering.
    if (event->type() == QEvent::MouseButtonPress && m_editor && watched->isWindowType())
        return PressWhileEditing(static_cast<QWindow*>(watched), static_cast<QMouseEvent*>(event));
    return QTableWidget::eventFilter(watched, event);
}

bool CPropertyListCtrl::PressWhileEditing(QWindow* window, QMouseEvent* press)
{
    QWidget* editor = m_editor;
    const QPointer<QWidget> under = QApplication::widgetAt(press->globalPosition().toPoint());
    // Presses with nothing under them, or on the editor and its pop-ups, the browse button or
    // another top-level window, are left alone.
    if (!under || IsWithin(under, editor) || under == m_browse || under->window() != this->window())
        return false;
    QWidget* popup = QApplication::activePopupWidget();
    const bool ownList = popup && IsWithin(popup, editor);
    if (popup && !ownList)
        return false;  // another pop-up closes on its own
    if (ownList) {
        // The drop-down list would swallow the press and have it sent again
        // later, after its release: the press is handed on here instead, once.
        popup->setAttribute(Qt::WA_NoMouseReplay);
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            combo->hidePopup();
        else
            popup->close();
    }
    // The page told of the stored value may have rebuilt what was under the press.
    EndEditing();
    // under is a QPointer: if ending the edit deleted the widget that was pressed, it is null and
    // the press goes on unchanged.
    QWindow* target = under ? under->window()->windowHandle() : nullptr;
    if (!target || target == window)
        return false;  // now goes on to the widget under it
    // The press came to the drop-down list's window, which held the pointer:
    // it goes to the window under it.
    const QPointF at = target->mapFromGlobal(press->globalPosition());
    // The press is rebuilt in the target window's coordinates with the same buttons, modifiers,
    // device and timestamp, and the original is swallowed.
    QMouseEvent again(QEvent::MouseButtonPress, at, at, press->globalPosition(), press->button(), press->buttons(),
                      press->modifiers(), press->pointingDevice());
    again.setTimestamp(press->timestamp());
    QCoreApplication::sendEvent(target, &again);
    return true;
}

void CPropertyListCtrl::EndEditing()
{
    QWidget* editor = m_editor;
    // m_editor is cleared before End, so an EndEditing that runs during End's notification finds
    // nothing left to end.
    m_editor = nullptr;
    if (auto* edit = dynamic_cast<CPropertyEdit*>(editor))
        edit->End();
    else if (auto* combo = dynamic_cast<CPropertyCombo*>(editor))
        combo->End();
}

QWidget* CPropertyListCtrl::OpenEdit(int row, int column)
{
    QRect cell = PlaceCell(row, column);
    // PlaceCell gives an empty rectangle when the row cannot be shown whole; no editor opens then,
    // and EditCell moves on to another row.
    if (cell.isEmpty())
        return nullptr;
    const DWORD flags = GetItemData(row);
    m_editRow = row;
    m_editColumn = column;
    auto* edit = new CPropertyEdit(this, row, column, GetItemText(row, column), flags);
    edit->setAlignment(ColumnAlignment(column) | Qt::AlignVCenter);
    if (flags & kPropertyPassword)
        edit->setEchoMode(QLineEdit::Password);
    if (flags & kPropertyBrowse) {
        if (!m_browse) {
            m_browse = new QPushButton(QStringLiteral("..."), viewport());
            // The id is read at click time because a single button is reused across rows and given
            // the file or folder id each time it is placed.
            connect(m_browse, &QPushButton::clicked, this, [this] {
                if (m_browse)
                    OnBrowse(::GetDlgCtrlID(m_browse));
            });
        }
        SetDlgCtrlID(m_browse, (flags & kPropertyBrowseFolder) ? IDC_PROPERTY_BROWSE_FOLDER : IDC_PROPERTY_BROWSE_FILE);
        // The button takes the right fifth of the cell: in a 200-pixel cell it is 40 wide, and the
        // edit box gets the other 160.
        const int buttonLeft = cell.right() + 1 - cell.width() / 5;
        m_browse->setGeometry(QRect(QPoint(buttonLeft, cell.top()), cell.bottomRight()));
        m_browse->show();
        m_browse->raise();
        cell.setRight(buttonLeft - 1);
    } else {
        DeleteBrowseButton();
    }
    edit->setGeometry(cell);
    if (flags & kPropertyLengthLimit)
        edit->setMaxLength(std::max<int>(1, static_cast<int>(PropertyLengthOf(flags))));
    m_editor = edit;
    edit->show();
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    // WatchPresses runs after m_editor is set, because it does nothing without an editor.
    WatchPresses();
    return edit;
}

QWidget* CPropertyListCtrl::OpenCombo(int row, int column)
{
    const QString current = GetItemText(row, column);
    const QRect cell = PlaceCell(row, column);
    if (cell.isEmpty())
        return nullptr;
    ::SendMessage(GetNotifyWindow(), UM_PROPLIST_GETOPTIONS, static_cast<WPARAM>(row), column);
    // The receiver may have changed the rows meanwhile.
    if (row >= rowCount())
        return nullptr;
    m_editRow = row;
    m_editColumn = column;
    // The combo is built from m_options as they stand once UM_PROPLIST_GETOPTIONS has been
    // answered.
    auto* combo = new CPropertyCombo(this, row, column, m_options);
    combo->setGeometry(cell);
    m_editor = combo;
    combo->show();
    combo->setFocus(Qt::OtherFocusReason);
    // The option that the cell's old text begins with is picked before the list opens, so the list
    // shows it as current.
    combo->SelectStartingWith(current);
    combo->showPopup();
    WatchPresses();
    // If m_editor was cleared while the combo was being shown, null is returned.
    return m_editor ? combo : nullptr;
}

QWidget* CPropertyListCtrl::EditCell(int row, int column, bool forward)
{
    EndEditing();
    // Any open editor is ended first and the focus comes back to the list, so if no editor opens
    // the list keeps the focus.
    setFocus(Qt::OtherFocusReason);
    for (;;) {
        if (row < 0 || row >= rowCount())
            return nullptr;
        DeleteBrowseButton();
        const DWORD flags = GetItemData(row);
        // The name column is edited only on rows flagged kPropertyNameEditable; on any other row
        // the search stops instead of skipping.
        if (column == 0 && !(flags & kPropertyNameEditable))
            return nullptr;
        QWidget* editor = nullptr;
        if (flags & kPropertyDropDown)
            editor = OpenCombo(row, column);
        else if (flags & (kPropertyEdit | kPropertyBrowse))
            editor = OpenEdit(row, column);
        if (editor)
            return editor;
        // A row that opens no editor, because of its flags or because its cell cannot be shown, is
        // skipped in the direction of travel: forward from row 3 it tries 4, then 5, until one
        // opens or the rows run out.
        if (forward) {
            ++row;
        } else {
            --row;
            // A backward skip never lands on row 0.
            if (row <= 0)
                return nullptr;
        }
    }
}

void CPropertyListCtrl::OnEndLabelEdit(const LabelEditEnd& end)
{
    // A negative row, or a null text as after Escape, stores nothing and sends no message.
    if (end.item < 0 || !end.text)
        return;
    SetItemText(end.item, end.subItem, *end.text);
    viewport()->update();
    ::SendMessage(GetNotifyWindow(), UM_PROPLIST_CHANGED, static_cast<WPARAM>(end.item), end.subItem);
}

void CPropertyListCtrl::SetSnapshotFolderSource(std::function<QString()> source)
{
    SnapshotFolderSource() = std::move(source);
}

void CPropertyListCtrl::OnBrowse(UINT id)
{
    // The button took the focus from the edit box, which ends first.
    EndEditing();
    // The row under the pointer (for a click on the button, the edited row)
    // becomes the selected and edited row.
    const QModelIndex under = indexAt(viewport()->mapFromGlobal(QCursor::pos()));
    if (under.isValid()) {
        SelectRow(under.row());
        if (under.row() != m_editRow)
            m_editRow = under.row();
    }
    // Without a valid edited row and column there is no cell to fill.
    if (m_editRow < 0 || m_editRow >= rowCount() || m_editColumn < 0)
        return;
    QString chosen;
    if (id == IDC_PROPERTY_BROWSE_FILE) {
        chosen = CPrompt::ChooseOpenFile(this, QString(), QString(),
                                         QStringLiteral("Exe Files (*.exe);;All Files (*)"));
    } else if (id == IDC_PROPERTY_BROWSE_FOLDER) {
        QString start = SnapshotFolderSource() ? SnapshotFolderSource()() : QString();
        // chop(1) removes the last character whatever it is; an empty start stays empty.
        start.chop(1);  // without its closing separator
        chosen = CPrompt::ChooseFolder(this, QStringLiteral("Choose Destination Directory"), start);
        // The folder comes back with a closing '/' added, unless it already ends in '/' or '\'.
        if (!chosen.isEmpty() && !chosen.endsWith(QLatin1Char('/')) && !chosen.endsWith(QLatin1Char('\\')))
            chosen += QLatin1Char('/');
    } else {
        return;
    }
    if (chosen.isEmpty())
        return;  // cancelled: the cell stays
    SetItemText(m_editRow, m_editColumn, chosen);
    viewport()->update();
    ::SendMessage(GetNotifyWindow(), UM_PROPLIST_CHANGED, static_cast<WPARAM>(m_editRow), m_editColumn);
}

// ---- Mouse and keys -----------------------------------------------------------

void CPropertyListCtrl::mousePressEvent(QMouseEvent* event)
{
    // Editing ends on any press in the list, before the press can change the selection.
    EndEditing();
    const QModelIndex index = indexAt(event->position().toPoint());
    // The pressed cell is remembered so that the release opens an editor only when it lands on the
    // same cell.
    m_pressRow = index.isValid() ? index.row() : -1;
    m_pressColumn = index.isValid() ? index.column() : -1;
    QTableWidget::mousePressEvent(event);
}

void CPropertyListCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    QTableWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    const int row = m_pressRow;
    const int column = m_pressColumn;
    m_pressRow = m_pressColumn = -1;
    setFocus(Qt::MouseFocusReason);
    // A click on a value cell opens its editor; the name column opens none.
    if (!index.isValid() || index.row() != row || index.column() != column || column < 1)
        return;
    const DWORD flags = GetItemData(row);
    DeleteBrowseButton();
    if (flags & kPropertyDropDown)
        OpenCombo(row, column);
    else if (flags & (kPropertyEdit | kPropertyBrowse))
        OpenEdit(row, column);
}

void CPropertyListCtrl::keyPressEvent(QKeyEvent* event)
{
    // Enter on a selected row edits its value column, searching downward for an editable row.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && GetSelectedRow() >= 0) {
        EditCell(GetSelectedRow(), 1, true);
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

// ---- Drawing ------------------------------------------------------------------

QString CPropertyListCtrl::CellDisplayText(int row, int column) const
{
    const DWORD flags = GetItemData(row);
    const QString text = GetItemText(row, column);
    if (column > 0 && (flags & kPropertyPassword))
        return QString(static_cast<int>((flags & kPropertyLengthLimit) ? PropertyLengthOf(flags) : 8), QLatin1Char('*'));
    if (column == 1 && (flags & kPropertyMac)) {
        // The text "000000" shows as N/A; any other text follows kMacPrefix as dash-separated
        // pairs, so "A1B2C3" is shown as kMacPrefix followed by -A1-B2-C3.
        if (text == QLatin1String("000000"))
            return QStringLiteral("N/A");
        QString shown = QString::fromLatin1(kMacPrefix);
        for (qsizetype i = 0; i < text.size(); i += 2)
            shown += QLatin1Char('-') + text.mid(i, 2);
        return shown;
    }
    return text;
}

void CPropertyListCtrl::DrawCell(QPainter& painter, const QRect& rect, int row, int column, bool selected) const
{
    const DWORD flags = GetItemData(row);
    // The bottom pixel row of each cell is left out of the fill and of the text.
    QRect cell = rect.adjusted(0, 0, 0, -1);
    const QColor highlight = SystemColour(QPalette::Active, QPalette::Highlight);
    const QColor highlightText = SystemColour(QPalette::Active, QPalette::HighlightedText);
    const QColor grey = SystemColour(QPalette::Disabled, QPalette::Text);
    painter.fillRect(cell, selected ? highlight : ColorFromRef(kBackColor));
    cell.setRight(cell.right() - kTextRightGap);
    const QRect textRect = cell.adjusted(kTextInset, 0, 0, 0);

    QColor ink;
    // The colour is chosen in this order: headings, names, passwords, fixed values (no flags, or
    // MAC), editable values; a value cell that matches none of these gets only its background.
    if (flags & kPropertyHeading) {
        QFont bold = painter.font();
        bold.setWeight(QFont::Bold);
        painter.setFont(bold);
        ink = selected ? highlightText : ColorFromRef(kHeadingText);
    } else if (column == 0) {
        ink = ColorFromRef(kValueText);
    } else if (flags & kPropertyPassword) {
        ink = selected ? highlightText : (flags & kPropertyEdit) ? ColorFromRef(kValueText) : grey;
    } else if (column == 1 && (flags == 0 || (flags & kPropertyMac))) {
        ink = selected ? highlightText : grey;
    } else if ((flags & kPropertyEdit) || (flags & (kPropertyDropDown | kPropertyBrowse))) {
        ink = ColorFromRef(kValueText);
    } else {
        return;
    }
    painter.setPen(ink);
    const double scale = column == 0 ? NameTextScale(row) : 1.0;
    if (scale < 1.0) {
        // A name wider than its cell is drawn narrower, never cut.
        painter.save();
        painter.translate(textRect.left(), 0);
        painter.scale(scale, 1.0);
        // The text is drawn into a rectangle 1/scale as wide and then scaled, so it fills the
        // cell: at scale 0.5 a 100-pixel room becomes 201 unscaled pixels.
        const QRect scaled(0, textRect.top(), int(textRect.width() / scale) + 1, textRect.height());
        DrawWinText(painter, CellDisplayText(row, column), scaled, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        painter.restore();
        return;
    }
    DrawWinText(painter, CellDisplayText(row, column), textRect, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}
