// The data folder every file of the program lives under, and small file helpers.
#pragma once

#include <QString>

// The data folder: $KUV_HOME when set, else the per-user data folder
// (~/.local/share/VELQUOR/ZELMO/). Always ends with '/'. Thread-safe.
QString GetAppFolder();

// Makes sure the data folder exists and can be written. On failure returns
// false and puts a message fit for the operator into *error.
bool EnsureAppFolder(QString* error);

// True when the path names an existing file or folder. Thread-safe.
bool FileExists(const QString& path);
