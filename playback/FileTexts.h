// Texts of a recorded file as the open-file dialog's tabs show them: size,
// disk, the tree's item text and the flat list's columns.
#pragma once

#include "playback/FileEntry.h"

#include <QString>

// "%4d  B", "%4d KB" (bytes / 1024) or "%4d MB" (bytes / 1,024,000).
QString FormatFileSize(DWORD bytes);

// The disk text of a disk number for a DVR model byte (the high byte of the
// information record's first word); knownModel false without the DVR's
// information. Model 7 has an inside and a removable disk, the others
// inside disks 0-3 and outside disks from 4 on.
QString FormatDiskName(int disk, int modelByte, bool knownModel);
// The disk's picture in the dialog's image list (0-8).
int DiskImageIndex(int disk, int modelByte);

// "hh:mm:ss ~ hh:mm:ss   [size marker]    [disk]" of a day node's child;
// recordingMarker is the text shown for a file being recorded now.
QString FormatRemoteFileItem(const FileEntry& entry, const QString& diskText, const QString& recordingMarker);
// Column 0 of the flat list: the start date, start and end time.
QString FormatRemoteFileDateTime(const FileEntry& entry);
