// The Log Viewer's list: rows of 20 pixels with grid lines, two columns
// ("Date / Time" and "Log"), each row drawn in its own text colour on the
// window colour (a selected row swaps the two), the texts inset by 2
// pixels and vertically centred.
#pragma once

#include "platform/WinTypes.h"

#include <QColor>
#include <QTableWidget>

class CDvrLogList : public QTableWidget {
public:
    static constexpr int kRowHeight = 20;

    explicit CDvrLogList(QWidget* parent = nullptr);

    // Places the list at rect in parent with control id and shows it.
    void Create(const QRect& rect, QWidget* parent, UINT id);
    void SetHeadings(const QString& dateTime, const QString& log);

    void DeleteAllItems();
    // Adds a row at the end; colour is its text colour (the item data).
    void AddRow(const QString& dateTime, const QString& log, const QColor& colour);
    int ItemCount() const { return rowCount(); }
    QString ItemText(int row, int column) const;
    QColor ItemColour(int row) const;
};
