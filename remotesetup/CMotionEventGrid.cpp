/*
 * Supplies the motion-specific parts of an event reaction grid: the column table and references
 * into the camera part of the configuration, so the base class reads and writes the block
 * directly. Duration and alarm columns keep one value per row; each on/off column is one word with
 * a bit per camera row.
 */
#include "remotesetup/CMotionEventGrid.h"

#include "remotesetup/EventSetupChoices.h"
#include "remotesetup/UniformSettingsFlags.h"

#include "dvrlib/DvrCameraConfig.h"

#include <iterator>

namespace {

// Entries follow the Column enum order, and the static_assert keeps their count equal to kColumns.
const SetupGridColumn kColumnTable[] = {
    {4016, "CAM", 90, 34},   {4019, "Dur.", 100, 57}, {4020, "Disp.", 100, 57},  {4021, "Spot", 120, 57},
    {4023, "Alarm", 100, 57}, {4024, "Beep", 100, 57}, {4025, "E-Mail", 100, 57}, {4026, "Dial-Up", 100, 61},
};
static_assert(std::size(kColumnTable) == CMotionEventGrid::kColumns);

// Tells the base class which columns hold the duration and the alarm outputs, and how many columns
// there are.
const CEventReactionGrid::ReactionLayout kLayout = {CMotionEventGrid::kDuration, CMotionEventGrid::kAlarm,
                                                    CMotionEventGrid::kColumns, 5200};

}  // namespace

CMotionEventGrid::CMotionEventGrid(QWidget* parent) : CEventReactionGrid(kLayout, parent) {}

std::span<const SetupGridColumn> CMotionEventGrid::Columns() const
{
    return kColumnTable;
}

DWORD CMotionEventGrid::UniformBit() const
{
    return UniformSettingsFlags::kMotionGrid;
}

WORD& CMotionEventGrid::CameraWord(int column) const
{
    DvrCameraConfig& cam = *CameraPart();
    switch (column) {
    case kDisplay: return cam.motionDisplay;
    case kSpot: return cam.motionSpot;
    case kBeep: return cam.motionBeep;
    case kEmail: return cam.motionEmail;
    // Any other column, kDialUp included, maps to the dial-up word, so only on/off columns belong
    // here.
    default: return cam.motionDialUp;
    }
}

BYTE& CMotionEventGrid::Duration(int row) const
{
    return CameraPart()->motionDuration[row];
}

WORD& CMotionEventGrid::AlarmMask(int row) const
{
    return CameraPart()->motionAlarmOutputs[row];
}

bool CMotionEventGrid::Bit(int row, int column) const
{
    // Row n reads bit n: for row 2 with motionSpot 0b0101, (0b0101 >> 2) & 1 = 1.
    return (CameraWord(column) >> row) & 1;
}

void CMotionEventGrid::SetBit(int row, int column, bool on)
{
    EventSetupChoices::SetBit(CameraWord(column), row, on);
}

void CMotionEventGrid::CopyCellToRow(int column, int fromRow, int toRow)
{
    // Duration and alarm copy into just the target row; an on/off column rewrites the whole word,
    // every row at once.
    if (column == kDuration)
        Duration(toRow) = Duration(fromRow);
    else if (column == kAlarm)
        AlarmMask(toRow) = AlarmMask(fromRow);
    else if (IsOnOffColumn(column))
        // The word becomes every camera of the model or none, as camera 0 has it.
        CameraWord(column) = Bit(fromRow, column) ? EventSetupChoices::CameraMask(Info()) : 0;
}

void CMotionEventGrid::WriteDefaults()
{
    // Defaults are written for the grid's item rows only.
    ResetMotionDefaults(*CameraPart(), ItemRows());
}
