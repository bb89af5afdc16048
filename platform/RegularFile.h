// Files that a user or a peer names are opened for reading only when they
// are regular files. A FIFO, a device, a socket or a folder is refused
// before it is opened (opening a FIFO waits for a writer, reading a device
// may never end), and the open itself never waits: a name swapped for a
// FIFO between the check and the open is still refused.
#pragma once

#include <QString>

class QFile;

// True when path names a regular file (symbolic links followed).
bool IsRegularFile(const QString& path);

// A descriptor open for reading (close-on-exec, blocking reads), or -1 with
// errno set: ENOENT and the like from the system, EINVAL for a name that
// is not a regular file.
int OpenRegularFileForReading(const char* path);

// The same into file (which then owns the descriptor); false when refused.
bool OpenRegularFile(QFile& file, const QString& path);
