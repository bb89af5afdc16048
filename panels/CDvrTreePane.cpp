/*
 * Keeps the tree panel's DVR tree. Root items are groups with no record, their children are DVR
 * nodes, and camera nodes under a DVR are built on the first expand or selection. Each node
 * carries a TreeItemData record whose kind holds the node type plus state bits, and the owner
 * panel holds the selected record. SetConnectionState is the hub for a DVR's new state: it
 * refreshes camera states, switches or reopens the view's target, updates favourites and the map
 * page, and drops cameras and layouts when a DVR goes. Selection reaches the view through
 * UM_VIEW_SELECT_NODE messages, and moves reinsert items before the new order is saved to the
 * user's table.
 */
#include "panels/CDvrTreePane.h"

#include "panels/CEMapViewPanel.h"
#include "panels/CFavoriteTreePane.h"
#include "panels/CTreePanel.h"
#include "panels/CameraBalloonText.h"

#include "db/DbTables.h"
#include "lang/LanguageFile.h"
#include "services/CAppDvrSession.h"
#include "services/MainViewState.h"
#include "services/SessionEntry.h"
#include "services/ViewGlobals.h"
#include "services/ViewMessages.h"
#include "platform/CodePage.h"
#include "remotesetup/ModelNameTable.h"

#include <QMenu>
#include <QStringList>

#include <algorithm>

namespace {

// Codes sent as the lParam of UM_VIEW_SELECT_NODE or as the second argument of OpenLiveTarget;
// select and deselect come in DVR and favourite pairs.
constexpr int kSelectDvr = 16;
constexpr int kDeselectDvr = 17;
constexpr int kSelectFavorite = 48;
constexpr int kDeselectFavorite = 49;
constexpr int kTargetLost = 80;
constexpr UINT kDvrTreeTab = 3401;
// Camera counts from a session are clamped to this before channel loops index per-channel fields
// and masks.
constexpr int kMaxChannels = 16;

constexpr UINT kStrSystemId = 20272;

// Returns 0 for n outside 0-31 so no shift exceeds the width: Bit(3) is 8, Bit(-1) and Bit(40) are
// 0.
DWORD Bit(int n)
{
    return n >= 0 && n < 32 ? DWORD(1) << n : 0;
}

// A fixed 16-byte text of the DVR, read up to its NUL or its end.
QString WireText(const char* text)
{
    return FromCodePage(text, 16);
}

// A label for a logged-in DVR: the session name followed by the DVR's own name in parentheses.
// Without info it is the name only, and without a session it is empty.
QString DvrLabel(CAppDvrSession* session)
{
    const DvrInfoRecord* info = session ? session->GetDvrInfo() : nullptr;
    if (!info)
        return session ? session->m_name : QString();
    return QStringLiteral("%1 (%2)").arg(session->m_name, WireText(info->name));
}

}  // namespace

CDvrTreePane::CDvrTreePane(CTreePanel* owner, QWidget* parent) : CNavTreePane(owner, parent, kImageBitmap) {}

CDvrTreePane::~CDvrTreePane()
{
    m_tree.DeleteAllItems();
    m_layouts.clear();
}

// Groups are root items matched by their exact text. The first match wins, so two groups with the
// same text act as one for lookups.
HTREEITEM CDvrTreePane::FindGroup(const QString& name) const
{
    for (HTREEITEM group = m_tree.GetRootItem(); group; group = m_tree.GetNextSiblingItem(group))
        if (m_tree.GetItemText(group) == name)
            return group;
    return nullptr;
}

// If the group is missing, it is created with a null record, and that null record is what Move
// later uses to tell a group from a DVR. The DVR is only flagged as having children; its cameras
// are created later by EnsureCameraNodes.
void CDvrTreePane::AddDvrNode(int dvrIndex)
{
    CAppDvrSession* session = SessionOf(dvrIndex);
    if (!session)
        return;
    HTREEITEM group = FindGroup(session->m_group);
    if (!group) {
        group = m_tree.InsertItem(session->m_group, TVI_ROOT, TVI_LAST);
        m_tree.SetNodeImage(group, nullptr);
    }
    HTREEITEM item = m_tree.InsertItem(session->m_name, group, TVI_LAST);
    auto* record = new TreeItemData;
    record->index = dvrIndex;
    record->object = session;
    record->kind = NODE_DVR;
    m_tree.SetNodeImage(item, record);
    m_tree.SetItemHasChildren(item, true);
    m_tree.viewport()->update();
}

// Searches only the children of the group the session names now, so a DVR whose group text changed
// after insertion is not found. Also returns null when the tree is empty or there is no session.
HTREEITEM CDvrTreePane::FindDvrNode(int dvrIndex) const
{
    CAppDvrSession* session = SessionOf(dvrIndex);
    if (!session || !m_tree.GetRootItem())
        return nullptr;
    HTREEITEM group = FindGroup(session->m_group);
    for (HTREEITEM item = group ? m_tree.GetChildItem(group) : nullptr; item; item = m_tree.GetNextSiblingItem(item)) {
        const TreeItemData* record = Record(item);
        if (record && record->IsDvr() && record->index == dvrIndex)
            return item;
    }
    return nullptr;
}

// With load set, a DVR without camera nodes gets them first. SetCameraState passes false, so a
// refresh coming from EnsureCameraNodes never builds the list again. Cameras are matched by
// record->camera, not by position.
HTREEITEM CDvrTreePane::FindCameraNode(int dvrIndex, int channel, bool load)
{
    HTREEITEM dvr = FindDvrNode(dvrIndex);
    if (!dvr || !m_tree.ItemHasChildren(dvr))
        return nullptr;
    if (load && !m_tree.GetChildItem(dvr))
        EnsureCameraNodes(dvr);
    for (HTREEITEM child = m_tree.GetChildItem(dvr); child; child = m_tree.GetNextSiblingItem(child)) {
        const TreeItemData* record = Record(child);
        if (record && record->camera == channel)
            return child;
    }
    return nullptr;
}

const FavoriteLayout* CDvrTreePane::FindDvrLayout(int dvrIndex) const
{
    return FindLayout(dvrIndex);
}

// Builds the camera list only once: only for a logged-in DVR with a session and no children yet,
// and then it applies the current camera states. Later calls do nothing.
void CDvrTreePane::EnsureCameraNodes(HTREEITEM dvrNode)
{
    const TreeItemData* record = Record(dvrNode);
    if (!record || !record->IsDvr() || !(record->State() & DVR_STATE_LOGGED_IN) || !record->object || m_tree.GetChildItem(dvrNode))
        return;
    LoadCameraNodes(dvrNode, record->object->GetMacText());
    UpdateCameraStates(record->index);
}

// Walks groups and their DVRs in tree order and returns the first logged-in DVR that has a
// session, or null.
HTREEITEM CDvrTreePane::FirstLoggedInDvrNode() const
{
    for (HTREEITEM group = m_tree.GetRootItem(); group; group = m_tree.GetNextSiblingItem(group))
        for (HTREEITEM item = m_tree.GetChildItem(group); item; item = m_tree.GetNextSiblingItem(item)) {
            const TreeItemData* record = Record(item);
            if (record && record->IsDvr() && (record->State() & DVR_STATE_LOGGED_IN) && record->object)
                return item;
        }
    return nullptr;
}

// Rebuilds this DVR's layout from scratch: one session, channel i in slot i, and bit i set in the
// first distinct mask. Each camera title from the DVR info is also written to successive rows of
// the camera table opened for macText.
void CDvrTreePane::LoadCameraNodes(HTREEITEM dvrNode, const QString& macText)
{
    TreeItemData* dvr = Record(dvrNode);
    if (!dvr || !dvr->IsDvr())
        return;
    CAppDvrSession* session = dvr->object;
    FavoriteLayout* layout = LayoutFor(dvr->index);
    *layout = FavoriteLayout{};
    layout->index = dvr->index;
    layout->sessionCount = 1;
    layout->distinctSessions[0] = session;

    const DvrInfoRecord* info = session ? session->GetDvrInfo() : nullptr;
    // A negative count gives no cameras and a count above 16 gives 16; without a session there are
    // none.
    const int channels = session ? std::clamp(session->GetCameraCount(), 0, kMaxChannels) : 0;
    CCameraTable table;
    bool rowValid = SUCCEEDED(table.Open(macText));
    for (int i = 0; i < channels; ++i) {
        auto* record = new TreeItemData;
        record->index = dvr->index;
        record->camera = i;
        record->order = i;
        record->object = session;
        record->kind = NODE_CAMERA;
        layout->sessions[i] = session;
        layout->channels[i] = i;
        layout->distinctMasks[0] |= Bit(i);
        const QString title = info ? WireText(info->titles[i]) : QString();
        if (rowValid) {
            SetFieldText(table.m_CameraName, title);
            table.SetData();
            // Any result but S_OK, including running out of rows, stops later table writes; later
            // titles still go into the tree.
            rowValid = table.MoveNext() == S_OK;
        }
        HTREEITEM item = m_tree.InsertItem(title, dvrNode, TVI_LAST);
        m_tree.SetNodeImage(item, record);
    }
}

// Only touches camera nodes that already exist. The node type stays camera, and its state bits are
// replaced by those in state that kNodeStateMask keeps.
void CDvrTreePane::SetCameraState(int dvrIndex, int channel, DWORD state)
{
    HTREEITEM item = FindCameraNode(dvrIndex, channel, false);
    TreeItemData* record = Record(item);
    if (!record)
        return;
    record->kind = NODE_CAMERA | (state & kNodeStateMask);
    m_tree.SetNodeImage(item, record);
}

// Works out each camera's state from the DVR info and, when the session's status copy is valid,
// from its status masks. It then sets the DVR's recording mark to whether any camera records.
void CDvrTreePane::UpdateCameraStates(int dvrIndex)
{
    HTREEITEM dvr = FindDvrNode(dvrIndex);
    TreeItemData* record = Record(dvr);
    if (!record || !(record->State() & DVR_STATE_LOGGED_IN) || !record->object)
        return;
    CAppDvrSession* session = record->object;
    const DvrInfoRecord* info = session->GetDvrInfo();
    if (!info)
        return;
    const bool copyValid = session->m_configValid != 0;
    const DvrStatusRecord& status = session->m_configCopy.status;
    const int channels = std::clamp(session->GetCameraCount(), 0, kMaxChannels);
    bool recording = false;
    for (int c = 0; c < channels; ++c) {
        DWORD state = 0;
        if (info->installedMask & Bit(c))
            state |= CAMERA_STATE_INSTALLED;
        // Example: a camera that is installed but not permitted gets INSTALLED | NOT_AVAILABLE. An
        // installed and permitted camera with no valid copy gets INSTALLED | VIDEO.
        const bool available = (info->installedMask & info->permittedMask & Bit(c)) != 0;
        bool statusSteps = copyValid;
        if (available && !copyValid)
            state |= CAMERA_STATE_VIDEO;
        if (!available)
            state |= CAMERA_STATE_NOT_AVAILABLE;
        if (statusSteps) {
            if (status.cameraStatus & Bit(c))
                state |= CAMERA_STATE_VIDEO;
            if (status.recordVideo & Bit(c)) {
                state |= CAMERA_STATE_RECORDING;
                recording = true;
            }
            if (status.motionMask & Bit(c))
                state |= CAMERA_STATE_MOTION;
        }
        SetCameraState(dvrIndex, c, state);
    }
    // SetConnectionState is called only when the mark really changes. That call runs this method
    // again when camera nodes exist, and on that second run the mark already matches, so the
    // recursion stops.
    const DWORD dvrState = record->State();
    if (recording && !(dvrState & DVR_STATE_RECORDING))
        SetConnectionState(dvrIndex, dvrState | DVR_STATE_RECORDING);
    else if (!recording && (dvrState & DVR_STATE_RECORDING))
        SetConnectionState(dvrIndex, dvrState & ~DWORD(DVR_STATE_RECORDING));
}

// Does nothing when the log download mark already matches running.
void CDvrTreePane::SetLogDownloadMark(int dvrIndex, bool running)
{
    const TreeItemData* record = Record(FindDvrNode(dvrIndex));
    if (!record || bool(record->State() & DVR_STATE_LOG_DOWNLOAD) == running)
        return;
    const DWORD state = record->State();
    SetConnectionState(dvrIndex, running ? state | DVR_STATE_LOG_DOWNLOAD : state & ~DWORD(DVR_STATE_LOG_DOWNLOAD));
}

// Always deletes the current first child until none remain, so it never steps along a sibling
// chain that deletion is changing.
void CDvrTreePane::DeleteChildren(HTREEITEM item)
{
    while (HTREEITEM child = m_tree.GetChildItem(item))
        m_tree.DeleteItem(child);
}

// dropped and arrived compare the old and new login bit. The record's kind is written before the
// camera refresh, because UpdateCameraStates checks the logged-in bit of that record.
void CDvrTreePane::SetConnectionState(int dvrIndex, DWORD state)
{
    HTREEITEM item = FindDvrNode(dvrIndex);
    TreeItemData* record = Record(item);
    if (!record)
        return;
    // Only state bits are kept; NODE_DVR is added back when kind is written.
    state &= kNodeStateMask;
    m_tip.hide();
    const bool dropped = (record->State() & DVR_STATE_LOGGED_IN) && !(state & DVR_STATE_LOGGED_IN);
    // A fresh login, not a change of marks (recording, log download) of a
    // DVR that stays logged in.
    const bool arrived = !(record->State() & DVR_STATE_LOGGED_IN) && (state & DVR_STATE_LOGGED_IN);
    record->kind = NODE_DVR | state;
    m_tree.SetNodeImage(item, record);
    if (m_tree.GetChildItem(item))
        UpdateCameraStates(dvrIndex);
    CAppDvrSession* session = record->object;
    MainViewState* view = GlobalViewState;

    if (state & DVR_STATE_LOGGED_IN) {
        m_tree.SetItemText(item, DvrLabel(session));
        TreeItemData* selected = m_owner ? m_owner->SelectedNode() : nullptr;
        // The DVR the view awaits is shown where the operator may meet it
        // (elsewhere it waits for the way back to Live View); without one,
        // with nothing shown and nothing remembered, the first DVR in is.
        const bool shown = session && view &&
                           (session->m_rememberedTarget ? view->Navigation().MayShowReturningDvr(dvrIndex)
                                                        : !selected && view->m_remembered.nodeIndex < 0);
        // Showing the DVR by itself comes first. Otherwise, if a favourite is shown and uses this
        // session, that favourite's cameras are refreshed.
        if (shown && m_owner) {
            ShowByItself(item);
        } else if (selected && selected->IsFavorite() && CTreePanel::IsLiveTargetSession(session) && m_owner) {
            CFavoriteTreePane* favorites = m_owner->FavoritePane();
            favorites->UpdateCameraStates(dvrIndex, true);
            if (arrived && view && view->m_functionMode == 0 && view->m_panelMode == 0) {
                // A DVR of the shown favourite is back: its cameras join the
                // view. A mark that changed leaves the operator's layout alone;
                // under a page (the E-Map Screen) the panes are hidden and ask
                // for nothing until the View Screen lays them out again.
                session->SetConsumerChannels(selected, kConsumerView, favorites->FindFavoriteLayout(selected->favIndex));
                view->Navigation().OpenLiveTarget(selected, kSelectFavorite, true);
            }
        }
        // The map's points of this DVR can be shown from the login on, not
        // only after its first status part.
        if (arrived)
            if (CEMapViewPanel* page = CTreePanel::EMapPage())
                page->RefreshAvailability();
    } else {
        // Once logged out, the label drops the DVR's own name and keeps only the session name.
        m_tree.SetItemText(item, session ? session->m_name : QString());
        // The session's reset after a logout or a loss, before the view
        // looks again at what the DVR offers; a failure reported while the
        // session still stands (a second connect) leaves it alone.
        if (session && dropped && (!(session->GetStateFlags() & DSF_LOGGED_IN) || session->m_manualDisconnect))
            session->OnDisconnected();
        if (m_owner && m_owner->SelectedNode() == record && view) {
            // The DVR on screen went: when it logs in again and nothing else
            // was chosen meanwhile, it is shown again, however it came to be
            // shown (a stored view, an accepted setup, a double click).
            view->Navigation().AwaitReturnOf(record);
            ::SendMessage(view->ViewTarget(), UM_VIEW_SELECT_NODE, WPARAM(record), kDeselectDvr);
            // The view hears of the deselection while the record is still selected; then the
            // selection is cleared and the view opens no target.
            m_owner->SetSelectedNode(nullptr);
            view->Navigation().OpenLiveTarget(nullptr, kTargetLost, true);
        } else if (dropped && m_owner && m_owner->SelectedNode() && m_owner->SelectedNode()->IsFavorite() &&
                   CTreePanel::IsLiveTargetSession(session) && view) {
            // The shown favourite lost one of its DVRs: opened again without it.
            TreeItemData* favorite = m_owner->SelectedNode();
            view->Navigation().OpenLiveTarget(record, kTargetLost, false);
            // The favourite is reopened only when function mode and panel mode are both 0;
            // otherwise only the lost DVR is closed.
            if (view->m_functionMode == 0 && view->m_panelMode == 0)
                view->Navigation().OpenLiveTarget(favorite, kSelectFavorite, true);
            if (CEMapViewPanel* page = CTreePanel::EMapPage())
                page->RefreshAvailability();
        }
        // Cameras and layouts go for any state without login, so the next expand or automatic show
        // rebuilds them through EnsureCameraNodes.
        DeleteChildren(item);
        FreeDvrLayouts(dvrIndex);
        record->kind = NODE_DVR | state;
        m_tree.SetNodeImage(item, record);
        // Favourites are told last, with the login flag, which is always false in this branch.
        if (m_owner)
            m_owner->FavoritePane()->UpdateCameraStates(dvrIndex, (state & DVR_STATE_LOGGED_IN) != 0);
    }
    m_tree.viewport()->update();
}

void CDvrTreePane::FreeDvrLayouts(int dvrIndex)
{
    FreeLayouts(dvrIndex);
}

// Returns the channels of the panes in paneMask from the DVR's layout; a dvrIndex of -1 means the
// selected node's index. Once something is selected, count is 1 even without a layout, matching
// the single session that LoadCameraNodes records.
PaneChannelSelection CDvrTreePane::GetPaneChannels(DWORD paneMask, int dvrIndex) const
{
    PaneChannelSelection result;
    const TreeItemData* selected = m_owner ? m_owner->SelectedNode() : nullptr;
    if (!selected)
        return result;
    if (dvrIndex == -1)
        dvrIndex = selected->index;
    result.count = 1;
    const FavoriteLayout* layout = FindDvrLayout(dvrIndex);
    if (!layout)
        return result;
    result = LayoutPaneChannels(*layout, paneMask);
    result.count = 1;
    return result;
}

// The operator's choice of a DVR. Its cameras are loaded first. Choosing the DVR already shown
// only asks again for refused live video. Otherwise the old node is deselected with the code for
// its kind before the new node is selected.
void CDvrTreePane::SelectDvrNode(HTREEITEM item)
{
    TreeItemData* record = Record(item);
    MainViewState* view = GlobalViewState;
    if (!record || !record->IsDvr() || !m_owner || !view)
        return;
    EnsureCameraNodes(item);
    TreeItemData* selected = m_owner->SelectedNode();
    if (selected == record) {
        // Shown already: a DVR that refused its live video is asked again.
        if (record->object)
            record->object->AskAgainForRefusedLive();
        return;
    }
    if (selected)
        ::SendMessage(view->ViewTarget(), UM_VIEW_SELECT_NODE, WPARAM(selected), selected->IsDvr() ? kDeselectDvr : kDeselectFavorite);
    m_owner->SetSelectedNode(record);
    ::SendMessage(view->ViewTarget(), UM_VIEW_SELECT_NODE, WPARAM(record), kSelectDvr);
    m_tree.viewport()->update();
}

// Shows a DVR without an operator's choice. The session's remembered flag is cleared even when the
// DVR is already shown, in which case it returns false.
bool CDvrTreePane::ShowByItself(HTREEITEM item)
{
    TreeItemData* record = Record(item);
    MainViewState* view = GlobalViewState;
    CAppDvrSession* session = record ? record->object : nullptr;
    if (!session || !m_owner || !view)
        return false;
    session->m_rememberedTarget = false;
    TreeItemData* selected = m_owner->SelectedNode();
    if (selected == record)
        return false;
    if (selected)
        ::SendMessage(view->ViewTarget(), UM_VIEW_SELECT_NODE, WPARAM(selected), selected->IsDvr() ? kDeselectDvr : kDeselectFavorite);
    EnsureCameraNodes(item);
    m_owner->SetSelectedNode(record, nullptr, false);
    m_tree.SelectItem(item);
    CAppDvrSession* player = view->Navigation().LocalPlayer();
    // Skipped while the view's playback session is the local player; only the tree selection
    // changes then.
    if (!(player && view->m_playbackSession == player)) {
        session->SetConsumerChannels(record, kConsumerView, nullptr);
        ::SendMessage(view->ViewTarget(), UM_VIEW_SELECT_NODE, WPARAM(record), kSelectDvr);
        ::PostMessage(view->ViewTarget(), kDvrTreeTab, kDvrTreeTab, 1);
        view->Navigation().TreeTab(0).SetCheck(true);
    }
    m_tree.viewport()->update();
    return true;
}

// Checks the view's sessions in order and shows the first remembered one whose DVR is logged in
// and allowed back; returns whether a DVR was shown.
bool CDvrTreePane::ShowAwaitedDvr()
{
    MainViewState* view = GlobalViewState;
    if (!view)
        return false;
    for (SessionEntry* entry : view->m_sessions) {
        if (!entry || !entry->session || !entry->session->m_rememberedTarget)
            continue;
        const TreeItemData* record = Record(FindDvrNode(entry->dvrIndex));
        if (record && (record->State() & DVR_STATE_LOGGED_IN) && view->Navigation().MayShowReturningDvr(entry->dvrIndex))
            return ShowByItself(FindDvrNode(entry->dvrIndex));
    }
    return false;
}

// Drops the selection only when it is a DVR, so a selected favourite stays selected. The balloon
// is hidden before the items are deleted.
void CDvrTreePane::ClearTree()
{
    m_tip.hide();
    if (m_owner && m_owner->SelectedNode() && m_owner->SelectedNode()->IsDvr())
        m_owner->SetSelectedNode(nullptr);
    m_tree.DeleteAllItems();
    m_layouts.clear();
}

// WM_NOTIFY goes to the balloon handler first; only notifications it leaves unanswered reach
// OnTreeNotify.
LRESULT CDvrTreePane::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_NOTIFY:
        if (!lParam || AnswerBalloon(lParam))
            return 0;
        return OnTreeNotify(*reinterpret_cast<NotifyHeader*>(lParam));
    case UM_SAVE_TREE_ORDER:
        SaveTreeOrder();
        return 0;
    default:
        (void)wParam;
        return 0;
    }
}

// Only this pane's tree counts. A double click acts on the selected item, not on the item under
// the pointer, and returns 1. Expanding a DVR builds its cameras on first use.
LRESULT CDvrTreePane::OnTreeNotify(NotifyHeader& header)
{
    if (header.hwndFrom != m_tree.GetSafeHwnd())
        return 0;
    switch (header.code) {
    case NM_DBLCLK: {
        HTREEITEM item = m_tree.GetSelectedItem();
        const TreeItemData* record = Record(item);
        if (record && record->IsDvr() && (record->State() & DVR_STATE_LOGGED_IN))
            SelectDvrNode(item);
        return 1;
    }
    case TVN_ITEMEXPANDING:
        EnsureCameraNodes(reinterpret_cast<NMTREEVIEW&>(header).itemNew.hItem);
        return 0;
    case NM_RCLICK:
        if (HTREEITEM item = ItemUnderPointer())
            OnRightClick(item);
        return 0;
    default:
        return 0;
    }
}

// A right click on a camera shows no menu. It shows that channel alone when function mode and
// panel mode are both 0, its DVR is the one shown and the view channel is permitted.
QMenu* CDvrTreePane::OnRightClick(HTREEITEM item)
{
    if (!m_tree.IsItem(item))
        return nullptr;
    m_tree.SelectItem(item);
    TreeItemData* record = Record(item);
    MainViewState* view = GlobalViewState;
    if (record && record->IsCamera()) {
        // No menu: the camera of the shown DVR alone in the view.
        CAppDvrSession* session = record->object;
        const DvrInfoRecord* info = session ? session->GetDvrInfo() : nullptr;
        HTREEITEM parent = m_tree.GetParentItem(item);
        if (view && info && view->m_functionMode == 0 && view->m_panelMode == 0 && m_owner &&
            m_owner->SelectedNode() == Record(parent) && record->camera >= 0 && record->camera < kMaxChannels) {
            if (session->PermittedChannels(kConsumerView) & Bit(record->camera))
                view->Navigation().ShowSingleCamera(int(record->camera));
        }
        m_tree.viewport()->update();
        return nullptr;
    }

    QMenu* menu = NewMenu();
    auto add = [menu](UINT id, const char* text) { return AddCommand(menu, id, text); };
    QAction* select = add(kCmdSelectDvr, "Select DVR");
    menu->addSeparator();
    QAction* login = add(kCmdLogin, "Login");
    QAction* logout = add(kCmdLogout, "Logout");
    menu->addSeparator();
    QAction* backup = add(kCmdBackupEventLog, "Backup Event Log");
    menu->addSeparator();
    QAction* first = add(kCmdMoveFirst, "Move First");
    QAction* up = add(kCmdMoveUp, "Move Up");
    QAction* down = add(kCmdMoveDown, "Move Down");
    QAction* last = add(kCmdMoveLast, "Move Last");
    TranslateMenu(5589, menu);

    // First and Up need a previous sibling, Down and Last a next one; this holds for groups and
    // DVRs alike.
    const bool hasPrev = m_tree.GetPrevSiblingItem(item) != nullptr;
    const bool hasNext = m_tree.GetNextSiblingItem(item) != nullptr;
    first->setEnabled(hasPrev);
    up->setEnabled(hasPrev);
    down->setEnabled(hasNext);
    last->setEnabled(hasNext);
    if (record && record->IsDvr()) {
        if (record->State() & DVR_STATE_LOGGED_IN) {
            const bool shown = m_owner && m_owner->SelectedNode() == record;
            select->setEnabled(!shown);
            if (!shown)
                menu->setDefaultAction(select);
            login->setEnabled(false);
            // Backup is offered only when no log download runs, no import is active and the log
            // viewer page is not open for this DVR.
            const bool logViewer = shown && view && view->m_openPageIndex == MainViewState::kLogViewer;
            const bool importing = record->object && record->object->IsLogImportActive(1);
            backup->setEnabled(!(record->State() & DVR_STATE_LOG_DOWNLOAD) && !importing && !logViewer);
        } else {
            select->setEnabled(false);
            logout->setEnabled(false);
            backup->setEnabled(false);
        }
    } else {
        // Groups have no record and keep only the move entries.
        for (QAction* action : {select, login, logout, backup})
            action->setEnabled(false);
    }
    ShowMenu(menu);
    return menu;
}

// Acts on the tree's selected item, which OnRightClick selected before it showed the menu. Each
// command checks again the conditions the menu used.
void CDvrTreePane::OnCommand(UINT id)
{
    HTREEITEM item = m_tree.GetSelectedItem();
    TreeItemData* record = Record(item);
    switch (id) {
    case kCmdSelectDvr:
        if (record && record->IsDvr() && (record->State() & DVR_STATE_LOGGED_IN))
            SelectDvrNode(item);
        return;
    case kCmdLogin:
        if (record && record->IsDvr() && !(record->State() & DVR_STATE_LOGGED_IN) && record->object)
            record->object->PostMessage(UM_SESSION_CONNECT, 0, 0);
        return;
    case kCmdLogout:
        if (record && record->IsDvr() && (record->State() & DVR_STATE_LOGGED_IN) && record->object) {
            // Setting the manual flag first lets SetConnectionState reset the session even while
            // the session still reports that it is logged in.
            record->object->m_manualDisconnect = 1;
            SetConnectionState(record->index, 0);
        }
        return;
    case kCmdBackupEventLog:
        if (record && record->IsDvr() && (record->State() & DVR_STATE_LOGGED_IN) &&
            !(record->State() & DVR_STATE_LOG_DOWNLOAD) && record->object && !record->object->IsLogDownloadActive() &&
            !record->object->IsLogImportActive(1))
            record->object->StartLogDownload(1);
        return;
    case kCmdMoveFirst:
    case kCmdMoveUp:
    case kCmdMoveDown:
    case kCmdMoveLast:
        Move(id);
        return;
    default:
        return;
    }
}

// Moves by reinsertion with a copied record; camera children are not copied and are rebuilt by
// EnsureCameraNodes for a logged-in DVR. The old record's index becomes -1, so index lookups
// cannot match it while it is being deleted.
HTREEITEM CDvrTreePane::MoveDvrNode(HTREEITEM item, HTREEITEM parent, HTREEITEM after)
{
    TreeItemData* old = Record(item);
    HTREEITEM moved = m_tree.InsertItem(m_tree.GetItemText(item), parent, after);
    auto* copy = old ? new TreeItemData(*old) : nullptr;
    // The same DVR stays shown: no choice of the operator's.
    if (old && m_owner && m_owner->SelectedNode() == old)
        m_owner->SetSelectedNode(copy, nullptr, false);
    if (old)
        old->index = -1;
    m_tree.SetNodeImage(moved, copy);
    m_tree.SetItemHasChildren(moved, true);
    m_tree.DeleteItem(item);
    EnsureCameraNodes(moved);
    return moved;
}

// Reinserts a group at the root after after, then moves each DVR to the end of the new group in
// order. It deletes the emptied group and expands the new one.
HTREEITEM CDvrTreePane::MoveGroupNode(HTREEITEM item, HTREEITEM after)
{
    HTREEITEM moved = m_tree.InsertItem(m_tree.GetItemText(item), TVI_ROOT, after);
    m_tree.SetNodeImage(moved, nullptr);
    while (HTREEITEM child = m_tree.GetChildItem(item))
        MoveDvrNode(child, moved, TVI_LAST);
    m_tree.DeleteItem(item);
    m_tree.Expand(moved, TVE_EXPAND);
    return moved;
}

// A null record marks a group, which moves among root items; a DVR moves among its group's
// children. A null result from MoveTarget means no move. The new order is saved later, when the
// posted UM_SAVE_TREE_ORDER is handled.
void CDvrTreePane::Move(UINT command)
{
    HTREEITEM item = m_tree.GetSelectedItem();
    if (!m_tree.IsItem(item))
        return;
    const bool group = Record(item) == nullptr;
    HTREEITEM parent = group ? TVI_ROOT : m_tree.GetParentItem(item);
    HTREEITEM after = MoveTarget(item, command);
    if (!after)
        return;
    HTREEITEM moved = group ? MoveGroupNode(item, after) : MoveDvrNode(item, parent ? parent : TVI_ROOT, after);
    m_tree.SelectItem(moved);
    m_tree.viewport()->update();
    PostMessage(UM_SAVE_TREE_ORDER, 0, 0);
}

// Numbers DVRs across all groups in tree order and writes each number to that DVR's row in the
// user's table. A DVR without a row still takes a number: groups A (x, y) and B (z) give x 0, y 1,
// z 2.
void CDvrTreePane::SaveTreeOrder()
{
    const int user = GlobalViewState ? GlobalViewState->m_userIndex : -1;
    if (user < 0)
        return;
    int order = 0;
    for (HTREEITEM group = m_tree.GetRootItem(); group; group = m_tree.GetNextSiblingItem(group)) {
        for (HTREEITEM item = m_tree.GetChildItem(group); item; item = m_tree.GetNextSiblingItem(item)) {
            const TreeItemData* record = Record(item);
            if (!record || !record->IsDvr())
                continue;
            CUserDvrTable table;
            LONG rows = 0;
            if (SUCCEEDED(table.Open(user, QStringLiteral("SELECT * FROM %1 WHERE DVR_INDEX = ?").arg(UserDvrTableName(user)), false,
                                     DbParams{int(record->index)})) &&
                SUCCEEDED(table.CountSelected(rows)) && rows > 0) {
                table.m_DvrOrder = order;
                table.SetData();
            }
            ++order;
        }
    }
}

// Picture id for a model code; models not listed get the generic DVR picture.
UINT CDvrTreePane::ModelBitmap(int model)
{
    switch (model) {
    case 3: case 9: return 5647;
    case 4: case 5: case 6: return 5646;
    case 7: return 5645;
    case 8: return 5648;
    default: return kDvrBitmap;
    }
}

// Lines are joined with CRLF. The bitmap gets the picture id, or 0 when no text is returned. A
// logged-in DVR reads fields of its info record by byte offset; a DVR not logged in shows its
// name, address and status.
QString CDvrTreePane::BalloonText(HTREEITEM item, UINT* bitmap) const
{
    if (bitmap)
        *bitmap = 0;
    const TreeItemData* record = Record(item);
    if (!record || !record->object)
        return QString();
    CAppDvrSession* session = record->object;
    const DvrInfoRecord* info = session->GetDvrInfo();
    QStringList lines;
    if (record->IsDvr()) {
        UINT picture = kDvrBitmap;
        if (record->State() & DVR_STATE_LOGGED_IN) {
            if (!info)
                return QString();
            const BYTE* bytes = reinterpret_cast<const BYTE*>(info);
            const int model = bytes[1];
            // Any set bit among the low four bits of the first byte selects variant 1.
            const int variant = (bytes[0] & 0x0F) ? 1 : 0;
            lines << WireText(info->name);
            lines << FormatModelVersion(WORD(model), WORD(variant), bytes[2], bytes[289], 0xFFFF);
            lines << session->m_address;
            lines << QString::asprintf("02-7A-C1-%02X-%02X-%02X", bytes[4], bytes[5], bytes[6]);
            lines << QString::fromLatin1(bytes[281] ? "NTSC" : "PAL");
            lines << QStringLiteral("%1 : %2").arg(LoadLangString(kStrSystemId)).arg(bytes[3]);
            picture = ModelBitmap(model);
        } else {
            lines << session->m_name << session->m_address << session->GetStatusText();
        }
        if (bitmap)
            *bitmap = picture;
        return lines.join(QStringLiteral("\r\n"));
    }
    if (!record->IsCamera())
        return QString();
    const QString text = CameraBalloonText(session, int(record->camera));
    if (bitmap && !text.isEmpty())
        *bitmap = kCameraBitmap;
    return text;
}
