/*
 * Fills in the grid's hooks from the SlotKind it is given. Its column table and slot count shape
 * the grid, and its read and store functions move text between the camera part and the single
 * column-1 edit. The kind is held by reference, so it must outlive the list.
 */
#include "remotesetup/CSlotTextList.h"

#include "remotesetup/CCellEdit.h"

CSlotTextList::CSlotTextList(const SlotKind& kind, QWidget* parent) : CSetupGrid(parent), m_kind(kind) {}

std::span<const SetupGridColumn> CSlotTextList::Columns() const
{
    return m_kind.columns;
}

int CSlotTextList::CountItemRows() const
{
    return m_kind.slotCount;
}

QString CSlotTextList::CellText(int row, int) const
{
    return m_kind.read(*CameraPart(), row);
}

void CSlotTextList::CreateEditors()
{
    m_edit = new CCellEdit;
    m_edit->Create(this, m_kind.editId);
    m_edit->setFont(font());
    m_edit->setMaxLength(m_kind.maxChars);
    m_edit->SetDigitsOnly(m_kind.digitsOnly);
    SetEditor(1, m_edit);
}

bool CSlotTextList::CommitCell(int row, int, WPARAM, LPARAM)
{
    // The column and value arguments are ignored because the only editor is column 1's edit.
    // Store's result tells the base whether the row needs refreshing.
    return m_kind.store(*CameraPart(), row, m_edit->text());
}

Qt::Alignment CSlotTextList::CellAlignment(int) const
{
    return Qt::AlignLeft;
}

void CSlotTextList::OnRowSelected(int row)
{
    // Sends column 0 rather than the base's -1, and does so even though this list leaves
    // SendsSettingChanged false.
    SendSettingChanged(static_cast<WPARAM>(row), 0);
}
