/*
 * Builds the Event Search tab's SQL over the DVR event log and runs it into plain rows. The type
 * filter is a bit mask in which item n owns bit 5+n, and ApplyTypeToggle keeps the check boxes and
 * that mask in step. SearchStatement turns the mask and a date range into a statement whose dates
 * and types are bound parameters. Run executes any Statement against a database file and copies
 * each record into a Row. FindLinkedFile then maps a Row onto the recorded FileEntry that spans
 * it, and CellText gives the list's column texts.
 */
#include "playback/EventSearchQuery.h"

#include "db/DbTables.h"
#include "platform/AppFolder.h"

#include <QDateTime>

namespace event_search {

namespace {

// Event types of items 1-8, in the filter's order.
constexpr int kItemTypes[kTypeItems] = {0,
                                         DVR_LOG_EVENT_FORMAT,
                                         DVR_LOG_EVENT_MOTION,
                                         DVR_LOG_EVENT_SENSOR,
                                         DVR_LOG_EVENT_FREEZE,
                                         DVR_LOG_EVENT_VIDEO_LOSS,
                                         DVR_LOG_EVENT_HX7720,
                                         DVR_LOG_EVENT_ATM,
                                         DVR_LOG_EVENT_POS};
// Ties are broken by time, then milliseconds, so events within one second come out in millisecond
// order.
constexpr char kOrder[] = "ORDER BY LOG_DATE ASC, LOG_TIME ASC, MSEC ASC";

QString TableName()
{
    return DvrLogTableName(1);
}

// A stored text of at most 46 characters; the field need not be terminated.
QString BoundedText(const char16_t* field, std::size_t capacity)
{
    std::size_t n = 0;
    while (n < capacity && field[n])
        ++n;
    return QString::fromUtf16(field, qsizetype(n));
}

}  // namespace

DWORD ItemBit(int item)
{
    // Item 0 gives bit 5 (32) and item 8 gives bit 13 (8192); out-of-range items give no bit.
    return item >= 0 && item < kTypeItems ? DWORD(32u) << item : 0;
}

int ItemType(int item)
{
    return item >= 1 && item < kTypeItems ? kItemTypes[item] : 0;
}

bool IsAll(DWORD mask)
{
    // True only when bits 5-31 are all set, whatever bits 0-4 hold: any value at or above
    // 0xFFFFFFE0 has all of them.
    return mask >= kMaskAll;
}

DWORD ApplyTypeToggle(DWORD mask, std::array<bool, kTypeItems>& checks, int item)
{
    if (item < 0 || item >= kTypeItems)
        return mask;
    if (item == 0) {
        // "All" copies its own new state onto every item check.
        checks.fill(checks[0]);
        return checks[0] ? (mask | kMaskAll) : (mask & ~kMaskAll);
    }
    const DWORD bit = ItemBit(item);
    if (!checks[item]) {
        checks[0] = false;
        // Clearing one item bit drops the mask below kMaskAll, so IsAll turns false; unticking
        // item 2 from kMaskAll gives 0xFFFFFF60.
        return mask & ~bit;
    }
    mask |= bit;
    bool every = true;
    for (int i = 1; i < kTypeItems; ++i)
        every = every && checks[i];
    // The last missing type was just ticked, so every bit 5-31 is set for IsAll to hold again, and
    // "All" is ticked.
    if (every) {
        mask |= kMaskAll;
        checks[0] = true;
    }
    return mask;
}

Statement FirstLoadStatement()
{
    return Statement{QStringLiteral("SELECT * FROM %1 %2").arg(TableName(), QLatin1String(kOrder)), {}, false};
}

Statement SearchStatement(DWORD mask, QDate from, QDate to)
{
    Statement statement;
    statement.text = QStringLiteral("SELECT * FROM %1 WHERE LOG_DATE BETWEEN ? AND ? ").arg(TableName());
    // The range covers whole days, from midnight of from to the last second of to.
    statement.params = {QDateTime(from, QTime(0, 0, 0)), QDateTime(to, QTime(23, 59, 59))};
    if (!IsAll(mask)) {
        QString conditions;
        for (int item = 1; item < kTypeItems; ++item) {
            if (!(mask & ItemBit(item)))
                continue;
            // Each chosen type adds one OR term and one bound type after the two dates; items 2
            // and 3 give " (TYPE = ?) OR (TYPE = ?)" with params from, to, the motion type and the
            // sensor type.
            conditions += conditions.isEmpty() ? QStringLiteral(" (TYPE = ?)") : QStringLiteral(" OR (TYPE = ?)");
            statement.params.append(ItemType(item));
        }
        // No type chosen: nothing can match, and an empty condition list is
        // no statement at all.
        if (conditions.isEmpty()) {
            statement.selectsNothing = true;
            return statement;
        }
        // The terms are wrapped in parentheses so the OR cannot loosen the date condition.
        statement.text += QStringLiteral(" AND (") + conditions + QStringLiteral(" ) ");
    }
    statement.text += QLatin1String(kOrder);
    return statement;
}

Result Run(const QString& path, const Statement& statement)
{
    Result result;
    // A search with no type returns no rows and hr S_OK without touching the file.
    if (statement.selectsNothing)
        return result;
    // Checked before opening so that no empty database is created at path.
    if (!FileExists(path)) {
        result.hr = E_FAIL;
        return result;
    }
    CDvrLogTable table;
    result.hr = table.OpenOn(path, statement.text, statement.params);
    if (FAILED(result.hr))
        return result;
    result.rows.reserve(std::size_t(table.RowCount()));
    // Rows are read until MoveFirst or MoveNext gives anything but S_OK.
    for (HRESULT hr = table.MoveFirst(); hr == S_OK; hr = table.MoveNext()) {
        Row row;
        row.date = QDate(table.m_LogDate.GetYear(), table.m_LogDate.GetMonth(), table.m_LogDate.GetDay());
        // For example, 13:05:07 becomes 47107.
        row.secondOfDay = table.m_LogTime.GetHour() * 3600 + table.m_LogTime.GetMinute() * 60 + table.m_LogTime.GetSecond();
        row.msec = table.m_Msec;
        row.type = table.m_Type;
        row.value = table.m_Value;
        row.text = BoundedText(table.m_Data, 46);
        result.rows.push_back(std::move(row));
    }
    table.Close();
    return result;
}

LinkedFile FindLinkedFile(const std::vector<FileEntry>& entries, const Row& event)
{
    LinkedFile linked;
    for (const FileEntry& entry : entries) {
        const QDateTime start = entry.Start();
        const QDateTime end = entry.End();
        // Only files that start and end on the event's day qualify, so a file that crosses
        // midnight is never linked.
        if (start.date() != event.date || end.date() != event.date)
            continue;
        const int from = start.time().msecsSinceStartOfDay() / 1000;
        const int to = end.time().msecsSinceStartOfDay() / 1000;
        // Compared in whole seconds with both ends inclusive; the milliseconds of the file times
        // are dropped.
        if (from > event.secondOfDay || event.secondOfDay > to)
            continue;
        linked.name = QString::fromLatin1(entry.name, qsizetype(qstrnlen(entry.name, sizeof entry.name)));
        // Seconds into the hour: 47107 % 3600 = 307, that is 5 min 7 s.
        linked.seek = event.secondOfDay % 3600;
        // A motion event's value carries its cameras in the low 16 bits; other events give no
        // cameras.
        linked.cameraMask = event.type == kMotionType ? DWORD(quint16(event.value)) : 0;
        return linked;
    }
    return linked;
}

QString CellText(const Row& row, int column)
{
    switch (column) {
    case 0: return QString::asprintf("%04d/%02d/%02d", row.date.year(), row.date.month(), row.date.day());
    // 47107 shows as "13:05:07".
    case 1: return QString::asprintf("%02d:%02d:%02d", row.secondOfDay / 3600, row.secondOfDay / 60 % 60, row.secondOfDay % 60);
    case 2: return row.text;
    default: return QString();
    }
}

}  // namespace event_search
