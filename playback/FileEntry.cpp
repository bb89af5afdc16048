/*
 * Converts the session's remote file records into the dialog's FileEntry values: each date and
 * time sextet becomes local seconds since 1970 through LocalTimeOf, and ParseRemoteFileList maps
 * the whole list in order.
 */
#include "playback/FileEntry.h"

#include <cstring>

bool FileEntry::operator==(const FileEntry& other) const
{
    // Compares all 20 name bytes, including any after the terminator, plus every other field.
    return std::memcmp(name, other.name, sizeof(name)) == 0 && startTime == other.startTime && endTime == other.endTime &&
           size == other.size && diskNumber == other.diskNumber && statusFlags == other.statusFlags &&
           value == other.value && cameraMasks == other.cameraMasks;
}

std::int64_t LocalTimeOf(int year, int month, int day, int hour, int minute, int second)
{
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    // Out-of-range fields such as month 13 or hour 24 give 0 instead of an invalid time.
    if (!date.isValid() || !time.isValid())
        return 0;
    const QDateTime moment(date, time);
    // Read as local time; a local time that QDateTime rejects also gives 0.
    return moment.isValid() ? moment.toSecsSinceEpoch() : 0;
}

FileEntry MakeFileEntry(const RemoteFileEntry& entry)
{
    FileEntry file;
    std::memcpy(file.name, entry.name, sizeof(entry.name));
    // The name is terminated right after the copied bytes, whatever they hold.
    file.name[sizeof(entry.name)] = '\0';
    // Index 0 holds the start fields and index 1 the end fields; years are stored as offsets from
    // 1970.
    file.startTime = LocalTimeOf(entry.year1970[0] + 1970, entry.month[0], entry.day[0], entry.hour[0], entry.minute[0],
                                 entry.second[0]);
    file.endTime = LocalTimeOf(entry.year1970[1] + 1970, entry.month[1], entry.day[1], entry.hour[1], entry.minute[1],
                               entry.second[1]);
    file.size = entry.fileSize;
    file.diskNumber = entry.diskNumber;
    file.statusFlags = entry.diskKind;
    file.value = entry.value18;
    file.cameraMasks = entry.value20;
    return file;
}

std::vector<FileEntry> ParseRemoteFileList(const RemoteFileList* list)
{
    std::vector<FileEntry> entries;
    // A null list, or a list with no entry array, yields an empty vector.
    if (!list || !list->entries)
        return entries;
    entries.reserve(list->count);
    for (DWORD n = 0; n < list->count; ++n)
        entries.push_back(MakeFileEntry(list->entries[n]));
    return entries;
}
