// The open-file dialog's own copy of a DVR's recorded file: one FileEntry for
// each entry of the session's recorded-file list, in list order. The tabs of
// the dialog (file list, time search) read these, never the session's list.
//
// Times are seconds since 1970 as 64-bit values, in local time as the DVR
// gives its date and time fields (daylight saving decided by the system).
#pragma once

#include "dvrlib/DvrRecords.h"

#include <QDateTime>

#include <cstdint>
#include <vector>

struct FileEntry {
    char name[20] = {};          // at most 16 characters, terminated
    std::int64_t startTime = 0;
    std::int64_t endTime = 0;
    DWORD size = 0;              // bytes
    int diskNumber = 0;
    int statusFlags = 0;         // bit 1 (value 2): being recorded now
    int value = 0;               // carried, not read here
    DWORD cameraMasks = 0;       // low 16 bits cameras with data, high 16 the alternate colour

    static constexpr int kRecordingNow = 2;

    QDateTime Start() const { return QDateTime::fromSecsSinceEpoch(startTime); }
    QDateTime End() const { return QDateTime::fromSecsSinceEpoch(endTime); }
    bool operator==(const FileEntry& other) const;
};

// The local time of the six date and time fields (year as its full number);
// fields that name no date or time give 0 (1970-01-01 UTC).
std::int64_t LocalTimeOf(int year, int month, int day, int hour, int minute, int second);

// One entry of the session's list as the dialog keeps it.
FileEntry MakeFileEntry(const RemoteFileEntry& entry);

// The dialog's entries from the session's list; an absent list gives none.
std::vector<FileEntry> ParseRemoteFileList(const RemoteFileList* list);
