// The "Event" page of the setup dialog (Managers only): for every registered
// DVR what the client does when that DVR reports an event of each kind
// (sensor, motion, video loss, system warning): show it live on the event
// screen for a number of seconds, beep, start a program. One DVREVENT_TABLE
// row per DVR MAC in the work copy; a DVR's session reads its row at login.
//
// The left side is a setup tree of DVR groups, DVRs and cameras with the
// selected DVR's registration data below it; the right side lists the 24
// event rows (four sections of a heading and five values). A DVR group is
// edited as a whole: a cell shows a value where all its DVRs agree and is
// empty where they differ, and Save writes each shown value into the row of
// every DVR of the group while a cell left empty because the DVRs differed
// keeps each DVR's own value. Selecting a DVR without a row creates its row
// with the defaults. UI thread only.
#pragma once

#include "setup/CSetupPage.h"

#include "controls/CPropertyListCtrl.h"
#include "controls/TreeCtrlDefs.h"
#include "db/DbRecords.h"

#include <QString>

#include <array>

class CSetupTreePane;
class QLabel;
class QMenu;
class QPushButton;

class CEventActionPage : public CSetupPage {
public:
    static constexpr UINT kTemplateId = 5549;
    static constexpr UINT kInfoListId = 4002;
    static constexpr UINT kEventListId = 4004;
    static constexpr UINT kSaveId = 4005;
    static constexpr UINT kCancelId = 4006;
    static constexpr UINT kMenuId = 5550;
    static constexpr UINT kCmdSetupEvent = 32793;
    static constexpr int kEventRows = 24;
    static constexpr int kSectionRows = 6;

    // The role of an event row: row % kSectionRows.
    enum Role : int { ROLE_HEADING = 0, ROLE_VIEW, ROLE_DURATION, ROLE_BEEP, ROLE_EXE, ROLE_PARAM };
    // Row flags while editing.
    static constexpr DWORD kChoiceFlags = 0x2;
    static constexpr DWORD kDurationFlags = 0x50019;
    static constexpr DWORD kExeFlags = 0xFF0048;
    static constexpr DWORD kParamFlags = 0xFF0009;

    explicit CEventActionPage(QWidget* setupDialog);
    ~CEventActionPage() override;

    // A new row's actions: view 1, 10 seconds, beep 1, no program.
    static DvrEventAction DefaultAction();
    // Inserts the DVREVENT_TABLE row of a MAC text into the work copy when
    // none has it; false when the table cannot be read or written.
    static bool EnsureDvrEventRow(const QString& macText);
    // The text a value row shows for one kind's actions.
    static QString ValueText(const DvrEventAction& action, int role);
    // The number of a Duration text: the unit word removed, leading digits in
    // base 10 (none: 0).
    static int ParseDuration(const QString& text);
    // "%d %s" with the unit word "sec".
    static QString DurationText(int seconds);
    // Stores one value cell into a kind's actions.
    static void StoreCell(DvrEventAction& action, int role, const QString& text);

    CSetupTreePane* Pane() const { return m_pane; }
    CPropertyListCtrl& EventList() { return m_events; }
    CPropertyListCtrl& InfoList() { return m_info; }
    QPushButton* SaveButton() const { return m_save; }
    QPushButton* CancelButton() const { return m_cancel; }
    HTREEITEM CurrentNode() const { return m_current; }
    bool IsEditing() const;

    void OnTreeSelChanged(HTREEITEM node);
    // The right-click menu of a DVR or group node (null for any other node,
    // which is only selected); it deletes itself when closed.
    QMenu* OnTreeRightClick(HTREEITEM node);
    void OnSetupEvent();
    void OnSave();
    void OnCancel();

protected:
    void OnTreeRefresh() override;
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    DWORD NodeKind(HTREEITEM node) const;
    void FillDvrInfo(int dvrIndex);
    void FillDvrEvents(int dvrIndex);
    void FillGroupEvents(HTREEITEM group);
    void InsertEventRows();
    void ShowRecord(const DvrEventRecord& record);
    // The MAC texts of a group's DVRs in ascending order, each once.
    QStringList GroupMacs(const QString& group) const;
    bool SaveDvrEventRow(const QString& macText, bool group);
    void MakeRowsEditable();
    void ResetRowFlags();
    void EndEditing();
    void OnItemChanged(int row);

    CSetupTreePane* m_pane = nullptr;
    HTREEITEM m_current = nullptr;
    CPropertyListCtrl m_events;
    CPropertyListCtrl m_info;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
    // Cells that a group's DVRs do not agree on (shown empty).
    std::array<bool, kEventRows> m_mixed{};
};
