/*
 * Finds the per-user data folder the program writes into, and checks that it exists and can be
 * written.
 */
#include "platform/AppFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

QString GetAppFolder()
{
    // An environment variable, when set, replaces the standard location and its vendor subfolder
    // entirely.
    QString folder = qEnvironmentVariable("KUV_HOME");
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (folder.isEmpty())
            folder = QDir::homePath() + "/.local/share";
        folder += "/VELQUOR/ZELMO";
    }
    // The result is absolute and ends in exactly one slash, so callers can append file names
    // directly.
    folder = QDir::cleanPath(QDir(folder).absolutePath());
    if (!folder.endsWith('/'))
        folder += '/';
    return folder;
}

bool EnsureAppFolder(QString* error)
{
    const QString folder = GetAppFolder();
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("Cannot create the data folder %1").arg(folder);
        return false;
    }
    // Creating a temporary file proves the folder is writable; QTemporaryFile removes the file
    // again when probe goes out of scope.
    QTemporaryFile probe(folder + "XXXXXX.probe");
    if (!probe.open()) {
        if (error)
            *error = QStringLiteral("Cannot write into the data folder %1: %2").arg(folder, probe.errorString());
        return false;
    }
    return true;
}

bool FileExists(const QString& path)
{
    // An empty path counts as absent.
    return !path.isEmpty() && QFileInfo::exists(path);
}
