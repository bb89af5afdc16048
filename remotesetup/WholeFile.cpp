#include "remotesetup/WholeFile.h"

#include <QSaveFile>

bool SaveWholeFile(const QString& path, const QByteArray& data, QString* error)
{
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    // Unbuffered, so that a short write shows in what write() returns.
    const bool done = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(data) == data.size()
                      && file.size() == data.size() && file.commit();
    if (!done) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
    }
    return done;
}
