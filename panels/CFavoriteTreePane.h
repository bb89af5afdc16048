// The favourite tree of the tree panel: the logged-in user's favourites
// (named sets of cameras from any DVRs, each with an optional E-Map picture)
// in the user's stored order. A favourite's children, read on demand from
// its FAV_<n> table, are its cameras and its links to other favourites'
// maps; camera nodes show the same video, motion and recording states as
// in the DVR tree. Selecting a favourite makes the main view show its
// cameras in the favourite's pane arrangement, which the pane keeps as a
// FavoriteLayout per loaded favourite. The context menu selects and moves
// favourites (the order is stored per user in USERFAV_<user>); hovering a
// camera shows its balloon.
//
// Favourites arrive from the favourite loader as a posted message;
// everything here runs on the user-interface thread.
#pragma once

#include "panels/CNavTreePane.h"
#include "panels/CameraBalloonText.h"
#include "panels/PaneChannelSelection.h"

#include <QString>

class CAppDvrSession;
class CTreePanel;
class QMenu;

class CFavoriteTreePane : public CNavTreePane {
public:
    static constexpr UINT kImageBitmap = 3404;
    static constexpr UINT kMenu = 5628;
    // Menu commands.
    static constexpr UINT kCmdSelectFavorite = 32818;
    // From the E-Map viewer: wParam DVR index, lParam 0-based channel.
    static constexpr UINT UM_FAVTREE_SELECT_CAMERA = WM_USER + 1234;
    // CAM_TYPE of a favourite's row.
    static constexpr int kRowCamera = 0;
    static constexpr int kRowMapLink = 1;
    static constexpr UINT kCameraBitmap = kCameraBalloonBitmap;

    explicit CFavoriteTreePane(CTreePanel* owner, QWidget* parent);
    ~CFavoriteTreePane() override;

    // The user's favourites in FAV_ORDER; the remembered favourite is
    // selected, a remembered one that is gone resets the remembered view.
    void AddUserFavorites(int user);
    // The favourite's cameras and map links as children of its node, and
    // its layout (replacing an older one of the same favourite).
    void LoadFavorite(HTREEITEM node, int favIndex);
    // Slot's session and channel (camera number 1-based), and the session's
    // entry in the distinct-session list with the channel's bit.
    static void SetLayoutSlot(FavoriteLayout& layout, CAppDvrSession* session, int camera, int slot);
    // Every camera node of the DVR whose camera number is channel + 1 (any
    // of the DVR's cameras for -1).
    void SetCameraState(int dvrIndex, int channel, DWORD state);
    // The DVR's camera states from its information and status; all not
    // available when it is not logged in.
    void UpdateCameraStates(int dvrIndex, bool loggedIn);
    // The camera state of channel c from the DVR's masks and status words.
    static DWORD CameraState(int c, WORD installed, WORD permitted, WORD live, WORD cameraStatus, WORD recording,
                             WORD motion);
    // The favourite's node (value < 0), or its child whose order (mode 0)
    // or favourite index (mode 1) is value.
    HTREEITEM FindNode(int favIndex, int value, int mode) const;
    // -1: the selected node's favourite.
    FavoriteLayout* FindFavoriteLayout(int favIndex) const;
    void FreeFavoriteLayouts(int favIndex);
    PaneChannelSelection GetPaneChannels(DWORD paneMask, int favIndex) const;
    // Shows a favourite in the view (double click, menu, remembered).
    void SelectFavorite(HTREEITEM item);
    // The E-Map viewer's camera: the caret goes to its node in the shown favourite.
    void SelectCamera(int dvrIndex, int channel);
    // Every node goes (logout, change of user).
    void ClearTree();

    void OnCommand(UINT id) override;
    // The context menu of an item (right click), shown without waiting;
    // for a camera of the shown favourite, that camera alone in the view.
    QMenu* OnRightClick(HTREEITEM item);
    // FAV_ORDER 0, 1, 2 ... in display order for the logged-in user.
    void SaveTreeOrder();

    QString BalloonText(HTREEITEM item, UINT* bitmap) const override;

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    LRESULT OnTreeNotify(NotifyHeader& header);
    // Loads a favourite node's children and sets the cameras' states.
    void LoadAndUpdate(HTREEITEM node);
    HTREEITEM MoveFavoriteNode(HTREEITEM item, HTREEITEM after);
    void Move(UINT command);
};
