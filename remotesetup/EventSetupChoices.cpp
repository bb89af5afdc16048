/*
 * Derives the sizes of the Event Setup lists from the model table row of the DVR's info record, or
 * from the block's sensor-port flag. It fills their combos with items whose data is the stored
 * value itself, so a chosen item's data goes straight back into the configuration byte.
 */
#include "remotesetup/EventSetupChoices.h"

#include "remotesetup/CCellCombo.h"
#include "remotesetup/SetupFormatters.h"

#include "controls/CBitMaskCombo.h"
#include "dvrlib/DvrCameraConfig.h"
#include "dvrlib/DvrSystemConfig.h"
#include "lang/LanguageFile.h"
#include "services/DvrModelTable.h"

#include <algorithm>

namespace EventSetupChoices {

namespace {

constexpr UINT kOnId = 20015;
constexpr UINT kOffId = 20016;
constexpr int kPortSensors = 16;
constexpr WORD kPortSensorMask = 0xFFFF;
constexpr int kPortAlarmOutputs = 8;
constexpr int kMaxAlarmOutputs = 16;
constexpr int kSecondsPerStep = 5;
// The duration steps offered, in 5-second steps.
constexpr BYTE kDurationSteps[] = {0, 1, 2, 4, 6, 12, 24, 36, 60, 120, 180, 240};

bool SensorPort(const DvrConfigBlock* block)
{
    // A null block counts as no sensor port, so the counts fall back to the model's.
    return block && SystemConfig(*block).sensorPort != 0;
}

std::int32_t ModelValue(const DvrInfoRecord* info, DvrModelColumn column)
{
    // Without an info record every model value is 0, so the counts and masks are 0.
    return info ? DvrModelRow(info->modelWord)[column] : 0;
}

}  // namespace

int CameraCount(const DvrInfoRecord* info)
{
    // Clamped so a table value cannot size a list past the configuration's camera array.
    return std::clamp<int>(ModelValue(info, MODEL_CAMERAS), 0, DvrCameraConfig::kCameras);
}

WORD CameraMask(const DvrInfoRecord* info)
{
    return static_cast<WORD>(ModelValue(info, MODEL_CAMERA_MASK));
}

int SensorCount(const DvrConfigBlock* block, const DvrInfoRecord* info)
{
    if (SensorPort(block))
        return kPortSensors;
    return std::clamp<int>(ModelValue(info, MODEL_SENSORS), 0, DvrCameraConfig::kSensors);
}

WORD SensorMask(const DvrConfigBlock* block, const DvrInfoRecord* info)
{
    return SensorPort(block) ? kPortSensorMask : static_cast<WORD>(ModelValue(info, MODEL_SENSOR_MASK));
}

int AlarmOutputCount(const DvrConfigBlock* block, const DvrInfoRecord* info)
{
    if (SensorPort(block))
        return kPortAlarmOutputs;
    return std::clamp<int>(ModelValue(info, MODEL_ALARM_OUTPUTS), 0, kMaxAlarmOutputs);
}

QString DurationText(BYTE value, bool longForm)
{
    // Step 24 gives 120 seconds; 255 passes -1 for endless.
    return FormatDuration(value == kEndless ? -1 : kSecondsPerStep * value, longForm);
}

QString OnOffText(bool on, bool longForm)
{
    if (longForm)
        return LoadLangString(on ? kOnId : kOffId);
    return on ? QStringLiteral("On") : QStringLiteral("Off");
}

void FillDurations(CCellCombo& combo, bool longForm)
{
    combo.ResetContent();
    for (const BYTE step : kDurationSteps)
        combo.AddString(DurationText(step, longForm), step);
    // Endless comes last, after the 12 steps from 0 to 240 (20 minutes).
    combo.AddString(DurationText(kEndless, longForm), kEndless);
}

void FillOnOff(CCellCombo& combo, bool longForm)
{
    combo.ResetContent();
    combo.AddString(OnOffText(false, longForm), 0);
    combo.AddString(OnOffText(true, longForm), 1);
}

void FillAlarmOutputs(CBitMaskCombo& combo, int count)
{
    combo.clear();
    // Labels start at #1 while item indexes start at 0.
    for (int k = 0; k < count; ++k)
        combo.AddString(QStringLiteral("#%1").arg(k + 1));
}

}  // namespace EventSetupChoices
