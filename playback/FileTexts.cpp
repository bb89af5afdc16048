/*
 * Builds the display texts of recorded files: sizes in B, KB or MB, disk names and image indexes
 * that depend on the DVR model byte, and the tree-item and list-column strings that combine them
 * for one FileEntry.
 */
#include "playback/FileTexts.h"

namespace {

constexpr int kRemovableModel = 7;

}  // namespace

QString FormatFileSize(DWORD bytes)
{
    if (bytes < 1024)
        return QString::asprintf("%4u  B", unsigned(bytes));
    // 500000 bytes gives "488 KB" (shifted by 10); from 1,024,000 bytes on, MB divides by
    // 1,024,000, so 5,000,000 gives "   4 MB".
    if (bytes < 1024000)
        return QString::asprintf("%4u KB", unsigned(bytes >> 10));
    return QString::asprintf("%4u MB", unsigned(bytes / 1024000));
}

QString FormatDiskName(int disk, int modelByte, bool knownModel)
{
    // The two-disk naming applies only when the model is known; otherwise model 7 falls through to
    // the numbered names.
    if (knownModel && modelByte == kRemovableModel) {
        if (disk == 0)
            return QStringLiteral("Int. HDD");
        if (disk == 1)
            return QStringLiteral("Rmv. HDD");
        return QStringLiteral("Unknown");
    }
    if (disk >= 0 && disk <= 3)
        return QString::asprintf("Int. HDD %d", disk + 1);
    if (disk >= 4)
        return QString::asprintf("Ext. HDD %d", disk - 3);
    return QStringLiteral("Unknown");
}

int DiskImageIndex(int disk, int modelByte)
{
    if (modelByte == kRemovableModel)
        return disk == 1 ? 8 : 0;
    // The strip has nine pictures; a disk beyond them shows the first.
    return disk >= 0 && disk <= 8 ? disk : 0;
}

QString FormatRemoteFileItem(const FileEntry& entry, const QString& diskText, const QString& recordingMarker)
{
    const QTime start = entry.Start().time();
    const QTime end = entry.End().time();
    // The marker appears only while bit value 2 of statusFlags is set.
    const QString marker = (entry.statusFlags & FileEntry::kRecordingNow) ? recordingMarker : QString();
    return QString::asprintf("%02d:%02d:%02d ~ %02d:%02d:%02d   [", start.hour(), start.minute(), start.second(), end.hour(),
                             end.minute(), end.second()) +
           FormatFileSize(entry.size) + marker + QStringLiteral("]    [") + diskText + QStringLiteral("]");
}

QString FormatRemoteFileDateTime(const FileEntry& entry)
{
    const QDateTime start = entry.Start();
    const QTime end = entry.End().time();
    return QString::asprintf("%04d/%02d/%02d       %02d:%02d:%02d ~ %02d:%02d:%02d", start.date().year(), start.date().month(),
                             start.date().day(), start.time().hour(), start.time().minute(), start.time().second(), end.hour(),
                             end.minute(), end.second());
}
