/*
 * Turns stored values into short or long cell texts. Long forms take words from the language file
 * by string id; short forms are fixed English.
 */
#include "remotesetup/ReportFormatters.h"

#include "lang/LanguageFile.h"

namespace {

constexpr UINT kStrSec = 20013;
constexpr UINT kStrMin = 20014;
constexpr UINT kStrOff = 20016;
constexpr UINT kStrInf = 20018;
constexpr UINT kStrBuffer = 20174;

}  // namespace

QString FormatChannelChoice(int channel, bool longForm)
{
    if (channel < 0)
        return longForm ? LoadLangString(kStrOff) : QStringLiteral("Off");
    // Channel 0 reads "CAM-01" or "1".
    return longForm ? QString::asprintf("CAM-%02d", channel + 1) : QString::asprintf("%d", channel + 1);
}

QString FormatDuration(int seconds, bool longForm)
{
    if (seconds == -1)
        return longForm ? LoadLangString(kStrInf) : QStringLiteral("INF");
    if (seconds == 0)
        seconds = 1;
    // Minutes are truncated: 125 seconds read "2m".
    if (seconds > 59)
        return QString::asprintf("%d", seconds / 60) + (longForm ? QLatin1Char(' ') + LoadLangString(kStrMin) : QStringLiteral("m"));
    return QString::asprintf("%d", seconds) + (longForm ? QLatin1Char(' ') + LoadLangString(kStrSec) : QStringLiteral("s"));
}

QString FormatRecordSpeed(BYTE value, bool withIps)
{
    QString text;
    // Whole images truncate: 6 quarters read "1", and 0 reads "0".
    if (value > 3)
        text = QString::asprintf("%d", value / 4);
    else if (value == 1)
        text = QStringLiteral("1/4");
    else if (value == 2 || value == 3)
        text = QStringLiteral("1/2");
    else
        text = QStringLiteral("0");
    return withIps ? text + QStringLiteral(" ips") : text;
}

QString FormatRecordRate(BYTE value, bool longForm)
{
    if (value == 255)
        return longForm ? LoadLangString(kStrBuffer) : QStringLiteral("Buf");
    if (value == 0)
        return longForm ? LoadLangString(kStrOff) : QStringLiteral("Off");
    // The long form becomes the " ips" flag, so long pre-record rates carry the unit.
    return FormatRecordSpeed(value, longForm);
}

QString FormatInputNumber(std::int8_t input, bool longForm)
{
    if (input == -1)
        return longForm ? LoadLangString(kStrOff) : QStringLiteral("Off");
    // The form only matters for -1; other inputs read the same both ways.
    return QString::asprintf("#%d", input + 1);
}
