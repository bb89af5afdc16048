/*
 * Turns stored camera picture and PTZ values into display text, either from the language file
 * (long form) or as fixed short words.
 */
#include "remotesetup/CameraSettingTexts.h"

#include "dvrlib/DvrCameraConfig.h"
#include "dvrlib/PtzControllerNames.h"
#include "lang/LanguageFile.h"

#include <algorithm>

namespace {

constexpr UINT kStrUnknown = 20004;
constexpr UINT kStrNone = 20009;
constexpr UINT kStrOn = 20015;
constexpr UINT kStrOff = 20016;
constexpr UINT kStrExternal = 20175;
constexpr UINT kStrInternal = 20176;

QString UnknownText(bool longForm)
{
    return longForm ? LoadLangString(kStrUnknown) : QStringLiteral("?");
}

}  // namespace

// Each stored value divided by 25 (brightness) or 12 (contrast, saturation) gives back its step;
// for example, contrast step 6 stores 82, and 82 / 12 = 6.
const BYTE BrightnessSteps[kImageSteps] = {0, 26, 51, 77, 102, 128, 153, 179, 204, 230, 255};
const BYTE ContrastSteps[kImageSteps] = {0, 14, 28, 43, 57, 71, 82, 93, 105, 116, 127};
const BYTE SaturationSteps[kImageSteps] = {0, 13, 25, 38, 51, 64, 76, 89, 102, 114, 127};

QString ImageStepText(int step)
{
    // Steps out of range are clamped: a stored contrast of 200 gives step 16, shown as 100%.
    return QStringLiteral("%1%").arg(std::clamp(step, 0, kImageSteps - 1) * 10);
}

QString BrightnessText(BYTE value)
{
    return ImageStepText(value / 25);
}

QString ContrastText(BYTE value)
{
    return ImageStepText(value / 12);
}

QString SaturationText(BYTE value)
{
    return ImageStepText(value / 12);
}

QString AgcText(BYTE value, bool longForm)
{
    if (value == 0)
        return longForm ? LoadLangString(kStrOff) : QStringLiteral("Off");
    return longForm ? LoadLangString(kStrOn) : QStringLiteral("On");
}

QString PtzControllerText(BYTE value, bool longForm)
{
    if (value == 0)
        return longForm ? LoadLangString(kStrNone) : QStringLiteral("N/A");
    // Values from 1 to kPtzControllerCount - 1 index the name table; any higher value shows as
    // unknown.
    return value < kPtzControllerCount ? QString::fromLatin1(PtzControllerNames[value]) : UnknownText(longForm);
}

BYTE ExternalPtzPort(int model)
{
    return model == 7 ? 0 : 1;
}

QString PtzPortChoiceText(bool internal, bool longForm)
{
    if (internal)
        return longForm ? LoadLangString(kStrInternal) : QStringLiteral("Int.");
    return longForm ? LoadLangString(kStrExternal) : QStringLiteral("Ext.");
}

QString PtzPortText(int model, BYTE value, bool longForm)
{
    // Example: for a model other than 7, value 1 is External, while 0 matches neither port and
    // shows as unknown.
    if (value == InternalPtzPort(model) || value == ExternalPtzPort(model))
        return PtzPortChoiceText(value == InternalPtzPort(model), longForm);
    return UnknownText(longForm);
}
