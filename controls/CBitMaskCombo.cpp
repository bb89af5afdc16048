/*
 * A drop-down of check items whose states form a bit mask: clicking an item toggles it, SetCheck
 * keeps each item's data flag and its bit of m_mask in step, and closing the list commits the
 * mask. Items marked inactive refuse changes. The closed field shows one icon per bit from the
 * image list, or On/Off without one.
 */
#include "controls/CBitMaskCombo.h"

#include <QPainter>

CBitMaskCombo::CBitMaskCombo(QWidget* parent) : CMaskComboBase(parent) {}

void CBitMaskCombo::SetImageList(const CImageList* images, int count)
{
    if (images && count > 0) {
        m_images = *images;
        m_iconCount = count;
    } else {
        m_images.reset();
        m_iconCount = 0;
    }
    update();
}

void CBitMaskCombo::SetMask(DWORD mask)
{
    // Bits are rebuilt from the items; an inactive item refuses SetCheck, so its bit stays 0
    // whatever mask holds.
    m_mask = 0;
    for (int i = 0; i < count(); ++i)
        SetCheck(i, i < 16 && ((mask >> i) & 1u));
}

void CBitMaskCombo::SetInactiveMask(DWORD mask)
{
    for (int i = 0; i < count() && i < 32; ++i) {
        if ((mask >> i) & 1u)
            SetItemData(i, GetItemData(i) | kInactive);
    }
    RepaintAll();
}

int CBitMaskCombo::SetCheck(int index, bool on)
{
    if (index < 0 || index >= count())
        return -1;
    if (GetItemData(index) & kInactive)
        return 0;
    // The item's data holds only kChecked afterwards; inactive items return above, so their flag
    // is never overwritten here.
    SetItemData(index, on ? kChecked : 0);
    if (index < 32) {
        if (on)
            m_mask |= 1u << index;
        else
            m_mask &= ~(1u << index);
    }
    RepaintAll();
    return 1;
}

bool CBitMaskCombo::GetCheck(int index) const
{
    return GetItemData(index) & kChecked;
}

void CBitMaskCombo::OnListClick(int item)
{
    SetCheck(item, !GetCheck(item));
}

void CBitMaskCombo::OnCloseUp()
{
    Commit(m_mask, 0);
}

void CBitMaskCombo::DrawItem(QPainter& painter, const QRect& rect, int item, bool selected)
{
    const DWORD data = GetItemData(item);
    const bool inactive = item >= 0 && (data & kInactive);
    const ItemInk ink = Ink(inactive, selected);
    if (item < 0) {
        if (m_images) {
            painter.fillRect(rect, ink.back);
            for (int i = 0; i < m_iconCount; ++i) {
                // Set bits draw from the first half of the image list, cleared bits from the
                // second: with 4 icons a cleared bit 2 draws image 6.
                const int image = (i < 32 && ((m_mask >> i) & 1u)) ? i : m_iconCount + i;
                const QPoint at(rect.left() + 2 + 10 * i, rect.top() + (rect.height() - m_images->CellHeight()) / 2);
                m_images->Draw(painter, image, at);
            }
        } else {
            DrawItemText(painter, rect, m_mask ? QStringLiteral("On") : QStringLiteral("Off"), ink);
        }
        return;
    }
    const QRect textRect = DrawCheckItem(painter, rect, itemText(item), data & kChecked, inactive, ink);
    if (selected && !inactive)
        DrawFocus(painter, textRect);
}
