/*
 * Builds and runs the favourite tree from per-user database tables. AddUserFavorites lists the
 * root favourites in stored order. LoadAndUpdate fills in a favourite's camera and map-link
 * children when the favourite is expanded or selected, and rebuilds the FavoriteLayout that maps
 * each pane slot to a session and channel. Camera node images follow DVR status through
 * UpdateCameraStates and SetCameraState. SelectFavorite gives the node and its layout to the
 * owning tree panel, then tells the view with deselect and select messages. Menu moves reinsert a
 * root node elsewhere, and a posted message then writes every FAV_ORDER back.
 */
#include "panels/CFavoriteTreePane.h"

#include "panels/CEMapViewPanel.h"
#include "panels/CTreePanel.h"

#include "db/DbTables.h"
#include "db/RecordLoaders.h"
#include "lang/LanguageFile.h"
#include "services/CAppDvrSession.h"
#include "services/MainViewState.h"
#include "services/SessionEntry.h"
#include "services/ViewGlobals.h"
#include "services/ViewMessages.h"

#include <QMenu>

#include <algorithm>

namespace {

constexpr int kDeselectDvr = 17;
constexpr int kSelectFavorite = 48;
constexpr int kDeselectFavorite = 49;
constexpr UINT kFavoriteTreeTab = 3402;
constexpr int kMaxChannels = 16;
// A favourite's picture is the second favourite icon (bit 0 of its kind).
constexpr DWORD kFavoriteWithMap = 0x1;

// Single-bit mask for a 0-based channel, or 0 for any n outside 0..31 so the shift never goes past
// the width; for example Bit(3) is 0x8, while Bit(-1) and Bit(40) are 0.
DWORD Bit(int n)
{
    return n >= 0 && n < 32 ? DWORD(1) << n : 0;
}

// A null record gives false, so Record() results can be passed straight in. Map links built by
// LoadFavorite are also favourite-kind records, so they pass this test too; callers tell them
// apart because they have a parent.
bool IsFavoriteNode(const TreeItemData* record)
{
    return record && record->IsFavorite() && !record->IsCamera() && !record->IsDvr();
}

// True only when the camera flag is the one kind flag set, with neither the favourite nor the DVR
// flag.
bool IsCameraNode(const TreeItemData* record)
{
    return record && record->IsCamera() && !record->IsFavorite() && !record->IsDvr();
}

}  // namespace

CFavoriteTreePane::CFavoriteTreePane(CTreePanel* owner, QWidget* parent) : CNavTreePane(owner, parent, kImageBitmap) {}

CFavoriteTreePane::~CFavoriteTreePane()
{
    // Tree items are removed before the pane's layouts are cleared.
    m_tree.DeleteAllItems();
    m_layouts.clear();
}

void CFavoriteTreePane::AddUserFavorites(int user)
{
    // With no view state, any user index that is not negative is accepted.
    MainViewState* view = GlobalViewState;
    // A list posted for a user who has logged out since is dropped.
    if (user < 0 || (view && user != view->m_userIndex))
        return;
    // Node kind 1 marks a remembered favourite; only then is a root node looked for by favourite
    // index.
    const bool rememberedFavorite = view && view->m_remembered.nodeKind == 1;
    HTREEITEM remembered = nullptr;
    CUserFavTable table;
    LONG rows = 0;
    // Rows come in ascending FAV_ORDER, so appending each one at TVI_LAST rebuilds the stored
    // order.
    if (SUCCEEDED(table.Open(user, QStringLiteral("SELECT * FROM %1 ORDER BY FAV_ORDER ASC").arg(UserFavTableName(user)))) &&
        SUCCEEDED(table.CountSelected(rows))) {
        for (LONG row = 0; row < rows; ++row) {
            // The first row counts as current already. Each later row needs MoveNext, and any
            // result other than S_OK stops the loop, keeping the nodes inserted so far.
            if (row > 0 && table.MoveNext() != S_OK)
                break;
            auto* record = new TreeItemData;
            record->favIndex = table.m_FavIndex;
            // A non-empty image field adds kFavoriteWithMap; an empty FAV_IMG leaves the kind as
            // NODE_FAVORITE alone.
            record->kind = NODE_FAVORITE | (FieldText(table.m_FavImg).isEmpty() ? 0 : kFavoriteWithMap);
            HTREEITEM item = m_tree.InsertItem(FieldText(table.m_FavName), TVI_ROOT, TVI_LAST);
            m_tree.SetNodeImage(item, record);
            // Marked expandable with no children loaded yet, so that the expand notification in
            // OnTreeNotify can load them on demand.
            m_tree.SetItemHasChildren(item, true);
            // The first favourite with the remembered index wins; later duplicates are ignored.
            if (rememberedFavorite && !remembered && view->m_remembered.nodeIndex == record->favIndex)
                remembered = item;
        }
    }
    if (remembered) {
        // The remembered favourite is selected in the tree and then shown in the view before the
        // tab message is posted to the view.
        m_tree.SelectItem(remembered);
        SelectFavorite(remembered);
        ::PostMessage(view->ViewTarget(), kFavoriteTreeTab, kFavoriteTreeTab, 1);
    } else if (rememberedFavorite) {
        // The remembered favourite is gone: nothing of it is restored.
        view->m_remembered = RememberedMode{};
    }
    m_tree.viewport()->update();
}

void CFavoriteTreePane::SetLayoutSlot(FavoriteLayout& layout, CAppDvrSession* session, int camera, int slot)
{
    // A slot outside 0..kPositions-1 is ignored, so cameras past the last pane are listed in the
    // tree but left out of the layout.
    if (slot < 0 || slot >= FavoriteLayout::kPositions)
        return;
    layout.sessions[slot] = session;
    layout.channels[slot] = camera - 1;
    // Finds the first entry that is either this session or empty. For example, sessions A, B, A
    // for cameras 2, 5, 3 give distinctSessions [A, B] with masks [0x6, 0x10].
    int at = 0;
    for (int i = 0; i < FavoriteLayout::kPositions; ++i) {
        if (layout.distinctSessions[i] == session || !layout.distinctSessions[i]) {
            at = i;
            break;
        }
    }
    layout.distinctSessions[at] = session;
    layout.distinctMasks[at] |= Bit(camera - 1);
}

void CFavoriteTreePane::LoadFavorite(HTREEITEM node, int favIndex)
{
    if (!IsFavoriteNode(Record(node)) || favIndex < 0)
        return;
    // LayoutFor returns this favourite's existing layout or appends a new one, so each favourite
    // has at most one layout.
    FavoriteLayout* layout = LayoutFor(favIndex);
    // Reset in place: the view may hold this layout.
    *layout = FavoriteLayout{};
    layout->index = favIndex;

    CFavCameraTable table;
    LONG rows = 0;
    // If open or count fails, no rows are read: the node gets no children but its layout is still
    // reset.
    if (FAILED(table.Open(favIndex)) || FAILED(table.CountSelected(rows)))
        rows = 0;
    int cameraCount = 0;
    for (LONG p = 0; p < rows; ++p) {
        if (p > 0 && table.MoveNext() != S_OK)
            break;
        TreeItemData* record = nullptr;
        QString text;
        if (table.m_CamType == kRowCamera) {
            const int camera = table.m_CamId;
            // Every camera row takes a slot, including rows skipped below. Rows for cameras 3, 0,
            // 5 give slots 0, 1, 2, and slot 1 stays empty.
            const int slot = cameraCount++;
            // A camera number the DVR cannot have names no channel.
            if (camera < 1 || camera > kMaxChannels)
                continue;
            record = new TreeItemData;
            record->favIndex = favIndex;
            record->camera = camera;
            // order is the row's position among all rows, map links included. FindNode mode 0 and
            // ShowSingleCamera use it.
            record->order = p;
            // Starts as not available; UpdateCameraStates sets the real state once loading is
            // done.
            record->kind = DWORD(NODE_CAMERA) | CAMERA_STATE_NOT_AVAILABLE;
            // If no session is found, index and object keep their defaults. The camera is still
            // listed but has no layout slot.
            SessionEntry* entry = GlobalViewState ? GlobalViewState->FindSession(table.m_DvrIndex) : nullptr;
            if (entry && entry->session) {
                record->index = entry->dvrIndex;
                record->object = entry->session.get();
                // Only 25 panes: later cameras are listed without one.
                SetLayoutSlot(*layout, record->object, camera, slot);
            }
            text = FieldText(table.m_CamName);
        } else if (table.m_CamType == kRowMapLink) {
            if (table.m_DvrIndex < 0)
                continue;
            record = new TreeItemData;
            // A map link takes its favourite index from CAM_ID and its name from the DVR_INDEX
            // column. Its order of -1 means FindNode mode 0, which only looks for values of 0 or
            // more, never matches it.
            record->favIndex = table.m_CamId;
            record->order = -1;
            record->kind = NODE_FAVORITE;
            text = LoadFavoriteName(table.m_DvrIndex);
        } else {
            // Rows of any other CAM_TYPE are skipped.
            continue;
        }
        HTREEITEM item = m_tree.InsertItem(text, node, TVI_LAST);
        m_tree.SetNodeImage(item, record);
    }
    int count = 0;
    // SetLayoutSlot fills distinct entries from index 0 with no gaps, so the count of leading
    // non-null entries is the number of sessions.
    while (count < FavoriteLayout::kPositions && layout->distinctSessions[count])
        ++count;
    layout->sessionCount = count;
}

void CFavoriteTreePane::SetCameraState(int dvrIndex, int channel, DWORD state)
{
    // Cameras of DVRs without a session keep their state.
    if (dvrIndex < 0)
        return;
    // Only two levels are walked: the root favourites and their direct children.
    for (HTREEITEM fav = m_tree.GetRootItem(); fav; fav = m_tree.GetNextSiblingItem(fav)) {
        for (HTREEITEM item = m_tree.GetChildItem(fav); item; item = m_tree.GetNextSiblingItem(item)) {
            TreeItemData* record = Record(item);
            // A channel of -1 matches every camera of the DVR; otherwise the 1-based camera number
            // must equal channel + 1.
            if (!IsCameraNode(record) || record->index != dvrIndex || (channel >= 0 && record->camera != channel + 1))
                continue;
            // The kind is rebuilt from the camera flag plus the masked state bits, so earlier
            // state bits do not carry over.
            record->kind = NODE_CAMERA | (state & kNodeStateMask);
            m_tree.SetNodeImage(item, record);
        }
    }
}

// For example, c = 2 with installed 0x4 and permitted 0 gives INSTALLED | NOT_AVAILABLE. Video is
// set if either the live mask or the camera-status word has the bit.
DWORD CFavoriteTreePane::CameraState(int c, WORD installed, WORD permitted, WORD live, WORD cameraStatus, WORD recording,
                                     WORD motion)
{
    DWORD state = 0;
    if (installed & Bit(c))
        state |= CAMERA_STATE_INSTALLED;
    if (!(installed & permitted & Bit(c)))
        state |= CAMERA_STATE_NOT_AVAILABLE;
    if ((live | cameraStatus) & Bit(c))
        state |= CAMERA_STATE_VIDEO;
    if (recording & Bit(c))
        state |= CAMERA_STATE_RECORDING;
    if (motion & Bit(c))
        state |= CAMERA_STATE_MOTION;
    return state;
}

void CFavoriteTreePane::UpdateCameraStates(int dvrIndex, bool loggedIn)
{
    if (!loggedIn) {
        // Every channel 0..15 of the DVR is marked not available. No repaint is done on this path.
        for (int c = 0; c < kMaxChannels; ++c)
            SetCameraState(dvrIndex, c, CAMERA_STATE_NOT_AVAILABLE);
        return;
    }
    CAppDvrSession* session = SessionOf(dvrIndex);
    const DvrInfoRecord* info = session ? session->GetDvrInfo() : nullptr;
    if (!info)
        return;
    // The status words as they stand, whether or not the copy holds data.
    const DvrStatusRecord& status = session->m_configCopy.status;
    // The camera count is clamped to 0..16, so a negative count updates nothing.
    const int channels = std::clamp(session->GetCameraCount(), 0, kMaxChannels);
    for (int c = 0; c < channels; ++c)
        SetCameraState(dvrIndex, c,
                       CameraState(c, info->installedMask, info->permittedMask, info->signalMask, status.cameraStatus,
                                   status.recordVideo, status.motionMask));
    m_tree.viewport()->update();
}

HTREEITEM CFavoriteTreePane::FindNode(int favIndex, int value, int mode) const
{
    // Finds the root favourite by its index first. A moved-away record has index -1, so it never
    // matches.
    HTREEITEM node = m_tree.GetRootItem();
    for (; node; node = m_tree.GetNextSiblingItem(node)) {
        const TreeItemData* record = Record(node);
        if (record && record->favIndex == favIndex)
            break;
    }
    // A value below 0 returns the root node itself, or null when there is none.
    if (!node || value < 0)
        return node;
    // A negative mode counts as mode 0. A mode other than 0 or 1 matches no child, so the result
    // is null.
    if (mode < 0)
        mode = 0;
    for (HTREEITEM child = m_tree.GetChildItem(node); child; child = m_tree.GetNextSiblingItem(child)) {
        const TreeItemData* record = Record(child);
        if (record && ((mode == 0 && record->order == value) || (mode == 1 && record->favIndex == value)))
            return child;
    }
    return nullptr;
}

FavoriteLayout* CFavoriteTreePane::FindFavoriteLayout(int favIndex) const
{
    // -1 resolves to the owner's selected node, but only when that node is a favourite.
    if (favIndex == -1) {
        const TreeItemData* selected = m_owner ? m_owner->SelectedNode() : nullptr;
        if (!IsFavoriteNode(selected))
            return nullptr;
        favIndex = selected->favIndex;
    }
    return FindLayout(favIndex);
}

void CFavoriteTreePane::FreeFavoriteLayouts(int favIndex)
{
    // -1 frees every layout, because FreeLayouts only filters for an index of 0 or more.
    FreeLayouts(favIndex);
}

PaneChannelSelection CFavoriteTreePane::GetPaneChannels(DWORD paneMask, int favIndex) const
{
    const FavoriteLayout* layout = FindFavoriteLayout(favIndex);
    if (!layout)
        return PaneChannelSelection{};
    PaneChannelSelection result = LayoutPaneChannels(*layout, paneMask);
    // count becomes the number of leading non-null sessions, capped at kSessions.
    while (result.count < PaneChannelSelection::kSessions && result.sessions[result.count])
        ++result.count;
    return result;
}

void CFavoriteTreePane::LoadAndUpdate(HTREEITEM node)
{
    TreeItemData* record = Record(node);
    if (!IsFavoriteNode(record))
        return;
    // Old children are deleted first so that reloading does not duplicate them.
    while (HTREEITEM child = m_tree.GetChildItem(node))
        m_tree.DeleteItem(child);
    LoadFavorite(node, record->favIndex);
    // Every session that exists refreshes its camera states as logged in, because the new camera
    // nodes start as not available.
    if (GlobalViewState)
        for (const SessionEntry* entry : GlobalViewState->m_sessions)
            if (entry && entry->session)
                UpdateCameraStates(entry->dvrIndex, true);
}

void CFavoriteTreePane::SelectFavorite(HTREEITEM item)
{
    TreeItemData* record = Record(item);
    MainViewState* view = GlobalViewState;
    // A map link under a favourite changes nothing.
    if (!IsFavoriteNode(record) || m_tree.GetParentItem(item) || !m_owner || !view)
        return;
    // A favourite whose layout went (freed on its own) is read again.
    if (!m_tree.GetChildItem(item) || !FindFavoriteLayout(record->favIndex))
        LoadAndUpdate(item);
    TreeItemData* selected = m_owner->SelectedNode();
    if (selected == record) {
        // Shown already: a DVR of it that refused its live video is asked again.
        if (const FavoriteLayout* layout = FindFavoriteLayout(record->favIndex))
            for (CAppDvrSession* session : layout->distinctSessions)
                if (session)
                    session->AskAgainForRefusedLive();
        return;
    }
    if (selected)
        ::SendMessage(view->ViewTarget(), UM_VIEW_SELECT_NODE, WPARAM(selected), selected->IsDvr() ? kDeselectDvr : kDeselectFavorite);
    // The order matters: first the old node is deselected (with the DVR or favourite code), then
    // the owner gets the new record and its layout, then the select message is sent.
    m_owner->SetSelectedNode(record, FindFavoriteLayout(record->favIndex));
    ::SendMessage(view->ViewTarget(), UM_VIEW_SELECT_NODE, WPARAM(record), kSelectFavorite);
    m_tree.viewport()->update();
}

void CFavoriteTreePane::SelectCamera(int dvrIndex, int channel)
{
    const TreeItemData* selected = m_owner ? m_owner->SelectedNode() : nullptr;
    if (!IsFavoriteNode(selected))
        return;
    // Passing -1 as the value returns the favourite's root node itself.
    HTREEITEM favorite = FindNode(selected->favIndex, -1, 0);
    if (!favorite)
        return;
    // GetNextVisibleItem yields the first child only when the favourite is expanded. When it is
    // collapsed, it yields the next root, whose siblings are not cameras, so nothing is selected.
    for (HTREEITEM item = m_tree.GetNextVisibleItem(favorite); item; item = m_tree.GetNextSiblingItem(item)) {
        const TreeItemData* record = Record(item);
        // channel is 0-based; node camera numbers are 1-based.
        if (IsCameraNode(record) && record->index == dvrIndex && record->camera == channel + 1) {
            m_tree.SelectItem(item);
            return;
        }
    }
}

void CFavoriteTreePane::ClearTree()
{
    m_tip.hide();
    // The owner's selection is dropped only if it is a favourite, so a selected DVR stays
    // selected. This happens before the items are deleted so the owner never holds a deleted
    // record.
    if (m_owner && IsFavoriteNode(m_owner->SelectedNode()))
        m_owner->SetSelectedNode(nullptr);
    m_tree.DeleteAllItems();
    FreeFavoriteLayouts(-1);
}

LRESULT CFavoriteTreePane::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_NOTIFY:
        // Balloon-text requests are answered first; a WM_NOTIFY with a null lParam is ignored.
        if (!lParam || AnswerBalloon(lParam))
            return 0;
        return OnTreeNotify(*reinterpret_cast<NotifyHeader*>(lParam));
    case UM_SAVE_TREE_ORDER:
        SaveTreeOrder();
        return 0;
    case UM_FAVTREE_SELECT_CAMERA:
        SelectCamera(int(wParam), int(lParam));
        return 0;
    default:
        return 0;
    }
}

LRESULT CFavoriteTreePane::OnTreeNotify(NotifyHeader& header)
{
    // Notifications from any window other than this tree are ignored.
    if (header.hwndFrom != m_tree.GetSafeHwnd())
        return 0;
    switch (header.code) {
    case NM_DBLCLK:
        SelectFavorite(m_tree.GetSelectedItem());
        return 1;
    case TVN_ITEMEXPANDING: {
        auto& nm = reinterpret_cast<NMTREEVIEW&>(header);
        HTREEITEM item = nm.itemNew.hItem;
        // Only an unloaded root favourite is loaded. Returning 0 lets the expansion go ahead.
        if (IsFavoriteNode(Record(item)) && !m_tree.GetParentItem(item) && !m_tree.GetChildItem(item))
            LoadAndUpdate(item);
        return 0;
    }
    case NM_RCLICK:
        if (HTREEITEM item = ItemUnderPointer())
            OnRightClick(item);
        return 0;
    default:
        return 0;
    }
}

QMenu* CFavoriteTreePane::OnRightClick(HTREEITEM item)
{
    if (!m_tree.IsItem(item))
        return nullptr;
    // Selecting the item first matters: ShowMenu records the selected item, and commands act on
    // it.
    m_tree.SelectItem(item);
    TreeItemData* record = Record(item);
    MainViewState* view = GlobalViewState;
    if (!record)
        return nullptr;
    if (IsCameraNode(record)) {
        // No menu: in Live View, a camera of the shown favourite alone.
        CAppDvrSession* session = record->object;
        const DvrInfoRecord* info = session ? session->GetDvrInfo() : nullptr;
        const int channel = int(record->camera) - 1;
        const bool shownFavorite = m_owner && m_owner->SelectedNode() == Record(m_tree.GetParentItem(item));
        // This branch runs when the function mode is 0, the panel mode is 1, and the camera
        // belongs to the shown favourite.
        if (view && view->m_functionMode == 0 && view->m_panelMode == 1 && shownFavorite) {
            // The E-Map page selects the camera's point.
            if (CEMapViewPanel* page = CTreePanel::EMapPage())
                page->PostMessage(UM_EMAP_SELECT_CAMERA, WPARAM(record->index), LPARAM(record->camera));
            m_tree.viewport()->update();
            return nullptr;
        }
        // This branch runs in panel mode 0. The camera must have a session with DVR info, a
        // channel in 0..15, an order in 0..kPositions-1, and the view-permission bit for its
        // channel.
        if (view && info && view->m_functionMode == 0 && view->m_panelMode == 0 && m_owner &&
            m_owner->SelectedNode() == Record(m_tree.GetParentItem(item)) && channel >= 0 && channel < kMaxChannels &&
            record->order >= 0 && record->order < FavoriteLayout::kPositions &&
            (session->PermittedChannels(kConsumerView) & Bit(channel)))
            view->Navigation().ShowSingleCamera(int(record->order));
        m_tree.viewport()->update();
        return nullptr;
    }
    if (!IsFavoriteNode(record))
        return nullptr;

    QMenu* menu = NewMenu();
    auto add = [menu](UINT id, const char* text) { return AddCommand(menu, id, text); };
    QAction* select = add(kCmdSelectFavorite, "Select Favorite");
    menu->addSeparator();
    QAction* first = add(kCmdMoveFirst, "Move First");
    QAction* up = add(kCmdMoveUp, "Move Up");
    QAction* down = add(kCmdMoveDown, "Move Down");
    QAction* last = add(kCmdMoveLast, "Move Last");
    TranslateMenu(int(kMenu), menu);

    // A map link is neither selected nor moved: it stands for a map, not a
    // favourite of the user.
    const bool link = m_tree.GetParentItem(item) != nullptr;
    // First and Up need a previous sibling; Down and Last need a next one.
    const bool hasPrev = !link && m_tree.GetPrevSiblingItem(item) != nullptr;
    const bool hasNext = !link && m_tree.GetNextSiblingItem(item) != nullptr;
    // Select is disabled for the favourite that is already shown.
    select->setEnabled(!link && !(m_owner && m_owner->SelectedNode() == record));
    first->setEnabled(hasPrev);
    up->setEnabled(hasPrev);
    down->setEnabled(hasNext);
    last->setEnabled(hasNext);
    ShowMenu(menu);
    // The menu deletes itself on close, because NewMenu sets WA_DeleteOnClose.
    return menu;
}

void CFavoriteTreePane::OnCommand(UINT id)
{
    switch (id) {
    case kCmdSelectFavorite:
        SelectFavorite(m_tree.GetSelectedItem());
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

// The node is copied to its new place and the original is deleted. The owner's selection is
// pointed at the copied record before the old one goes.
HTREEITEM CFavoriteTreePane::MoveFavoriteNode(HTREEITEM item, HTREEITEM after)
{
    TreeItemData* old = Record(item);
    HTREEITEM moved = m_tree.InsertItem(m_tree.GetItemText(item), TVI_ROOT, after);
    auto* copy = new TreeItemData(*old);
    if (m_owner && m_owner->SelectedNode() == old)
        m_owner->SetSelectedNode(copy, FindFavoriteLayout(copy->favIndex));
    // The old record's index is set to -1 so that index lookups skip it until it is deleted.
    old->favIndex = -1;
    m_tree.SetNodeImage(moved, copy);
    for (HTREEITEM child = m_tree.GetChildItem(item); child; child = m_tree.GetNextSiblingItem(child)) {
        const TreeItemData* record = Record(child);
        HTREEITEM again = m_tree.InsertItem(m_tree.GetItemText(child), moved, TVI_LAST);
        // Children are copied in order, each with its own copy of its record.
        m_tree.SetNodeImage(again, record ? new TreeItemData(*record) : nullptr);
    }
    // A favourite that was never loaded keeps its expand button, so it can still load on demand.
    if (!m_tree.GetChildItem(moved))
        m_tree.SetItemHasChildren(moved, true);
    m_tree.DeleteItem(item);
    return moved;
}

void CFavoriteTreePane::Move(UINT command)
{
    HTREEITEM item = m_tree.GetSelectedItem();
    if (!IsFavoriteNode(Record(item)) || m_tree.GetParentItem(item))
        return;
    HTREEITEM after = MoveTarget(item, command);
    // A null target means the node cannot move any further that way.
    if (!after)
        return;
    HTREEITEM moved = MoveFavoriteNode(item, after);
    m_tree.SelectItem(moved);
    m_tree.viewport()->update();
    // The order is saved through a posted message, so it is written after the current handling
    // finishes.
    PostMessage(UM_SAVE_TREE_ORDER, 0, 0);
}

void CFavoriteTreePane::SaveTreeOrder()
{
    const int user = GlobalViewState ? GlobalViewState->m_userIndex : -1;
    if (user < 0)
        return;
    int order = 0;
    // order counts every root item. Three roots get FAV_ORDER 0, 1 and 2; a favourite with no
    // matching row is skipped but still uses up its number.
    for (HTREEITEM item = m_tree.GetRootItem(); item; item = m_tree.GetNextSiblingItem(item), ++order) {
        const TreeItemData* record = Record(item);
        if (!IsFavoriteNode(record))
            continue;
        CUserFavTable table;
        LONG rows = 0;
        if (SUCCEEDED(table.Open(user, QStringLiteral("SELECT * FROM %1 WHERE FAV_INDEX = ?").arg(UserFavTableName(user)), false,
                                 DbParams{int(record->favIndex)})) &&
            SUCCEEDED(table.CountSelected(rows)) && rows > 0) {
            table.m_FavOrder = order;
            table.SetData();
        }
    }
}

QString CFavoriteTreePane::BalloonText(HTREEITEM item, UINT* bitmap) const
{
    // The bitmap is cleared first; it is set only when a camera with a session and DVR info gives
    // some text.
    if (bitmap)
        *bitmap = 0;
    const TreeItemData* record = Record(item);
    if (!IsCameraNode(record) || !record->object || !record->object->GetDvrInfo())
        return QString();
    const QString text = CameraBalloonText(record->object, int(record->camera) - 1);
    if (bitmap && !text.isEmpty())
        *bitmap = kCameraBitmap;
    return text;
}
