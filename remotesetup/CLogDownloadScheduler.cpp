/*
 * The worker thread only sleeps and asks for passes: m_passPosted keeps at most one pass message
 * waiting, and m_busy stops the asking while a download runs. On the UI thread a pass reads the
 * view, picks a queue entry under m_lock, marks it current and posts UM_SCHEDULE_LOG_DOWNLOAD,
 * whose handler starts that session's download. The end of the download comes back through
 * RemoveSession or RetryLater, which clear the busy mark so later passes can start another. m_lock
 * guards the queue and retry counts; the marks are atomics read without it.
 */
#include "remotesetup/CLogDownloadScheduler.h"

#include "remotesetup/CDvrLogPage.h"

#include "controls/TreeItemData.h"
#include "services/CAppDvrSession.h"
#include "services/MainViewState.h"
#include "services/SessionEntry.h"
#include "services/ViewGlobals.h"

#include <QLoggingCategory>

#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(lcLogScheduler, "kuv.logscheduler")

std::atomic<unsigned> PassMs{CLogDownloadScheduler::kPassMs};

}  // namespace

void CLogDownloadScheduler::SetPassPeriod(unsigned ms)
{
    PassMs = ms ? ms : kPassMs;
}

CLogDownloadScheduler::CLogDownloadScheduler(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BACKUPWND"));
    setWindowTitle(QStringLiteral("BACKUPWND"));
    setProperty("controlId", kControlId);
    // A zero-sized hidden window serves only to receive messages.
    setGeometry(0, 0, 0, 0);
    hide();
    // The handle is taken here so the worker thread only posts to it and never touches the widget.
    const HWND self = GetSafeHwnd();
    m_worker.Start([this, self](CWorkerThread::Control& control) {
        // The period is read at each wait, so a changed period applies at the next one.
        while (control.Sleep(PassMs.load())) {
            // The pass itself reads the view, so it runs on the window's
            // thread; one pass waits at a time.
            if (!m_busy.load() && !m_passPosted.exchange(true))
                ::PostMessage(self, kPassMessage, 0, 0);
        }
    });
}

CLogDownloadScheduler::~CLogDownloadScheduler()
{
    // The worker is stopped before the queue is emptied.
    m_worker.Stop(5000);
    Clear();
}

void CLogDownloadScheduler::AddSession(int sessionId)
{
    CAutoLock lock(m_lock);
    // The same id may be queued again. A fresh add forgets earlier ends without a result.
    m_queue.push_back(sessionId);
    m_retries.erase(sessionId);
}

void CLogDownloadScheduler::RemoveSession(bool keep, int sessionId)
{
    CAutoLock lock(m_lock);
    const auto it = std::find(m_queue.begin(), m_queue.end(), sessionId);
    if (it == m_queue.end())
        return;
    // With keep the entry stays queued, and only the current mark below is cleared.
    if (!keep) {
        m_queue.erase(it);
        m_retries.erase(sessionId);
        // Swapping with an empty vector also releases the storage.
        if (m_queue.empty())
            std::vector<int>().swap(m_queue);
    }
    // Removing a session other than the current one leaves the running download marked.
    if (sessionId == m_current.load()) {
        m_busy = false;
        m_current = -1;
    }
}

void CLogDownloadScheduler::RetryLater(int sessionId)
{
    CAutoLock lock(m_lock);
    const auto it = std::find(m_queue.begin(), m_queue.end(), sessionId);
    if (it == m_queue.end())
        return;
    m_queue.erase(it);
    // Example with kMostRetries 3: the first and second ends without a result requeue the id at
    // the back (counts 1 and 2); the third reaches 3 and drops the id.
    if (++m_retries[sessionId] < kMostRetries) {
        m_queue.push_back(sessionId);
    } else {
        qCInfo(lcLogScheduler, "session %d: its log download ended %d times in a row without an answer; not queued again until the next login or day",
               sessionId, kMostRetries);
        m_retries.erase(sessionId);
        // Every remaining entry of the id goes, not just the first.
        std::erase(m_queue, sessionId);
    }
    if (m_queue.empty())
        std::vector<int>().swap(m_queue);
    if (sessionId == m_current.load()) {
        m_busy = false;
        m_current = -1;
    }
}

void CLogDownloadScheduler::Clear()
{
    CAutoLock lock(m_lock);
    std::vector<int>().swap(m_queue);
    m_retries.clear();
}

std::vector<int> CLogDownloadScheduler::Queue() const
{
    CAutoLock lock(m_lock);
    return m_queue;
}

int CLogDownloadScheduler::PickEntry(const std::vector<int>& queue, const ViewState& view)
{
    if (!view.nodeSelected)
        return -1;
    for (std::size_t i = 0; i < queue.size(); ++i)
        if (queue[i] != view.selectedSession || !view.selectedBusy)
            return int(i);
    return -1;
}

CLogDownloadScheduler::ViewState CLogDownloadScheduler::ReadViewState() const
{
    ViewState state;
    MainViewState* view = GlobalViewState;
    // Without a view state or a selected node, the default state (nothing selected) stops the
    // pass.
    const TreeItemData* node = view ? view->PageHost().SelectedTreeNode() : nullptr;
    if (!node)
        return state;
    state.nodeSelected = true;
    // A node without an object keeps selectedSession at -1.
    if (node->object)
        state.selectedSession = node->object->GetId();
    // Busy means the Log Viewer page is open or a segment save is running.
    state.selectedBusy = view->m_openPageIndex == CDvrLogPage::kPageIndex || view->PageHost().SegmentSaveRunning();
    return state;
}

int CLogDownloadScheduler::RunPass()
{
    if (m_busy.load())
        return -1;
    // The view is read before the lock is taken.
    const ViewState view = ReadViewState();
    CAutoLock lock(m_lock);
    if (m_queue.empty()) {
        m_busy = false;
        m_current = -1;
        return -1;
    }
    const int at = PickEntry(m_queue, view);
    // With no eligible entry, nothing is marked and the next pass tries again.
    if (at < 0)
        return -1;
    const int id = m_queue[std::size_t(at)];
    // Marking before posting stops the worker from asking for more passes until this download
    // ends; the entry stays in the queue.
    m_current = id;
    m_busy = true;
    // Posted, not called, so the download starts from the message loop after the lock is released.
    PostMessage(UM_SCHEDULE_LOG_DOWNLOAD, 0, LPARAM(id));
    return id;
}

void CLogDownloadScheduler::OnStartDownload(int sessionId)
{
    MainViewState* view = GlobalViewState;
    SessionEntry* entry = view ? view->FindSessionById(sessionId) : nullptr;
    CAppDvrSession* session = entry ? entry->session.get() : nullptr;
    if (session)
        session->StartLogDownload(1);
    // A session that is gone or cannot download now (logged out meanwhile,
    // no MAC text) would hold the scheduler for ever: it leaves the queue.
    if (!session || !session->IsLogDownloadActive())
        RemoveSession(false, sessionId);
}

LRESULT CLogDownloadScheduler::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case UM_LOG_QUEUE_ADD:
        AddSession(int(lParam));
        return 0;
    case UM_LOG_QUEUE_REMOVE:
        RemoveSession(wParam != 0, int(lParam));
        return 0;
    case UM_SCHEDULE_LOG_DOWNLOAD:
        OnStartDownload(int(lParam));
        return 0;
    case kPassMessage:
        // The flag is cleared first so the worker can ask for the next pass while this one runs.
        m_passPosted = false;
        RunPass();
        return 0;
    default:
        return 0;
    }
}
