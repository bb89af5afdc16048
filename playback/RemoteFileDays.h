// The recording days of the Remote File tab's tree: which entries start a
// day node, which entries a day node lists, and where the selection lands
// when the tree is filled (the file being recorded now stays unselected).
#pragma once

#include "playback/FileEntry.h"

#include <QDateTime>

#include <vector>

namespace remote_file_days {

// Entries whose start date differs from the entry before them (the first
// entry always): one day node each.
std::vector<int> DayNodeEntries(const std::vector<FileEntry>& entries);
// Every entry with the same start date as entry `day`, in list order.
std::vector<int> DayChildren(const std::vector<FileEntry>& entries, int day);
// A file that started in the hour of now and whose time span holds the
// minute of now: the DVR is writing it.
bool IsRecordingAt(const FileEntry& entry, const QDateTime& now);
// How many of the children the fill walks: the selection ends on child
// (result - 1), or on the day node when the result is 0.
int ChildrenToWalk(const std::vector<FileEntry>& entries, const std::vector<int>& children, const QDateTime& now);

}  // namespace remote_file_days
