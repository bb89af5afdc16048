// Reading back what the event receiver stored.
#pragma once

#include "db/DbTables.h"

#include <QString>
#include <vector>

// Every row of the event list in INDEX order, read on a connection of its own.
inline std::vector<EventListRecord> ReadEventListRows()
{
    std::vector<EventListRecord> rows;
    CEventListTable table;
    if (FAILED(table.Open(QStringLiteral("SELECT * FROM EVENT_LIST_TABLE ORDER BY INDEX ASC"))))
        return rows;
    LONG count = 0;
    table.CountSelected(count);
    for (HRESULT hr = count > 0 ? S_OK : DB_S_ENDOFROWSET; hr == S_OK; hr = table.MoveNext())
        rows.push_back(table.Rec());
    return rows;
}
