/*
 * Tells CEventReactionGrid where the ETC rows live in the camera part. Duration and alarm mask are
 * arrays indexed by row, and each on/off column is one byte whose bit n belongs to row n. The base
 * grid does the cell text, editors and commits; this class only names the rows and reports
 * selection.
 */
#include "remotesetup/CEtcEventList.h"

#include "remotesetup/EventSetupChoices.h"

#include "controls/ControlWindows.h"
#include "dvrlib/DvrCameraConfig.h"

#include <QLabel>
#include <QTableWidgetItem>

#include <iterator>

namespace {

// The page's statics that name the rows in long mode.
constexpr UINT kRowNameIds[CEtcEventList::kRows] = {4030, 4031, 4032};
// These names are used unless long labels are on and a page static with the matching id is found.
const char* const kShortRowNames[CEtcEventList::kRows] = {"Hard Disk", "Video Loss", "Password"};

const SetupGridColumn kColumnTable[] = {
    {4017, "Type", 166, 166},  {4019, "Dur.", 100, 100},   {4023, "Alarm", 100, 100},
    {4024, "Beep", 100, 100},  {4025, "E-Mail", 100, 100}, {4026, "Dial-Up", 120, 120},
};
// The table must have exactly one entry per Column value, or the grid and enum would disagree.
static_assert(std::size(kColumnTable) == CEtcEventList::kColumns);

// The duration column is 1 and the alarm column is 2, and editor ids are 5300 plus the column, so
// the beep editor is 5303. This object must outlive the grid, which keeps a reference to it.
const CEventReactionGrid::ReactionLayout kLayout = {CEtcEventList::kDuration, CEtcEventList::kAlarm,
                                                    CEtcEventList::kColumns, 5300};

}  // namespace

CEtcEventList::CEtcEventList(QWidget* parent) : CEventReactionGrid(kLayout, parent) {}

std::span<const SetupGridColumn> CEtcEventList::Columns() const
{
    return kColumnTable;
}

BYTE& CEtcEventList::EventBits(int column) const
{
    DvrCameraConfig& cam = *CameraPart();
    switch (column) {
    case kBeep: return cam.otherBeep;
    case kEmail: return cam.otherEmail;
    // Every other column falls here. The base grid calls Bit and SetBit only for on/off columns,
    // here 3 to 5, so only the dial-up column reaches it.
    default: return cam.otherDialUp;
    }
}

BYTE& CEtcEventList::Duration(int row) const
{
    return CameraPart()->otherDuration[row];
}

WORD& CEtcEventList::AlarmMask(int row) const
{
    return CameraPart()->otherAlarmOutputs[row];
}

bool CEtcEventList::Bit(int row, int column) const
{
    // Example: row 1 (video loss) in the beep column reads bit 1 of otherBeep.
    return (EventBits(column) >> row) & 1;
}

void CEtcEventList::SetBit(int row, int column, bool on)
{
    EventSetupChoices::SetBit(EventBits(column), row, on);
}

void CEtcEventList::FillEditorChoices()
{
    CEventReactionGrid::FillEditorChoices();
    // The row names: the page's statics in long mode.
    for (int row = 0; row < kRows && row < rowCount(); ++row) {
        QString name = QString::fromLatin1(kShortRowNames[row]);
        if (LongLabels() && parentWidget()) {
            // Every QLabel below the parent is searched by control id; if several match, the last
            // one found wins.
            for (const QLabel* label : parentWidget()->findChildren<QLabel*>())
                if (GetDlgCtrlID(label) == kRowNameIds[row])
                    name = label->text();
        }
        if (QTableWidgetItem* cell = item(row, kType))
            cell->setText(name);
    }
}

void CEtcEventList::OnRowSelected(int row)
{
    // The page receives the row as wParam and 0 as lParam.
    SendSettingChanged(static_cast<WPARAM>(row), 0);
}
