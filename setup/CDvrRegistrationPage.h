// The setup page "DVR": the DVR tree of the work copy on the left (groups,
// their DVRs and the DVRs' cameras), the properties of the chosen node on the
// right, Save and Cancel below them and a context menu on the tree. DVR rows
// are created only here; a DVR is checked, tested against the real DVR and
// then stored with what the DVR reports (MAC, sensors, cameras). Groups are
// the DVR_GROUP texts their DVRs share. Everything is written to the work
// copy KUVDVRDBK.MDB; stored DVRs reach the setup dialog's change list.
//
// Files: CDvrRegistrationPage.cpp (page, tree and rows),
// CDvrRegistrationPageStore.cpp (checks and writes),
// CDvrRegistrationPageConnect.cpp (connection test, import, deletion).
// UI thread only.
#pragma once

#include "setup/CSetupPage.h"

#include "controls/TreeCtrlDefs.h"
#include "controls/TreeItemData.h"
#include "db/DbRecords.h"
#include "dvrlib/DvrRecords.h"

#include <QPointer>
#include <QString>

#include <memory>

class CAppDvrSession;
class CConnectProgressDialog;
class CPropertyListCtrl;
class CSetupDialog;
class CSetupTreePane;
class QLabel;
class QPushButton;
struct ClientLogEntry;

class CDvrRegistrationPage : public CSetupPage {
public:
    static constexpr UINT kTemplateId = 4104;
    static constexpr UINT kSaveId = 4000;
    static constexpr UINT kCancelId = 4001;
    static constexpr UINT kInfoLabelId = 4002;
    static constexpr UINT kListId = 4003;
    static constexpr UINT kTreeLabelId = 4004;
    static constexpr UINT kMenuId = 5463;
    // Context-menu commands.
    static constexpr UINT kCmdAddGroup = 32772;
    static constexpr UINT kCmdEditGroup = 32777;
    static constexpr UINT kCmdDeleteGroup = 32792;
    static constexpr UINT kCmdAddDvr = 32773;
    static constexpr UINT kCmdEditDvr = 32774;
    static constexpr UINT kCmdDeleteDvr = 32775;
    static constexpr UINT kDragCursor = 1132;

    static constexpr int kDefaultPort = 2710;
    static constexpr int kGroupNameChars = 32;
    // Connection test: timer 1 ticks once a second; more than 180 ticks
    // without an answer is a time-out.
    static constexpr UINT kTestTimer = 1;
    static constexpr int kTestTimeoutTicks = 180;
    static constexpr UINT kTestSessionId = 0x0FFFFFFF;
    // The progress dialog keeps running this long after the answer.
    static constexpr int kResultLingerMs = 2000;

    enum DvrRow : int {
        ROW_NAME = 0,
        ROW_GROUP,
        ROW_ADDRESS,
        ROW_MAC,
        ROW_LOGIN_ID,
        ROW_PASSWORD,
        ROW_PORT,
        ROW_BROADCAST,
        ROW_DESCRIPTION,
        ROW_SENSORS,
        ROW_AUTO_LOGIN,
        ROW_LOG_BACKUP,
        ROW_EVENT_SAVE,
        kDvrRowCount
    };
    enum GroupRow : int { GROUP_ROW_NAME = 0, GROUP_ROW_AUTO_LOGIN, GROUP_ROW_LOG_BACKUP, GROUP_ROW_EVENT_SAVE, kGroupRowCount };

    explicit CDvrRegistrationPage(QWidget* setupDialog);
    ~CDvrRegistrationPage() override;

    // ---- Rows
    // Shows a node's rows read-only (the selection change).
    void OnTreeSelChanged(HTREEITEM node);
    // Fills the 13 DVR rows for editing: from the node's row, or the defaults
    // of a new DVR when its index is -1; opens the editor in row 0.
    void FillDvrEditRows(HTREEITEM node);
    // The port text a port row ends with: "2710" for any text that reads as 0.
    static QString NormalizedPortText(const QString& text);
    // The port a port text stores.
    static int PortFromText(const QString& text);
    // True for a text that names a port a DVR can listen on (1-65535).
    static bool IsValidPortText(const QString& text);
    // True when a DVR of the work copy bears the name, compared as the name
    // checks compare (without regard to case and blanks); true as well when
    // the work copy cannot be read.
    static bool IsDvrName(const QString& name);
    // DVR_CONFIG from the three choice texts (Auto Login, Backup Event Log,
    // Save Event to DB).
    static DWORD ConfigFromTexts(const QString& autoLogin, const QString& logBackup, const QString& eventSave);

    // ---- Commands
    void OnAddGroup();
    void OnEditGroup();
    void OnDeleteGroup();
    void OnAddDvr();
    void OnEditDvr();
    void OnDeleteDvr();
    void OnSave();
    void OnCancel();
    void OnPropertyChanged(int row);
    void OnGetOptions(int row);
    // A finished label edit of a group node: the new text, or null when the
    // edit was cancelled.
    void OnTreeEndLabelEdit(HTREEITEM node, const QString& text);
    void OnTreeKeyDown(UINT key);
    // The drop of a DVR node onto a target node.
    void DropDvr(HTREEITEM dragged, HTREEITEM target);
    QString NewGroupName();
    QString NewDvrName();

    // ---- Checks and writes (work copy)
    bool ValidateNewDvr();
    bool ValidateDvrChanges(const TreeItemData& node);
    static int NextFreeDvrIndex();
    int StoreNewDvr(TreeItemData& node);
    int StoreDvrChanges(TreeItemData& node);
    static void UpdateDvrReferences(int dvrIndex, const QString& macText, const QString& dvrName);
    void SaveDvrGroup();
    static void MoveDvrGroup(const QString& oldGroup, const QString& newGroup, int dvrIndex);

    // ---- Connection test, import and deletion
    void TestDvrConnection();
    void OnConnectResult(WPARAM wParam, LPARAM lParam);
    void OnTestTimer();
    void ImportDvrInfo(const QString& macText);
    void RebuildCameraRows(int dvrIndex, const QString& macText);
    void DeleteDvr(int dvrIndex);

    // The clock of the connection test (tests shorten it): the tick period
    // of timer 1 and how long the progress dialog lingers after the answer.
    static void SetTestClock(int tickMs, int lingerMs);

    // ---- Access for the setup dialog and tests
    CSetupTreePane* Pane() const { return m_pane; }
    CPropertyListCtrl* List() const { return m_list; }
    QPushButton* SaveButton() const { return m_save; }
    QPushButton* CancelButton() const { return m_cancel; }
    HTREEITEM CurrentNode() const { return m_currentNode; }
    void SetCurrentNode(HTREEITEM node) { m_currentNode = node; }
    CConnectProgressDialog* ProgressDialog() const { return m_progress; }
    CAppDvrSession* TestSession() const { return m_testSession.get(); }
    const DvrInfoRecord& DvrInfo() const { return m_dvrInfo; }
    bool IsTestRunning() const { return m_testRunning; }
    // The page's operation-log entry of a DVR row (description a string id).
    static ClientLogEntry MakeDvrChange(const DvrRecord& row, UINT description);

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnTreeRefresh() override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void OnTreeRClick(HTREEITEM node);
    void OnTreeBeginDrag(HTREEITEM node);
    void EditGroup(HTREEITEM node);
    void FillGroupRows(HTREEITEM group, bool editing);
    // DVRs whose DVR_GROUP is the text, -1 when the work copy cannot be read.
    static LONG CountGroupDvrs(const QString& group);
    void DeleteGroupNodes(HTREEITEM group);
    void DeleteDvrNode(HTREEITEM node);
    // Shows the rows of the tree's selected node, none when nothing is selected.
    void ShowSelectedNode();
    void SetEditing(bool on);
    void ReselectNode(HTREEITEM node);
    TreeItemData* NodeData(HTREEITEM node) const;
    DWORD KindOf(HTREEITEM node) const;
    QString RowText(int row) const;
    // The refusal message of a failed check; opens the editor on the row.
    bool Refuse(int row, const QString& value);
    // The refusal message alone, naming the property by its label string.
    void ShowNotAllowed(UINT label, const QString& value);
    // Address, Login ID, Password and Port: the checks new and stored DVRs share.
    bool ValidateConnectionRows();
    // Counts DVR_TABLE rows of the work copy under a condition; false (and a
    // refusal by the caller) when the work copy cannot be read.
    static bool CountDvrRows(const QString& condition, const QVariantList& params, LONG& count);
    // The row fields of the 13 DVR rows.
    void FillRecordFromRows(DvrRecord& row) const;
    void AddChange(const ClientLogEntry& entry);
    CSetupDialog* SetupDialog() const;
    QString Caption() const;
    // Ends the test after its result: import, or the failure questions.
    void FinishConnectTest();
    void EndTest();
    HTREEITEM FindGroupOfNode(HTREEITEM node) const;

    CSetupTreePane* m_pane = nullptr;
    CPropertyListCtrl* m_list = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
    QLabel* m_infoLabel = nullptr;
    QLabel* m_treeLabel = nullptr;
    HTREEITEM m_currentNode = nullptr;
    HTREEITEM m_dragged = nullptr;
    bool m_dragging = false;
    QPointer<QWidget> m_editor;

    std::unique_ptr<CAppDvrSession> m_testSession;
    CConnectProgressDialog* m_progress = nullptr;
    DvrInfoRecord m_dvrInfo{};
    int m_testTicks = 0;
    bool m_testRunning = false;
    bool m_resultPending = false;
    WPARAM m_resultWParam = 0;
};
