// The INDEX values of a fixed table of the setup work copy, ascending; empty
// when the table cannot be read.
#pragma once

#include "db/DbTables.h"

#include <QString>

#include <vector>

template <class Table>
std::vector<int> WorkCopyIndexes()
{
    std::vector<int> indexes;
    Table t;
    const QString statement = QStringLiteral("SELECT * FROM %1 ORDER BY [INDEX]").arg(QLatin1String(Table::kTable));
    if (SUCCEEDED(t.Open(statement, true)))
        for (HRESULT hr = t.MoveFirst(); hr == S_OK; hr = t.MoveNext())
            indexes.push_back(t.m_Index);
    return indexes;
}
