// Writing what the event receiver holds, and reading back what it stored.
#pragma once

#include "db/DbTables.h"
#include "live/CEventReceiver.h"

#include <QString>
#include <gtest/gtest.h>
#include <vector>

// Runs the receiver's turns until no row waits. A turn writes what fits in
// its time budget and leaves the rest for the next turns (on a busy machine
// a turn may write a single row), so one turn need not write everything.
// Fails when a turn writes nothing while rows still wait.
inline testing::AssertionResult StoreWaitingEvents(CEventReceiver& receiver)
{
    for (;;) {
        const long before = receiver.StoredRows();
        receiver.FlushEventRecords(false);
        if (receiver.PendingCount() == 0)
            return testing::AssertionSuccess();
        if (receiver.StoredRows() == before)
            return testing::AssertionFailure() << receiver.PendingCount() << " events still wait after a turn that wrote none";
    }
}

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
