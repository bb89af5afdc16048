// The ETC list of the Event Setup page: what a hard-disk, video-loss or
// password event does: how long, which alarm outputs fire, and whether it
// beeps, sends e-mail and dials. Three named rows, no "ALL" row; selecting a
// row tells the page UM_SETTING_CHANGED (row, 0).
#pragma once

#include "remotesetup/CEventReactionGrid.h"

class CEtcEventList : public CEventReactionGrid {
public:
    enum Column { kType = 0, kDuration, kAlarm, kBeep, kEmail, kDialUp, kColumns };
    static constexpr int kRows = 3;  // hard disk, video loss, password

    explicit CEtcEventList(QWidget* parent = nullptr);

protected:
    std::span<const SetupGridColumn> Columns() const override;
    int CountItemRows() const override { return kRows; }
    bool HasAllRow() const override { return false; }
    void FillEditorChoices() override;
    BYTE& Duration(int row) const override;
    WORD& AlarmMask(int row) const override;
    bool Bit(int row, int column) const override;
    void SetBit(int row, int column, bool on) override;
    void OnRowSelected(int row) override;

private:
    BYTE& EventBits(int column) const;
};
