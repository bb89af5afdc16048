#include "remotesetup/SystemStatusText.h"

#include "lang/LanguageFile.h"
#include "lang/StringTable.h"

namespace {

constexpr DWORD kKilobytesPerGigabyte = 1000000;

bool HasBit(BYTE mask, int bit)
{
    return (mask >> bit) & 1;
}

QString InParentheses(const QString& text)
{
    return QStringLiteral(" (%1)").arg(text);
}

QString SizeText(DWORD kilobytes)
{
    return QStringLiteral("%1GB").arg(kilobytes / kKilobytesPerGigabyte);
}

QString FreeText(DWORD kilobytes, bool translated)
{
    return QStringLiteral(" (%1GB %2)").arg(kilobytes / kKilobytesPerGigabyte).arg(StatusWord(kStrFree, translated));
}

}  // namespace

QString StatusWord(UINT id, bool translated)
{
    return translated ? LoadLangString(id) : LoadResString(id);
}

QString FormatDiskText(int disk, const DvrStatusRecord& status, bool translated)
{
    if (disk < 0 || disk > 7 || !HasBit(status.diskStatus, disk))
        return StatusWord(kStrNotAvailable, translated);
    QString text = SizeText(status.diskSize[disk]);
    if (HasBit(status.diskError, disk))
        return text + InParentheses(StatusWord(kStrError, translated));
    if (HasBit(status.diskSmart, disk))
        return text + InParentheses(StatusWord(kStrSmartAlert, translated));
    return text + FreeText(status.diskFree[disk], translated);
}

QString FormatMirroredDiskText(int disk, const DvrStatusRecord& status, bool translated)
{
    if (disk < 0 || disk > 3)
        return StatusWord(kStrNotAvailable, translated);
    const int partner = disk < 2 ? disk + 2 : disk - 2;
    const BYTE present = status.diskStatusAlt;
    const bool partnerPresent = HasBit(present, partner);
    const QString raid = InParentheses(StatusWord(kStrRaid1, translated));
    if (!HasBit(present, disk))
        return StatusWord(kStrNotAvailable, translated) + (partnerPresent ? raid : QString());
    if (HasBit(status.diskError, disk)) {
        QString text = StatusWord(kStrError, translated);
        if (HasBit(status.diskSmart, disk))
            return text + InParentheses(StatusWord(kStrSmartAlert, translated));
        return partnerPresent ? text + raid : text;
    }
    // A pair shows the size and free space of its first disk.
    const int first = disk & 1;
    QString text = SizeText(status.diskSize[first]);
    if (HasBit(status.diskSmart, disk))
        return text + InParentheses(StatusWord(kStrSmartAlert, translated));
    const bool partnerTroubled = HasBit(status.diskSmart, partner) || HasBit(status.diskError, partner);
    if (disk < 2 || !partnerPresent || partnerTroubled)
        return text + FreeText(status.diskFree[first], translated);
    return text + raid;
}

QString FormatTemperature(signed char celsius)
{
    return QStringLiteral("%1%2C").arg(int(celsius)).arg(QChar(0x00B0));
}

QString FormatFanState(BYTE fans, int fan, const QString& okWord, const QString& failWord, const QString& noneWord)
{
    if (fan < 0 || fan > 2)
        return noneWord;
    switch ((fans >> (2 * fan)) & 3) {
    case 3: return okWord;
    case 1:
    case 2: return failWord;
    default: return noneWord;
    }
}

QString FormatRecordSpan(const DvrStatusRecord& s, const QString& noneWord)
{
    if (s.spanYear1970[0] == 0)
        return noneWord;
    return QString::asprintf("%04d/%02d/%02d   %02d:%02d  ~  %04d/%02d/%02d   %02d:%02d", s.spanYear1970[0] + 1970,
                             s.spanMonth[0], s.spanDay[0], s.spanHour[0], s.spanMinute[0], s.spanYear1970[1] + 1970,
                             s.spanMonth[1], s.spanDay[1], s.spanHour[1], s.spanMinute[1]);
}

QString FormatMacAndSpeed(const DvrStatusRecord& s)
{
    return QString::asprintf("02-7A-C1-%02X-%02X-%02X  (%dMbps)", s.mac[0], s.mac[1], s.mac[2], s.linkSpeed);
}
