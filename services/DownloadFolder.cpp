#include "services/DownloadFolder.h"

#include "platform/CProfile.h"

#include <QDir>
#include <QStandardPaths>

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

QString FileNamePart(const QString& name)
{
    QString part = name;
    part.replace(u'/', u'_').replace(u'\\', u'_');
    return part;
}
