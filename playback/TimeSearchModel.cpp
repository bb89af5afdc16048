/*
 * Keeps the Time Search tab's state over the dialog's entries. In date search the tab shows one
 * month with a column per day; in time search it shows one day with 24 hour columns. That period's
 * entries are copied into m_period, and the selection indexes m_period. FilterPeriod must follow
 * every change of month or day, and an index that runs past either end moves to the neighbouring
 * period.
 */
#include "playback/TimeSearchModel.h"

#include "controls/VirtualKeys.h"

namespace {

// Returned when no entry vector was given, so callers always get a vector.
const std::vector<FileEntry> kNoEntries;

QDateTime Midnight(const QDate& date)
{
    return QDateTime(date, QTime(0, 0));
}

QDateTime FirstOfMonth(const QDate& date)
{
    return Midnight(QDate(date.year(), date.month(), 1));
}

}  // namespace

bool IsLeapYear(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is 0-based, so 1 is February; an out-of-range month counts 31 days.
    if (month < 0 || month > 11)
        return 31;
    return kDays[month] + (month == 1 && IsLeapYear(year) ? 1 : 0);
}

TimeSearchModel::TimeSearchModel(const std::vector<FileEntry>* entries, const QDateTime& now)
    : m_entries(entries), m_dayTime(now), m_monthTime(now)
{
}

const std::vector<FileEntry>& TimeSearchModel::Entries() const
{
    return m_entries ? *m_entries : kNoEntries;
}

int TimeSearchModel::Columns() const
{
    if (m_mode != kDateSearch)
        return 24;
    const QDate month = m_monthTime.date();
    // month() is 1-based, hence the -1 for DaysInMonth.
    return DaysInMonth(month.year(), month.month() - 1);
}

void TimeSearchModel::FilterPeriod()
{
    m_period.clear();
    const QDate day = m_dayTime.date();
    const QDate month = m_monthTime.date();
    for (const FileEntry& entry : Entries()) {
        const QDate start = entry.Start().date();
        const bool inPeriod = m_mode == kDateSearch ? start.year() == month.year() && start.month() == month.month()
                                                    : start == day;
        if (inPeriod)
            m_period.push_back(entry);
    }
    // When the shown period holds nothing but entries exist, month and day jump to the last
    // entry's start; m_period stays empty until the next FilterPeriod.
    if (m_period.empty() && !Entries().empty())
        m_dayTime = m_monthTime = Entries().back().Start();
}

void TimeSearchModel::SwitchMode(int mode)
{
    const bool hadSelection = HasSelection();
    std::int64_t remembered = 0;
    if (hadSelection) {
        const FileEntry& entry = m_period[std::size_t(m_selected)];
        const QDateTime day = Midnight(entry.Start().date());
        // The target mode's period moves to the selected entry's day, so that entry stays in view
        // after the switch.
        if (mode == kDateSearch)
            m_monthTime = day;
        else
            m_dayTime = day;
        remembered = entry.startTime;
        m_selected = 0;
    }
    m_mode = mode == kDateSearch ? kDateSearch : kTimeSearch;
    FilterPeriod();
    // The first filter may only have moved the times to the last entry; the second fills m_period
    // from them.
    if (m_period.empty() && !Entries().empty())
        FilterPeriod();
    if (hadSelection) {
        // The entry is found again by its start time; if it is absent, the selection stays 0.
        for (int i = 0; i < int(m_period.size()); ++i)
            if (m_period[std::size_t(i)].startTime == remembered) {
                m_selected = i;
                break;
            }
    } else {
        m_selected = int(m_period.size()) - 1;
    }
}

int TimeSearchModel::FindInDialog(const FileEntry& entry) const
{
    const std::vector<FileEntry>& entries = Entries();
    for (int i = 0; i < int(entries.size()); ++i)
        if (entries[std::size_t(i)] == entry)
            return i;
    return -1;
}

void TimeSearchModel::SelectTimelineEntry(int index, const QDateTime& now)
{
    const std::vector<FileEntry>& entries = Entries();
    const int count = int(m_period.size());
    const QDateTime savedDay = m_dayTime;
    const QDateTime savedMonth = m_monthTime;
    auto restore = [&] {
        if (m_mode == kDateSearch)
            m_monthTime = savedMonth;
        else
            m_dayTime = savedDay;
    };
    // An index before the first item pages back: the dialog entry just before the period's first
    // entry decides the new month or day, and its last item is selected.
    if (index < 0) {
        const int at = count > 0 ? FindInDialog(m_period.front()) : -1;
        // At the list's first entry, or with an empty period, there is nowhere earlier to go.
        if (at <= 0) {
            m_selected = 0;
        } else {
            const FileEntry& before = entries[std::size_t(at - 1)];
            if (m_mode == kDateSearch)
                m_monthTime = FirstOfMonth(before.Start().date());
            m_dayTime = before.Start();
            FilterPeriod();
            if (!m_period.empty()) {
                m_selected = int(m_period.size()) - 1;
            } else {
                // The earlier entry gave an empty period, so the previous month or day is put
                // back.
                restore();
                m_selected = 0;
                FilterPeriod();
            }
        }
    } else if (index >= count) {
        const int at = count > 0 ? FindInDialog(m_period.back()) : -1;
        if (at < 0 || at == int(entries.size()) - 1) {
            m_selected = count - 1;
        } else {
            const FileEntry& after = entries[std::size_t(at + 1)];
            if (m_mode == kDateSearch)
                m_monthTime = FirstOfMonth(after.Start().date());
            else
                m_dayTime = after.Start();
            FilterPeriod();
            if (!m_period.empty()) {
                m_selected = 0;
            } else {
                restore();
                FilterPeriod();
            }
        }
    } else {
        m_selected = index;
    }
    // Whatever path led here, an empty period falls back to now and selects its last item, or -1.
    if (m_period.empty()) {
        m_dayTime = m_monthTime = now;
        FilterPeriod();
        m_selected = int(m_period.size()) - 1;
    }
}

void TimeSearchModel::OnPickerChanged(const QDate& date, const QTime& time)
{
    if (m_mode == kDateSearch) {
        m_monthTime = Midnight(date);
        FilterPeriod();
        // The first entry on the picked date is selected; without one, the selection stays as it
        // was.
        for (int i = 0; i < int(m_period.size()); ++i)
            if (m_period[std::size_t(i)].Start().date() == date) {
                m_selected = i;
                return;
            }
        return;
    }
    // Time search rounds the picked time down to its hour.
    m_dayTime = QDateTime(date, QTime(time.hour(), 0));
    FilterPeriod();
    for (int i = 0; i < int(m_period.size()); ++i) {
        const QDateTime start = m_period[std::size_t(i)].Start();
        if (start.date() == date && start.time().hour() == time.hour()) {
            m_selected = i;
            return;
        }
    }
}

int TimeSearchModel::KeyIndex(int virtualKey) const
{
    const int count = int(m_period.size());
    switch (virtualKey) {
    // Page Up and Page Down return indexes just outside the period, so SelectTimelineEntry moves
    // to the neighbouring period; Left and Right do the same when they pass an end.
    case VK_PRIOR: return -1;
    case VK_NEXT: return count;
    case VK_HOME: return 0;
    case VK_END: return count - 1;
    case VK_LEFT: return m_selected - 1;
    case VK_RIGHT: return m_selected + 1;
    default: return m_selected;
    }
}
