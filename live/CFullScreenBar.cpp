/*
 * Runs the bar that slides down from the top edge of a full-screen monitor window and steps
 * through a rotation's points (whole DVRs, favorites, single cameras), showing each for its dwell
 * seconds under a countdown. LoadRotationPoints fills m_points and the combo list together, so
 * list index i is point i, and the list's current index is the selection every other method reads.
 * ShowSelectedPoint passes points without dwell and starts the one-second countdown timer, whose
 * ticks call MoveNext at zero, wrapping to the first point. ShowPoint hands the screen's panes to
 * the DVR sessions through m_layout, the FavoriteLayout of the shown point. Timers go through
 * StartTimer and StopTimer, which keep the running flags; the countdown and idle ticks also call
 * HoverCheck, which slides the bar in under the cursor and out otherwise.
 */
#include "live/CFullScreenBar.h"

#include "live/CKUVView.h"
#include "live/CMonitorWindow.h"
#include "services/CAppDvrSession.h"
#include "services/LiveLog.h"
#include "services/SessionEntry.h"
#include "services/ViewMessages.h"

#include "controls/ControlDefs.h"
#include "controls/SkinResources.h"
#include "controls/TreeItemData.h"
#include "db/DbTables.h"
#include "db/RecordLoaders.h"
#include "lang/LanguageFile.h"
#include "panels/CDvrTreePane.h"
#include "panels/CFavoriteTreePane.h"
#include "panels/CTreePanel.h"
#include "platform/CPrompt.h"
#include "services/AppGlobals.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QPainter>
#include <QPolygon>
#include <QRegion>

#include <bit>

namespace {

// Language-string id of the error shown when a rotation has no point that can be shown.
constexpr UINT kStrNoViewPoint = 61350;
// Where the countdown text is drawn, and the area redrawn for it.
constexpr QPoint kCountdownAt(85, 8);
constexpr QRect kCountdownArea(QPoint(85, 8), QPoint(239, 29));
// Rotation point TYPE values.
constexpr int kPointDvr = 1;
constexpr int kPointFavorite = 2;
constexpr int kPointCamera = 3;
// Camera numbers of a rotation point run from 1 to kMaxCamera; camera n uses bit n - 1 of a
// channel mask.
constexpr int kMaxCamera = 16;

// Builds a QRect from exclusive right and bottom edges, since QRect's right() and bottom() are
// inclusive: LR(35, 8, 47, 20) covers x 35..46 and y 8..19.
constexpr QRect LR(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}
// Create gives button i the command id kKeepVisible + i, so this order fixes which rect sends
// which command.
constexpr QRect kButtonRects[5] = {LR(35, 8, 47, 20), LR(373, 8, 384, 20), LR(396, 8, 402, 20), LR(416, 8, 427, 20),
                                   LR(454, 7, 468, 21)};

}  // namespace

CFullScreenBar::CFullScreenBar(CMonitorWindow* screen) : QWidget(screen), m_screen(screen)
{
    // paintEvent covers the whole widget with the skin bitmap or black, so Qt need not clear it
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CFullScreenBar::~CFullScreenBar() = default;

void CFullScreenBar::Create()
{
    // Creates the tooltip, buttons and list, so it must run before any method that uses m_list; it
    // also resets the slide state to hidden.
    m_tip.Create(this);
    m_countdownText.clear();
    // A trapezoid: full width along the top edge, narrowing to x 14..487 along the bottom, so the
    // lower corners are cut away.
    setMask(QRegion(QPolygon({QPoint(0, 0), QPoint(14, kHeight), QPoint(487, kHeight), QPoint(kWidth, 0)})));
    m_wantedShown = false;
    m_autoHide = true;
    m_slideSteps = 0;
    m_shown = false;
    setWindowTitle(QStringLiteral("FULL SCREEN WINDOW"));
    CKUVView* view = m_screen->View();
    if (view)
        m_tip.SetTipFont(view->m_clockLabel.GetTextFont());
    for (int i = 0; i < 5; ++i)
        m_buttons[i].Create(kButtonRects[i], this, kKeepVisible + UINT(i), 0, 0, &m_tip);
    m_list = new QComboBox(this);
    m_list->setObjectName(QStringLiteral("list%1").arg(kListId));
    m_list->setGeometry(161, 1, 180, 14);
    if (view)
        m_list->setFont(view->m_clockLabel.GetTextFont());
    m_list->setFocusPolicy(Qt::NoFocus);
    // Picking a point clears the seconds left, so ShowSelectedPoint gives that point its full
    // dwell.
    connect(m_list, qOverload<int>(&QComboBox::activated), this, [this](int) {
        m_secondsLeft = 0;
        ShowSelectedPoint();
    });
    // Just above the screen's top edge, in the middle.
    setGeometry((m_screen->width() - kWidth) / 2, -kHeight, kWidth, kHeight);
    raise();
}

// ----------------------------------------------------------------- points

void CFullScreenBar::LoadRotationPoints(int rotationIndex, bool noStart)
{
    // Rebuilds the points from the rotation's rows. With noStart no point is selected and only the
    // idle timer runs; otherwise an empty rotation shows an error and asks the view to close the
    // screen, and any other starts at point 0.
    m_list->clear();
    m_points.clear();
    CKUVView* view = m_screen->View();
    CFavoriteTreePane* favorites = (view && view->m_treePanel) ? view->m_treePanel->FavoritePane() : nullptr;

    CRotationPointTable table;
    LONG rows = 0;
    // A negative index, or a table that fails to open or count, is read as a rotation without
    // rows.
    if (rotationIndex < 0 || FAILED(table.Open(rotationIndex)) || FAILED(table.CountSelected(rows)))
        rows = 0;
    for (LONG r = 0; r < rows; ++r) {
        // Row 0 is read without a move; each later row needs MoveNext, and a failed move ends the
        // reading.
        if (r > 0 && table.MoveNext() != S_OK)
            break;
        RotationPoint point;
        point.dwell = table.m_Time;
        QString text;
        const int target = table.m_DvrFav;
        switch (table.m_Type) {
        case kPointDvr:
            // A point whose DVR or favorite the view does not have is left out and gets no list
            // entry, keeping the two in step.
            if (!view || !view->FindSession(target))
                continue;
            point.dvrIndex = target;
            point.kind = NODE_DVR;
            text = LoadDvrName(target);
            break;
        case kPointFavorite:
            if (!favorites || !favorites->FindNode(target, -1, 0))
                continue;
            point.favIndex = target;
            point.kind = NODE_FAVORITE;
            text = LoadFavoriteName(target);
            break;
        case kPointCamera:
            // The camera number comes from the database: checked before
            // it is used as a shift or an index.
            if (table.m_CamId < 1 || table.m_CamId > kMaxCamera) {
                qCWarning(lcLive, "rotation %d: point %d names camera %d, which no DVR has; left out", rotationIndex,
                          int(table.m_Index), int(table.m_CamId));
                continue;
            }
            if (!view || !view->FindSession(target))
                continue;
            point.dvrIndex = target;
            point.camera = table.m_CamId;
            point.kind = NODE_CAMERA;
            // Camera 3 gives a text that starts CAM-03_ followed by the DVR's name.
            text = QString::asprintf("CAM-%02d_", point.camera) + LoadDvrName(target);
            break;
        // Rows of an unknown TYPE are skipped.
        default:
            continue;
        }
        m_points.push_back(point);
        m_list->addItem(text);
    }

    if (noStart) {
        m_list->setCurrentIndex(-1);
        StopTimer(kCountdownTimer);
        StartTimer(kIdleTimer, kSecondMs);
        return;
    }
    if (m_points.empty()) {
        CPrompt::MessageBox(m_screen, LoadLangString(kStrNoViewPoint), QString::fromLatin1(kAppTitle), MB_OK | MB_ICONERROR);
        PostClose();
        return;
    }
    StopTimer(kIdleTimer);
    m_list->setCurrentIndex(0);
    ShowSelectedPoint();
}

QString CFullScreenBar::PointText(int i) const
{
    return m_list ? m_list->itemText(i) : QString();
}

int CFullScreenBar::Selection() const
{
    return m_list ? m_list->currentIndex() : -1;
}

void CFullScreenBar::SetSelection(int index)
{
    m_list->setCurrentIndex(index);
}

void CFullScreenBar::ShowSelectedPoint()
{
    // The selection moves forward past points without dwell until one is shown; if it runs past
    // the last point the countdown stops. PostClose is reached only when there are no points at
    // all.
    while (!m_points.empty()) {
        const int selection = Selection();
        if (selection < 0 || selection >= PointCount()) {
            StopTimer(kCountdownTimer);
            return;
        }
        if (m_points[std::size_t(selection)].dwell > 0) {
            ShowPoint(selection);
            // Callers clear m_secondsLeft for a full dwell; the 1 that ShowPoint leaves when
            // nothing could be shown is kept, so that point is passed at the next tick. With dwell
            // 30: 30 when shown, 1 when not.
            if (m_secondsLeft == 0)
                m_secondsLeft = m_points[std::size_t(selection)].dwell;
            StopTimer(kIdleTimer);
            StartTimer(kCountdownTimer, kSecondMs);
            return;
        }
        // A point without dwell time is passed; after the last one none is
        // selected.
        m_list->setCurrentIndex(selection + 1 < PointCount() ? selection + 1 : -1);
    }
    PostClose();
}

void CFullScreenBar::MoveNext()
{
    if (m_points.empty())
        return;
    const int selection = Selection();
    // Wraps to the first point: with 4 points, selection 3 goes to 0, and no selection (-1) also
    // goes to 0.
    m_list->setCurrentIndex(selection + 1 < PointCount() ? selection + 1 : 0);
    m_secondsLeft = 0;
    ShowSelectedPoint();
}

void CFullScreenBar::MovePrevious()
{
    if (m_points.empty())
        return;
    const int selection = Selection();
    // Wraps to the last point: selection 0 or -1 goes to PointCount() - 1.
    m_list->setCurrentIndex(selection > 0 ? selection - 1 : PointCount() - 1);
    m_secondsLeft = 0;
    ShowSelectedPoint();
}

void CFullScreenBar::StopCountdown()
{
    // No point stays selected and the idle tick clears the countdown text.
    m_list->setCurrentIndex(-1);
    StopTimer(kCountdownTimer);
    StartTimer(kIdleTimer, kSecondMs);
}

void CFullScreenBar::ShowPoint(int index)
{
    // Panes are released before the index check, so an index out of range leaves the screen with
    // nothing assigned.
    m_screen->ReleasePanes(false);
    if (index < 0 || index >= PointCount())
        return;
    const RotationPoint point = m_points[std::size_t(index)];
    bool shown = false;
    if (point.kind == NODE_DVR)
        shown = ShowDvrPoint(point);
    else if (point.kind == NODE_FAVORITE)
        shown = ShowFavoritePoint(point);
    else if (point.kind == NODE_CAMERA)
        shown = ShowCameraPoint(point);
    // Nothing to see: the countdown moves on at its next tick.
    if (!shown)
        m_secondsLeft = 1;
}

// Shows the current point again while the countdown runs, when it is a favorite (whose positions
// can hold any session) or belongs to this DVR; the seconds left are kept.
void CFullScreenBar::ShowPointAgainFor(int dvrIndex)
{
    const int selection = Selection();
    if (!m_countdownRunning || selection < 0 || selection >= PointCount())
        return;
    const RotationPoint& point = m_points[std::size_t(selection)];
    if (point.kind == NODE_FAVORITE || point.dvrIndex == dvrIndex)
        ShowPoint(selection);
}

bool CFullScreenBar::ShowDvrPoint(const RotationPoint& point)
{
    TreeItemData* node = m_screen->DvrNode(point.dvrIndex);
    // The screen is cleared before any check, so a point that fails shows nothing.
    m_screen->SetShown(0, 0);
    if (!node || !(node->State() & DVR_STATE_LOGGED_IN) || !node->object)
        return false;
    CAppDvrSession* session = node->object;
    const int k = m_screen->Kind();
    const int channels = CMonitorWindow::ChannelCount(session);
    // All of the DVR's channels: 4 channels give 0xF.
    const DWORD channelMask = (1u << channels) - 1;
    const DWORD mask = CMonitorWindow::ShowableCameras(session, true);
    m_layout = FavoriteLayout{};
    for (int c = 0; c < channels; ++c)
        m_layout.panes[c] = &m_screen->Pane(c);
    const DWORD assigned = session->SetConsumerChannels(node, k, &m_layout);
    // Not shown when the session assigned none of its own channels to this screen.
    if (!(assigned & channelMask))
        return false;
    // Counts the assigned channels: 0b1011 within 4 channels gives 3 panes.
    m_screen->SetShown(mask, std::popcount(assigned & channelMask));
    m_screen->SendMessage(UM_VIEW_SELECT_NODE, reinterpret_cast<WPARAM>(node), 16);
    session->PushChannelMasks(k);
    session->SetConsumerMask(k, assigned);
    return true;
}

bool CFullScreenBar::ShowFavoritePoint(const RotationPoint& point)
{
    CKUVView* view = m_screen->View();
    CFavoriteTreePane* favorites = (view && view->m_treePanel) ? view->m_treePanel->FavoritePane() : nullptr;
    HTREEITEM item = favorites ? favorites->FindNode(point.favIndex, -1, 0) : nullptr;
    TreeItemData* node = item ? favorites->Tree().GetNodeRecord(item) : nullptr;
    m_screen->SetShown(0, 0);
    if (!node)
        return false;
    // A favorite whose tree node has no children yet is loaded, and its camera states set from
    // each session's login, before its layout is looked up.
    if (!favorites->Tree().GetChildItem(item)) {
        favorites->LoadFavorite(item, point.favIndex);
        for (SessionEntry* entry : view->m_sessions)
            if (entry && entry->session)
                favorites->UpdateCameraStates(entry->dvrIndex, (entry->session->GetStateFlags() & DSF_LOGGED_IN) != 0);
    }
    const FavoriteLayout* source = favorites->FindFavoriteLayout(point.favIndex);
    if (!source)
        return false;
    // A copy with this screen's panes: the tree's own layout stays the view's.
    m_layout = *source;
    DWORD shown = 0;
    for (int j = 0; j < FavoriteLayout::kPositions; ++j) {
        m_layout.panes[j] = &m_screen->Pane(j);
        CAppDvrSession* session = m_layout.sessions[j];
        const int c = m_layout.channels[j];
        // A position counts only with a logged-in session and a showable channel; the channel is
        // range-checked before it is used as a shift.
        if (session && (session->GetStateFlags() & DSF_LOGGED_IN) && c >= 0 && c < ChannelConsumer::kChannels && (CMonitorWindow::ShowableCameras(session, true) & (1u << c)))
            shown |= 1u << j;
    }
    m_screen->SetShown(shown, 0);
    const int k = m_screen->Kind();
    // Every distinct session gets its channels assigned before the shown check, so each is updated
    // even when no position can be shown.
    for (int d = 0; d < m_layout.sessionCount && d < FavoriteLayout::kPositions; ++d) {
        CAppDvrSession* session = m_layout.distinctSessions[d];
        if (!session)
            continue;
        const DWORD assigned = session->SetConsumerChannels(node, k, &m_layout);
        session->PushChannelMasks(k);
        session->SetConsumerMask(k, assigned);
    }
    if (!shown)
        return false;
    // The count is the positions set: positions 0, 1 and 5 give 3.
    m_screen->SetShown(shown, std::popcount(shown));
    m_screen->SendMessage(UM_VIEW_SELECT_NODE, reinterpret_cast<WPARAM>(node), 16);
    return true;
}

bool CFullScreenBar::ShowCameraPoint(const RotationPoint& point)
{
    // Checked when the point was loaded; checked again before the shift.
    if (point.camera < 1 || point.camera > kMaxCamera)
        return false;
    TreeItemData* node = m_screen->DvrNode(point.dvrIndex);
    m_screen->SetShown(0, 0);
    if (!node || !(node->State() & DVR_STATE_LOGGED_IN) || !node->object)
        return false;
    CAppDvrSession* session = node->object;
    const int k = m_screen->Kind();
    // Camera numbers are 1-based: camera 3 uses pane 2 and bit 0x4.
    const int c = point.camera - 1;
    const DWORD bit = 1u << c;
    m_layout = FavoriteLayout{};
    m_layout.panes[c] = &m_screen->Pane(c);
    const DWORD shown = CMonitorWindow::ShowableCameras(session, true) & bit;
    m_screen->SetShown(shown, shown ? 1 : 0);
    // Channels are assigned before the shown check, so the session gets the one-pane layout even
    // when the camera cannot be shown.
    const DWORD assigned = session->SetConsumerChannels(node, k, &m_layout);
    if (!shown)
        return false;
    m_screen->SendMessage(UM_VIEW_SELECT_NODE, reinterpret_cast<WPARAM>(node), 16);
    session->PushChannelMasks(k);
    session->SetConsumerMask(k, assigned);
    return true;
}

void CFullScreenBar::ForgetSession(const CDvrSession* session)
{
    m_layout.Forget(session);
}

// ----------------------------------------------------------------- timers

void CFullScreenBar::StartTimer(UINT id, UINT ms)
{
    if (id == kCountdownTimer)
        m_countdownRunning = true;
    else if (id == kIdleTimer)
        m_idleRunning = true;
    // With a manual clock only the running flag is set and no timer is armed.
    if (!m_screen->ManualClock())
        SetTimer(id, ms);
}

void CFullScreenBar::StopTimer(UINT id)
{
    if (id == kCountdownTimer)
        m_countdownRunning = false;
    else if (id == kIdleTimer)
        m_idleRunning = false;
    KillTimer(id);
}

void CFullScreenBar::OnTimer(UINT id)
{
    switch (id) {
    case kSlideInTimer:
    case kSlideOutTimer:
        OnSlideTimer(id);
        return;
    case kCountdownTimer:
        // While paused the count holds, but the text and hover check still run each tick.
        if (!m_paused)
            --m_secondsLeft;
        if (m_secondsLeft <= 0) {
            // MoveNext reaches ShowSelectedPoint, which starts the countdown again for the next
            // point.
            StopTimer(kCountdownTimer);
            m_countdownText = QStringLiteral("00:00");
            MoveNext();
        } else {
            // 75 seconds left shows 01:15.
            m_countdownText = QString::asprintf("%02d:%02d", m_secondsLeft / 60, m_secondsLeft % 60);
        }
        HoverCheck();
        return;
    case kIdleTimer:
        m_countdownText.clear();
        HoverCheck();
        return;
    default:
        return;
    }
}

bool CFullScreenBar::IsListDropped() const
{
    return m_list && m_list->view() && m_list->view()->isVisible();
}

int CFullScreenBar::VisibleRows() const
{
    // Rows of the bar on screen: at y = -kHeight + 1 it is 1, at y = 0 it is kHeight.
    return std::clamp(y() + kHeight, 0, kHeight);
}

void CFullScreenBar::Slide(bool in)
{
    // A slide that has begun is not changed while the list's dropdown is open.
    if (m_slideSteps != 0 && IsListDropped())
        return;
    m_wantedShown = in;
    // A slide starts only when it has a way to go: a bar already where it
    // is asked to be keeps no slide running, so the hover check goes on.
    if (in && !m_shown) {
        StopTimer(kSlideOutTimer);
        m_slideTimer = kSlideInTimer;
        m_slideSteps = 1;
        StartTimer(kSlideInTimer, kSlideMs);
    } else if (!in && m_shown) {
        StopTimer(kSlideInTimer);
        m_slideTimer = kSlideOutTimer;
        m_slideSteps = 1;
        StartTimer(kSlideOutTimer, kSlideMs);
    }
}

void CFullScreenBar::OnSlideTimer(UINT id)
{
    // In: the whole bar shows; out: one row stays to be pointed at.
    const int inTop = 0;
    const int outTop = -kHeight + 1;
    auto stop = [&] {
        m_slideSteps = 0;
        m_shown = id == kSlideInTimer;
        StopTimer(id);
        m_slideTimer = 0;
    };
    // A slide stops once the bar stands at the top it is wanted at.
    if ((y() == inTop && m_wantedShown) || (y() == outTop && !m_wantedShown)) {
        stop();
        return;
    }
    // One pixel a tick: sliding in moves down, sliding out moves up.
    move(x(), y() + (id == kSlideInTimer ? 1 : -1));
    show();
    raise();
    ++m_slideSteps;
    // The whole height is the longest way a slide goes.
    if (m_slideSteps > kHeight)
        stop();
}

void CFullScreenBar::HoverCheck()
{
    // Redraws the countdown on every call, which comes with each countdown or idle tick.
    update(kCountdownArea);
    // No hover decision is made while a slide runs.
    if (m_slideSteps != 0)
        return;
    const QRect global(mapToGlobal(QPoint(0, 0)), size());
    const QPoint cursor = QCursor::pos();
    // Right and bottom are taken one pixel past the widget, so the cursor on that pixel still
    // counts as inside.
    const bool inside = cursor.x() >= global.left() && cursor.x() <= global.right() + 1 && cursor.y() >= global.top() &&
                        cursor.y() <= global.bottom() + 1;
    if (inside)
        Slide(true);
    else if (m_autoHide && !IsListDropped())
        Slide(false);
}

void CFullScreenBar::PostClose()
{
    // Posted, not sent: the view gets UM_MONITOR_CLOSED with this screen's kind after the current
    // handler returns.
    if (CKUVView* view = m_screen->View())
        view->PostMessage(UM_MONITOR_CLOSED, WPARAM(m_screen->Kind()), 0);
}

// --------------------------------------------------------------- messages

LRESULT CFullScreenBar::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_TIMER:
        OnTimer(UINT(wParam));
        return 0;
    case kKeepVisible:
        // The keep-visible button toggles auto-hide.
        m_autoHide = !m_autoHide;
        return 0;
    case kStartStop:
        // Only notices other than kSkinButtonPressed act on a button.
        if (lParam != kSkinButtonPressed)
            m_paused = !m_paused;
        return 0;
    case kMovePrevious:
    case kMoveNext:
        if (lParam != kSkinButtonPressed) {
            // The countdown stops before the move; ShowSelectedPoint starts it again for the new
            // point.
            StopTimer(kCountdownTimer);
            msg == kMoveNext ? MoveNext() : MovePrevious();
        }
        return 0;
    case kClose:
        if (lParam != kSkinButtonPressed)
            PostClose();
        return 0;
    default:
        return 0;
    }
}

void CFullScreenBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QImage background = LoadSkinBitmap(kBackgroundBitmap);
    if (!background.isNull())
        painter.drawImage(QPoint(0, 0), background, QRect(0, 0, kWidth + 1, kHeight));
    else
        painter.fillRect(rect(), Qt::black);
    if (!m_countdownText.isEmpty()) {
        painter.setPen(Qt::white);
        CKUVView* view = m_screen->View();
        if (view)
            painter.setFont(view->m_clockLabel.GetTextFont());
        // The text box reaches the bottom-right of kCountdownArea, the area HoverCheck redraws.
        painter.drawText(QRect(kCountdownAt, kCountdownArea.bottomRight()), Qt::AlignLeft | Qt::AlignTop, m_countdownText);
    }
}

void CFullScreenBar::keyPressEvent(QKeyEvent* event)
{
    // Keys the monitor window claims are accepted here; others go to QWidget, which leaves them to
    // the parent.
    if (CMonitorWindow::SwallowsKey(event->key()))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}
