// The "User-Rotation Assignment" page: rotations are dragged from the
// rotation tree onto a user; the user's USERROT_<INDEX> table in the work
// copy holds the rotations the Multi-Monitor page offers for that user.
#pragma once

#include "setup/CUserAssignPage.h"

class CUserRotationPage : public CUserAssignPage {
public:
    static constexpr UINT kTemplateId = 4302;

    explicit CUserRotationPage(QWidget* setupDialog);
    ~CUserRotationPage() override;

    // The user node of the assignment tree, the rotation node of the source
    // tree; true when a row was added.
    bool AssignRotation(HTREEITEM userNode, HTREEITEM rotationNode);
    static bool AssignRotationIndex(int userIndex, int rotationIndex);
    // Deletes the user's rows of the rotation; -1 deletes every row.
    static void UnassignRotation(int userIndex, int rotationIndex);
    void DeleteAssignment(HTREEITEM node) override;

protected:
    bool IsDraggable(DWORD kind) const override;
    void Drop(HTREEITEM sourceNode, HTREEITEM target) override;
    bool HasMenu(DWORD kind) const override;
};
