/*
 * Moves the view's panes, or its E-Map page, onto a borderless dialog that covers one monitor, and
 * gives them back when it ends. RunModal calls OnInitDialog, which finds the monitor, sizes the
 * dialog, reparents the page or the panes under the view's pane lock and lays the panes out. exec
 * then runs, and OnDestroy returns the panes to the view and lets the view lay them out again.
 * m_holding guards both halves, so each runs once for each time the panes are taken, and the
 * destructor's extra OnDestroy call returns at once.
 */
#include "live/CFullScreenDialog.h"

#include "live/CKUVView.h"
#include "services/CAppDvrSession.h"
#include "services/LiveLog.h"
#include "services/MonitorTable.h"
#include "services/ViewMessages.h"

#include "controls/ControlWindows.h"
#include "controls/VirtualKeys.h"
#include "platform/CLock.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

namespace {

// Sent to the view after every layout while the view is in function mode 0.
constexpr UINT kPlayPauseMessage = 3101;

// The table entry of the monitor that holds the window, as the table has it
// now; refilled once when that monitor is not in it (it was attached after
// the last enumeration). -1 when it is still not there.
int FindMonitorOf(const QWidget* window)
{
    // An empty table is filled before the first lookup, so there are entries to search.
    if (MonitorTable.count <= 0)
        FillMonitorTable();
    int index = MonitorIndexFromWindowRect(window);
    if (index >= 0 && index < MonitorTable.count)
        return index;
    FillMonitorTable();
    index = MonitorIndexFromWindowRect(window);
    return (index >= 0 && index < MonitorTable.count) ? index : -1;
}

}  // namespace

// With no parent the dialog is a top-level window, which OnInitDialog places on the monitor. It is
// opaque because paintEvent fills every pixel.
CFullScreenDialog::CFullScreenDialog(CKUVView* view)
    : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint), m_view(view)
{
    setWindowTitle(QStringLiteral("Full Screen"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CFullScreenDialog::~CFullScreenDialog()
{
    // Gives the panes back if the dialog is destroyed while still holding them. Otherwise
    // m_holding is false and this does nothing.
    OnDestroy();
}

int CFullScreenDialog::RunModal()
{
    // The panes must be taken before exec starts the modal loop and given back after it ends.
    OnInitDialog();
    const int result = exec();
    OnDestroy();
    return result;
}

void CFullScreenDialog::OnInitDialog()
{
    // A second call while holding, or a dialog without a view, leaves everything as it is.
    if (m_holding || !m_view)
        return;
    m_holding = true;
    // The monitor of the view's window.
    QWidget* owner = m_view->window();
    const int index = FindMonitorOf(owner);
    if (index >= 0) {
        m_monitorIndex = index;
        m_monitorRect = MonitorTable.rects[std::size_t(index)];
    } else {
        // Not in the table even after a fresh enumeration: the screen the
        // window system puts the view on.
        const QScreen* screen = owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
        m_monitorIndex = 0;
        // With no screen known at all, a 1024x768 rectangle at the origin is used.
        m_monitorRect = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
        qCWarning(lcLive, "the view's monitor is not in the monitor table: full screen on its screen as the window system has it");
    }
    // winId creates the native window, so windowHandle is non-null and the window can be moved to
    // the view's screen before the geometry is set.
    winId();
    if (windowHandle() && owner->screen())
        windowHandle()->setScreen(owner->screen());
    setGeometry(m_monitorRect);

    // The page takes the whole dialog. The panes are still reparented, but LayoutPanes returns at
    // once while a page exists.
    if (QWidget* page = m_view->m_emapPage) {
        page->setParent(this);
        page->setGeometry(0, 0, m_monitorRect.width(), m_monitorRect.height());
        page->show();
    }
    {
        CAutoLock lock(m_view->m_paneLock);
        for (CVideoPane& pane : m_view->m_panes)
            pane.setParent(this);
    }
    LayoutPanes();
}

void CFullScreenDialog::LayoutPanes()
{
    // Lays out only while the panes are held and no E-Map page is shown.
    if (!m_view || !m_holding || m_view->m_emapPage)
        return;
    // A favourite may fill all kPaneCount panes; otherwise only the first kCameraCount panes are
    // laid out.
    const bool favorite = m_view->m_targetIsFavorite != 0;
    const int limit = favorite ? CKUVView::kPaneCount : CKUVView::kCameraCount;
    {
        CAutoLock lock(m_view->m_paneLock);
        const int count = std::min<int>(m_view->m_paneOrderCount, CKUVView::kPaneCount);
        m_gridSize = MonitorGrid::SizeForCount(count);
        // The max keeps a grid of at least 1 when the count is zero.
        m_grid = MonitorGrid::Compute(m_monitorRect.size(), std::max(m_gridSize, 1));
        BITMAPINFOHEADER& header = m_view->m_paneHeader;
        header.biWidth = m_grid.cellWidth;
        header.biHeight = m_grid.cellHeight;
        // Four bytes per pixel: a 384x216 cell gives 331776 bytes.
        header.biSizeImage = DWORD(m_grid.cellWidth * m_grid.cellHeight * 4);
        // Every pane is first collapsed to an empty rectangle, so a pane that gets no cell below
        // stays empty.
        for (int p = 0; p < limit; ++p)
            m_view->m_panes[p].Place(0, 0, 0, 0);
        // Stops at the first bound reached among the pane limit, the order count and the grid's
        // n*n cells.
        for (int j = 0; j < limit && j < count && j < m_grid.n * m_grid.n; ++j) {
            const int p = m_view->m_paneOrder[j];
            // 255 marks an empty slot. Such slots, out-of-range indices and panes missing from the
            // available mask leave their cell unused.
            if (p == 255 || p >= CKUVView::kPaneCount || !(m_view->m_availableMask & (1u << p)))
                continue;
            const QRect& r = m_grid.cells[std::size_t(j)];
            m_view->m_panes[p].Place(r.left(), r.top(), r.right(), r.bottom());
        }
    }
    // The selected pane is no longer shown, so its audio source is dropped. In mode 0
    // UM_PTZ_CONTROLS is posted, and the selection is then cleared.
    if (m_view->m_selectedPane >= 0 && !(m_view->m_shownMask & (1u << m_view->m_selectedPane))) {
        m_view->SetAudioSource(nullptr, -1);
        if (m_view->m_functionMode == 0)
            m_view->PostMessage(UM_PTZ_CONTROLS, 0, 0);
        m_view->m_selectedPane = -1;
    }
    // Mode 1 instead hands the shown mask to the playback session, cut to its low 16 bits by WORD.
    if (m_view->m_functionMode == 0)
        m_view->SendMessage(kPlayPauseMessage, 0, 0);
    else if (m_view->m_functionMode == 1 && m_view->m_playbackSession)
        m_view->m_playbackSession->SetPlaybackChannels(WORD(m_view->m_shownMask), -1);
}

void CFullScreenDialog::OnDestroy()
{
    if (!m_holding || !m_view)
        return;
    m_holding = false;
    {
        CAutoLock lock(m_view->m_paneLock);
        // Each pane gets an empty rectangle before it goes back to the view, which gives it its
        // place again.
        for (CVideoPane& pane : m_view->m_panes) {
            pane.Place(0, 0, 0, 0);
            pane.setParent(m_view);
        }
    }
    // Cleared only when the view still points at this dialog.
    if (m_view->m_fullScreen == this)
        m_view->m_fullScreen = nullptr;
    if (QWidget* page = m_view->m_emapPage) {
        page->setParent(m_view);
        page->setGeometry(kEMapPageRect);
        page->show();
    } else {
        m_view->LayoutPanes();
    }
}

void CFullScreenDialog::keyPressEvent(QKeyEvent* event)
{
    // The view's keys work in full screen too; Escape also closes.
    if (m_view)
        m_view->OnKeyDown(VirtualKeyFromQt(event->key(), (event->modifiers() & Qt::KeypadModifier) != 0));
    QDialog::keyPressEvent(event);
}

void CFullScreenDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ColorFromRef(kBackground));
}
