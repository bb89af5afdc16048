// The grid of the Camera Setup page: one row per camera of the model and the
// "ALL" row; columns brightness, contrast, saturation, AGC, PTZ controller,
// PTZ port, PTZ ID and camera label, written straight into the camera part
// of the configuration block.
//
// Cell rules beyond the shared ones:
// - while "ALL" is on, columns 1-6 show camera 0's values, the ID and the
//   label each row's own; the ID and label cannot be edited then;
// - the port is greyed and cannot be edited while the controller is none,
//   nor ever on model 7; the ID is greyed and cannot be edited while the
//   controller is none;
// - a controller outside the list shows "?" ("Unknown") and cannot be
//   edited;
// - the label takes at most 16 bytes in the DVR's code page (no terminator
//   when it fills them), a character never cut.
#pragma once

#include "remotesetup/CCellCheckButton.h"
#include "remotesetup/CSetupGrid.h"

class CCellCombo;
class CCellEdit;

class CCameraSettingsGrid : public CSetupGrid {
public:
    enum Column {
        kNumberColumn = 0,
        kBrightnessColumn,
        kContrastColumn,
        kSaturationColumn,
        kAgcColumn,
        kControllerColumn,
        kPortColumn,
        kIdColumn,
        kLabelColumn,
        kColumnCount
    };

    using CSetupGrid::CSetupGrid;

    CCellCombo* Combo(int column) const;
    CCellEdit* IdEdit() const { return m_idEdit; }
    CCellEdit* LabelEdit() const { return m_labelEdit; }

protected:
    std::span<const SetupGridColumn> Columns() const override;
    QString CellText(int row, int column) const override;
    bool ColumnShowsOwnRow(int column) const override;
    void CreateEditors() override;
    void FillEditorChoices() override;
    bool PrepareEdit(int row, int column, QWidget* editor) override;
    bool CommitCell(int row, int column, WPARAM value, LPARAM extra) override;
    void CopyCellToRow(int column, int fromRow, int toRow) override;
    void WriteDefaults() override;
    bool IsCellGreyed(int row, int column) const override;
    DWORD UniformBit() const override;
    bool SendsSettingChanged() const override { return true; }

private:
    CCellCombo* m_combos[kColumnCount] = {};  // columns 1-6
    CCellEdit* m_idEdit = nullptr;
    CCellEdit* m_labelEdit = nullptr;
};
