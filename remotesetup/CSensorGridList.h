// The Sensor Information grid of the Event Setup page: per sensor input its
// contact type, the cameras that record and the alarm outputs that fire on
// it, how long, the cameras shown on the main and spot monitors, the PTZ
// presets the camera moves to (A when the sensor fires, B when it ends) and
// whether it beeps, sends e-mail and dials. Rows: the model's sensors, or 16
// with the sensor-port flag, and the "ALL" row. It tells its page nothing.
#pragma once

#include "remotesetup/CSetupGrid.h"

class CBitMaskCombo;
class CCellCombo;
class CTreeCombo;

class CSensorGridList : public CSetupGrid {
public:
    enum Column {
        kCamera = 0,
        kType,
        kRecord,
        kDuration,
        kDisplay,
        kSpot,
        kPreset,
        kAlarm,
        kBeep,
        kEmail,
        kDialUp,
        kColumns
    };

    using CSetupGrid::CSetupGrid;

    CTreeCombo* PresetCombo() const { return m_preset; }

protected:
    std::span<const SetupGridColumn> Columns() const override;
    int CountItemRows() const override;
    QString CellText(int row, int column) const override;
    void CreateEditors() override;
    void FillEditorChoices() override;
    bool PrepareEdit(int row, int column, QWidget* editor) override;
    bool CommitCell(int row, int column, WPARAM value, LPARAM extra) override;
    void CopyCellToRow(int column, int fromRow, int toRow) override;
    void WriteDefaults() override;
    DWORD UniformBit() const override;

private:
    // The cameras whose event recording is not Sensor: they cannot record
    // on a sensor.
    WORD NonSensorCameras() const;
    WORD& SensorWord(int column) const;

    CCellCombo* m_type = nullptr;
    CBitMaskCombo* m_record = nullptr;
    CCellCombo* m_duration = nullptr;
    CCellCombo* m_display = nullptr;
    CCellCombo* m_spot = nullptr;
    CTreeCombo* m_preset = nullptr;
    CBitMaskCombo* m_alarm = nullptr;
    CCellCombo* m_beep = nullptr;
    CCellCombo* m_email = nullptr;
    CCellCombo* m_dialUp = nullptr;
};
