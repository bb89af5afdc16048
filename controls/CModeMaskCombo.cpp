/*
 * Edits a choice among the first three items together with a channel mask held by the check items
 * that follow them. m_mask holds the channels shifted left by kChoiceCount, so bit i matches item
 * i, and each check item's data carries kDisabled and kChecked in step with it. SetChoice loads
 * both, list clicks change them, and OnCloseUp commits the active choice's data and the unshifted
 * mask.
 */
#include "controls/CModeMaskCombo.h"

#include <QPainter>

CModeMaskCombo::CModeMaskCombo(QWidget* parent) : CMaskComboBase(parent) {}

void CModeMaskCombo::EnableChannels(bool enable)
{
    for (int i = kChoiceCount; i < count(); ++i) {
        const DWORD data = GetItemData(i);
        SetItemData(i, enable ? data & ~kDisabled : data | kDisabled);
    }
}

void CModeMaskCombo::SetChoice(int choice, DWORD channelMask)
{
    m_choice = choice;
    // A channel mask of 0x5 becomes 0x28: channels 0 and 2 map to items 3 and 5.
    m_mask = std::uint64_t{channelMask} << kChoiceCount;
    EnableChannels(choice == 2);
    for (int i = kChoiceCount; i < count(); ++i) {
        const bool checked = i < 64 && ((m_mask >> i) & 1u);
        const DWORD data = GetItemData(i);
        SetItemData(i, checked ? data | kChecked : data & ~kChecked);
    }
    RepaintAll();
}

void CModeMaskCombo::OnListClick(int item)
{
    const DWORD data = GetItemData(item);
    // An item without kCheckItem is a choice: it becomes active and enables the channels only if
    // it is item 2. A check item toggles only while choice 2 is active.
    if (!(data & kCheckItem)) {
        m_choice = item;
        EnableChannels(item == 2);
    } else if (m_choice == 2) {
        SetItemData(item, data ^ kChecked);
        if (item < 64)
            m_mask ^= std::uint64_t{1} << item;
    }
}

void CModeMaskCombo::OnCloseUp()
{
    Commit(GetItemData(m_choice), static_cast<LPARAM>(m_mask >> kChoiceCount));
}

void CModeMaskCombo::DrawItem(QPainter& painter, const QRect& rect, int item, bool selected)
{
    if (item < 0) {
        // The closed face shows only the text of the active choice.
        DrawItemText(painter, rect, itemText(m_choice), Ink(false, selected));
        return;
    }
    const DWORD data = GetItemData(item);
    const bool disabled = data & kDisabled;
    const ItemInk ink = Ink(disabled, selected);
    QRect textRect = rect;
    if (data & kCheckItem)
        textRect = DrawCheckItem(painter, rect, itemText(item), !disabled && (data & kChecked), disabled, ink);
    else
        DrawItemText(painter, textRect, itemText(item), ink);
    if (selected && !disabled)
        DrawFocus(painter, textRect);
}
