// The grid of the Record Setup page: one row per camera with its record
// mode and schedule hours, event recording, resolution, quality, record
// speed, audio input, network transfer, motion sensitivity, motion area mode
// and pre-record rate, edited in the camera part of the configuration block,
// and the "ALL" row (bit 0 of the uniform-settings word). The speeds offered
// to a camera are limited by the DVR's recording budget (RecordSpeedBudget).
#pragma once

#include "remotesetup/CSetupGrid.h"

class CCellCombo;
class CCellOwnerDrawCombo;
class CModeMaskCombo;

class CRecordSettingsGrid : public CSetupGrid {
public:
    enum Column {
        kColCamera = 0,
        kColMode,
        kColEvent,
        kColResolution,
        kColQuality,
        kColSpeed,
        kColAudio,
        kColNetwork,
        kColSensitivity,
        kColArea,
        kColPreRecord,
        kColumnCount
    };
    static constexpr DWORD kAudioModuleFlag = 0x1000;

    using CSetupGrid::CSetupGrid;

    // The window told UM_MOTION_AREA_CHANGED when a resolution change reset a
    // camera's motion area.
    void SetAreaEditor(HWND editor) { m_areaEditor = editor; }
    // Every camera's area mode derived again from its cell count (a new
    // block arrived).
    void RecomputeAreaModes();
    // The cells of a full motion area: 330 on NTSC, else 396.
    int FullCount() const;
    bool HasAudioModule() const;

    // The texts of the values, also for the page's information panel.
    static QString ModeText(BYTE mode, bool longForm);
    static QString EventText(BYTE event, bool longForm);
    static QString ResolutionText(BYTE resolution, bool longForm);
    static QString OnOffText(bool on, bool longForm);
    static QString AreaModeText(BYTE mode, bool longForm);

    CModeMaskCombo* ModeEditor() const { return m_mode; }
    CCellCombo* ComboEditor(int column) const;
    CCellOwnerDrawCombo* SpeedEditor() const { return m_speed; }
    CCellOwnerDrawCombo* PreRecordEditor() const { return m_preRecord; }

protected:
    std::span<const SetupGridColumn> Columns() const override;
    QString CellText(int row, int column) const override;
    void CreateEditors() override;
    void FillEditorChoices() override;
    bool PrepareEdit(int row, int column, QWidget* editor) override;
    bool CommitCell(int row, int column, WPARAM value, LPARAM extra) override;
    void CopyCellToRow(int column, int fromRow, int toRow) override;
    void WriteDefaults() override;
    bool IsCellGreyed(int row, int column) const override;
    DWORD UniformBit() const override;
    bool SendsSettingChanged() const override { return true; }
    void OnRowLeft(int row) override;

private:
    int SpeedLimit(int camera) const;

    HWND m_areaEditor = 0;
    CModeMaskCombo* m_mode = nullptr;
    CCellCombo* m_event = nullptr;
    CCellCombo* m_resolution = nullptr;
    CCellCombo* m_quality = nullptr;
    CCellOwnerDrawCombo* m_speed = nullptr;
    CCellCombo* m_audio = nullptr;
    CCellCombo* m_network = nullptr;
    CCellCombo* m_sensitivity = nullptr;
    CCellCombo* m_area = nullptr;
    CCellOwnerDrawCombo* m_preRecord = nullptr;
};
