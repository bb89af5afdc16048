/*
 * Formats status-record fields for the System Information page. The caller passes the words shown
 * for ok, fail and absent.
 */
#include "remotesetup/SystemStatusText.h"

QString FormatTemperature(signed char celsius)
{
    return QStringLiteral("%1%2C").arg(int(celsius)).arg(QChar(0x00B0));
}

QString FormatFanState(BYTE fans, int fan, const QString& okWord, const QString& failWord, const QString& noneWord)
{
    if (fan < 0 || fan > 2)
        return noneWord;
    // Each fan takes two bits, so fan 1 reads bits 2-3. Fans 0x3C give fan 0 = 0 (none), fan 1 = 3
    // (ok) and fan 2 = 3 (ok).
    switch ((fans >> (2 * fan)) & 3) {
    case 3: return okWord;
    case 1:
    case 2: return failWord;
    default: return noneWord;
    }
}

QString FormatRecordSpan(const DvrStatusRecord& s, const QString& noneWord)
{
    // The years are stored as offsets from 1970, so a first-year byte of 0 means no recordings.
    if (s.spanYear1970[0] == 0)
        return noneWord;
    return QString::asprintf("%04d/%02d/%02d   %02d:%02d  ~  %04d/%02d/%02d   %02d:%02d", s.spanYear1970[0] + 1970,
                             s.spanMonth[0], s.spanDay[0], s.spanHour[0], s.spanMinute[0], s.spanYear1970[1] + 1970,
                             s.spanMonth[1], s.spanDay[1], s.spanHour[1], s.spanMinute[1]);
}

QString FormatMacAndSpeed(const DvrStatusRecord& s)
{
    // Only three bytes come from the record, and the first three octets are fixed text.
    return QString::asprintf("02-7A-C1-%02X-%02X-%02X  (%dMbps)", s.mac[0], s.mac[1], s.mac[2], s.linkSpeed);
}
