// Saving a file whole: the new contents replace an older file only once all
// of them are written, so a full disk or a size limit leaves the old file.
#pragma once

#include <QByteArray>
#include <QString>

// False, with the system's reason in error (when given), when the file
// cannot be created or not all of data could be written.
bool SaveWholeFile(const QString& path, const QByteArray& data, QString* error = nullptr);
