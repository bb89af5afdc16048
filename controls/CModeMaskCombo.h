// A cell editor for a mode and a channel set: three leading choice items and,
// after them, one check item per channel (channel c is item c + 3). The check
// items can be changed only while the third choice is active; under the first
// two they are disabled but keep their checks. Closing the list hides the
// combo and sends the parent UM_CELL_COMMIT with wParam the item data of the
// active choice and lParam the channel mask.
#pragma once

#include "controls/CMaskComboBase.h"

class CModeMaskCombo : public CMaskComboBase {
public:
    // Item data bits of the channel items; the choice items carry a value of
    // the owner's choosing instead.
    static constexpr DWORD kCheckItem = 0x1000000;
    static constexpr DWORD kDisabled = 0x2000000;
    static constexpr DWORD kChecked = 0x4000000;
    static constexpr int kChoiceCount = 3;

    explicit CModeMaskCombo(QWidget* parent = nullptr);

    // Makes choice (0-2) active with the channel mask: the channel items are
    // enabled under choice 2, else disabled, and checked from the mask.
    void SetChoice(int choice, DWORD channelMask);
    int GetChoice() const { return m_choice; }
    DWORD GetChannelMask() const { return static_cast<DWORD>(m_mask >> kChoiceCount); }

    void DrawItem(QPainter& painter, const QRect& rect, int item, bool selected) override;

protected:
    void OnListClick(int item) override;
    void OnCloseUp() override;

private:
    void EnableChannels(bool enable);

    int m_choice = 0;
    // The channel mask shifted left by 3: bit i belongs to item i.
    std::uint64_t m_mask = 0;
};
