// A cell editor for a bit mask: a drop list whose items are check boxes, one
// bit per item. The closed face shows one small icon per bit (on or off) when
// it has an image list, else "On" or "Off". Closing the list hides the combo
// and sends the parent UM_CELL_COMMIT with wParam the mask.
#pragma once

#include "controls/CMaskComboBase.h"

#include "platform/CImageList.h"

#include <optional>

class CBitMaskCombo : public CMaskComboBase {
public:
    // Item data flags.
    static constexpr DWORD kChecked = 0x400;
    static constexpr DWORD kInactive = 0x100;  // greyed, cannot be toggled

    explicit CBitMaskCombo(QWidget* parent = nullptr);

    // Images 0 .. count-1 are the on-icons of bits 0 .. count-1, images
    // count .. 2*count-1 their off-icons. Null removes the list.
    void SetImageList(const CImageList* images, int count);
    // Clears the mask, then sets every item from bit i of the low 16 bits
    // (inactive items keep their state and add no bit).
    void SetMask(DWORD mask);
    DWORD GetMask() const { return m_mask; }
    // Adds the inactive flag to every item whose bit is set (never removes it).
    void SetInactiveMask(DWORD mask);
    // 0 for an inactive item (nothing changes), -1 outside the items, else
    // sets the item's data to kChecked or 0 and its mask bit, and returns 1.
    int SetCheck(int index, bool on);
    bool GetCheck(int index) const;

    void DrawItem(QPainter& painter, const QRect& rect, int item, bool selected) override;

protected:
    void OnListClick(int item) override;
    void OnCloseUp() override;

private:
    std::optional<CImageList> m_images;
    int m_iconCount = 0;
    DWORD m_mask = 0;
};
