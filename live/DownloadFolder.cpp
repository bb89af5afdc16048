/*
 * Reads and stores the download folder in the profile, falling back to the documents folder or the
 * home folder.
 */
#include "live/DownloadFolder.h"

#include "platform/CProfile.h"

#include <QDir>
#include <QStandardPaths>

namespace {
const QString kSection = QStringLiteral("Settings");
const QString kKey = QStringLiteral("Download");
}  // namespace

QString DownloadFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // When Qt reports no documents location, the home folder is used.
    if (folder.isEmpty())
        folder = QDir::homePath();
    const QString stored = CProfile().GetProfileString(kSection, kKey);
    // Any non-empty stored value wins, even if it no longer exists.
    return stored.isEmpty() ? folder : stored;
}

void SetDownloadFolder(const QString& folder)
{
    CProfile().WriteProfileString(kSection, kKey, folder);
}
