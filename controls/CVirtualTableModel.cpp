/*
 * Holds only a row count and column headings for a flat table. Each setter signals its change with
 * a model reset, a column insertion, or header or data signals, so attached views ask again.
 */
#include "controls/CVirtualTableModel.h"

#include <algorithm>

int CVirtualTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells have no children, so the table stays flat.
    return parent.isValid() ? 0 : m_rows;
}

int CVirtualTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_headings.size());
}

QVariant CVirtualTableModel::data(const QModelIndex&, int) const
{
    return {};
}

QVariant CVirtualTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headings.size())
        return m_headings[section];
    return {};
}

void CVirtualTableModel::SetRows(int rows)
{
    beginResetModel();
    m_rows = std::max(0, rows);
    endResetModel();
}

void CVirtualTableModel::InsertColumn(int column, const QString& heading)
{
    // An out-of-range column is clamped, so -1 inserts first and any large value appends.
    column = std::clamp(column, 0, static_cast<int>(m_headings.size()));
    beginInsertColumns({}, column, column);
    m_headings.insert(column, heading);
    endInsertColumns();
}

void CVirtualTableModel::SetHeading(int column, const QString& heading)
{
    if (column < 0 || column >= m_headings.size())
        return;
    m_headings[column] = heading;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void CVirtualTableModel::Refresh()
{
    // An empty model has no cell (0,0) or last cell to span, so nothing is signalled.
    if (m_rows > 0 && !m_headings.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows - 1, static_cast<int>(m_headings.size()) - 1));
}
