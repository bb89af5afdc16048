// The week schedule of the Schedule Setup page: 8 columns (the hours, then
// Sunday to Saturday) by 25 rows (the day headings, then hours 0-23) of
// button-like cells. The operator selects cells with the mouse (a cell, a
// dragged rectangle, a whole day by its heading, a whole hour by its
// heading, everything by the corner) and types a digit (the space bar is 0)
// to give every selected day cell that program; after each digit the grid
// sends its parent UM_SETTING_CHANGED with the address of its 168 values.
#pragma once

#include "remotesetup/RemoteSetupMessages.h"

#include "platform/WinTypes.h"

#include <QRect>
#include <QWidget>

#include <array>
#include <functional>

class CScheduleGrid : public QWidget {
public:
    static constexpr int kColumns = 8;
    static constexpr int kRows = 25;
    static constexpr int kDays = 7;
    static constexpr int kHours = 24;
    static constexpr int kValues = kDays * kHours;
    // Cell states.
    static constexpr BYTE kNotSelected = 0;
    static constexpr BYTE kSelected = 1;
    static constexpr BYTE kPressedHeading = 2;

    explicit CScheduleGrid(QWidget* parent);

    // Places the grid at rect, shrunk to whole cells (width / 8, height / 25).
    void Create(const QRect& rect, const QFont& font);
    // The heading of day 0-6 (Sunday first), asked at every drawing.
    void SetDayHeadings(std::function<QString(int day)> heading) { m_dayHeading = std::move(heading); }

    // Copies the 168 values (byte [day x 24 + hour]) and redraws.
    void LoadValues(const BYTE* values);
    const BYTE* Values() const { return m_values.data(); }
    BYTE Value(int day, int hour) const;

    int CellWidth() const { return m_cellWidth; }
    int CellHeight() const { return m_cellHeight; }
    // The state of cell (column, row), column 0 and row 0 being headings.
    BYTE CellState(int column, int row) const;
    int SelectedDayCells() const;
    // The middle of a cell, in grid pixels.
    QPoint CellCentre(int column, int row) const;

    void ClearSelection();
    // Gives every selected day cell the digit, redraws and tells the parent.
    void TypeDigit(int digit);

    // The fill colour of a stored value (0: none).
    static QColor ValueColor(int value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QPoint CellAt(QPoint point) const;
    bool InDataArea(QPoint cell) const;
    BYTE& State(int column, int row) { return m_states[size_t(column * kRows + row)]; }
    // Selects the rectangle of cells between two cells; cells of the former
    // selection go back to unselected, pressed headings stay.
    void SelectBand(QPoint from, QPoint to);
    void Notify();

    int m_cellWidth = 1;
    int m_cellHeight = 1;
    std::array<BYTE, kValues> m_values{};
    std::array<BYTE, kColumns * kRows> m_states{};  // column-major
    QRect m_selection;                                // in cells; empty when none
    QPoint m_anchor;
    bool m_dragging = false;
    BYTE m_clickedState = 0;
    std::function<QString(int)> m_dayHeading;
};
