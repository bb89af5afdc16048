/*
 * Builds the combo-box lists of the System Setup page as text and stored-value pairs in the
 * language file's words. The stored values are the ones that SetupReportFormatters.cpp decodes
 * back into names. It also formats the page's read-only address and port texts.
 */
#include "remotesetup/SystemChoiceTables.h"

#include "remotesetup/SetupFormatters.h"
#include "remotesetup/SetupReportFormatters.h"

#include "lang/LanguageFile.h"


namespace {

constexpr UINT kStrNone = 20009;
constexpr UINT kStrOff = 20016;
constexpr UINT kStrAutomatic = 20117;

}  // namespace

QList<SystemChoice> BroadcastChoices()
{
    // "Off" stores 0, which FormatBroadcastText also shows as "Off". Every other rate matches an
    // entry in its table.
    return {{LoadLangString(kStrOff), 0},
            {QStringLiteral("256Kbps"), 25},
            {QStringLiteral("512Kbps"), 50},
            {QStringLiteral("T1/LAN (1.5Mbps)"), 150},
            {QStringLiteral("E1/LAN (2.0Mbps)"), 200},
            {QStringLiteral("10Mbps LAN"), 1000},
            {QStringLiteral("E3/LAN (34.5Mbps)"), 3450},
            {QStringLiteral("T3/LAN (45Mbps)"), 4500},
            {QStringLiteral("100Mbps LAN"), 10000}};
}

QList<SystemChoice> TimeZoneChoices()
{
    // 33 offsets, in minutes, from GMT. The labels come from FormatTimeZoneText, so 0 is labelled
    // "GMT-00:00".
    const int zones[] = {-720, -660, -600, -540, -480, -420, -360, -300, -240, -210, -180,
                         -120, -60,  0,    60,   120,  180,  210,  240,  270,  300,  330,
                         345,  360,  390,  420,  480,  540,  570,  600,  660,  720,  780};
    QList<SystemChoice> list;
    for (int minutes : zones)
        list.append({FormatTimeZoneText(minutes), minutes});
    return list;
}

QList<SystemChoice> DstZoneChoices()
{
    return {{LoadLangString(kStrNone), 0},
            {LoadLangString(20114), 1},
            {LoadLangString(20115), 2},
            {LoadLangString(20116), 3}};
}

QList<SystemChoice> FileDeleteChoices()
{
    const QString automatic = LoadLangString(kStrAutomatic);
    QList<SystemChoice> list = {{LoadLangString(kStrOff), 0}, {automatic, 32767}};
    const struct {
        UINT period;
        int days;
    } periods[] = {{20118, 8}, {20119, 15}, {20120, 22}, {20121, 31}, {20139, 183}};
    for (const auto& p : periods)
        list.append({automatic + QStringLiteral(" (") + LoadLangString(p.period) + QLatin1Char(')'), p.days});
    return list;
}

QList<SystemChoice> KeylockChoices()
{
    QList<SystemChoice> list = {{LoadLangString(kStrOff), 0}};
    for (int minutes : {3, 5, 10, 20, 30, 60})
        list.append({FormatDuration(minutes * 60, true), minutes});
    return list;
}

QList<SystemChoice> SerialDeviceChoices()
{
    QList<SystemChoice> list = {{LoadLangString(kStrNone), 0}};
    // k=1..5 gives ids 20122..20126, the same order as the report's serial-device table, so stored
    // value k names the same device in both.
    for (int k = 1; k <= 5; ++k)
        list.append({LoadLangString(20121 + UINT(k)), k});
    return list;
}

QList<SystemChoice> SensorPortChoices()
{
    return {{LoadLangString(20176), 0}, {LoadLangString(20175), 1}};
}

QString FormatPaddedAddress(DWORD a)
{
    // Each octet is padded to width 3: 0xC0A80001 gives "192.168.  0.  1".
    return QString::asprintf("%3d.%3d.%3d.%3d", int(a >> 24), int((a >> 16) & 0xFF), int((a >> 8) & 0xFF),
                             int(a & 0xFF));
}

QString FormatPortPair(WORD port)
{
    if (port == 0)
        return QStringLiteral("2710(2711)");
    // int(port)+1 keeps 65535 from wrapping, giving "65535(65536)". A port of 9000 gives
    // "9000(9001)".
    return QStringLiteral("%1(%2)").arg(port).arg(int(port) + 1);
}
