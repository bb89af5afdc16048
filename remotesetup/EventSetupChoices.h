// What the lists of the Event Setup page share: the counts they are sized by
// and the choice lists and texts of their duration, on/off and alarm-output
// cells.
#pragma once

#include "platform/WinTypes.h"

#include <QString>

class CBitMaskCombo;
class CCellCombo;
struct DvrConfigBlock;
struct DvrInfoRecord;

namespace EventSetupChoices {

// The value of a duration cell that means endless.
constexpr BYTE kEndless = 255;

// The model's cameras (0-16) and their mask; 0 without a record.
int CameraCount(const DvrInfoRecord* info);
WORD CameraMask(const DvrInfoRecord* info);
// Sensors and alarm outputs: 16 and 8 (mask 0xFFFF) when the block's
// sensor-port flag is set, else the model's.
int SensorCount(const DvrConfigBlock* block, const DvrInfoRecord* info);
WORD SensorMask(const DvrConfigBlock* block, const DvrInfoRecord* info);
int AlarmOutputCount(const DvrConfigBlock* block, const DvrInfoRecord* info);

// A stored duration (5-second steps, 255 endless) as its cell text.
QString DurationText(BYTE value, bool longForm);
// "On" or "Off" (long: the string table's texts).
QString OnOffText(bool on, bool longForm);

// 5 s to 20 min in the stored steps, then "INF" (255).
void FillDurations(CCellCombo& combo, bool longForm);
// "Off" (0) and "On" (1).
void FillOnOff(CCellCombo& combo, bool longForm);
// "#1" up to "#count", bit k of the mask is item k.
void FillAlarmOutputs(CBitMaskCombo& combo, int count);

// Sets or clears bit of word.
template <typename Word>
void SetBit(Word& word, int bit, bool on)
{
    if (on)
        word = static_cast<Word>(word | (1u << bit));
    else
        word = static_cast<Word>(word & ~(1u << bit));
}

}  // namespace EventSetupChoices
