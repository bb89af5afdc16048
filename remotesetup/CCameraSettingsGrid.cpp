/*
 * Supplies the Camera Setup grid's column table, cell texts, editors and edit rules to the shared
 * CSetupGrid, reading and writing the camera part of the configuration block in place.
 * CreateEditors builds one combo per value column and two edits; FillEditorChoices gives each
 * combo item a data value, and CommitCell stores that value as the camera's byte. PrepareEdit and
 * IsCellGreyed decide per cell from the camera's PTZ controller and the "ALL" state, and every
 * method returns quietly when there is no camera part.
 */
#include "remotesetup/CCameraSettingsGrid.h"

#include "remotesetup/CCellCombo.h"
#include "remotesetup/CCellEdit.h"
#include "remotesetup/CameraSettingTexts.h"
#include "remotesetup/LeadingNumber.h"
#include "remotesetup/UniformSettingsFlags.h"

#include "dvrlib/DvrCameraConfig.h"
#include "dvrlib/PtzControllerNames.h"
#include "platform/CodePage.h"

#include <cstring>

namespace {

constexpr UINT kFirstEditorId = 4100;
// Two digits cap the PTZ ID the edit accepts at 99.
constexpr int kIdChars = 2;

// One entry per Column value, in enum order; the array size ties the table to kColumnCount.
const SetupGridColumn kColumns[CCameraSettingsGrid::kColumnCount] = {
    {4022, "CAM", 90, 34},
    {4003, "Bright", 100, 50},
    {4005, "Contr.", 100, 50},
    {4007, "Satur.", 100, 50},
    {4009, "AGC", 120, 50},
    {4011, "Controller", 200, 180},
    {4013, "Port", 100, 60},
    {4015, "ID", 80, 40},
    {4017, "Cam Title", 200, 155},
};


}  // namespace

std::span<const SetupGridColumn> CCameraSettingsGrid::Columns() const
{
    return kColumns;
}

CCellCombo* CCameraSettingsGrid::Combo(int column) const
{
    // Only columns 1-6 edit through a combo; the number, ID and label columns give nullptr.
    return column >= kBrightnessColumn && column <= kPortColumn ? m_combos[column] : nullptr;
}

bool CCameraSettingsGrid::ColumnShowsOwnRow(int column) const
{
    return column == kIdColumn || column == kLabelColumn;
}

QString CCameraSettingsGrid::CellText(int row, int column) const
{
    const DvrCameraConfig* config = CameraPart();
    // No block or a row beyond the camera array shows an empty cell instead of reading out of
    // range.
    if (!config || row < 0 || row >= DvrCameraConfig::kCameras)
        return QString();
    const CameraImageSettings& image = config->image[row];
    switch (column) {
    case kBrightnessColumn: return BrightnessText(image.brightness);
    case kContrastColumn: return ContrastText(image.contrast);
    case kSaturationColumn: return SaturationText(image.saturation);
    case kAgcColumn: return AgcText(image.agc, LongLabels());
    case kControllerColumn: return PtzControllerText(config->ptzController[row], LongLabels());
    case kPortColumn: return PtzPortText(Model(), config->ptzPort[row], LongLabels());
    // Right-aligned to two characters: ID 7 shows as " 7".
    case kIdColumn: return QString::asprintf("%2d", config->ptzId[row]);
    case kLabelColumn: return FromCodePage(config->label[row], int(DvrCameraConfig::kLabelChars));
    default: return QString();
    }
}

void CCameraSettingsGrid::CreateEditors()
{
    // Editor control ids are kFirstEditorId plus the column: brightness gets 4101, the ID edit
    // 4107, the label edit 4108.
    for (int c = kBrightnessColumn; c <= kPortColumn; ++c) {
        m_combos[c] = new CCellCombo;
        m_combos[c]->Create(this, kFirstEditorId + UINT(c));
        SetEditor(c, m_combos[c]);
    }
    m_idEdit = new CCellEdit;
    m_idEdit->Create(this, kFirstEditorId + kIdColumn);
    m_idEdit->SetDigitsOnly(true);
    m_idEdit->setMaxLength(kIdChars);
    SetEditor(kIdColumn, m_idEdit);
    m_labelEdit = new CCellEdit;
    m_labelEdit->Create(this, kFirstEditorId + kLabelColumn);
    m_labelEdit->setMaxLength(int(DvrCameraConfig::kLabelChars));
    SetEditor(kLabelColumn, m_labelEdit);
}

void CCameraSettingsGrid::FillEditorChoices()
{
    const bool longForm = LongLabels();
    // Indexed by column, so slot 0 stands for the number column, which has no combo; the loop
    // starts at column 1.
    const BYTE* steps[] = {nullptr, BrightnessSteps, ContrastSteps, SaturationSteps};
    for (int c = kBrightnessColumn; c <= kSaturationColumn; ++c) {
        m_combos[c]->ResetContent();
        for (int step = 0; step < kImageSteps; ++step)
            m_combos[c]->AddString(ImageStepText(step), steps[c][step]);
    }
    CCellCombo* agc = m_combos[kAgcColumn];
    agc->ResetContent();
    agc->AddString(AgcText(0, longForm), 0);
    agc->AddString(AgcText(1, longForm), 1);
    CCellCombo* controller = m_combos[kControllerColumn];
    controller->ResetContent();
    for (int value = 0; value < kPtzControllerCount; ++value)
        controller->AddString(PtzControllerText(BYTE(value), longForm), DWORD(value));
    CCellCombo* port = m_combos[kPortColumn];
    port->ResetContent();
    // The port's data values are 1 and 2, not the item positions.
    port->AddString(PtzPortChoiceText(false, longForm), 1);
    port->AddString(PtzPortChoiceText(true, longForm), 2);
}

bool CCameraSettingsGrid::PrepareEdit(int row, int column, QWidget*)
{
    const DvrCameraConfig* config = CameraPart();
    if (!config)
        return false;
    const BYTE controller = config->ptzController[row];
    switch (column) {
    // A controller outside the list shows "?" and stays read-only, so the combo never has to show
    // an unknown value.
    case kControllerColumn: return controller < kPtzControllerCount;
    case kPortColumn: return Model() != 7 && controller != 0;
    case kIdColumn: return controller != 0 && !IsUniform();
    case kLabelColumn: return !IsUniform();
    default: return true;
    }
}

bool CCameraSettingsGrid::CommitCell(int row, int column, WPARAM value, LPARAM)
{
    DvrCameraConfig* config = CameraPart();
    if (!config)
        return false;
    // Combo commits arrive as the chosen item's data, cut to the byte stored in the block.
    const BYTE byte = BYTE(value);
    CameraImageSettings& image = config->image[row];
    switch (column) {
    case kBrightnessColumn: image.brightness = byte; break;
    case kContrastColumn: image.contrast = byte; break;
    case kSaturationColumn: image.saturation = byte; break;
    case kAgcColumn: image.agc = byte; break;
    case kControllerColumn: config->ptzController[row] = byte; break;
    case kPortColumn: config->ptzPort[row] = byte; break;
    // The ID comes from the text's leading number, so "12" stores 12.
    case kIdColumn: config->ptzId[row] = BYTE(LeadingNumber(m_idEdit->text())); break;
    case kLabelColumn: {
        const QByteArray label = ToCodePage(FitCodePageBytes(m_labelEdit->text(), int(DvrCameraConfig::kLabelChars)));
        // Zero first so a shorter label leaves no old bytes behind; a label that fills all 16
        // bytes has no terminator.
        std::memset(config->label[row], 0, DvrCameraConfig::kLabelChars);
        std::memcpy(config->label[row], label.constData(), std::size_t(label.size()));
        break;
    }
    default: return false;
    }
    return true;
}

void CCameraSettingsGrid::CopyCellToRow(int column, int fromRow, int toRow)
{
    DvrCameraConfig* config = CameraPart();
    if (!config)
        return;
    CameraImageSettings& to = config->image[toRow];
    const CameraImageSettings& from = config->image[fromRow];
    switch (column) {
    case kBrightnessColumn: to.brightness = from.brightness; break;
    case kContrastColumn: to.contrast = from.contrast; break;
    case kSaturationColumn: to.saturation = from.saturation; break;
    case kAgcColumn: to.agc = from.agc; break;
    case kControllerColumn: config->ptzController[toRow] = config->ptzController[fromRow]; break;
    case kPortColumn: config->ptzPort[toRow] = config->ptzPort[fromRow]; break;
    // The copy covers columns 1-6 only, which matches ColumnShowsOwnRow.
    default: break;  // the ID and label stay each camera's own
    }
}

void CCameraSettingsGrid::WriteDefaults()
{
    if (DvrCameraConfig* config = CameraPart())
        ResetCameraDefaults(*config, ItemRows(), Model());
}

bool CCameraSettingsGrid::IsCellGreyed(int row, int column) const
{
    const DvrCameraConfig* config = CameraPart();
    if (!config)
        return false;
    const bool noController = config->ptzController[row] == 0;
    switch (column) {
    // Greying follows the controller only: a port on model 7 is read-only through PrepareEdit but
    // is not drawn grey.
    case kPortColumn: return noController;
    case kIdColumn: return noController || IsUniform();
    case kLabelColumn: return IsUniform();
    default: return false;
    }
}

DWORD CCameraSettingsGrid::UniformBit() const
{
    // The flag in UniformSettingsFlags that stands for this grid's "ALL" state.
    return UniformSettingsFlags::kCameraGrid;
}
