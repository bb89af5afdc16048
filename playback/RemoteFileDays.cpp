/*
 * Groups the remote file list into day nodes by start date and decides, through IsRecordingAt, how
 * far the tree fill walks into a day before it reaches the file being recorded.
 */
#include "playback/RemoteFileDays.h"

namespace remote_file_days {

std::vector<int> DayNodeEntries(const std::vector<FileEntry>& entries)
{
    std::vector<int> days;
    QDate previous(1980, 1, 1);
    for (int i = 0; i < int(entries.size()); ++i) {
        const QDate date = entries[std::size_t(i)].Start().date();
        // Only adjacent date changes count, so a date that returns later in the list opens a
        // second node.
        if (date != previous) {
            days.push_back(i);
            previous = date;
        }
    }
    return days;
}

std::vector<int> DayChildren(const std::vector<FileEntry>& entries, int day)
{
    std::vector<int> children;
    if (day < 0 || day >= int(entries.size()))
        return children;
    const QDate date = entries[std::size_t(day)].Start().date();
    // The whole list is scanned, so entries of the same date that are separated by other dates are
    // listed together under this node.
    for (int i = 0; i < int(entries.size()); ++i)
        if (entries[std::size_t(i)].Start().date() == date)
            children.push_back(i);
    return children;
}

bool IsRecordingAt(const FileEntry& entry, const QDateTime& now)
{
    const QDateTime start = entry.Start();
    if (start.date() != now.date() || start.time().hour() != now.time().hour())
        return false;
    // The minute of now, counted from the start of that minute.
    const std::int64_t minute = now.toSecsSinceEpoch() / 60 * 60;
    return start.toSecsSinceEpoch() / 60 * 60 <= minute && minute <= entry.endTime;
}

int ChildrenToWalk(const std::vector<FileEntry>& entries, const std::vector<int>& children, const QDateTime& now)
{
    int walked = 0;
    for (int index : children) {
        // The walk stops at the first recording child; invalid indexes count as walked.
        if (index >= 0 && index < int(entries.size()) && IsRecordingAt(entries[std::size_t(index)], now))
            break;
        ++walked;
    }
    return walked;
}

}  // namespace remote_file_days
