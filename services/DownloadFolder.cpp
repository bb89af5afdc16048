/*
 * Keeps the start folder for save and open dialogs in the profile and prepares a chosen folder
 * before a file is written there. Loading falls back to the documents folder, then the home
 * folder, and preparing reports a reason text that is empty on success.
 */
#include "services/DownloadFolder.h"

#include "platform/CProfile.h"

#include <QDir>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

QString LoadDownloadFolder()
{
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath();
    // An empty stored value counts as none.
    const QString stored = CProfile().GetProfileString(QStringLiteral("Settings"), QStringLiteral("Download"));
    return stored.isEmpty() ? documents : stored;
}

bool StoreDownloadFolder(const QString& folder)
{
    return CProfile().WriteProfileString(QStringLiteral("Settings"), QStringLiteral("Download"), folder);
}

QString PrepareFolder(const QString& folder)
{
    // An empty path gets the system's "no such file or directory" text as its reason.
    if (folder.isEmpty())
        return QString::fromLocal8Bit(std::strerror(ENOENT));
    const std::string name = folder.toLocal8Bit().toStdString();
    std::error_code error;
    std::filesystem::create_directories(name, error);
    if (error)
        return QString::fromLocal8Bit(error.message().c_str());
    // create_directories also succeeds on a folder that already exists, so this check is what
    // finds one that is read-only: W_OK allows creating files, X_OK allows entering the folder.
    if (::access(name.c_str(), W_OK | X_OK) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return QString();
}

QString FileNamePart(const QString& name)
{
    QString part = name;
    part.replace(u'/', u'_').replace(u'\\', u'_');
    return part;
}
