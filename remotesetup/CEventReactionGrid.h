// What the Motion grid and the ETC list of the Event Setup page share: each
// row is an event source with a duration, an alarm-output mask and on/off
// columns (bits of words of the camera part). Column 0 names the row; every
// column but 0, the duration and the alarm column is an on/off column. The
// concrete list says where the values of a row live.
#pragma once

#include "remotesetup/CSetupGrid.h"

class CBitMaskCombo;
class CCellCombo;

class CEventReactionGrid : public CSetupGrid {
public:
    // Where the columns are: the duration and alarm columns, the number of
    // columns and the first control id of the editors (+ column).
    struct ReactionLayout {
        int durationColumn;
        int alarmColumn;
        int columns;
        UINT editorIdBase;
    };

protected:
    CEventReactionGrid(const ReactionLayout& layout, QWidget* parent);

    // The stored values of a row.
    virtual BYTE& Duration(int row) const = 0;
    virtual WORD& AlarmMask(int row) const = 0;
    virtual bool Bit(int row, int column) const = 0;
    virtual void SetBit(int row, int column, bool on) = 0;

    QString CellText(int row, int column) const override;
    void CreateEditors() override;
    void FillEditorChoices() override;
    bool PrepareEdit(int row, int column, QWidget* editor) override;
    bool CommitCell(int row, int column, WPARAM value, LPARAM extra) override;

    bool IsOnOffColumn(int column) const;

private:
    static constexpr int kMaxColumns = 8;

    const ReactionLayout& m_layout;
    CCellCombo* m_choices[kMaxColumns] = {};
    CBitMaskCombo* m_alarm = nullptr;
};
