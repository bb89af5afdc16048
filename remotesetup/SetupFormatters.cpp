/*
 * Produces the grid cell texts of stored setup values. Long forms use the language file by string
 * id; short forms are fixed English. Quality and sensitivity share FormatLevel and differ only in
 * which named end sits at level 0.
 */
#include "remotesetup/SetupFormatters.h"

#include "lang/LanguageFile.h"

namespace {

constexpr UINT kSecondsText = 20013;
constexpr UINT kMinutesText = 20014;
constexpr UINT kOffText = 20016;
constexpr UINT kEndlessText = 20018;
constexpr UINT kHighQualityText = 20168;
constexpr UINT kLowQualityText = 20169;
constexpr UINT kHighSensitivityText = 20170;
constexpr UINT kLowSensitivityText = 20171;
constexpr UINT kBufferText = 20174;

QString OffText(bool longForm)
{
    return longForm ? LoadLangString(kOffText) : QStringLiteral("Off");
}

// "%d" of level + 1, the ends named in parentheses in long form.
QString FormatLevel(int level, bool longForm, UINT lowEnd, UINT highEnd)
{
    QString text = QString::number(level + 1);
    // Only levels 0 and 8 get a name; other levels, and every short form, are the bare number.
    if (longForm && level == 0)
        text += QLatin1Char('(') + LoadLangString(lowEnd) + QLatin1Char(')');
    else if (longForm && level == 8)
        text += QLatin1Char('(') + LoadLangString(highEnd) + QLatin1Char(')');
    return text;
}

}  // namespace

QString FormatChannelChoice(int channel, bool longForm)
{
    if (channel < 0)
        return OffText(longForm);
    if (longForm)
        return QStringLiteral("CAM-%1").arg(channel + 1, 2, 10, QLatin1Char('0'));
    return QString::number(channel + 1);
}

QString FormatDuration(int seconds, bool longForm)
{
    if (seconds == -1)
        return longForm ? LoadLangString(kEndlessText) : QStringLiteral("INF");
    if (seconds == 0)
        seconds = 1;
    if (seconds > 59) {
        const QString suffix = longForm ? QLatin1Char(' ') + LoadLangString(kMinutesText) : QStringLiteral("m");
        // 125 seconds give 2 with the minutes suffix; the remaining seconds are dropped.
        return QString::number(seconds / 60) + suffix;
    }
    const QString suffix = longForm ? QLatin1Char(' ') + LoadLangString(kSecondsText) : QStringLiteral("s");
    return QString::number(seconds) + suffix;
}

QString FormatRecordSpeed(BYTE quarterIps, bool withIps)
{
    QString text;
    // Above 3 the value becomes whole images, truncated (6 gives "1"). 1 is a quarter, and
    // anything else, 0 included, reads "1/2".
    if (quarterIps > 3)
        text = QString::number(quarterIps / 4);
    else if (quarterIps == 1)
        text = QStringLiteral("1/4");
    else
        text = QStringLiteral("1/2");
    if (withIps)
        text += QStringLiteral(" ips");
    return text;
}

QString FormatRecordRate(BYTE rate, bool longForm)
{
    if (rate == 255)
        return longForm ? LoadLangString(kBufferText) : QStringLiteral("Buf");
    if (rate == 0)
        return OffText(longForm);
    return FormatRecordSpeed(rate, longForm);
}

QString FormatQualityLevel(int level, bool longForm)
{
    // High quality is passed as the level-0 end, so level 0 shows "1" with the high-quality word.
    return FormatLevel(level, longForm, kHighQualityText, kLowQualityText);
}

QString FormatSensitivity(int level, bool longForm)
{
    // Here low sensitivity is the level-0 end, the reverse of the quality scale.
    return FormatLevel(level, longForm, kLowSensitivityText, kHighSensitivityText);
}

QString FormatInputNumber(signed char input, bool longForm)
{
    if (input == -1)
        return OffText(longForm);
    // int{} makes arg format a number; given a char, arg would insert a character.
    return QStringLiteral("#%1").arg(int{input} + 1);
}
