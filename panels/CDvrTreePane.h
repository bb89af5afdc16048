// The DVR tree of the tree panel: the logged-in user's DVRs under their
// group names, each logged-in DVR with its cameras, icons for the
// connection, log download and recording states of DVRs and the video,
// motion and recording states of cameras. A double click on a connected DVR
// makes the main view show it; the context menu logs a DVR in or out,
// starts an event-log backup, selects the DVR and moves DVRs and groups
// (the order is stored per user in USERDVR_<user>). A balloon shows DVR or
// camera details.
//
// Per DVR whose cameras are loaded the pane keeps a layout of which channel
// each pane shows (GetPaneChannels).
//
// DVR nodes arrive from the favourite loader as posted messages; everything
// here runs on the user-interface thread.
#pragma once

#include "panels/CNavTreePane.h"
#include "panels/CameraBalloonText.h"
#include "panels/PaneChannelSelection.h"

#include <QString>

class CAppDvrSession;
class CTreePanel;
class QMenu;

class CDvrTreePane : public CNavTreePane {
public:
    static constexpr UINT kImageBitmap = 3403;
    // Menu commands.
    static constexpr UINT kCmdSelectDvr = 32807;
    static constexpr UINT kCmdLogin = 32794;
    static constexpr UINT kCmdLogout = 32795;
    static constexpr UINT kCmdBackupEventLog = 32796;
    // Balloon bitmaps.
    static constexpr UINT kDvrBitmap = 5600;
    static constexpr UINT kCameraBitmap = kCameraBalloonBitmap;
    // The balloon picture of a logged-in DVR of this model code (the high
    // byte of its model word); kDvrBitmap for a model without its own.
    static UINT ModelBitmap(int model);

    explicit CDvrTreePane(CTreePanel* owner, QWidget* parent);
    ~CDvrTreePane() override;

    // One DVR of the user (its session entry must exist): appended under
    // the group node of its group name, created when missing.
    void AddDvrNode(int dvrIndex);
    HTREEITEM FindDvrNode(int dvrIndex) const;
    // The camera node of a 0-based channel, or null. With load, a logged-in
    // DVR's camera nodes are loaded first when it has none yet.
    HTREEITEM FindCameraNode(int dvrIndex, int channel, bool load);
    void LoadCameraNodes(HTREEITEM dvrNode, const QString& macText);
    // A logged-in DVR's camera nodes with their states, when it has none yet.
    void EnsureCameraNodes(HTREEITEM dvrNode);
    // The first DVR node in tree order that is logged in, null for none.
    HTREEITEM FirstLoggedInDvrNode() const;
    // The DVR node's state bits (DvrNodeState) replace the old ones; logging
    // in may select the DVR, dropping out deselects it and removes its
    // cameras.
    void SetConnectionState(int dvrIndex, DWORD state);
    // Sets or clears the DVR node's log download mark (a change only).
    void SetLogDownloadMark(int dvrIndex, bool running);
    void SetCameraState(int dvrIndex, int channel, DWORD state);
    // The camera states from the DVR's information and status.
    void UpdateCameraStates(int dvrIndex);
    // The layout of one DVR, every layout for -1.
    void FreeDvrLayouts(int dvrIndex);
    const FavoriteLayout* FindDvrLayout(int dvrIndex) const;
    // Per session, the channels of the panes of paneMask for a DVR (-1:
    // the selected node's DVR).
    PaneChannelSelection GetPaneChannels(DWORD paneMask, int dvrIndex) const;
    // Shows a DVR node in the view.
    void SelectDvrNode(HTREEITEM item);
    // A lost DVR that logged in again while the operator was on another
    // page is shown now, when the view may show it; false when none is.
    bool ShowAwaitedDvr();
    // Every node goes (logout, change of user).
    void ClearTree();

    // The menu commands on the tree's selected item.
    void OnCommand(UINT id) override;
    // The context menu of an item (right click), shown without waiting;
    // for a camera node of the shown DVR, that camera alone in the view.
    QMenu* OnRightClick(HTREEITEM item);
    // DVR_ORDER 0, 1, 2 ... in display order for the logged-in user.
    void SaveTreeOrder();

    QString BalloonText(HTREEITEM item, UINT* bitmap) const override;

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    LRESULT OnTreeNotify(NotifyHeader& header);
    HTREEITEM FindGroup(const QString& name) const;
    void DeleteChildren(HTREEITEM item);
    // The program shows the logged-in DVR by itself, in place of what the
    // program showed before; false when it was shown already.
    bool ShowByItself(HTREEITEM item);
    // Moves re-create the node (and a group's DVRs) at the new place.
    HTREEITEM MoveDvrNode(HTREEITEM item, HTREEITEM parent, HTREEITEM after);
    HTREEITEM MoveGroupNode(HTREEITEM item, HTREEITEM after);
    void Move(UINT command);
};
