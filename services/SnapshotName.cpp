/*
 * Builds snapshot paths from option bits and name parts, finds a free numbered variant when a name
 * is taken, and rewrites a typed name to the save dialog's chosen extension. Only the DVR name and
 * MAC text pass through CleanSnapshotNamePart; the folder is used as given.
 */
#include "services/SnapshotName.h"

#include <QFileInfo>
#include <QStringList>

QString CleanSnapshotNamePart(const QString& part)
{
    QString clean = part;
    clean.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    // Loops because one pass can leave new pairs: "..." becomes ".." after one replace, then "."
    // after the next.
    while (clean.contains(QLatin1String("..")))
        clean.replace(QLatin1String(".."), QLatin1String("."));
    return clean;
}

QString ComposeSnapshotName(uint8_t options, const QString& folder, const QString& dvrName,
                            const QString& macText, const QDateTime& now)
{
    QStringList parts;
    if ((options & kSnapshotNameDvr) && !dvrName.isEmpty())
        parts << CleanSnapshotNamePart(dvrName);
    if ((options & kSnapshotNameMac) && !macText.isEmpty())
        parts << CleanSnapshotNamePart(macText.toUpper());
    if (options & kSnapshotNameDate)
        parts << now.toString(QStringLiteral("yyyyMMdd"));
    if (options & kSnapshotNameTime)
        parts << now.toString(QStringLiteral("HHmmss"));
    QString name = parts.join(QLatin1Char('-'));
    if (name.isEmpty())
        name = QStringLiteral("Untitled");
    QString prefix = folder;
    if (!prefix.isEmpty() && !prefix.endsWith(QLatin1Char('/')))
        prefix += QLatin1Char('/');
    return prefix + name + ((options & kSnapshotJpeg) ? QStringLiteral(".JPG") : QStringLiteral(".BMP"));
}

QString NextFreeSnapshotName(const QString& path)
{
    const int slash = int(path.lastIndexOf(QLatin1Char('/')));
    const int dot = int(path.lastIndexOf(QLatin1Char('.')));
    // A dot counts as the extension only after the last slash, so "dir.v1/shot" gives
    // "dir.v1/shot(1)".
    const int split = dot > slash ? dot : int(path.size());
    const QString stem = path.left(split);
    const QString extension = path.mid(split);
    // Counts up from 1 with no upper bound, returning the first candidate not found on disk.
    for (int counter = 1;; ++counter) {
        const QString candidate = QStringLiteral("%1(%2)%3").arg(stem).arg(counter).arg(extension);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

QString SnapshotTypeHook(const QString& typedName, const QString& typeText)
{
    const qsizetype dot = typeText.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return typedName;
    const qsizetype nameDot = typedName.indexOf(QLatin1Char('.'));
    // Example: typed "shot.bmp" with type text "JPEG Files(.jpg)" gives "shot.jpg"; typed "shot"
    // gives the same.
    return (nameDot < 0 ? typedName : typedName.left(nameDot)) + typeText.mid(dot, 4);
}
