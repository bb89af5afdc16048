/*
 * Reads and writes the recent local file list in the profile: Load filters the stored paths, and
 * Record moves a path to the front and rewrites the count and every key.
 */
#include "playback/RecentLocalFiles.h"

#include "platform/CProfile.h"

#include <QFileInfo>

namespace recent_local_files {

namespace {

const QString kSection = QStringLiteral("LocalPlay");
const QString kCountKey = QStringLiteral("LocalFileCount");

QString FileKey(int n)
{
    return QStringLiteral("LocalFile%1").arg(n);
}

}  // namespace

QStringList Load()
{
    CProfile profile;
    QStringList list;
    const int count = profile.GetProfileInt(kSection, kCountKey, 0);
    for (int n = 0; n < count; ++n) {
        const QString path = profile.GetProfileString(kSection, FileKey(n));
        // Skipped paths are dropped, so later paths shift down; the profile keeps them until the
        // next Record.
        if (!path.isEmpty() && QFileInfo(path).isFile())
            list.append(path);
    }
    return list;
}

void Record(QStringList& list, const QString& path)
{
    if (path.isEmpty())
        return;
    // Exact comparison removes any earlier copy, so the path appears once, at index 0.
    list.removeAll(path);
    list.prepend(path);
    CProfile profile;
    profile.WriteProfileInt(kSection, kCountKey, int(list.size()));
    for (int n = 0; n < list.size(); ++n)
        profile.WriteProfileString(kSection, FileKey(n), list[n]);
}

}  // namespace recent_local_files
