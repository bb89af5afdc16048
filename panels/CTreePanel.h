// The panel at the right of the main view that carries the two navigation
// trees (the DVR tree pane and the favourite tree pane, one visible at a
// time) and owns the one selected node: the DVR or favourite the view shows.
// It receives what the application sessions report while a DVR is
// connected (event texts, a lost connection, fresh status) and turns it into
// node states and requests back to the session, and it adds the nodes the
// favourite loader posts.
//
// User-interface thread only.
#pragma once

#include "platform/CMessageTarget.h"

#include <QWidget>

class CAppDvrSession;
class CDvrTreePane;
class CEMapViewPanel;
class CFavoriteTreePane;
struct FavoriteLayout;
struct TreeItemData;

class CTreePanel : public QWidget, public CMessageTarget {
public:
    enum Pane { kDvrPane = 0, kFavoritePane = 1 };

    // A child of the view at its place; the DVR pane shows.
    explicit CTreePanel(QWidget* view);
    ~CTreePanel() override;

    CDvrTreePane* DvrPane() const { return m_dvrPane; }
    CFavoriteTreePane* FavoritePane() const { return m_favoritePane; }
    void ShowPane(Pane pane);

    // The node the view shows; setting it tells the view too. A node the
    // operator chose (not one the program shows by itself: an event, a
    // returning DVR) ends the wait for a lost DVR.
    TreeItemData* SelectedNode() const { return m_selected; }
    void SetSelectedNode(TreeItemData* node, FavoriteLayout* layout = nullptr, bool chosen = true);

    // UM_DVR_EVENT: the text is valid during the call only.
    void OnDvrEvent(int sessionId, const char* text);
    void OnConnectionLost(int sessionId);
    void OnDvrStatusChanged(int sessionId, int dvrIndex);

    // The camera state a motion event gives channel c from the DVR's
    // information masks and status words (CameraNodeState bits); 0 for a
    // channel the DVR cannot have.
    static DWORD MotionCameraState(int channel, WORD installed, WORD permitted, WORD cameraStatus, WORD recording);
    // The session is one the view's Live View target lends channels from.
    static bool IsLiveTargetSession(const CAppDvrSession* session);
    // The view's E-Map page, null while there is none.
    static CEMapViewPanel* EMapPage();

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    CDvrTreePane* m_dvrPane = nullptr;
    CFavoriteTreePane* m_favoritePane = nullptr;
    TreeItemData* m_selected = nullptr;
};
