/*
 * Turns a ReactionLayout into cell text, editors and commits for an event grid. Subclasses supply
 * references to the stored values through Duration, AlarmMask, Bit and SetBit. CreateEditors must
 * run before FillEditorChoices and PrepareEdit, because both dereference the combos it creates.
 * The alarm column gets a bit-mask combo, and every other column from 1 up gets a CCellCombo.
 */
#include "remotesetup/CEventReactionGrid.h"

#include "remotesetup/CCellCombo.h"
#include "remotesetup/EventSetupChoices.h"

#include "controls/CBitMaskCombo.h"

using namespace EventSetupChoices;

// Only a reference to the layout is kept, so the caller's layout must outlive the grid.
CEventReactionGrid::CEventReactionGrid(const ReactionLayout& layout, QWidget* parent) : CSetupGrid(parent), m_layout(layout)
{
}

bool CEventReactionGrid::IsOnOffColumn(int column) const
{
    // Example: the ETC layout (duration 1, alarm 2, columns 6) gives on/off columns 3, 4 and 5.
    return column > 0 && column < m_layout.columns && column < kMaxColumns && column != m_layout.durationColumn &&
           column != m_layout.alarmColumn;
}

QString CEventReactionGrid::CellText(int row, int column) const
{
    if (column == m_layout.durationColumn)
        return DurationText(Duration(row), LongLabels());
    // The alarm cell reads on when any output bit of the row's mask is set.
    if (column == m_layout.alarmColumn)
        return OnOffText(AlarmMask(row) != 0, LongLabels());
    if (IsOnOffColumn(column))
        return OnOffText(Bit(row, column), LongLabels());
    return {};
}

void CEventReactionGrid::CreateEditors()
{
    // Stopping at kMaxColumns keeps the m_choices index in range whatever the layout says.
    for (int column = 1; column < m_layout.columns && column < kMaxColumns; ++column) {
        const UINT id = m_layout.editorIdBase + static_cast<UINT>(column);
        if (column == m_layout.alarmColumn) {
            m_alarm = new CBitMaskCombo;
            m_alarm->Create(QRect(), this, id);
            m_alarm->setFont(font());
            SetEditor(column, m_alarm);
            continue;
        }
        // The duration column gets a CCellCombo too; FillEditorChoices later fills it with
        // durations instead of on/off.
        m_choices[column] = new CCellCombo;
        m_choices[column]->Create(this, id);
        m_choices[column]->setFont(font());
        SetEditor(column, m_choices[column]);
    }
}

void CEventReactionGrid::FillEditorChoices()
{
    for (int column = 1; column < m_layout.columns && column < kMaxColumns; ++column) {
        if (column == m_layout.durationColumn)
            FillDurations(*m_choices[column], LongLabels());
        else if (column == m_layout.alarmColumn)
            FillAlarmOutputs(*m_alarm, AlarmOutputCount(Block(), Info()));
        else
            FillOnOff(*m_choices[column], LongLabels());
    }
}

bool CEventReactionGrid::PrepareEdit(int row, int column, QWidget*)
{
    // The mask combo starts from the row's stored mask; the other editors need no setup here.
    if (column == m_layout.alarmColumn)
        m_alarm->SetMask(AlarmMask(row));
    return true;
}

bool CEventReactionGrid::CommitCell(int row, int column, WPARAM value, LPARAM)
{
    // The value is cut to the field's width (BYTE or WORD). Column 0 and out-of-range columns
    // return false and store nothing.
    if (column == m_layout.durationColumn)
        Duration(row) = static_cast<BYTE>(value);
    else if (column == m_layout.alarmColumn)
        AlarmMask(row) = static_cast<WORD>(value);
    else if (IsOnOffColumn(column))
        SetBit(row, column, value != 0);
    else
        return false;
    return true;
}
