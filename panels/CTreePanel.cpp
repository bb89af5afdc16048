/*
 * Routes what the application's DVR sessions report, posted as messages, into the two tree panes,
 * the E-Map page and the view's navigation. OnMessage unpacks each message into OnDvrEvent,
 * OnConnectionLost or OnDvrStatusChanged, or hands loader results to a pane. Those handlers look
 * the session up by id in GlobalViewState and act on the nodes found by the DVR index of its
 * entry. The panel owns both panes and the selected-node pointer. SetSelectedNode passes that
 * pointer on to the view's navigation, and OnDvrStatusChanged reads it to decide whether the live
 * target must be reopened.
 */
#include "panels/CTreePanel.h"

#include "panels/CDvrTreePane.h"
#include "panels/CEMapViewPanel.h"
#include "panels/CFavoriteTreePane.h"

#include "db/DbTables.h"
#include "services/CAppDvrSession.h"
#include "services/CFavoriteLoader.h"
#include "services/MainViewState.h"
#include "services/FavoriteLayout.h"
#include "services/LiveLog.h"
#include "services/SessionEntry.h"
#include "services/ViewGlobals.h"
#include "services/ViewMessages.h"
#include "platform/CodePage.h"

#include <QKeyEvent>

namespace {

constexpr int kSelectDvr = 16;
constexpr int kSelectFavorite = 48;
constexpr int kMaxChannels = 16;
// Event kinds by the first byte of a DVR's event text.
constexpr char kMotionEvent = '!';
constexpr char kSensorEvent = '"';
constexpr char kOtherEvent = '#';
constexpr int kVideoLossKind = 1;

// Shifting a DWORD by 32 or more, or by a negative count, is undefined, so any bit outside 0-31
// reads as an empty mask instead.
DWORD Bit(int n)
{
    return n >= 0 && n < 32 ? DWORD(1) << n : 0;
}

}  // namespace

// Both panes are stacked at the same geometry, and ShowPane alone decides which one is seen.
CTreePanel::CTreePanel(QWidget* view) : QWidget(view)
{
    setObjectName(QStringLiteral("TreePanel"));
    setAttribute(Qt::WA_NoMousePropagation);
    m_dvrPane = new CDvrTreePane(this, this);
    m_favoritePane = new CFavoriteTreePane(this, this);
    // Two pixels larger than the panel on every side: the borders fall outside.
    for (QWidget* pane : {static_cast<QWidget*>(m_dvrPane), static_cast<QWidget*>(m_favoritePane)})
        pane->setGeometry(-2, -2, 224, 385);
    ShowPane(kDvrPane);
}

CTreePanel::~CTreePanel()
{
    // The view may be going too: it is not told.
    m_selected = nullptr;
    // Each pane is deleted before QWidget's destructor runs; deleting a child takes it out of the
    // panel's children, so it is not deleted a second time.
    delete m_dvrPane;
    m_dvrPane = nullptr;
    delete m_favoritePane;
    m_favoritePane = nullptr;
}

void CTreePanel::ShowPane(Pane pane)
{
    m_dvrPane->setVisible(pane == kDvrPane);
    m_favoritePane->setVisible(pane == kFavoritePane);
}

void CTreePanel::SetSelectedNode(TreeItemData* node, FavoriteLayout* layout, bool chosen)
{
    m_selected = node;
    // The operator chose what is shown now: no DVR takes the screen by
    // itself when it logs in again.
    if (node && chosen && GlobalViewState)
        for (SessionEntry* entry : GlobalViewState->m_sessions)
            if (entry && entry->session)
                entry->session->m_rememberedTarget = false;
    // The navigation gets the node even when it is null, so clearing the selection also clears the
    // view's current node.
    if (GlobalViewState)
        GlobalViewState->Navigation().SetCurrentNode(node, layout);
}

void CTreePanel::keyPressEvent(QKeyEvent* event)
{
    // Neither Escape nor Enter closes the panel.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Accepting the event stops it from going on to the parent, which would otherwise receive
        // these keys.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

LRESULT CTreePanel::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Every message, handled or not, answers 0.
    switch (msg) {
    case UM_DVR_EVENT:
        OnDvrEvent(int(wParam), reinterpret_cast<const char*>(lParam));
        return 0;
    case UM_DVR_CONNECTION_LOST:
        OnConnectionLost(int(wParam));
        return 0;
    case UM_DVR_STATUS_CHANGED:
        OnDvrStatusChanged(int(wParam), int(lParam));
        return 0;
    case UM_TREE_ADD_FAVORITES:
        // The loader posts from its thread; the nodes are made here.
        m_favoritePane->AddUserFavorites(int(wParam));
        return 0;
    case UM_TREE_ADD_DVR_NODE:
        m_dvrPane->AddDvrNode(int(wParam));
        return 0;
    default:
        return 0;
    }
}

bool CTreePanel::IsLiveTargetSession(const CAppDvrSession* session)
{
    // Only the first target list is searched, and at most its first 25 ids even when count is
    // larger; a null session is never a target.
    const TargetSessionList& list = TargetSessionLists[0];
    for (int i = 0; session && i < list.count && i < 25; ++i)
        if (list.ids[i] == session->GetId())
            return true;
    return false;
}

DWORD CTreePanel::MotionCameraState(int c, WORD installed, WORD permitted, WORD cameraStatus, WORD recording)
{
    // For example, channel 16 gives 0 without calling the favourite tree's rule.
    if (c < 0 || c >= kMaxChannels)
        return 0;
    // The favourite tree's rule without the live mask, with motion.
    return CFavoriteTreePane::CameraState(c, installed, permitted, 0, cameraStatus, recording, 0xFFFF);
}

void CTreePanel::OnDvrEvent(int sessionId, const char* text)
{
    SessionEntry* entry = GlobalViewState ? GlobalViewState->FindSessionById(sessionId) : nullptr;
    CAppDvrSession* session = entry ? entry->session.get() : nullptr;
    const DvrInfoRecord* info = session ? session->GetDvrInfo() : nullptr;
    if (!info || !text || text[0] == 0)
        return;
    // The byte after the kind is the event's value: a channel for motion, a sensor number for a
    // sensor event, and a kind in its low four bits otherwise.
    const BYTE value = BYTE(text[1]);
    switch (text[0]) {
    case kMotionEvent: {
        // A channel the DVR cannot have names no camera: nothing to mark.
        const int channel = value;
        if (channel >= kMaxChannels)
            return;
        const DvrStatusRecord& status = session->m_configCopy.status;
        const DWORD state =
            MotionCameraState(channel, info->installedMask, info->permittedMask, status.cameraStatus, status.recordVideo);
        m_dvrPane->SetCameraState(entry->dvrIndex, channel, state);
        m_favoritePane->SetCameraState(entry->dvrIndex, channel, state);
        if (CEMapViewPanel* page = EMapPage())
            page->BlinkCameraPoints(entry->dvrIndex, channel);
        // When the camera's status bit is clear, the session is asked to refresh; for example,
        // channel 3 with cameraStatus 0x0007 tests 0x0008, finds it clear and posts the refresh.
        if (!(status.cameraStatus & Bit(channel)))
            session->PostMessage(UM_SESSION_REFRESH, 0, 0);
        return;
    }
    case kSensorEvent:
        if (CEMapViewPanel* page = EMapPage())
            page->SendMessage(UM_EMAP_BLINK, WPARAM(entry->dvrIndex), LPARAM(value));
        return;
    case kOtherEvent:
        // Only the low four bits pick the kind, so values 0x11 and 0x21 both equal 1 and both
        // trigger a refresh.
        if ((value & 0x0F) == kVideoLossKind)
            session->PostMessage(UM_SESSION_REFRESH, 0, 0);
        return;
    default:
        return;
    }
}

void CTreePanel::OnConnectionLost(int sessionId)
{
    SessionEntry* entry = GlobalViewState ? GlobalViewState->FindSessionById(sessionId) : nullptr;
    // Only the DVR tree's connection state is set here; the favourite tree is left as it was.
    if (entry)
        m_dvrPane->SetConnectionState(entry->dvrIndex, DVR_STATE_FAILED);
}

void CTreePanel::OnDvrStatusChanged(int sessionId, int dvrIndex)
{
    MainViewState* view = GlobalViewState;
    SessionEntry* entry = view ? view->FindSessionById(sessionId) : nullptr;
    CAppDvrSession* session = entry ? entry->session.get() : nullptr;
    if (!session)
        return;
    CDvrTreeCtrl& tree = m_dvrPane->Tree();
    HTREEITEM item = m_dvrPane->FindDvrNode(dvrIndex);
    TreeItemData* record = item ? tree.GetNodeRecord(item) : nullptr;
    // A node that is missing or not logged in is left unchanged, and nothing after this point runs
    // for it.
    if (!record || !(record->State() & DVR_STATE_LOGGED_IN))
        return;
    const DvrInfoRecord* info = session->GetDvrInfo();
    if (!info)
        return;

    // Camera titles: into the camera nodes and the DVR's camera table.
    CCameraTable table;
    // The camera table is opened by the session's MAC text; when opening fails, the titles are
    // skipped but the node text and states below are still updated.
    if (SUCCEEDED(table.Open(session->GetMacText()))) {
        LONG rows = 0;
        table.CountSelected(rows);
        for (LONG row = 0; row < rows; ++row) {
            // The first row is read without moving, and each later row takes one MoveNext; any
            // result other than S_OK ends the loop early.
            if (row > 0 && table.MoveNext() != S_OK)
                break;
            // INDEX counts cameras from 1; a row outside the DVR's channels
            // names no title.
            const int channel = table.m_Index - 1;
            if (channel < 0 || channel >= kMaxChannels)
                continue;
            // Titles come from the configuration copy once a whole block is valid, and otherwise
            // from the information record, the same choice the camera balloon text makes.
            const char* title = session->m_configPartsValid ? session->m_configCopy.CameraTitle(channel) : info->titles[channel];
            HTREEITEM camera = m_dvrPane->FindCameraNode(dvrIndex, channel, false);
            // A row whose camera has no node in the tree is skipped, so its name in the table is
            // not rewritten either.
            if (!camera)
                continue;
            const QString text = FromCodePage(title, 16);
            tree.SetItemText(camera, text);
            SetFieldText(table.m_CameraName, text);
            table.SetData();
        }
    }

    tree.SetItemText(item, QStringLiteral("%1 (%2)").arg(session->m_name, FromCodePage(info->name, 16)));
    m_dvrPane->UpdateCameraStates(dvrIndex);
    m_favoritePane->UpdateCameraStates(dvrIndex, true);
    tree.viewport()->update();

    // Rights and reopening concern only a selected node; with nothing selected, the E-Map
    // availability is not refreshed either.
    if (!m_selected)
        return;
    if (m_selected == record)
        view->Navigation().UpdateRemoteRights();
    // Reopening happens only in function mode 0, and only for a session that the live target lends
    // channels from.
    if (view->m_functionMode != 0)
        return;
    if (!IsLiveTargetSession(session))
        return;
    const DWORD available = session->PermittedChannels(kConsumerView);
    if (m_selected->IsDvr()) {
        // A DVR node is reopened whenever the session's viewable mask differs from the one the
        // view last used; returning here also skips the E-Map refresh.
        if (available != view->m_availableMask) {
            view->Navigation().OpenLiveTarget(m_selected, kSelectDvr, true);
            return;
        }
    } else if (m_selected->IsFavorite()) {
        // Reopened when a channel it streams from this DVR is no longer available.
        const FavoriteLayout* layout = m_favoritePane->FindFavoriteLayout(m_selected->favIndex);
        const int at = layout ? layout->DistinctIndexOf(session) : -1;
        // The high 16 bits of the first mask word are taken as the session's open channels; for
        // example, open 0x0005 with available 0x0001 leaves 0x0004, so the favourite is reopened,
        // while a favourite without this session (at -1) never is.
        const DWORD open = session->GetChannelMasks(0) >> 16;
        if (at >= 0 && (open & ~available))
            view->Navigation().OpenLiveTarget(m_selected, kSelectFavorite, true);
    }
    // This is reached for a favourite whether or not it was reopened, and for a DVR node only when
    // its mask had not changed.
    if (CEMapViewPanel* page = EMapPage())
        page->RefreshAvailability();
}

CEMapViewPanel* CTreePanel::EMapPage()
{
    // The cast gives null when the navigation's page is something other than the E-Map page.
    return GlobalViewState ? dynamic_cast<CEMapViewPanel*>(GlobalViewState->Navigation().EMapPage()) : nullptr;
}
