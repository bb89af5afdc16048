/*
 * Reads and writes the download folder kept under Settings/Download in the profile; reading falls
 * back to the user's documents folder when none is stored.
 */
#include "app/DownloadFolder.h"

#include "platform/CProfile.h"

#include <QStandardPaths>

QString LoadDownloadFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return CProfile().GetProfileString(QStringLiteral("Settings"), QStringLiteral("Download"), documents);
}

bool StoreDownloadFolder(const QString& folder)
{
    return CProfile().WriteProfileString(QStringLiteral("Settings"), QStringLiteral("Download"), folder);
}
