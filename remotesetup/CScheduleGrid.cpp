/*
 * Keeps 168 program values (byte day × 24 + hour) and a column-major state byte for each of the 8
 * × 25 cells. A mouse press or drag turns a pixel into a cell through CellAt, and SelectBand marks
 * a rectangle of data cells selected. Pressing a heading marks it pressed and selects its day
 * column, its hour row or, for the corner, everything. A key reaches TypeDigit, which writes the
 * digit into every selected data cell, redraws, and has Notify send the parent UM_SETTING_CHANGED
 * synchronously. Create must run first; until then the cells are 1 × 1 pixel.
 */
#include "remotesetup/CScheduleGrid.h"

#include "controls/ControlWindows.h"
#include "platform/CMessageTarget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionButton>

#include <algorithm>
#include <cstring>

namespace {

// Used only while the grid is enabled; a disabled grid shows selected cells in the button face.
const QColor kSelectedFill(157, 185, 235);
const QColor kTextEnabled(0, 0, 64);
// The face of a pressed heading (or any heading while disabled) and of an
// unpressed one.
const QColor kHeadingPressed(180, 180, 180);
const QColor kHeadingRaised(212, 208, 200);
// Indexed by program number 1-9; entry 0 is an invalid colour that ValueColor never returns for a
// stored value.
const QColor kValueColors[10] = {QColor(),
                                 QColor(255, 191, 191),
                                 QColor(255, 214, 200),
                                 QColor(255, 244, 202),
                                 QColor(236, 255, 184),
                                 QColor(194, 253, 198),
                                 QColor(184, 247, 251),
                                 QColor(197, 223, 255),
                                 QColor(210, 202, 255),
                                 QColor(231, 191, 255)};
// A value a DVR may send beyond the programs 1-9.
const QColor kOtherValue(224, 224, 224);

// A button frame around rect, sunken when pressed, filled with face.
void DrawButtonCell(QPainter& p, const QRect& rect, bool pressed, const QColor& face)
{
    // QRect's right() and bottom() are inclusive, so every frame line lies inside the cell.
    // Raised: white top and left, dark bottom and right, and a grey inner shadow. Pressed: grey
    // top and left, white bottom and right, and no shadow.
    p.fillRect(rect, face);
    const QColor light(255, 255, 255);
    const QColor dark(128, 128, 128);
    const QColor darker(64, 64, 64);
    const QColor& topLeft = pressed ? dark : light;
    const QColor& bottomRight = pressed ? light : darker;
    p.setPen(topLeft);
    p.drawLine(rect.topLeft(), rect.topRight());
    p.drawLine(rect.topLeft(), rect.bottomLeft());
    p.setPen(bottomRight);
    p.drawLine(rect.bottomLeft(), rect.bottomRight());
    p.drawLine(rect.topRight(), rect.bottomRight());
    if (!pressed) {
        p.setPen(dark);
        // The inner shadow runs one pixel inside the bottom and right edges.
        p.drawLine(rect.bottomLeft() + QPoint(1, -1), rect.bottomRight() + QPoint(-1, -1));
        p.drawLine(rect.topRight() + QPoint(-1, 1), rect.bottomRight() + QPoint(-1, -1));
    }
}

}  // namespace

CScheduleGrid::CScheduleGrid(QWidget* parent) : QWidget(parent)
{
    // Keys reach the grid only after it has been clicked, and losing focus clears the selection
    // (focusOutEvent).
    setFocusPolicy(Qt::ClickFocus);
    // paintEvent copies a full-size image over every pixel, so Qt need not erase the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CScheduleGrid::Create(const QRect& rect, const QFont& font)
{
    // Integer division drops the remainder, e.g. rect 405 × 510 gives cells 50 × 20 and a 400 ×
    // 500 grid; the floor of 1 keeps CellAt from dividing by zero.
    m_cellWidth = std::max(1, rect.width() / kColumns);
    m_cellHeight = std::max(1, rect.height() / kRows);
    setFont(font);
    setGeometry(rect.x(), rect.y(), m_cellWidth * kColumns, m_cellHeight * kRows);
    show();
}

void CScheduleGrid::LoadValues(const BYTE* values)
{
    // Exactly kValues (168) bytes are read, so the caller must supply that many; loading sends no
    // UM_SETTING_CHANGED.
    std::memcpy(m_values.data(), values, m_values.size());
    update();
}

BYTE CScheduleGrid::Value(int day, int hour) const
{
    // Out-of-range cells read as 0, i.e. no program.
    if (day < 0 || day >= kDays || hour < 0 || hour >= kHours)
        return 0;
    // Day-major: day 2, hour 5 is byte 2 × 24 + 5 = 53.
    return m_values[size_t(day * kHours + hour)];
}

BYTE CScheduleGrid::CellState(int column, int row) const
{
    if (column < 0 || column >= kColumns || row < 0 || row >= kRows)
        return 0;
    // Column-major: column 3, row 4 is byte 3 × 25 + 4 = 79.
    return m_states[size_t(column * kRows + row)];
}

int CScheduleGrid::SelectedDayCells() const
{
    int n = 0;
    // Counting starts at 1, so the heading column and row are left out.
    for (int column = 1; column < kColumns; ++column)
        for (int row = 1; row < kRows; ++row)
            n += CellState(column, row) == kSelected;
    return n;
}

QPoint CScheduleGrid::CellCentre(int column, int row) const
{
    // E.g. cells of 50 × 20: column 2, row 3 has its centre at (125, 70).
    return QPoint(column * m_cellWidth + m_cellWidth / 2, row * m_cellHeight + m_cellHeight / 2);
}

QColor CScheduleGrid::ValueColor(int value)
{
    // 0 and negatives get no fill; every value of 10 or more shares the grey of kOtherValue.
    if (value <= 0)
        return QColor();
    return value < 10 ? kValueColors[value] : kOtherValue;
}

// ---- Selection ----------------------------------------------------------------

QPoint CScheduleGrid::CellAt(QPoint point) const
{
    // The clamp keeps the cell inside 0-7 and 0-24 whatever the pixel.
    return QPoint(std::clamp(point.x() / m_cellWidth, 0, kColumns - 1),
                  std::clamp(point.y() / m_cellHeight, 0, kRows - 1));
}

bool CScheduleGrid::InDataArea(QPoint cell) const
{
    // Column 0 holds the hour headings and row 0 the day headings.
    return cell.x() >= 1 && cell.y() >= 1;
}

void CScheduleGrid::ClearSelection()
{
    // Unlike SelectBand, this also releases pressed headings.
    m_states.fill(kNotSelected);
    m_selection = QRect();
    update();
}

void CScheduleGrid::SelectBand(QPoint from, QPoint to)
{
    // Normalising lets a drag go up or left of its anchor.
    const QRect band = QRect(from, to).normalized();
    auto mark = [&](const QRect& cells, BYTE state) {
        for (int column = cells.left(); column <= cells.right(); ++column)
            for (int row = cells.top(); row <= cells.bottom(); ++row)
                if (State(column, row) != kPressedHeading)
                    State(column, row) = state;
    };
    // After ClearSelection m_selection is a null QRect, so the first band only marks cells.
    if (m_selection.isValid())
        mark(m_selection, kNotSelected);
    mark(band, kSelected);
    m_selection = band;
    update();
}

void CScheduleGrid::mousePressEvent(QMouseEvent* event)
{
    // A right click clears the selection without taking focus.
    if (event->button() == Qt::RightButton) {
        ClearSelection();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // Focus is taken explicitly so the digit keys that follow reach the grid.
    setFocus(Qt::MouseFocusReason);
    const QPoint point = event->position().toPoint();
    if (!rect().contains(point))
        return;
    const QPoint cell = CellAt(point);
    // The state is read before ClearSelection wipes it, so the branches below see what was
    // clicked.
    m_clickedState = CellState(cell.x(), cell.y());
    ClearSelection();
    // A click on a selected data cell leaves it deselected, because the selection was just
    // cleared. A click on an unselected one selects it alone and anchors a drag.
    if (InDataArea(cell)) {
        // (The press grabs the mouse until the release.)
        m_anchor = cell;
        m_dragging = true;
        if (m_clickedState == kNotSelected)
            SelectBand(cell, cell);
        return;
    }
    // A pressed heading, clicked again, stays released after the clear above; clicks on headings
    // toggle.
    if (m_clickedState == kPressedHeading)
        return;
    State(cell.x(), cell.y()) = kPressedHeading;
    // Row 0 is a day heading (whole day column, hours 1-24). Column 0 is an hour heading (that
    // hour across all days). Only the corner remains for the else branch, and it selects
    // everything.
    if (cell.y() == 0 && cell.x() > 0)
        SelectBand(QPoint(cell.x(), 1), QPoint(cell.x(), kRows - 1));
    else if (cell.x() == 0 && cell.y() > 0)
        SelectBand(QPoint(1, cell.y()), QPoint(kColumns - 1, cell.y()));
    else
        SelectBand(QPoint(1, 1), QPoint(kColumns - 1, kRows - 1));
}

void CScheduleGrid::mouseMoveEvent(QMouseEvent* event)
{
    // Only drags that began on a data cell move the selection; heading presses never set
    // m_dragging.
    if (!m_dragging)
        return;
    const QPoint point = event->position().toPoint();
    // Moves outside the grid leave the band at the last cell inside it.
    if (!rect().contains(point))
        return;
    const QPoint cell = CellAt(point);
    // A drag over a heading is ignored, and an unchanged band is not redrawn.
    if (InDataArea(cell) && QRect(m_anchor, cell).normalized() != m_selection)
        SelectBand(m_anchor, cell);
}

void CScheduleGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
}

void CScheduleGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click is a second click.
    mousePressEvent(event);
}

void CScheduleGrid::focusOutEvent(QFocusEvent* event)
{
    // Losing focus drops both the selection and any pressed heading.
    ClearSelection();
    QWidget::focusOutEvent(event);
}

// ---- Keys -------------------------------------------------------------------

void CScheduleGrid::keyPressEvent(QKeyEvent* event)
{
    // Every key is accepted, so none, Enter and Escape included, reaches the page.
    event->accept();
    const int key = event->key();
    if (key == Qt::Key_Escape)
        ClearSelection();
    else if (key == Qt::Key_Space)
        TypeDigit(0);
    else if (key >= Qt::Key_0 && key <= Qt::Key_9)
        TypeDigit(key - Qt::Key_0);
}

// The space bar calls this with 0, which clears the program of the selected cells.
void CScheduleGrid::TypeDigit(int digit)
{
    if (digit < 0 || digit > 9)
        return;
    for (int column = 1; column < kColumns; ++column)
        for (int row = 1; row < kRows; ++row)
            if (CellState(column, row) == kSelected)
                m_values[size_t((column - 1) * kHours + row - 1)] = BYTE(digit);
    update();
    // The parent is told even when no cell was selected.
    Notify();
}

void CScheduleGrid::Notify()
{
    // SendMessage is synchronous, so the page reads the grid's own array while it is unchanged.
    // Without a parent window nothing is sent.
    if (HWND page = HwndOf(parentWidget()))
        ::SendMessage(page, UM_SETTING_CHANGED, WPARAM(m_values.data()), 0);
}

// ---- Drawing ----------------------------------------------------------------

void CScheduleGrid::paintEvent(QPaintEvent*)
{
    // Drawn into a picture of the client size, then copied at once.
    QImage picture(size(), QImage::Format_RGB32);
    // The image covers the whole client area, so nothing behind it shows through.
    picture.fill(palette().color(QPalette::Window));
    QPainter p(&picture);
    p.setFont(font());
    const bool enabled = isEnabled();
    const QColor ink = enabled ? kTextEnabled : palette().color(QPalette::Disabled, QPalette::WindowText);
    auto cellRect = [&](int column, int row) {
        return QRect(column * m_cellWidth, row * m_cellHeight, m_cellWidth, m_cellHeight);
    };
    auto text = [&](const QRect& r, const QString& s) {
        p.setPen(ink);
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, s);
    };
    auto heading = [&](int column, int row, const QString& s) {
        // A heading draws pressed for any non-zero state.
        const bool pressed = CellState(column, row) != kNotSelected;
        // A disabled heading takes the pressed face but keeps its raised frame unless it is
        // pressed.
        const QColor face = pressed || !enabled ? kHeadingPressed : kHeadingRaised;
        DrawButtonCell(p, cellRect(column, row), pressed, face);
        text(cellRect(column, row), s);
    };

    heading(0, 0, QString());
    for (int day = 0; day < kDays; ++day)
        heading(day + 1, 0, m_dayHeading ? m_dayHeading(day) : QString());
    for (int hour = 0; hour < kHours; ++hour)
        heading(0, hour + 1, QString::number(hour));
    const QColor face = palette().color(QPalette::Button);
    for (int day = 0; day < kDays; ++day) {
        for (int hour = 0; hour < kHours; ++hour) {
            const QRect r = cellRect(day + 1, hour + 1);
            const int value = Value(day, hour);
            const bool selected = CellState(day + 1, hour + 1) == kSelected;
            // The selection colour wins over a program colour; a disabled grid shows only the
            // button face.
            QColor fill = face;
            if (selected && enabled)
                fill = kSelectedFill;
            else if (!selected && value != 0 && enabled)
                fill = ValueColor(value);
            // Selected cells are drawn sunken.
            DrawButtonCell(p, r, selected, fill);
            if (value != 0)
                text(r, QStringLiteral("#%1").arg(value));
        }
    }
    // The painter must end before the image is copied to the screen.
    p.end();
    QPainter screen(this);
    screen.drawImage(0, 0, picture);
}
