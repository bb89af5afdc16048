// The folder saved and opened files start in: profile value Settings /
// Download, which every save dialog updates.
#pragma once

#include <QString>

// The stored folder, else the user's documents folder (the home folder
// without one); an empty stored value counts as none.
QString LoadDownloadFolder();
// Stores the folder; false when the profile cannot be written.
bool StoreDownloadFolder(const QString& folder);

// Makes a folder files are to be saved in when it is missing (with the
// folders above it); the reason it cannot take a new file, empty when it can.
QString PrepareFolder(const QString& folder);

// A name (a DVR's, for instance) as part of a proposed file name: path
// separators become '_', so the name stays one file in the chosen folder.
QString FileNamePart(const QString& name);
