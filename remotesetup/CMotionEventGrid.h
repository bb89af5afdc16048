// The Motion Information grid of the Event Setup page: per camera what
// motion on it does: how long, whether it goes to the main and spot
// monitors, which alarm outputs fire, and whether it beeps, sends e-mail and
// dials. Rows: the model's cameras and the "ALL" row. It tells its page
// nothing.
#pragma once

#include "remotesetup/CEventReactionGrid.h"

class CMotionEventGrid : public CEventReactionGrid {
public:
    enum Column { kCamera = 0, kDuration, kDisplay, kSpot, kAlarm, kBeep, kEmail, kDialUp, kColumns };

    explicit CMotionEventGrid(QWidget* parent = nullptr);

protected:
    std::span<const SetupGridColumn> Columns() const override;
    BYTE& Duration(int row) const override;
    WORD& AlarmMask(int row) const override;
    bool Bit(int row, int column) const override;
    void SetBit(int row, int column, bool on) override;
    void CopyCellToRow(int column, int fromRow, int toRow) override;
    void WriteDefaults() override;
    DWORD UniformBit() const override;

private:
    // The bit word of an on/off column (bit n = camera n).
    WORD& CameraWord(int column) const;
};
