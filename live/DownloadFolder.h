// The folder where clips, configuration files, reports and logs are saved
// and opened: profile Settings/Download, by default the user's documents
// folder.
#pragma once

#include <QString>

QString DownloadFolder();
void SetDownloadFolder(const QString& folder);
