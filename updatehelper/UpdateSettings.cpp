/*
 * Reads the Update section of the profile and turns the server text into a bare HTTP URL.
 * LoadUpdateSettings takes both values as read, while LoadUpdatePublicKey checks the profile first
 * and, when no key comes back, tells an absent file from a missing entry.
 */
#include "updatehelper/UpdateSettings.h"

#include "platform/CProfile.h"

#include <QFileInfo>

namespace {
const QString kSection = QStringLiteral("Update");
const QString kPublicKey = QStringLiteral("PublicKey");
}  // namespace

QUrl UpdateSettings::ServerUrl() const
{
    const QString text = server.trimmed();
    if (text.isEmpty())
        return {};
    QUrl url(text.contains(QLatin1String("://")) ? text : QStringLiteral("http://") + text, QUrl::StrictMode);
    // Only a host with an optional port passes; a lone "/" path is allowed and cleared below.
    if (!url.isValid() || url.scheme() != QLatin1String("http") || url.host().isEmpty() || !url.userInfo().isEmpty()
        || url.hasQuery() || url.hasFragment() || (url.path() != QLatin1String("/") && !url.path().isEmpty()))
        return {};
    url.setPath(QString());
    return url;
}

UpdateSettings LoadUpdateSettings()
{
    const CProfile profile;
    UpdateSettings settings;
    settings.server = profile.GetProfileString(kSection, QStringLiteral("Server")).trimmed();
    settings.publicKey = profile.GetProfileString(kSection, kPublicKey).trimmed();
    return settings;
}

bool LoadUpdatePublicKey(QString* key, QString* error)
{
    const CProfile profile;
    if (!profile.CheckProfile(error))
        return false;
    *key = profile.GetProfileString(kSection, kPublicKey).trimmed();
    if (!key->isEmpty())
        return true;
    // The client replaces its profile in one rename and never removes it: a
    // profile missing now was missing when it was read.
    const QString path = profile.FileName();
    const QFileInfo info(path);
    // A dangling symlink counts as present here, so it gets the missing-key message.
    if (!info.exists() && !info.isSymLink())
        *error = QStringLiteral("The profile %1 that holds the public key for updates does not exist").arg(path);
    else
        *error = QStringLiteral("No public key for updates is set in the profile %1").arg(path);
    return false;
}
