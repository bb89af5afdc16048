// The model of a virtual list (a list control that holds no rows and asks
// its owner for every cell): a row count and the column headings. The
// cells come from the list that uses it.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>

class CVirtualTableModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The number of rows (below 0 means none); every row is asked for again.
    void SetRows(int rows);
    void InsertColumn(int column, const QString& heading);
    void SetHeading(int column, const QString& heading);
    // Every cell is asked for again.
    void Refresh();

    int Rows() const { return m_rows; }
    const QStringList& Headings() const { return m_headings; }

private:
    int m_rows = 0;
    QStringList m_headings;
};
