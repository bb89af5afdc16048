// What the E-Mail and Dial-Up lists of the Event Setup page share: one
// numbered row per text slot of the camera part, the slot's text drawn
// left-aligned in column 1 and edited in place with a text edit; the edit's
// text goes into the slot when the edit closes. No "ALL" row; selecting a row
// tells the page UM_SETTING_CHANGED (row, 0).
#pragma once

#include "remotesetup/CSetupGrid.h"

class CCellEdit;

class CSlotTextList : public CSetupGrid {
public:
    // A kind of slot: the column table, the number of slots, the edit's
    // limits and id, and how a slot is read and stored.
    struct SlotKind {
        SetupGridColumn columns[2];
        int slotCount;
        int maxChars;
        bool digitsOnly;
        UINT editId;
        QString (*read)(const DvrCameraConfig& config, int slot);
        bool (*store)(DvrCameraConfig& config, int slot, const QString& text);
    };

    CCellEdit* Edit() const { return m_edit; }

protected:
    CSlotTextList(const SlotKind& kind, QWidget* parent);

    std::span<const SetupGridColumn> Columns() const override;
    int CountItemRows() const override;
    bool HasAllRow() const override { return false; }
    QString CellText(int row, int column) const override;
    void CreateEditors() override;
    bool CommitCell(int row, int column, WPARAM value, LPARAM extra) override;
    Qt::Alignment CellAlignment(int column) const override;
    void OnRowSelected(int row) override;

private:
    const SlotKind& m_kind;
    CCellEdit* m_edit = nullptr;
};
