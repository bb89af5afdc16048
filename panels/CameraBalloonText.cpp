#include "panels/CameraBalloonText.h"

#include "dvrlib/PtzControllerNames.h"
#include "lang/LanguageFile.h"
#include "platform/CodePage.h"
#include "services/CAppDvrSession.h"

#include <QStringList>

#include <algorithm>
#include <iterator>

namespace {

constexpr int kMaxChannels = 16;

constexpr unsigned kStrBrightness = 61415;
constexpr unsigned kStrContrast = 61416;
constexpr unsigned kStrSaturation = 61417;
constexpr unsigned kStrAgc = 61418;
constexpr unsigned kStrPtzController = 61419;
constexpr unsigned kStrPtzPort = 61420;
constexpr unsigned kStrPtzId = 61421;
constexpr unsigned kStrOn = 61299;
constexpr unsigned kStrOff = 61300;

constexpr const char* kPtzPorts[] = {"Ext.", "Int."};
constexpr int kPercentSteps = 10;

// A table entry for a byte from the DVR; values outside the table show as
// their number.
QString TableText(const char* const* table, int size, int value)
{
    if (value >= 0 && value < size)
        return QString::fromLatin1(table[value]);
    return QString::number(value);
}

// "0%" to "100%" in steps of ten; larger indexes stay at "100%".
QString PercentText(int index)
{
    return QStringLiteral("%1%").arg(std::clamp(index, 0, kPercentSteps) * 10);
}

QString Item(unsigned id, const QString& value)
{
    return QStringLiteral("%1 : %2").arg(LoadLangString(id), value);
}

}  // namespace

QString CameraBalloonText(CAppDvrSession* session, int c)
{
    if (!session || c < 0 || c >= kMaxChannels)
        return QString();
    // The settings are known only from a whole block that was read and
    // checked; a status part alone leaves the camera part empty. Until then
    // the camera is named by the DVR's information record, as in the tree.
    if (!session->m_configPartsValid) {
        const DvrInfoRecord* info = session->GetDvrInfo();
        return info ? FromCodePage(info->titles[c], 16) : QString();
    }
    const DvrConfigBlock& copy = session->m_configCopy;
    const BYTE* picture = copy.CameraPicture(c);  // AGC, brightness, contrast, saturation
    QStringList lines;
    lines << FromCodePage(copy.CameraTitle(c), 16);
    lines << Item(kStrBrightness, PercentText(picture[1] / 25));
    lines << Item(kStrContrast, PercentText(picture[2] / 12));
    lines << Item(kStrSaturation, PercentText(picture[3] / 12));
    lines << Item(kStrAgc, LoadLangString(picture[0] ? kStrOn : kStrOff));
    const int type = copy.PtzType(c);
    lines << Item(kStrPtzController, TableText(PtzControllerNames, kPtzControllerCount, type));
    if (type != 0) {
        lines << QStringLiteral("%1 : %2").arg(LoadLangString(kStrPtzId)).arg(copy.PtzId(c));
        const DvrInfoRecord* info = session->GetDvrInfo();
        const int model = info ? reinterpret_cast<const BYTE*>(info)[1] : 0;
        const int port = model == 7 ? copy.PtzPort(c) : copy.PtzPort(c) - 1;
        lines << Item(kStrPtzPort, TableText(kPtzPorts, int(std::size(kPtzPorts)), port));
    }
    return lines.join(QStringLiteral("\r\n"));
}
