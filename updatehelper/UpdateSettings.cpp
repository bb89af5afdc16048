#include "updatehelper/UpdateSettings.h"

#include "platform/CProfile.h"

QUrl UpdateSettings::ServerUrl() const
{
    const QString text = server.trimmed();
    if (text.isEmpty())
        return {};
    QUrl url(text.contains(QLatin1String("://")) ? text : QStringLiteral("http://") + text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("http") || url.host().isEmpty() || !url.userInfo().isEmpty()
        || url.hasQuery() || url.hasFragment() || (url.path() != QLatin1String("/") && !url.path().isEmpty()))
        return {};
    url.setPath(QString());
    return url;
}

UpdateSettings LoadUpdateSettings()
{
    const CProfile profile;
    const QString section = QStringLiteral("Update");
    UpdateSettings settings;
    settings.server = profile.GetProfileString(section, QStringLiteral("Server")).trimmed();
    settings.publicKey = profile.GetProfileString(section, QStringLiteral("PublicKey")).trimmed();
    return settings;
}
