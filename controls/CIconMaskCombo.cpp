/*
 * Edits a bit mask through a list of items whose on or off state is shown by an icon from an image
 * list that holds off-icons then on-icons. m_mask and each item's data (1 or 0) are kept in step
 * by SetItemOn, which AddItem, SetMask and list clicks all go through. DrawItem draws icon i for
 * an off item and icon capacity + i for an on one, and the closed face shows the icons of all
 * capacity bits side by side. Closing the list commits m_mask.
 */
#include "controls/CIconMaskCombo.h"

#include <QPainter>

CIconMaskCombo::CIconMaskCombo(QWidget* parent) : CMaskComboBase(parent) {}

void CIconMaskCombo::SetImageList(const CImageList* images)
{
    m_images = images ? *images : CImageList();
    // With 10 images the capacity is 5: icons 0 to 4 are the off-icons and 5 to 9 the on-icons;
    // with 11 images the last image is never drawn.
    m_capacity = m_images.GetImageCount() / 2;
    update();
}

int CIconMaskCombo::AddItem(const QString& text, DWORD data)
{
    if (count() >= m_capacity)
        return 0;
    const int index = AddString(text);
    SetItemOn(index, data != 0);
    return 1;
}

void CIconMaskCombo::SetMask(DWORD mask)
{
    m_mask = 0;
    for (int i = 0; i < count(); ++i)
        SetItemOn(i, i < 16 && ((mask >> i) & 1u));
    RepaintAll();
}

void CIconMaskCombo::SetItemOn(int index, bool on)
{
    SetItemData(index, on ? 1 : 0);
    // The mask follows the items, so a commit reports what the list shows.
    if (index >= 0 && index < 32) {
        if (on)
            m_mask |= 1u << index;
        else
            m_mask &= ~(1u << index);
    }
}

void CIconMaskCombo::OnListClick(int item)
{
    SetItemOn(item, !GetItemData(item));
}

void CIconMaskCombo::OnCloseUp()
{
    Commit(m_mask, 0);
}

void CIconMaskCombo::DrawItem(QPainter& painter, const QRect& rect, int item, bool selected)
{
    const ItemInk ink = Ink(false, selected);
    const auto iconTop = [&](const QRect& r) { return r.top() + (r.height() - m_images.CellHeight()) / 2; };
    if (item < 0) {
        painter.fillRect(rect, ink.back);
        for (int i = 0; i < m_capacity; ++i) {
            const bool on = i < 32 && ((m_mask >> i) & 1u);
            // The closed face places icon i at 4 + 18 * i, so bit 0 is at x 4 and bit 3 at x 58,
            // each centred vertically in the face.
            m_images.Draw(painter, on ? m_capacity + i : i, QPoint(4 + 18 * i, iconTop(rect)));
        }
        return;
    }
    painter.fillRect(rect, Ink(false, false).back);
    m_images.Draw(painter, GetItemData(item) ? m_capacity + item : item, QPoint(rect.left() + 3, iconTop(rect)));
    const QRect textRect(QPoint(rect.left() + rect.height() + 6, rect.top()), rect.bottomRight());
    DrawItemText(painter, textRect, itemText(item), ink);
    if (selected)
        DrawFocus(painter, textRect);
}
