// The view's split levels and pane layout: a node chosen in the trees, the
// two tree tabs, the six split buttons with their paging, the camera and
// pane buttons, the custom layout, the placement of the 25 panes, the
// enabling of the button grid and the moving of the selected pane. The
// choice of cameras is PaneSplitModel's; this file applies it to the view.
#include "live/CKUVView.h"

#include "live/CFullScreenDialog.h"
#include "live/PaneSplitModel.h"
#include "services/CAppDvrSession.h"
#include "services/LiveLog.h"
#include "services/ViewMessages.h"

#include "controls/ControlDefs.h"
#include "dvrlib/CPlaybackIndex.h"
#include "controls/TreeItemData.h"
#include "panels/CTreePanel.h"

#include <algorithm>

namespace {

constexpr int kSelectDvr = 16;
constexpr UINT kFirstSplitButton = 3015;
constexpr UINT kLastSplitButton = 3020;
constexpr UINT kDvrTreeTab = 3401;
constexpr UINT kPlayPauseButton = 3101;
constexpr UINT kEventViewTimer = 1000;

// An n outside 0 to 31 gives 0, so a test with the unselected pane -1 is simply false. For example
// Bit(3) is 8.
DWORD Bit(int n)
{
    return n >= 0 && n < 32 ? DWORD(1) << n : 0;
}

}  // namespace

// Callers change this copy and apply it only when the model accepts the change, so a refused step
// leaves the view untouched.
PaneSplitModel CKUVView::SplitModel() const
{
    PaneSplitModel model;
    model.paneMask = m_paneMask;
    model.availableMask = m_availableMask;
    model.selectedMask = m_selectedMask;
    model.shownMask = m_shownMask;
    std::copy(std::begin(m_paneOrder), std::end(m_paneOrder), model.order);
    // The count is clamped to the model's number of positions.
    model.count = std::min<BYTE>(m_paneOrderCount, PaneSplitModel::kPositions);
    model.level = m_splitLevelIndex;
    return model;
}

// paneMask and availableMask are not written back. They are only inputs to the model.
void CKUVView::ApplySplitModel(const PaneSplitModel& model)
{
    m_selectedMask = model.selectedMask;
    m_shownMask = model.shownMask;
    std::copy(std::begin(model.order), std::end(model.order), m_paneOrder);
    m_paneOrderCount = model.count;
    m_splitLevelIndex = model.level;
}

void CKUVView::OnSelectNode(TreeItemData* node, int code)
{
    // The remote controller button follows the remote rights only for a DVR selection; for any
    // other selection it is disabled.
    if (code == kSelectDvr)
        UpdateRemoteRights();
    else
        m_btnRemoteController.Enable(false);
    // An active event view is stopped under m_eventLock: its timer is killed and its object
    // released before the new target opens.
    if (m_eventViewActive) {
        CAutoLock lock(m_eventLock);
        m_eventViewActive = false;
        KillTimer(kEventViewTimer);
        m_eventObject.reset();
    }
    OpenLiveTarget(node, code, true);
}

void CKUVView::OnTreeTab(UINT id)
{
    // Any id other than the DVR tab selects the favorites pane.
    const bool dvr = id == kDvrTreeTab;
    m_treeTabs[0].SetCheck(dvr);
    m_treeTabs[1].SetCheck(!dvr);
    if (m_treePanel)
        m_treePanel->ShowPane(dvr ? CTreePanel::kDvrPane : CTreePanel::kFavoritePane);
    // The tabs overlap: the chosen one lies on top.
    m_treeTabs[dvr ? 0 : 1].raise();
}

void CKUVView::OnSplitButton(UINT id)
{
    if (id < kFirstSplitButton || id > kLastSplitButton)
        return;
    // The level is the offset from the first split button, for example 3017 gives level 2.
    const int level = int(id - kFirstSplitButton);
    PaneSplitModel model = SplitModel();
    const int oldLevel = model.level;
    const PaneSplitModel::Press press = model.PressSplit(level);
    if (press == PaneSplitModel::Press::Refused) {
        // A refused press unchecks the button that the click may have checked.
        m_splitButtons[level].SetCheck(false);
        return;
    }
    m_splitButtons[level].SetCheck(true);
    // On Unchanged the pressed button stays checked and no layout is done.
    if (press == PaneSplitModel::Press::Unchanged)
        return;
    // The previous level's button is unchecked only when that level is valid and different from
    // the new one.
    if (oldLevel != level && oldLevel >= 0 && oldLevel < PaneSplitModel::kLevels)
        m_splitButtons[oldLevel].SetCheck(false);
    ApplySplitModel(model);
    LayoutPanes(false);
}

void CKUVView::OnCameraButton(int camera)
{
    if (camera < 0 || camera >= kCameraCount)
        return;
    OnPaneButton(camera);
}

void CKUVView::OnPaneButton(int pane)
{
    if (pane < 0 || pane >= kPaneCount)
        return;
    if (m_splitLevelIndex != PaneSplitModel::kCustom) {
        // The one-pane level, preset so that its advance lands on this camera.
        ShowSingleCamera(pane);
        return;
    }
    PaneSplitModel model = SplitModel();
    // At the custom level a press toggles: a selected camera is removed, otherwise the camera is
    // added.
    if (model.selectedMask & Bit(pane))
        RemoveCamera(pane);
    else
        AddCamera(pane);
    CSkinButton& button = m_targetIsFavorite ? m_paneButtons[pane] : m_cameraButtons[std::min(pane, kCameraCount - 1)];
    // The check follows shownMask after the change. std::min keeps a pane number within the
    // smaller set of camera buttons.
    button.SetCheck((m_shownMask & Bit(pane)) != 0);
}

void CKUVView::AddCamera(int camera)
{
    PaneSplitModel model = SplitModel();
    // The panes are laid out again only when the model accepts the change; the same holds for
    // RemoveCamera.
    if (!model.AddCamera(camera))
        return;
    ApplySplitModel(model);
    LayoutPanes(false);
}

void CKUVView::RemoveCamera(int camera)
{
    PaneSplitModel model = SplitModel();
    if (!model.RemoveCamera(camera))
        return;
    ApplySplitModel(model);
    LayoutPanes(false);
}

void CKUVView::LayoutPanes()
{
    LayoutPanes(false);
}

void CKUVView::LayoutPanes(bool keepSource)
{
    // The user-mode save message is sent on every layout, before anything else.
    SendMessage(UM_SAVE_USER_MODE, 0, 2);
    // When a full-screen dialog exists and the sources are not kept, the whole layout is left to
    // that dialog.
    if (!keepSource && m_fullScreen) {
        m_fullScreen->LayoutPanes();
        return;
    }
    const PaneSplitModel model = SplitModel();
    // Favorites have one button per pane, DVRs one per camera.
    const int buttons = m_targetIsFavorite ? kPaneCount : kCameraCount;
    {
        CAutoLock lock(m_paneLock);
        const int side = model.Side();
        // A change of grid side repaints the pane area, but only when the view is not in full
        // screen.
        if (side != m_splitSide) {
            m_splitSide = side;
            if (!m_fullScreen)
                update(view_layout::kPaneArea);
        }
        const view_layout::PaneGrid& grid = view_layout::PaneLayoutTable(side);
        m_paneHeader.biWidth = grid.width;
        m_paneHeader.biHeight = grid.height;
        // The size counts 4 bytes per pixel. For example, a 640 by 480 grid gives 1,228,800 bytes.
        m_paneHeader.biSizeImage = DWORD(grid.width * grid.height * 4);
        for (int i = 0; i < kPaneCount; ++i) {
            const bool shown = (m_shownMask & Bit(i)) != 0;
            // A hidden pane gets an empty rectangle.
            if (!shown)
                m_panes[i].Place(0, 0, 0, 0);
            if (i < buttons)
                (m_targetIsFavorite ? m_paneButtons[i] : m_cameraButtons[i]).SetCheck(shown);
        }
        // A side of 0 places no panes. order[i] is the pane at position i. Positions with an
        // out-of-range, unavailable or hidden pane are skipped, and a null rectangle leaves the
        // pane where it was.
        for (int i = 0; i < kPaneCount && side > 0; ++i) {
            const int k = model.order[i];
            if (k >= kPaneCount || !(m_availableMask & Bit(k)) || !(m_shownMask & Bit(k)))
                continue;
            const QRect r = PaneSplitModel::PaneRect(i, side);
            if (!r.isNull())
                m_panes[k].Place(r.left(), r.top(), r.right(), r.bottom());
        }
    }
    // When the new layout hides the selected pane, its audio is cleared, live mode turns the PTZ
    // controls off through a posted message, and the selection is cleared.
    if (m_selectedPane >= 0 && !(m_shownMask & Bit(m_selectedPane))) {
        SetAudioSource(nullptr, -1);
        if (m_functionMode == 0)
            PostMessage(UM_PTZ_CONTROLS, 0, 0);
        m_selectedPane = -1;
    }
    // keepSource stops here, so streams and playback channels are not restarted.
    if (keepSource)
        return;
    // Live mode sends the play/pause message to restart the streams. Playback passes only the low
    // 16 bits of shownMask, that is panes 0 to 15.
    if (m_functionMode == 0)
        SendMessage(kPlayPauseButton, 0, 0);
    else if (m_functionMode == 1 && m_playbackSession)
        m_playbackSession->SetPlaybackChannels(WORD(m_shownMask), -1);
}

void CKUVView::UpdateCameraButtons()
{
    m_selectedPane = -1;
    TreeItemData* node = m_currentNode;
    CAppDvrSession* player = LocalPlayer();
    const bool playerPlays = player && m_playbackSession == player;
    bool favorite = false;
    int count = 0;
    // Without a node, favorite buttons are used only when the view targets a favorite and the
    // local player is not playing.
    if (!node) {
        favorite = m_targetIsFavorite && !playerPlays;
        count = favorite ? kPaneCount : 0;
    } else if (node->IsDvr()) {
        count = node->object ? node->object->GetCameraCount() : 0;
    } else {
        favorite = true;
        count = kPaneCount;
    }
    // During playback the count comes from the playback session: the local player's channel count
    // (0 if its info cannot be read), or the session's camera count. Playback mode without a
    // session has no cameras.
    if (m_playbackSession) {
        PlaybackInfoRecord info;
        if (m_playbackSession == player)
            count = player->GetPlaybackInfo(&info) ? info.bytes[PlaybackInfoRecord::kChannelCount] : 0;
        else
            count = m_playbackSession->GetCameraCount();
    } else if (m_functionMode == 1) {
        m_availableMask = 0;
    }

    for (int n = 0; n < kPaneCount; ++n) {
        m_paneButtons[n].setVisible(favorite);
        m_paneButtons[n].Enable(favorite && (m_availableMask & Bit(n)));
    }
    for (int n = 0; n < kCameraCount; ++n) {
        m_cameraButtons[n].setVisible(!favorite);
        m_cameraButtons[n].Enable(!favorite && (m_availableMask & Bit(n)));
    }
    const bool target = playerPlays || node;
    const bool usable = target && m_functionMode < 2 && m_panelMode == 0;
    for (int k = 0; k < PaneSplitModel::kLevels; ++k)
        m_splitButtons[k].Enable(usable && (k < 5 || favorite));
    if (m_splitLevelIndex >= 0 && m_splitLevelIndex < PaneSplitModel::kLevels && m_splitButtons[m_splitLevelIndex].isEnabled())
        m_splitButtons[m_splitLevelIndex].SetCheck(true);

    const int buttons = favorite ? kPaneCount : kCameraCount;
    // This second pass revisits only buttons the first pass enabled, and sets their checks from
    // shownMask.
    for (int n = 0; n < buttons; ++n) {
        CSkinButton& button = favorite ? m_paneButtons[n] : m_cameraButtons[n];
        if (!button.isEnabled())
            continue;
        const bool enabled = usable && (m_availableMask & Bit(n));
        button.Enable(enabled);
        if (enabled)
            button.SetCheck((m_shownMask & Bit(n)) != 0);
    }

    if (m_availableMask == 0) {
        for (CSkinButton& button : m_splitButtons)
            button.Enable(false);
    } else {
        // Levels that would show more panes than the target has cameras.
        const int limits[] = {0, 1, 4, 9, 16};
        // Level k needs at least 1, 2, 5, 10 or 17 cameras for k from 1 to 5. For example, a count
        // of 4 disables levels 3, 4 and 5. Level 0 is never disabled here.
        for (int k = 1; k <= 5; ++k)
            if (count < (k == 1 ? 1 : limits[k - 1] + 1))
                m_splitButtons[k].Enable(false);
    }

    const bool any = m_availableMask != 0;
    // Print, like play/pause visibility, needs panel mode 0. Maximize is also enabled whenever a
    // right panel exists, even without cameras.
    m_btnPlayPause.setVisible(m_panelMode == 0);
    m_btnPlayPause.Enable(any);
    m_btnPrint.Enable(any && m_panelMode == 0);
    m_btnSnapshot.Enable(any);
    m_btnMaximize.Enable((any && m_panelMode == 0) || m_rightPanel);
}

void CKUVView::MoveSelection(int direction)
{
    // The model picks the pane that lies in the given direction from the selected one. A result
    // outside the panes leaves the selection unchanged.
    const int camera = SplitModel().MoveTarget(direction, m_selectedPane);
    if (camera >= 0 && camera < kPaneCount)
        m_panes[camera].Select();
}
