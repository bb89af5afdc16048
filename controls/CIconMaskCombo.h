// A cell editor for a bit mask whose items carry an on or off icon. Its image
// list holds the off-icons of items 0, 1, 2 ... in its first half and their
// on-icons in its second half; the combo takes as many items as the list has
// icon pairs. Closing the list hides the combo and sends the parent
// UM_CELL_COMMIT with wParam the mask.
#pragma once

#include "controls/CMaskComboBase.h"

#include "platform/CImageList.h"

class CIconMaskCombo : public CMaskComboBase {
public:
    explicit CIconMaskCombo(QWidget* parent = nullptr);

    // The capacity becomes the image count / 2.
    void SetImageList(const CImageList* images);
    int GetCapacity() const { return m_capacity; }
    // 0 (nothing added) when the combo already holds capacity items, else
    // adds the item with its data (1 on, 0 off) and returns 1.
    int AddItem(const QString& text, DWORD data);
    // Every item's data becomes bit i of the low 16 bits of mask.
    void SetMask(DWORD mask);
    DWORD GetMask() const { return m_mask; }

    void DrawItem(QPainter& painter, const QRect& rect, int item, bool selected) override;

protected:
    void OnListClick(int item) override;
    void OnCloseUp() override;

private:
    void SetItemOn(int index, bool on);

    CImageList m_images;
    int m_capacity = 0;
    DWORD m_mask = 0;
};
