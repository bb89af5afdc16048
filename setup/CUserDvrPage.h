// The "User-DVR Assignment" page: DVR groups and DVRs are dragged from the
// DVR tree onto a user; the user's USERDVR_<INDEX> table in the work copy
// decides which DVRs (and so which cameras) the user's view opens after
// login. A DVR is assigned once per user, and no two DVRs of one user share a
// MAC text except "000000" (a DVR registered without its information). The
// information list under the DVR tree shows the chosen DVR read-only.
#pragma once

#include "setup/CUserAssignPage.h"

#include "controls/CPropertyListCtrl.h"

class CUserDvrPage : public CUserAssignPage {
public:
    static constexpr UINT kTemplateId = 4110;
    static constexpr UINT kInfoListId = 4002;

    explicit CUserDvrPage(QWidget* setupDialog);
    ~CUserDvrPage() override;

    // 1 a row was added, 0 not assigned (assigned already, or the table was
    // not made in time), -1 another DVR of the same MAC text is assigned.
    static int AssignDvr(int userIndex, int dvrIndex);
    // Deletes the user's row of the DVR.
    static void UnassignDvr(int userIndex, int dvrIndex);
    void ShowDvrInfo(HTREEITEM node);
    // The nine read-only rows of a DVR of the work copy.
    static void FillDvrInfo(CPropertyListCtrl& list, int dvrIndex);
    void DeleteAssignment(HTREEITEM node) override;

    CPropertyListCtrl& InfoList() { return m_info; }

protected:
    bool IsDraggable(DWORD kind) const override;
    void Drop(HTREEITEM sourceNode, HTREEITEM target) override;
    bool HasMenu(DWORD kind) const override;
    void OnSelChanged(CSetupTreePane* pane, HTREEITEM node) override;

private:
    // Assigns one dragged DVR node under the group node; true when added.
    bool AssignNode(HTREEITEM dvrNode, int userIndex, HTREEITEM group);
    // Removes a DVR node of the assignment tree and its row; the group node
    // goes with its last DVR.
    void RemoveDvrNode(HTREEITEM node);

    CPropertyListCtrl m_info;
};
