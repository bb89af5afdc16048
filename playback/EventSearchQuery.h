// The Event Search tab's query over a DVR's downloaded event log (EVENT_LOG
// of the DVR's log database "<MAC>.MDB"): the statement of a first load or
// of a search by dates and event types, the query itself (run on the tab's
// worker thread with a connection of its own, handing back plain rows), the
// type filter's checks and mask, and the recorded file an event lies in.
#pragma once

#include "playback/FileEntry.h"

#include "db/DbDefs.h"
#include "dvrlib/DvrRecords.h"
#include "platform/WinTypes.h"

#include <QDate>
#include <QString>

#include <array>
#include <vector>

namespace event_search {

// The type filter: item 0 "All", items 1-8 one event type each. The bit of
// item n is 32 << n; the mask is "all" when bits 5-31 are all set.
constexpr int kTypeItems = 9;
constexpr DWORD kMaskAll = 0xFFFFFFE0u;
constexpr int kMotionType = DVR_LOG_EVENT_MOTION;

DWORD ItemBit(int item);
// The event type (TYPE of EVENT_LOG) of items 1-8, 0 for any other item.
int ItemType(int item);
bool IsAll(DWORD mask);

// One toggle of an item's check box, already applied to checks[item]:
// "All" carries every item with it; any other item clears "All" when it
// goes off and sets it again when every type is on. Returns the new mask.
DWORD ApplyTypeToggle(DWORD mask, std::array<bool, kTypeItems>& checks, int item);

struct Statement {
    QString text;
    DbParams params;
    // No event type is chosen: the search finds nothing and runs no SQL.
    bool selectsNothing = false;
};

// Every stored event, oldest first.
Statement FirstLoadStatement();
// The events of from 00:00:00 to to 23:59:59 of the mask's types, oldest
// first. Dates and types travel as bound parameters.
Statement SearchStatement(DWORD mask, QDate from, QDate to);

// One event as the list shows it.
struct Row {
    QDate date;
    int secondOfDay = 0;
    int msec = 0;
    int type = 0;
    int value = 0;
    QString text;
};

struct Result {
    HRESULT hr = S_OK;          // a failure: the database did not open
    std::vector<Row> rows;
};

// Runs the statement on the database file at path with a connection of its
// own (any thread). A missing file fails without creating one.
Result Run(const QString& path, const Statement& statement);

// The recorded file an event lies in: the first entry whose start and end
// both fall on the event's date and span its second of the day.
struct LinkedFile {
    QString name;            // empty: no file holds the event
    int seek = 0;            // the event's seconds into its hour
    DWORD cameraMask = 0;    // the motion event's cameras, else 0
};
LinkedFile FindLinkedFile(const std::vector<FileEntry>& entries, const Row& event);

// The list's texts: "%04d/%02d/%02d", "%02d:%02d:%02d", the log text.
QString CellText(const Row& row, int column);

}  // namespace event_search
