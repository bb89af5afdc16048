/*
 * Turns stored configuration values into the fixed English words of the HTML report. ReportWord is
 * the only source of words: it takes the built-in string of an id and falls back to the English
 * literal next to it. Small {id, English} tables back each enumerated setting, and ChoiceText
 * indexes them with a bound check. Letters turns a rights word into a hyphen-joined list of
 * letters. Each formatter is a pure function of its arguments and shares no state with the others.
 */
#include "remotesetup/SetupReportFormatters.h"

#include "lang/StringTable.h"

#include <cstdlib>
#include <algorithm>
#include <iterator>

namespace {

constexpr UINT kStrUnknown = 20004;
constexpr UINT kStrNone = 20009;
constexpr UINT kStrOn = 20015;
constexpr UINT kStrOff = 20016;
constexpr UINT kStrAutomatic = 20117;

struct Choice {
    UINT id;
    const char* english;
};

QString Text(const Choice& choice)
{
    return ReportWord(choice.id, choice.english);
}

// N is deduced from the array, so an index at or past its end, for example 4 for a four-entry
// table, gives "Unknown" rather than reading outside the table.
template <std::size_t N>
QString ChoiceText(const Choice (&table)[N], unsigned index)
{
    return index < N ? Text(table[index]) : ReportWord(kStrUnknown, "Unknown");
}

// Walks bits and letters in step, appending each letter whose bit is set, followed by a hyphen,
// then drops the final hyphen. Example: rights 0x5 with bits {0,1,2,...} and "SFR..." gives "S-R".
// No set bits gives an empty string.
QString Letters(DWORD rights, const int* bits, const char* letters, int count)
{
    QString text;
    for (int i = 0; i < count; ++i) {
        if ((rights >> bits[i]) & 1u) {
            text += QLatin1Char(letters[i]);
            text += QLatin1Char('-');
        }
    }
    if (text.endsWith(QLatin1Char('-')))
        text.chop(1);
    return text;
}

}  // namespace

// The language file is not used here, so the report's words do not change with it.
QString ReportWord(UINT id, const char* english)
{
    return HasResString(id) ? LoadResString(id) : QString::fromLatin1(english);
}

QString FormatOnOff(bool on)
{
    return on ? ReportWord(kStrOn, "On") : ReportWord(kStrOff, "Off");
}

QString FormatHexOrOff(DWORD value, int digits)
{
    if (value == 0)
        return ReportWord(kStrOff, "Off");
    // Builds the printf format at run time so the padding follows digits: 4 gives "0x%04X", and
    // the value 0x1F then prints "0x001F".
    const QByteArray format = QByteArray("0x%0") + QByteArray::number(digits) + "X";
    return QString::asprintf(format.constData(), unsigned(value));
}

QString FormatPresetText(BYTE camera, BYTE presetA, BYTE presetB)
{
    // Bit 7 of the camera byte means no preset. Otherwise every number is shown 1-based: camera 2
    // with presets 0 and 4 gives "3 : 1 / 5".
    if (camera & 0x80)
        return ReportWord(kStrOff, "Off");
    return QString::asprintf("%d : %d / %d", camera + 1, presetA + 1, presetB + 1);
}

QString FormatBroadcastText(WORD value)
{
    static const struct {
        WORD value;
        const char* text;
    } kChoices[] = {
        {25, "256Kbps"},  {50, "512Kbps"},  {150, "T1/LAN (1.5Mbps)"}, {200, "E1/LAN (2.0Mbps)"}, {1000, "10Mbps LAN"},
        {3450, "E3/LAN (34.5Mbps)"}, {4500, "T3/LAN (45Mbps)"}, {10000, "100Mbps LAN"},
    };
    // Only an exact match of a listed rate gets a name. Zero, or any value not in the list, falls
    // through to "Off".
    for (const auto& choice : kChoices) {
        if (choice.value == value)
            return QString::fromLatin1(choice.text);
    }
    return ReportWord(kStrOff, "Off");
}

QString FormatFileDeleteText(WORD value)
{
    static const Choice kPeriods[] = {
        {20118, "1 Week"}, {20119, "2 Week"}, {20120, "3 Week"}, {20121, "1 Month"}, {20139, "6 Month"},
    };
    // 32767 and 1 to 7 days both map to entry 1, "Automatic". Other values are rounded up to weeks
    // and capped at 6. Example: 8 gives 14/7=2, "1 Week"; 31 gives 37/7=5, "1 Month"; 183 gives
    // 27, capped to 6, "6 Month". 0 gives entry 0, "Off".
    const int entry = value == 32767 ? 1 : std::min((value + 6) / 7, 6);
    if (entry == 0)
        return ReportWord(kStrOff, "Off");
    const QString automatic = ReportWord(kStrAutomatic, "Automatic");
    if (entry == 1)
        return automatic;
    return automatic + QStringLiteral(" (") + Text(kPeriods[entry - 2]) + QLatin1Char(')');
}

QString FormatKeylockText(BYTE minutes)
{
    return minutes == 0 ? ReportWord(kStrOff, "Off") : QString::asprintf("%dm", minutes);
}

QString FormatLocalRights(DWORD rights)
{
    static const int kBits[] = {0, 1, 2, 3, 4, 5, 6, 7};
    return Letters(rights, kBits, "SFRLPDBT", 8);
}

QString FormatNetworkRights(DWORD rights)
{
    static const int kBits[] = {16, 17, 18, 20, 21, 22, 23};
    return Letters(rights, kBits, "SFLPVIC", 7);
}

QString FormatSplitCamera(BYTE camera)
{
    return camera < 16 ? QString::asprintf("%d", camera + 1) : QStringLiteral("N/A");
}

QString FormatScheduleValue(BYTE value)
{
    return value == 0 ? QString() : QString::asprintf("#%d", value);
}

QString FormatTimeZoneText(int minutes)
{
    const int magnitude = std::abs(minutes);
    // The sign test is minutes < 1, so 0 prints "GMT-00:00". 330 prints "GMT+05:30" and -210
    // prints "GMT-03:30".
    return QString::asprintf("GMT%c%02d:%02d", minutes < 1 ? '-' : '+', magnitude / 60, magnitude % 60);
}

QString FormatDstZoneText(BYTE zone)
{
    static const Choice kZones[] = {
        {kStrNone, "None"}, {20114, "European Union"}, {20115, "United States"}, {20116, "Australia"},
    };
    return ChoiceText(kZones, zone);
}

QString FormatSerialDeviceText(BYTE device)
{
    static const Choice kDevices[] = {
        {kStrNone, "None"},        {20122, "Dial-Up Modem"}, {20123, "ATM QLR-5800"},
        {20124, "DVR HX7720"}, {20125, "DVR HX7700"},     {20126, "Ethernet:RS-232"},
    };
    return ChoiceText(kDevices, device);
}

QString FormatSensorPortText(BYTE port)
{
    static const Choice kPorts[] = {{20176, "Internal"}, {20175, "External"}};
    return ChoiceText(kPorts, port);
}
