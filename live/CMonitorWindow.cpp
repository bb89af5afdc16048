// The event window and the rotation screens: 25 panes on a grid over one
// monitor, lent channels through the window's consumer (its kind).
#include "live/CMonitorWindow.h"

#include "live/CFullScreenBar.h"
#include "live/CKUVView.h"
#include "services/CAppDvrSession.h"
#include "services/LiveLog.h"
#include "services/MonitorTable.h"
#include "services/SessionEntry.h"
#include "services/ViewGlobals.h"
#include "services/ViewMessages.h"

#include "controls/ControlWindows.h"
#include "controls/TreeItemData.h"
#include "panels/CDvrTreePane.h"
#include "panels/CFavoriteTreePane.h"
#include "panels/CTreePanel.h"
#include "platform/CLock.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <bit>

namespace {

// Byte of the image options: leave out cameras without a video signal.
constexpr int kSkipVideoLossOption = 2;
// The first byte of an event text about one camera (its channel follows).
constexpr BYTE kOneCameraEvent = 33;

// The screen of monitor table entry index: the one of that device name,
// else the one of that rectangle; null for none.
QScreen* ScreenOfMonitor(int index)
{
    // An index outside the table gives null, so Create leaves the window on whatever screen Qt
    // chose and only setGeometry places it.
    if (index < 0 || index >= MonitorTable.count)
        return nullptr;
    const QList<QScreen*> screens = QGuiApplication::screens();
    // A name match wins; an entry with an empty device name never matches by name and falls
    // through to the rectangle pass, which needs the screen's geometry to equal the table
    // rectangle exactly.
    for (QScreen* screen : screens)
        if (!MonitorTable.deviceNames[std::size_t(index)].isEmpty() && screen->name() == MonitorTable.deviceNames[std::size_t(index)])
            return screen;
    for (QScreen* screen : screens)
        if (screen->geometry() == MonitorTable.rects[std::size_t(index)])
            return screen;
    return nullptr;
}

}  // namespace

CMonitorWindow::CMonitorWindow(CKUVView* view, int monitorIndex, bool eventWindow, int rotationIndex,
                               int screen, bool noStart)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      m_view(view),
      m_monitorIndex(monitorIndex),
      m_eventWindow(eventWindow),
      m_rotationIndex(rotationIndex),
      m_kind(eventWindow ? kEventKind : kConsumerRotation + (screen < 0 || screen > 2 ? 0 : screen)),
      m_noStart(noStart),
      m_manualClock(s_manualClockForNew)
{
    // Filled here so that Create's rectangle lookup and ScreenOfMonitor find entries.
    if (MonitorTable.count <= 0)
        FillMonitorTable();
    // A window the view did not destroy (the view went first) lets go of
    // everything and goes too: nothing of it reaches a view that is gone.
    if (view)
        connect(view, &QObject::destroyed, this, [this] {
            // Cleared first so that DestroyWindow's ReleasePanes skips the view's session list and
            // PostClose posts nothing.
            m_view = nullptr;
            DestroyWindow();
            // Deleted later, not inside the destroyed signal that is still being delivered.
            deleteLater();
        });
    setWindowTitle(QStringLiteral("Monitor"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CMonitorWindow::~CMonitorWindow()
{
    DestroyWindow();
}

void CMonitorWindow::Create()
{
    // Create runs once; a second call does nothing.
    if (m_created)
        return;
    m_created = true;
    // Zeroed before the panes take a pointer to it; LayoutPanes fills its size fields later, so
    // every pane sees the same header.
    m_header = BITMAPINFOHEADER{};
    for (int i = 0; i < kPaneCount; ++i)
        m_panes[i].Create(UINT(i), this, &m_header);

    // The monitor's rectangle; a monitor no longer in the table gives the
    // primary screen.
    if (m_monitorIndex >= 0 && m_monitorIndex < MonitorTable.count) {
        m_monitorRect = MonitorTable.rects[std::size_t(m_monitorIndex)];
    } else {
        const QScreen* primary = QGuiApplication::primaryScreen();
        m_monitorRect = primary ? primary->geometry() : QRect(0, 0, 1024, 768);
        qCWarning(lcLive, "monitor %d is not in the monitor table: the window covers the primary screen", m_monitorIndex);
    }
    // Forces the native window so that windowHandle() is non-null and the window can be moved to
    // its screen before its geometry is set.
    winId();
    if (QScreen* screen = ScreenOfMonitor(m_monitorIndex); screen && windowHandle())
        windowHandle()->setScreen(screen);
    setGeometry(m_monitorRect);

    // Nothing shown yet and no event: the bar's first point may show at once.
    m_shownMask = 0;
    // No event slot is in use yet, so the event window's first ShowEvent starts the timer.
    m_slots.Reset();
    if (!m_eventWindow) {
        m_bar = new CFullScreenBar(this);
        m_bar->Create();
        if (m_rotationIndex >= 0)
            m_bar->LoadRotationPoints(m_rotationIndex, m_noStart);
        m_bar->show();
        // The bar is part of the window from the start on a rotation screen; the event window has
        // no bar.
        m_bar->Slide(true);
    }
    show();
}

void CMonitorWindow::DestroyWindow()
{
    // Runs at most once per Create, so the destructor's call after the view's call does nothing.
    if (!m_created)
        return;
    m_created = false;
    // The timer stops before the panes are released, so no tick acts on them afterwards.
    KillTimer(kEventTimer);
    m_eventTimerRunning = false;
    // Places are kept: the window is only hidden, not laid out again.
    ReleasePanes(true);
    delete m_bar;
    m_bar = nullptr;
    hide();
}

void CMonitorWindow::SetShown(DWORD mask, int count)
{
    m_shownMask = mask;
    m_shownCount = count;
    m_gridSize = MonitorGrid::SizeForCount(count);
}

void CMonitorWindow::LayoutPanes()
{
    m_grid = MonitorGrid::Compute(m_monitorRect.size(), m_gridSize);
    {
        // The header is shared by all panes, so it changes only under the pane lock; with 4 bytes
        // a pixel, a 320 x 240 cell gives biSizeImage 307200.
        CAutoLock lock(CVideoPane::PaneLock());
        m_header.biWidth = m_grid.cellWidth;
        m_header.biHeight = m_grid.cellHeight;
        m_header.biSizeImage = DWORD(m_grid.cellWidth * m_grid.cellHeight * 4);
    }
    int k = 0;
    for (int i = 0; i < kPaneCount; ++i) {
        // Shown panes take the grid's cells in pane order; the rest, and any shown pane past n*n
        // cells, get an empty place. With mask 0b1011 on a 2 x 2 grid, panes 0, 1 and 3 take cells
        // 0, 1 and 2, and pane 2 gets none.
        if ((m_shownMask & (1u << i)) && k < m_grid.n * m_grid.n) {
            const QRect& r = m_grid.cells[std::size_t(k++)];
            m_panes[i].Place(r.left(), r.top(), r.right(), r.bottom());
        } else {
            m_panes[i].Place(0, 0, 0, 0);
        }
    }
}

void CMonitorWindow::ReleasePanes(bool keepPlaces)
{
    // The distinct sessions are gathered before SetSource drops each pane's session, and each is
    // cleared only once.
    std::vector<CDvrSession*> sessions;
    for (CVideoPane& pane : m_panes) {
        CDvrSession* session = pane.GetSession();
        if (session && std::find(sessions.begin(), sessions.end(), session) == sessions.end())
            sessions.push_back(session);
        pane.SetSource(nullptr, 0, CVideoPane::kLiveBank, false, kBackground);
    }
    // Only sessions the view still has: a pane never outlives its session's
    // consumer table.
    if (m_view) {
        for (SessionEntry* entry : m_view->m_sessions) {
            CAppDvrSession* session = entry ? entry->session.get() : nullptr;
            // Only sessions still in the view's list are told to clear all 16 channels (0xFFFF) of
            // this window's consumer.
            if (session && std::find(sessions.begin(), sessions.end(), static_cast<CDvrSession*>(session)) != sessions.end())
                session->ClearConsumerChannels(m_kind, 0xFFFF);
        }
    }
    // Without kept places every pane is emptied and the cameras sent by the E-Map page are
    // forgotten too.
    if (!keepPlaces) {
        for (CVideoPane& pane : m_panes)
            pane.Place(0, 0, 0, 0);
        // The cameras the E-Map page sent are no longer on screen.
        m_favoriteLayout = FavoriteLayout{};
    }
}

void CMonitorWindow::ShowReturnedDvr(int dvrIndex)
{
    if (m_eventWindow) {
        const int current = m_slots.Current();
        // The current event is shown again only when it is live and its session belongs to the
        // returned DVR.
        if (current >= 0 && m_slots.Slot(current).IsLive() && m_slots.Slot(current).session &&
            m_slots.Slot(current).session->GetDvrIndex() == dvrIndex)
            ShowSlot(current);
        return;
    }
    if (!m_bar)
        return;
    // A selected rotation point belongs to the bar, so the bar shows it again.
    if (m_bar->Selection() >= 0) {
        m_bar->ShowPointAgainFor(dvrIndex);
        return;
    }
    // No point selected: the screen shows what the E-Map page sent.
    TreeItemData node;
    node.kind = NODE_FAVORITE;
    node.favIndex = m_favoriteLayout.index;
    for (int d = 0; d < m_favoriteLayout.sessionCount && d < FavoriteLayout::kPositions; ++d) {
        CAppDvrSession* session = m_favoriteLayout.distinctSessions[d];
        // Only distinct sessions of the returned DVR that still have cameras in the layout borrow
        // their channels again; each one's consumer mask becomes what it was assigned.
        if (!session || session->GetDvrIndex() != dvrIndex || !m_favoriteLayout.distinctMasks[d])
            continue;
        const DWORD assigned = session->SetConsumerChannels(&node, m_kind, &m_favoriteLayout);
        session->SetConsumerMask(m_kind, assigned);
    }
}

void CMonitorWindow::ForgetSession(const CDvrSession* session)
{
    if (!session)
        return;
    // Panes, event slots, the E-Map layout and the bar each drop the session, so nothing is left
    // pointing at it.
    for (CVideoPane& pane : m_panes)
        if (pane.GetSession() == session)
            pane.SetSource(nullptr, 0, CVideoPane::kLiveBank, false, kBackground);
    for (int i = 0; i < EventSlotScheduler::kSlots; ++i)
        if (static_cast<const CDvrSession*>(m_slots.Slot(i).session) == session)
            m_slots.Clear(i);
    m_favoriteLayout.Forget(session);
    if (m_bar)
        m_bar->ForgetSession(session);
}

TreeItemData* CMonitorWindow::DvrNode(int dvrIndex) const
{
    // No view, no tree panel, no DVR pane or no node for that index all give null.
    CDvrTreePane* dvrs = (m_view && m_view->m_treePanel) ? m_view->m_treePanel->DvrPane() : nullptr;
    HTREEITEM item = dvrs ? dvrs->FindDvrNode(dvrIndex) : nullptr;
    return item ? dvrs->Tree().GetNodeRecord(item) : nullptr;
}

int CMonitorWindow::ChannelCount(CDvrSession* session)
{
    auto* app = static_cast<CAppDvrSession*>(session);
    const int count = app ? app->GetCameraCount() : 0;
    // A null session gives 0; a count above kChannels is cut down to it.
    return std::clamp(count, 0, ChannelConsumer::kChannels);
}

DWORD CMonitorWindow::ShowableCameras(CDvrSession* session, bool skipVideoLoss)
{
    const DvrInfoRecord* info = session ? session->GetDvrInfo() : nullptr;
    if (!info)
        return 0;
    // Installed and permitted cameras; with the option on, only those that still have a video
    // signal.
    DWORD cameras = DWORD(info->installedMask & info->permittedMask);
    if (skipVideoLoss && ImageOptions[kSkipVideoLossOption])
        cameras &= info->signalMask;
    return cameras;
}

// ---------------------------------------------------------------- events

void CMonitorWindow::StartEventTimer()
{
    // Set even with the manual clock, so that IsEventTimerRunning reports the turns while a test
    // drives OnEventTimer itself.
    m_eventTimerRunning = true;
    if (!m_manualClock)
        SetTimer(kEventTimer, kEventTimerMs);
}

void CMonitorWindow::ShowEvent(SessionEntry* entry, const char* eventText, int seconds)
{
    if (!m_eventWindow || !entry || !entry->session || !eventText)
        return;
    CAppDvrSession* session = entry->session.get();
    // The timer starts with the first event while no slot is current, before any check below can
    // drop the event.
    if (m_slots.Current() < 0)
        StartEventTimer();

    TreeItemData* node = DvrNode(entry->dvrIndex);
    const DvrInfoRecord* info = session->GetDvrInfo();
    if (!node || !info)
        return;

    const int channels = ChannelCount(session);
    // At most 16 channels, so the shift stays within 32 bits: 4 channels give 0xF, 0 channels give
    // 0.
    const DWORD channelMask = (1u << channels) - 1;
    const DWORD available = DWORD(info->installedMask & info->permittedMask);
    FavoriteLayout layout;
    DWORD mask = 0;
    if (BYTE(eventText[0]) == kOneCameraEvent) {
        // The channel byte comes from the DVR: checked before any shift.
        const int c = BYTE(eventText[1]);
        // Channel byte 5 on a 4-channel DVR fails here, is logged as camera 6 and is not shown.
        if (c >= ChannelConsumer::kChannels || c >= channels) {
            qCWarning(lcLive, "an event names camera %d, which DVR %d does not have: not shown", c + 1, entry->dvrIndex);
            return;
        }
        layout.panes[c] = &m_panes[c];
        // A camera that is not installed or not permitted leaves the mask empty, and the event is
        // dropped below.
        mask = (available & (1u << c)) ? (1u << c) : 0;
    } else {
        // Any other event text shows every available camera of the DVR, panes 0 to channels-1.
        mask = available;
        for (int c = 0; c < channels; ++c)
            layout.panes[c] = &m_panes[c];
    }
    // Nothing to show: no slot is taken and no channel is borrowed.
    if (!mask)
        return;

    // A slot already showing this session with this mask is reused without borrowing the channels
    // again; otherwise the channels are borrowed and the scheduler picks a slot.
    int slot = m_slots.FindLive(session, mask);
    if (slot < 0) {
        const DWORD assigned = session->SetConsumerChannels(node, m_kind, &layout);
        session->PushChannelMasks(m_kind);
        session->SetConsumerMask(m_kind, assigned);
        slot = m_slots.ChooseSlot();
    }
    // Only cameras within the DVR's channels count: mask 0b10110 on 4 channels counts
    // popcount(0b0110) = 2.
    SetShown(mask, std::popcount(mask & channelMask));
    LayoutPanes();

    EventSlot& s = m_slots.Slot(slot);
    s.session = session;
    s.mask = mask;
    s.layout = layout;
    s.seconds = seconds;
    m_slots.SetCurrent(slot);
    m_slots.ResetTickCount();
    // ShowSlot checks the session again and may still clear the new slot.
    ShowSlot(slot);
}

bool CMonitorWindow::ShowSlot(int i)
{
    EventSlot& s = m_slots.Slot(i);
    CAppDvrSession* session = s.session;
    const bool known = session && m_view &&
                       std::any_of(m_view->m_sessions.begin(), m_view->m_sessions.end(),
                                   [session](const SessionEntry* e) { return e && e->session.get() == session; });
    // A slot whose session has left the view or lost its information is cleared and shows nothing.
    if (!known || !session->GetDvrInfo()) {
        m_slots.Clear(i);
        return false;
    }
    const int channels = ChannelCount(session);
    const DWORD channelMask = (1u << channels) - 1;
    // Cameras that lost video since the event drop out here.
    const DWORD mask = s.mask & ShowableCameras(session, true);
    for (int c = 0; c < channels; ++c)
        s.layout.panes[c] = &m_panes[c];
    TreeItemData node;
    node.kind = NODE_DVR;
    node.index = session->GetDvrIndex();
    node.object = session;
    session->SetConsumerChannels(&node, m_kind, &s.layout);
    // No camera left to show: the slot is cleared and the panes keep their previous layout.
    if (!(mask & channelMask)) {
        m_slots.Clear(i);
        return false;
    }
    SetShown(mask, std::popcount(mask & channelMask));
    LayoutPanes();
    session->PushChannelMasks(m_kind);
    session->SetConsumerMask(m_kind, mask);
    m_slots.SetCurrent(i);
    return true;
}

void CMonitorWindow::OnEventTimer()
{
    const EventSlotScheduler::Tick tick = m_slots.OnSecond();
    // The panes are released before a close is posted or another slot is shown.
    if (tick.releasePanes)
        ReleasePanes(false);
    if (tick.action == EventSlotScheduler::Tick::kClose)
        PostClose();
    else if (tick.action == EventSlotScheduler::Tick::kShow)
        ShowSlot(tick.slot);
}

void CMonitorWindow::PostClose()
{
    // The view closes the window on this message; with no view, nothing is posted.
    if (m_view)
        m_view->PostMessage(UM_MONITOR_CLOSED, WPARAM(m_kind), 0);
}

// ------------------------------------------------------- rotation screens

void CMonitorWindow::SetRotation(int rotationIndex)
{
    // The index is kept even without a bar; the bar reloads its points and may start at once
    // (noStart false).
    m_rotationIndex = rotationIndex;
    if (m_bar)
        m_bar->LoadRotationPoints(rotationIndex, false);
}

void CMonitorWindow::StopRotation()
{
    // Only a rotation screen has a bar, so this does nothing on the event window.
    if (!m_bar)
        return;
    ReleasePanes(true);
    m_bar->StopCountdown();
}

void CMonitorWindow::ShowFavouriteCameras(int favoriteIndex, DWORD paneMask)
{
    CFavoriteTreePane* favorites = (m_view && m_view->m_treePanel) ? m_view->m_treePanel->FavoritePane() : nullptr;
    HTREEITEM item = favorites ? favorites->FindNode(favoriteIndex, -1, 0) : nullptr;
    TreeItemData* node = item ? favorites->Tree().GetNodeRecord(item) : nullptr;
    const FavoriteLayout* source = favorites ? favorites->FindFavoriteLayout(favoriteIndex) : nullptr;
    // A favourite without a node or a layout leaves the screen unchanged.
    if (!node || !source)
        return;
    FavoriteLayout layout;
    layout.index = source->index;
    DWORD shown = 0;
    int count = 0;
    for (int j = 0; j < FavoriteLayout::kPositions; ++j) {
        CAppDvrSession* session = source->sessions[j];
        const int c = source->channels[j];
        // Position j uses pane j and is shown only when paneMask has it, its session is logged in
        // and its channel is in range.
        if (!(paneMask & (1u << j)) || !session || !(session->GetStateFlags() & DSF_LOGGED_IN) || c < 0 || c >= ChannelConsumer::kChannels)
            continue;
        layout.sessions[j] = session;
        layout.channels[j] = c;
        layout.panes[j] = &m_panes[j];
        shown |= 1u << j;
        ++count;
        // Each distinct session collects the channels it must lend: positions 0 and 3 on one
        // session with channels 2 and 5 give that session the mask 0b100100.
        int d = layout.DistinctIndexOf(session);
        if (d < 0 && layout.sessionCount < FavoriteLayout::kPositions) {
            d = layout.sessionCount++;
            layout.distinctSessions[d] = session;
        }
        if (d >= 0)
            layout.distinctMasks[d] |= 1u << c;
    }
    // Stored before the channels are borrowed, because the sessions are given a pointer to this
    // member, which ShowReturnedDvr later passes again.
    m_favoriteLayout = layout;
    SetShown(shown, count);
    LayoutPanes();
    for (int d = 0; d < m_favoriteLayout.sessionCount; ++d) {
        CAppDvrSession* session = m_favoriteLayout.distinctSessions[d];
        if (!session || !m_favoriteLayout.distinctMasks[d])
            continue;
        const DWORD assigned = session->SetConsumerChannels(node, m_kind, &m_favoriteLayout);
        session->SetConsumerMask(m_kind, assigned);
    }
}

// ---------------------------------------------------------------- messages

LRESULT CMonitorWindow::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    switch (msg) {
    case WM_TIMER:
        // Only the event timer's ticks act here; any other timer id is ignored.
        if (UINT(wParam) == kEventTimer)
            OnEventTimer();
        return 0;
    case UM_VIEW_SELECT_NODE:
        // The panes are laid out again with the mask already shown.
        LayoutPanes();
        return 0;
    default:
        return 0;
    }
}

void CMonitorWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The whole window is filled on each paint, matching WA_OpaquePaintEvent.
    painter.fillRect(rect(), ColorFromRef(kBackground));
}

void CMonitorWindow::closeEvent(QCloseEvent* event)
{
    // The operator closes the window only through the view (its bar). A
    // close the program asks for (it is ending) hides it, so that no screen
    // keeps the program running; the view still owns it.
    if (event->spontaneous())
        event->ignore();
    else
        event->accept();
}

void CMonitorWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The bar is shown again whenever the window is shown.
    if (m_bar)
        m_bar->show();
}

void CMonitorWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
}

bool CMonitorWindow::SwallowsKey(int qtKey)
{
    return qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter || qtKey == Qt::Key_Alt || qtKey == Qt::Key_Escape;
}

void CMonitorWindow::keyPressEvent(QKeyEvent* event)
{
    // These keys are accepted here, so they never reach the parent widget's key handling.
    if (SwallowsKey(event->key()))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}
