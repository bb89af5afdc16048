/*
 * Supplies CSetupGrid's hooks for the sensor grid: its column table, row count, cell texts,
 * editors and how an edit is written back. Every value lives in the DvrCameraConfig from
 * CameraPart. Per-sensor arrays are indexed by row, and the contact type, beep, e-mail and dial-up
 * words hold sensor n in bit n. CreateEditors makes the editors once. FillEditorChoices fills them
 * in short or long label form, PrepareEdit loads a cell's current value, and CommitCell stores
 * what the editor sends. CopyCellToRow and WriteDefaults serve the "ALL" row.
 */
#include "remotesetup/CSensorGridList.h"

#include "remotesetup/CCellCombo.h"
#include "remotesetup/CTreeCombo.h"
#include "remotesetup/EventSetupChoices.h"
#include "remotesetup/SetupFormatters.h"
#include "remotesetup/UniformSettingsFlags.h"

#include "controls/CBitMaskCombo.h"
#include "dvrlib/DvrCameraConfig.h"
#include "lang/LanguageFile.h"

#include <cstdint>
#include <iterator>

using namespace EventSetupChoices;

namespace {

// Language string ids of the long contact texts and of "Off".
constexpr UINT kNormalOpenId = 20177;
constexpr UINT kNormalCloseId = 20178;
constexpr UINT kOffId = 20016;
// The eventRecording value compared by NonSensorCameras; every camera without it is treated as not
// recording on sensors.
constexpr BYTE kSensorEventRecording = 2;
// Presets 1-9 are offered under each camera that has a PTZ controller.
constexpr int kPresets = 9;
// The editors' control ids: 5100 + column.
constexpr UINT kEditorIdBase = 5100;

// One entry per Column value in enum order; the static_assert keeps the count equal to kColumns.
const SetupGridColumn kColumnTable[] = {
    {4016, "CAM", 90, 34},    {4017, "Type", 140, 63}, {4018, "Rec.", 100, 63},  {4019, "Dur.", 100, 63},
    {4020, "Disp.", 100, 63}, {4021, "Spot", 120, 63}, {4022, "Pre.", 100, 68},  {4023, "Alarm", 100, 63},
    {4024, "Beep", 100, 63},  {4025, "E-Mail", 100, 63}, {4026, "Dial-Up", 120, 63},
};
static_assert(std::size(kColumnTable) == CSensorGridList::kColumns);

// The long form comes from the language file, the short form is a fixed abbreviation.
QString ContactText(bool normalClose, bool longForm)
{
    if (longForm)
        return LoadLangString(normalClose ? kNormalCloseId : kNormalOpenId);
    return normalClose ? QStringLiteral("N.C.") : QStringLiteral("N.O.");
}

QString OffText(bool longForm)
{
    return longForm ? LoadLangString(kOffId) : QStringLiteral("Off");
}

// The first choice has item data 0, and camera n has data n + 1. CommitCell subtracts 1, so that
// first choice is stored as 0xFF, which CellText reads back as −1.
void FillCameraChoices(CCellCombo& combo, int cameras, bool longForm)
{
    combo.ResetContent();
    combo.AddString(FormatChannelChoice(-1, longForm), 0);
    for (int n = 0; n < cameras; ++n)
        combo.AddString(FormatChannelChoice(n, longForm), static_cast<DWORD>(n + 1));
}

}  // namespace

std::span<const SetupGridColumn> CSensorGridList::Columns() const
{
    return kColumnTable;
}

int CSensorGridList::CountItemRows() const
{
    // The row count is the model's sensor count rather than the base class's camera count.
    return SensorCount(Block(), Info());
}

DWORD CSensorGridList::UniformBit() const
{
    return UniformSettingsFlags::kSensorGrid;
}

WORD& CSensorGridList::SensorWord(int column) const
{
    DvrCameraConfig& cam = *CameraPart();
    switch (column) {
    // Any column other than these four falls through to the dial-up word; callers pass only those
    // four.
    case kType: return cam.sensorContactType;
    case kBeep: return cam.sensorBeep;
    case kEmail: return cam.sensorEmail;
    default: return cam.sensorDialUp;
    }
}

QString CSensorGridList::CellText(int row, int column) const
{
    const DvrCameraConfig& cam = *CameraPart();
    const bool longForm = LongLabels();
    switch (column) {
    // Bit row of the contact word: 1 is N.C., e.g. word 0x0005, row 2 gives N.C.
    case kType: return ContactText((cam.sensorContactType >> row) & 1, longForm);
    case kRecord: return OnOffText(cam.sensorRecordCameras[row] != 0, longForm);
    case kDuration: return DurationText(cam.sensorDuration[row], longForm);
    // The int8 cast turns a stored 0xFF into −1, the first choice of FillCameraChoices.
    case kDisplay: return FormatChannelChoice(static_cast<std::int8_t>(cam.sensorDisplayCamera[row]), longForm);
    case kSpot: return FormatChannelChoice(static_cast<std::int8_t>(cam.sensorSpotCamera[row]), longForm);
    case kPreset:
        // A negative preset camera means no preset move.
        if (cam.sensorPresetCamera[row] < 0)
            return OffText(longForm);
        // Presets are stored from 0 and shown from 1: camera 2 with A 0 and B 4 shows the camera's
        // text, then ": 1 / 5".
        return QStringLiteral("%1 : %2 / %3")
            .arg(FormatChannelChoice(cam.sensorPresetCamera[row], longForm))
            .arg(cam.sensorPresetA[row] + 1)
            .arg(cam.sensorPresetB[row] + 1);
    case kAlarm: return OnOffText(cam.sensorAlarmOutputs[row] != 0, longForm);
    case kBeep:
    case kEmail:
    // Beep, e-mail and dial-up are bits of their words, like the contact type.
    case kDialUp: return OnOffText((SensorWord(column) >> row) & 1, longForm);
    default: return {};
    }
}

void CSensorGridList::CreateEditors()
{
    auto combo = [this](int column) {
        auto* editor = new CCellCombo;
        editor->Create(this, kEditorIdBase + column);
        editor->setFont(font());
        SetEditor(column, editor);
        return editor;
    };
    auto mask = [this](int column) {
        auto* editor = new CBitMaskCombo;
        // Created with an empty rectangle; ShowEditor gives it the cell's place when an edit
        // opens.
        editor->Create(QRect(), this, kEditorIdBase + column);
        editor->setFont(font());
        SetEditor(column, editor);
        return editor;
    };
    m_type = combo(kType);
    m_record = mask(kRecord);
    m_duration = combo(kDuration);
    m_display = combo(kDisplay);
    m_spot = combo(kSpot);
    m_preset = new CTreeCombo;
    m_preset->setFont(font());
    m_preset->Create(this, kEditorIdBase + kPreset);
    // SetEditor hides the editor and reparents it to the grid.
    SetEditor(kPreset, m_preset);
    m_alarm = mask(kAlarm);
    m_beep = combo(kBeep);
    m_email = combo(kEmail);
    m_dialUp = combo(kDialUp);
}

void CSensorGridList::FillEditorChoices()
{
    const bool longForm = LongLabels();
    const int cameras = CameraCount(Info());
    m_type->ResetContent();
    // Item data 0 is N.O. and 1 is N.C., matching the bit CommitCell sets for a non-zero value.
    m_type->AddString(ContactText(false, longForm), 0);
    m_type->AddString(ContactText(true, longForm), 1);
    m_record->clear();
    for (int n = 0; n < cameras; ++n)
        m_record->AddString(FormatChannelChoice(n, longForm));
    FillDurations(*m_duration, longForm);
    FillCameraChoices(*m_display, cameras, longForm);
    FillCameraChoices(*m_spot, cameras, longForm);
    FillAlarmOutputs(*m_alarm, AlarmOutputCount(Block(), Info()));
    FillOnOff(*m_beep, longForm);
    FillOnOff(*m_email, longForm);
    FillOnOff(*m_dialUp, longForm);

    // The preset tree: "Off", then the cameras, with presets 1-9 under
    // those that have a PTZ controller.
    m_preset->DeleteAllItems();
    // The "Off" root carries −1, which CommitCell recognises to clear both presets.
    m_preset->SetItemData(m_preset->InsertItem(OffText(longForm)), -1);
    const DvrCameraConfig* cam = CameraPart();
    for (int n = 0; n < cameras; ++n) {
        HTREEITEM root = m_preset->InsertItem(FormatChannelChoice(n, longForm));
        m_preset->SetItemData(root, n);
        // Without a block or a PTZ controller, the camera stays a leaf with no presets.
        if (!cam || cam->ptzController[n] == 0)
            continue;
        for (int p = 0; p < kPresets; ++p)
            m_preset->SetItemData(m_preset->InsertItem(FormatChannelChoice(p, false), root), p);
    }
}

WORD CSensorGridList::NonSensorCameras() const
{
    const DvrCameraConfig& cam = *CameraPart();
    WORD mask = 0;
    const int cameras = CameraCount(Info());
    for (int n = 0; n < cameras; ++n)
        if (cam.eventRecording[n] != kSensorEventRecording)
            mask = static_cast<WORD>(mask | (1u << n));
    return mask;
}

bool CSensorGridList::PrepareEdit(int row, int column, QWidget*)
{
    const DvrCameraConfig& cam = *CameraPart();
    switch (column) {
    case kRecord:
        for (int i = 0; i < m_record->count(); ++i)
            m_record->SetItemData(i, 0);
        // The inactive mask is set before the current mask, so cameras that cannot record show
        // inactive.
        m_record->SetInactiveMask(NonSensorCameras());
        m_record->SetMask(cam.sensorRecordCameras[row]);
        break;
    case kAlarm: m_alarm->SetMask(cam.sensorAlarmOutputs[row]); break;
    case kPreset:
        m_preset->SelectValue(cam.sensorPresetCamera[row], cam.sensorPresetA[row], cam.sensorPresetB[row]);
        break;
    default: break;
    }
    return true;
}

bool CSensorGridList::CommitCell(int row, int column, WPARAM value, LPARAM extra)
{
    DvrCameraConfig& cam = *CameraPart();
    // Combo choices arrive in the low byte of value.
    const BYTE byte = static_cast<BYTE>(value);
    switch (column) {
    case kType:
    case kBeep:
    case kEmail:
    case kDialUp: SetBit(SensorWord(column), row, value != 0); break;
    // Cameras not on sensor recording are stripped even if chosen: value 0x0007 with mask 0x0005
    // stores 0x0002.
    case kRecord: cam.sensorRecordCameras[row] = static_cast<WORD>(value & ~NonSensorCameras()); break;
    case kDuration: cam.sensorDuration[row] = byte; break;
    // Item data n + 1 becomes camera n; the first choice (0) becomes 0xFF.
    case kDisplay: cam.sensorDisplayCamera[row] = static_cast<BYTE>(byte - 1); break;
    case kSpot: cam.sensorSpotCamera[row] = static_cast<BYTE>(byte - 1); break;
    case kPreset:
        cam.sensorPresetCamera[row] = static_cast<std::int8_t>(byte);
        // The Off item (−1) zeroes both presets. Otherwise bits 16-23 of extra give preset A and
        // its low byte preset B.
        if (static_cast<std::intptr_t>(value) == -1) {
            cam.sensorPresetA[row] = 0;
            cam.sensorPresetB[row] = 0;
        } else {
            cam.sensorPresetA[row] = static_cast<BYTE>(static_cast<DWORD>(extra) >> 16);
            cam.sensorPresetB[row] = static_cast<BYTE>(extra);
        }
        break;
    case kAlarm: cam.sensorAlarmOutputs[row] = static_cast<WORD>(value); break;
    // The camera column and unknown columns return false, so OnCommit neither refreshes nor
    // notifies.
    default: return false;
    }
    return true;
}

void CSensorGridList::CopyCellToRow(int column, int fromRow, int toRow)
{
    DvrCameraConfig& cam = *CameraPart();
    switch (column) {
    case kType:
    case kBeep:
    case kEmail:
    case kDialUp: {
        // The word becomes all sensors or none, as sensor 0 has it.
        WORD& word = SensorWord(column);
        // The whole word becomes every sensor or none, following bit fromRow, and toRow is unused.
        // Repeating this for each row gives the same word each time.
        word = ((word >> fromRow) & 1) ? SensorMask(Block(), Info()) : 0;
        break;
    }
    case kRecord: cam.sensorRecordCameras[toRow] = cam.sensorRecordCameras[fromRow]; break;
    case kDuration: cam.sensorDuration[toRow] = cam.sensorDuration[fromRow]; break;
    case kDisplay: cam.sensorDisplayCamera[toRow] = cam.sensorDisplayCamera[fromRow]; break;
    case kSpot: cam.sensorSpotCamera[toRow] = cam.sensorSpotCamera[fromRow]; break;
    case kPreset:
        cam.sensorPresetCamera[toRow] = cam.sensorPresetCamera[fromRow];
        cam.sensorPresetA[toRow] = cam.sensorPresetA[fromRow];
        cam.sensorPresetB[toRow] = cam.sensorPresetB[fromRow];
        break;
    case kAlarm: cam.sensorAlarmOutputs[toRow] = cam.sensorAlarmOutputs[fromRow]; break;
    default: break;
    }
}

void CSensorGridList::WriteDefaults()
{
    // Defaults are written for the grid's item rows only.
    ResetSensorDefaults(*CameraPart(), ItemRows());
}
