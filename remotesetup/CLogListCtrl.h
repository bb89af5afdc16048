// The coloured log list: a virtual list (it holds no rows and asks its owner
// for every cell) whose rows carry a type picture that selects their icon
// and colour: 1 dark blue, 2 red, 3 dark red, any other black. A selected
// row is filled with its colour and drawn in white; column 0 shows the
// row's icon before the text.
#pragma once

#include "platform/WinTypes.h"

#include <QTableView>

#include <functional>

class CLogListModel;

struct LogListCell {
    QString text;
    int image = 0;
};

class CLogListCtrl : public QTableView {
public:
    // Row, column -> what the cell shows (the list's display request).
    using CellSource = std::function<LogListCell(int row, int column)>;

    explicit CLogListCtrl(QWidget* parent = nullptr);
    ~CLogListCtrl() override;

    // Places the list at rect in parent with control id and shows it.
    void Create(const QRect& rect, QWidget* parent, UINT id);
    void InsertColumn(int column, const QString& heading, int width);
    void SetColumnHeading(int column, const QString& heading);
    int ColumnCount() const;

    void SetCellSource(CellSource source);
    // The number of rows the list shows; the rows are asked for again.
    void SetItemCount(int count);
    int ItemCount() const;
    // Asks for every visible cell again.
    void RedrawItems();

    // The selected row, -1 without one.
    int SelectedRow() const;
    void SelectRow(int row);
    // The row under a point of the list's viewport, -1 there is none.
    int RowAtPoint(const QPoint& viewportPoint) const;

    // What a cell shows, as the list asks for it (empty without a source).
    LogListCell Cell(int row, int column) const;

    static QColor RowColor(int image);
    // The 16 by 16 icon of a type picture (black is transparent); null when
    // the skin has none.
    static QImage TypeIcon(int image);

private:
    CLogListModel* m_model;
};
