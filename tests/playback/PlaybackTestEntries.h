// Recorded-file entries made for the open-file dialog's tests.
#pragma once

#include "playback/FileEntry.h"

#include <QDateTime>

#include <cstdio>
#include <vector>

// A file of cameras `cameras` from start to end (local time).
inline FileEntry MakeTestEntry(const char* name, const QDateTime& start, const QDateTime& end, DWORD cameras = 0x1)
{
    FileEntry entry;
    std::snprintf(entry.name, sizeof(entry.name), "%s", name);
    entry.startTime = start.toSecsSinceEpoch();
    entry.endTime = end.toSecsSinceEpoch();
    entry.size = 1000000;
    entry.cameraMasks = cameras;
    return entry;
}

inline QDateTime At(int y, int mo, int d, int h, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// One-hour files at the given day and hours, named F<day><hour>.
inline void AddHours(std::vector<FileEntry>& entries, int y, int mo, int d, std::initializer_list<int> hours)
{
    for (int h : hours) {
        char name[16];
        std::snprintf(name, sizeof(name), "F%02d%02d%02d", mo, d, h);
        entries.push_back(MakeTestEntry(name, At(y, mo, d, h), At(y, mo, d, h, 59, 59)));
    }
}
