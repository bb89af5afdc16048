// The Local File tab's recent files in the profile: section LocalPlay,
// LocalFileCount and LocalFile0, LocalFile1, ... most recent first.
// Paths compare exactly: two paths that differ only in case are two files.
#pragma once

#include <QString>
#include <QStringList>

namespace recent_local_files {

// The stored paths that are not empty and name an existing file, in order.
QStringList Load();
// The path moved (or added) to the front of list, then the whole list
// written back. An empty path changes nothing.
void Record(QStringList& list, const QString& path);

}  // namespace recent_local_files
