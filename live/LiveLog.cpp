/*
 * Logs each distinct text once under the live category. A static set, guarded by a mutex,
 * remembers the texts already told by their bytes, so equal texts at different addresses count
 * once.
 */
#include "live/LiveLog.h"

#include <QMutex>
#include <QSet>

Q_LOGGING_CATEGORY(lcLive, "kuv.live")

void LogNotAvailableYet(const char* what)
{
    static QMutex mutex;
    static QSet<QByteArray> told;
    QMutexLocker lock(&mutex);
    const QByteArray key(what);
    if (told.contains(key))
        return;
    told.insert(key);
    qCInfo(lcLive, "%s: not available yet", what);
}
