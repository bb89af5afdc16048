// What the Time/Date Search tab shows, without its windows: the period (one
// day in Time Search, one month in Date Search), the dialog's entries that
// started in it, the selected one and the moves between periods that
// "<<", ">>", the keys and the pickers make. The clock is passed in, so a
// test chooses what "now" is.
#pragma once

#include "playback/FileEntry.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <vector>

bool IsLeapYear(int year);
// month 0-11.
int DaysInMonth(int year, int month);

class TimeSearchModel {
public:
    enum Mode { kTimeSearch = 0, kDateSearch = 1 };

    // entries: the dialog's array, read at every filter (not owned).
    TimeSearchModel(const std::vector<FileEntry>* entries, const QDateTime& now);

    // The dialog's entries that started in the shown period; an empty
    // result with entries in the dialog moves both period times to the
    // start of the dialog's last entry (the caller filters again).
    void FilterPeriod();
    // The Time Search (0) and Date Search (1) buttons, and a new file list
    // (Time Search): keeps the selected file when it is still in the period.
    void SwitchMode(int mode);
    // A selection from the timeline, "<<", ">>" or a key: below 0 or past
    // the last entry moves to the previous or next period with entries.
    void SelectTimelineEntry(int index, const QDateTime& now);
    // A picker changed: the first entry of that day (Date Search) or that
    // hour (Time Search) is selected; without one the selection stays.
    void OnPickerChanged(const QDate& date, const QTime& time);
    // The index a navigation key asks for (VK_PRIOR, VK_NEXT, VK_HOME,
    // VK_END, VK_LEFT, VK_RIGHT); any other key keeps the selected index.
    int KeyIndex(int virtualKey) const;

    bool HasSelection() const { return m_selected >= 0 && m_selected < int(m_period.size()); }
    const FileEntry* Selected() const { return HasSelection() ? &m_period[std::size_t(m_selected)] : nullptr; }
    int SelectedIndex() const { return m_selected; }
    void SetSelectedIndex(int index) { m_selected = index; }
    int CurrentMode() const { return m_mode; }
    const std::vector<FileEntry>& Period() const { return m_period; }
    // The time of the shown period (day or month).
    QDateTime PeriodTime() const { return m_mode == kDateSearch ? m_monthTime : m_dayTime; }
    // Columns of the timeline: 24 hours, or the days of the shown month.
    int Columns() const;
    QDateTime DayTime() const { return m_dayTime; }
    QDateTime MonthTime() const { return m_monthTime; }
    void SetDayTime(const QDateTime& time) { m_dayTime = time; }
    void SetMonthTime(const QDateTime& time) { m_monthTime = time; }

private:
    int FindInDialog(const FileEntry& entry) const;
    const std::vector<FileEntry>& Entries() const;

    const std::vector<FileEntry>* m_entries;
    std::vector<FileEntry> m_period;
    int m_selected = 0;
    int m_mode = kTimeSearch;
    QDateTime m_dayTime;
    QDateTime m_monthTime;
};
