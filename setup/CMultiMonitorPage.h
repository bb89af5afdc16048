// The "Multi-Monitor" page of the setup dialog (every user; the first page a
// User sees): for the logged-in user, which display each of the three
// monitor roles uses (Main Monitor, Multi-Monitor 1 and 2), which role
// carries the event screen and which of the user's rotations runs on each
// role. The values are the user's USER_TABLE row of the work copy (MAIN,
// EVENT, EXT1, EXT2, ROT0-ROT2: a display number less one, a ROTATION_TABLE
// INDEX, -1 for none).
//
// The monitor tree lists the roles with their settings, the rotation tree
// the user's rotations (dragged onto a role to run there) and the
// Information list one role's settings, editable after "Setup Monitor".
// Display numbers are positions, from 1, in the program's monitor table
// (MonitorTable), whose order the main view uses as well. UI thread only.
#pragma once

#include "setup/CSetupPage.h"

#include "controls/CPropertyListCtrl.h"
#include "controls/CTreeCtrl.h"
#include "platform/CImageList.h"

#include <QString>

#include <vector>

class QMenu;
class QPushButton;

// One display as the page lists it.
struct DisplayDeviceEntry {
    QString name;
    QString description;  // shown as the "Display Adaptor"
    DWORD stateFlags = 0;  // kPrimaryDevice marks the primary display
    int width = 0;
    int height = 0;

    static constexpr DWORD kPrimaryDevice = 0x4;
    bool IsPrimary() const { return (stateFlags & kPrimaryDevice) != 0; }
};

class CMultiMonitorPage : public CSetupPage {
public:
    static constexpr UINT kTemplateId = 4112;
    static constexpr UINT kMonitorTreeId = 4001;
    static constexpr UINT kRotationTreeId = 4003;
    static constexpr UINT kListId = 4005;
    static constexpr UINT kSaveId = 4006;
    static constexpr UINT kCancelId = 4007;
    static constexpr UINT kMenuId = 5541;
    static constexpr UINT kCmdSetupMonitor = 32791;

    enum Role : int { ROLE_MAIN = 0, ROLE_EXT1, ROLE_EXT2, kRoleCount };
    enum InfoRow : int { ROW_MONITOR = 0, ROW_ADAPTOR, ROW_RESOLUTION, ROW_EVENT, ROW_ROTATION, kInfoRows };

    // The display columns of a user's row.
    struct Assignment {
        int main = -1, event = -1, ext1 = -1, ext2 = -1;
        int rot[kRoleCount] = {-1, -1, -1};
    };
    enum SaveResult { SAVE_DONE, SAVE_DUPLICATE_DISPLAY, SAVE_DUPLICATE_EVENT };

    explicit CMultiMonitorPage(QWidget* setupDialog);
    ~CMultiMonitorPage() override;

    // The display number (from 1) of each role listed for n displays whose
    // first primary one is at position p (0-based); roles not listed get 0.
    static std::vector<int> RoleDisplayNumbers(int displays, int primaryPosition);
    // The save rules of one role: the display chosen in the Monitor row
    // (number, 0 "Not Use"), the role's display number when the tree was
    // filled and whether it is the primary one, Event Screen "Use" and the
    // rotation (-1 "Not Use"). The assignment changes only on SAVE_DONE.
    static SaveResult ApplySave(Assignment& row, int role, bool primary, int nodeDisplay, int chosenDisplay, bool eventScreen,
                                int rotation);

    // The displays of the monitor table, the monitor tree and the list built
    // again; setup mode ends.
    void FillMonitors();
    void SetDisplays(const std::vector<DisplayDeviceEntry>& displays);
    const std::vector<DisplayDeviceEntry>& Displays() const { return m_displays; }

    CTreeCtrl& MonitorTree() { return m_monitors; }
    CTreeCtrl& RotationTree() { return m_rotations; }
    CPropertyListCtrl& List() { return m_list; }
    QPushButton* SaveButton() const { return m_save; }
    QPushButton* CancelButton() const { return m_cancel; }
    int UserIndex() const { return m_user; }
    // The role node of a role, null when not listed.
    HTREEITEM RoleNode(int role) const;
    bool IsSetup() const;

    QStringList Choices(int row);
    void OnMonitorSelected(HTREEITEM node);
    QMenu* OpenMenu(HTREEITEM node);
    void OnSetupMonitor();
    // False when the save was refused (the message was shown).
    bool OnSave();
    void OnCancel();
    // A rotation node dropped on an item of the monitor tree.
    bool DropRotation(HTREEITEM rotation, HTREEITEM target);
    // Loads the children of a rotation-tree node once.
    void LoadRotationChildren(HTREEITEM node);

protected:
    void OnTreeRefresh() override;
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    // Fills the monitor side again, once, after the displays of the system
    // change (one added or removed, the primary one or a size changed).
    void WatchDisplays();
    void RefillSoon();
    bool m_refillPending = false;

    bool ReadAssignment(Assignment& row) const;
    bool WriteAssignment(const Assignment& row) const;
    int RoleOf(HTREEITEM node) const;
    HTREEITEM RoleNodeOf(HTREEITEM node) const;
    int DisplayOf(HTREEITEM node) const;
    // The five values of a role (Monitor, Adaptor, Resolution, Event, Rotation).
    QStringList RoleValues(HTREEITEM roleNode) const;
    void ShowMonitorDetails(HTREEITEM roleNode);
    void ShowMonitorInfo(HTREEITEM node);
    void RefreshMonitorTree();
    void LoadRotations();
    void OnInfoChanged(int row);
    HTREEITEM AddRotationNode(HTREEITEM parent, const QString& text, int icon, DWORD kind, LONG index, LONG fav, LONG camera,
                              LONG order, bool expandable);
    void DeleteRotationNodes(HTREEITEM parent);

    int m_user = -1;
    CTreeCtrl m_monitors;
    CTreeCtrl m_rotations;
    CPropertyListCtrl m_list;
    CImageList m_icons;
    std::vector<DisplayDeviceEntry> m_displays;
    HTREEITEM m_rotationRoot = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
};
