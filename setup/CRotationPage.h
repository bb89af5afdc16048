// The "Rotation" setup page: rotations (named sequences of view points, each
// a DVR, a favourite or one camera with a dwell time) are made, renamed and
// deleted; view points are added by dragging from the DVR and favourite
// tree, given dwell times and deleted. Works on the work copy.
#pragma once

#include "setup/CUserAssignPage.h"

class CRotationPage : public CUserAssignPage {
public:
    static constexpr UINT kTemplateId = 4111;
    static constexpr UINT kMenuId = 5474;
    static constexpr UINT kCmdAdd = 32787;
    static constexpr UINT kCmdEdit = 32782;
    static constexpr UINT kCmdDelete = 32789;
    static constexpr UINT kCmdDeletePoints = 32813;
    static constexpr UINT kCmdDwell = 32790;
    static constexpr int kNameChars = 32;
    static constexpr int kDefaultSeconds = 60;

    explicit CRotationPage(QWidget* setupDialog);
    ~CRotationPage() override;

    // Rows of the work copy.
    static int FirstFreeRotationIndex();
    static int FirstFreePointIndex(int rotationIndex);
    // Raises the INDEX of every point at or after pointIndex by one.
    static void ShiftPointsUp(int rotationIndex, int pointIndex);
    // Writes a view point of the node's kind (shifting the points from
    // pointIndex on when one holds it).
    static bool InsertRotationPoint(const TreeItemData& point, int rotationIndex, int pointIndex, int seconds);
    // One point, or every point with -1.
    static void DeletePoints(int rotationIndex, int pointIndex);
    static bool RenameRotation(const QString& oldName, const QString& newName);
    static void SyncRotationNameToUsers(int rotationIndex);
    static void RemoveRotationFromUsers(int rotationIndex);
    // The label of a view point made again from its row.
    static QString PointLabel(int type, int dvrFav, int camera, int seconds);

    QString DefaultRotationName() const;
    HTREEITEM AddRotation();
    bool EndRename(HTREEITEM node, const QString& text);
    void DeleteRotationNode(HTREEITEM node);
    void DeleteViewPoints(HTREEITEM node);
    // The dwell time of a view point, asked for with the dialog (tests
    // give the answer: 0 cancels).
    void ChangeDwellTime(HTREEITEM node);
    void ChangeDwellTime(HTREEITEM node, int seconds);
    // The drop once the dwell time is known; the new node or null.
    HTREEITEM DropWithSeconds(HTREEITEM sourceNode, HTREEITEM target, int seconds);
    QMenu* OpenRotationMenu(HTREEITEM node);

    HTREEITEM RotationRoot() const { return m_assign->Tree().GetRootItem(); }
    HTREEITEM FindRotationNode(int rotationIndex) const;
    void RefreshTrees() { OnTreeRefresh(); }
    void DeleteAssignment(HTREEITEM node) override;

protected:
    bool IsDraggable(DWORD kind) const override;
    void Drop(HTREEITEM sourceNode, HTREEITEM target) override;
    bool HasMenu(DWORD kind) const override;
    void OnRightClick(HTREEITEM node) override;
    void OnEndLabelEdit(HTREEITEM node, const QString& text) override;

private:
    void RunCommand(UINT command) override;
    void BeginRename(HTREEITEM node);
    bool IsViewPoint(HTREEITEM node) const;
    // A camera shown under a DVR or favourite view point stands for it.
    HTREEITEM PointOf(HTREEITEM node) const;
};
