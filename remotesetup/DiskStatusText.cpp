/*
 * Turns the disk bits and size words of a DVR status record into one text per disk, in the
 * language file's words or the built-in ones. FormatDiskText takes presence from the main presence
 * mask for disks 0-7. FormatMirroredDiskText takes presence from the alternate mask for disks 0-3
 * and also looks at the disk two places away, its mirror.
 */
#include "remotesetup/DiskStatusText.h"

#include "lang/LanguageFile.h"
#include "lang/StringTable.h"

namespace {

constexpr UINT kStrError = 20002;
constexpr UINT kStrFree = 20007;
constexpr UINT kStrNotAvailable = 20008;
constexpr UINT kStrSmartAlert = 20081;
constexpr UINT kStrRaid = 20082;

constexpr int kDisks = 8;
constexpr int kMirroredDisks = 4;

QString Word(UINT id, bool translated)
{
    return translated ? LoadLangString(id) : LoadResString(id);
}

bool Bit(BYTE mask, int bit)
{
    return ((mask >> bit) & 1u) != 0;
}

// Whole gigabytes of a size in kilobytes.
unsigned Gigabytes(DWORD kilobytes)
{
    // Decimal and truncating: 1,999,999 KB gives 1 GB.
    return kilobytes / 1000000u;
}

QString Note(const QString& text, UINT note, bool translated)
{
    return text + QStringLiteral(" (") + Word(note, translated) + QLatin1Char(')');
}

QString SizeAndFree(const DvrStatusRecord& status, int disk, bool translated)
{
    return QString::asprintf("%uGB (%uGB ", Gigabytes(status.diskSize[disk]), Gigabytes(status.diskFree[disk]))
           + Word(kStrFree, translated) + QLatin1Char(')');
}

}  // namespace

QString FormatDiskText(int disk, const DvrStatusRecord& status, bool translated)
{
    if (disk < 0 || disk >= kDisks || !Bit(status.diskStatus, disk))
        return Word(kStrNotAvailable, translated);
    const QString size = QString::asprintf("%uGB", Gigabytes(status.diskSize[disk]));
    // An error bit wins over a SMART bit, and a disk with either shows no free space.
    if (Bit(status.diskError, disk))
        return Note(size, kStrError, translated);
    if (Bit(status.diskSmart, disk))
        return Note(size, kStrSmartAlert, translated);
    return SizeAndFree(status, disk, translated);
}

QString FormatMirroredDiskText(int disk, const DvrStatusRecord& status, bool translated)
{
    if (disk < 0 || disk >= kMirroredDisks)
        return Word(kStrNotAvailable, translated);
    // Disks 0 and 2 form one pair and 1 and 3 the other: 1 gives 3, and 3 gives 1.
    const int partner = disk < 2 ? disk + 2 : disk - 2;
    const BYTE present = status.diskStatusAlt;
    const bool partnerPresent = Bit(present, partner);
    if (!Bit(present, disk)) {
        const QString text = Word(kStrNotAvailable, translated);
        return partnerPresent ? Note(text, kStrRaid, translated) : text;
    }
    if (Bit(status.diskError, disk)) {
        const QString text = Word(kStrError, translated);
        if (Bit(status.diskSmart, disk))
            return Note(text, kStrSmartAlert, translated);
        return partnerPresent ? Note(text, kStrRaid, translated) : text;
    }
    // A pair shows the size of its first disk.
    const int first = disk & 1;
    const QString size = QString::asprintf("%uGB", Gigabytes(status.diskSize[first]));
    if (Bit(status.diskSmart, disk))
        return Note(size, kStrSmartAlert, translated);
    const bool partnerTroubled = Bit(status.diskSmart, partner) || Bit(status.diskError, partner);
    // Past the checks above, disks 0 and 1 show size and free space. Disks 2 and 3 show them too
    // when their mirror is absent or has an error or SMART bit; otherwise they get the RAID note.
    if (disk < 2 || !partnerPresent || partnerTroubled)
        return SizeAndFree(status, first, translated);
    return Note(size, kStrRaid, translated);
}
