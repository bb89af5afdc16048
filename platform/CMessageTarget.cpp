/*
 * Gives each target a counter-made handle and a port QObject on its owner thread, and maps handles
 * to targets in a locked table. PostMessage queues an event that the port passes through the
 * message hold to OnMessage. SendMessage calls OnMessage directly on the owner thread; from
 * another thread it queues an event and blocks until that event's shared state is finished. Timer
 * ticks pass through the hold like posted messages.
 */
#include "platform/CMessageTarget.h"

#include "platform/CMessageHold.h"
#include "platform/CMessagePort.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <unordered_map>

namespace {

// Live targets by handle. Posting looks the handle up under this lock, and a
// target leaves the table under the same lock before its port goes away, so
// a message never reaches a deleted target.
std::mutex g_registryMutex;
std::unordered_map<HWND, CMessageTarget*>& Registry()
{
    static std::unordered_map<HWND, CMessageTarget*> registry;
    return registry;
}
// The counter starts at 1 and only counts up, so zero is never a live handle.
std::atomic<HWND> g_nextHandle{1};

const QEvent::Type kPostedMessage = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type kSentMessage = static_cast<QEvent::Type>(QEvent::registerEventType());

struct PostedMessage : QEvent {
    PostedMessage(UINT m, WPARAM w, LPARAM l) : QEvent(kPostedMessage), msg(m), wParam(w), lParam(l) {}
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// A message sent from another thread: the sender waits until the handler ran
// or the event was discarded (the target went away first; the result is 0).
struct SendState {
    std::mutex mutex;
    std::condition_variable cond;
    bool done = false;
    LRESULT result = 0;

    void Finish(LRESULT r)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Only the first call counts: after the handler's result is set, the event
            // destructor's Finish(0) does nothing.
            if (done)
                return;
            done = true;
            result = r;
        }
        cond.notify_all();
    }
};

struct SentMessage : QEvent {
    SentMessage(UINT m, WPARAM w, LPARAM l, std::shared_ptr<SendState> s)
        : QEvent(kSentMessage), msg(m), wParam(w), lParam(l), state(std::move(s)) {}
    // The destructor runs for a discarded event too, so the sender wakes with 0 even when the
    // handler never ran.
    ~SentMessage() override { state->Finish(0); }
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    std::shared_ptr<SendState> state;
};

}  // namespace

CMessagePort::CMessagePort(CMessageTarget* target) : m_target(target) {}

CMessagePort::~CMessagePort()
{
    for (auto& [id, timer] : m_timers)
        delete timer;
}

LRESULT CMessagePort::Deliver(UINT msg, WPARAM wParam, LPARAM lParam)
{
    return m_target->OnMessage(msg, wParam, lParam);
}

void CMessagePort::StartTimer(UINT id, UINT elapseMs)
{
    // For a new id, operator[] inserts a null entry, and the QTimer is made and connected once;
    // later calls only restart it with the new period.
    QTimer*& timer = m_timers[id];
    if (!timer) {
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, id] {
            // Ticks pass through the hold marked as ticks, so duplicates collapse there.
            if (CMessageHold::MustKeep())
                CMessageHold::Keep(this, WM_TIMER, id, 0, true);
            else
                Deliver(WM_TIMER, id, 0);
        });
    }
    timer->start(static_cast<int>(elapseMs));
}

bool CMessagePort::StopTimer(UINT id)
{
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return false;
    // Deleting the QTimer stops it, and with the entry gone HasTimer turns false, so ticks already
    // kept in the hold are dropped.
    delete it->second;
    m_timers.erase(it);
    return true;
}

bool CMessagePort::event(QEvent* e)
{
    if (e->type() == kPostedMessage) {
        auto* m = static_cast<PostedMessage*>(e);
        if (CMessageHold::MustKeep())
            CMessageHold::Keep(this, m->msg, m->wParam, m->lParam, false);
        else
            Deliver(m->msg, m->wParam, m->lParam);
        return true;
    }
    if (e->type() == kSentMessage) {
        auto* m = static_cast<SentMessage*>(e);
        // Sent messages skip the hold because the sender is blocked waiting for this result.
        m->state->Finish(Deliver(m->msg, m->wParam, m->lParam));
        return true;
    }
    return QObject::event(e);
}

CMessageTarget::CMessageTarget() : m_hwnd(g_nextHandle++), m_port(std::make_unique<CMessagePort>(this))
{
    std::lock_guard<std::mutex> lock(g_registryMutex);
    Registry()[m_hwnd] = this;
}

CMessageTarget::~CMessageTarget()
{
    {
        std::lock_guard<std::mutex> lock(g_registryMutex);
        Registry().erase(m_hwnd);
    }
    // Deleting the port discards its pending events (and so releases any
    // sender still waiting for an answer).
    m_port.reset();
}

BOOL CMessageTarget::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessage(m_hwnd, msg, wParam, lParam);
}

LRESULT CMessageTarget::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessage(m_hwnd, msg, wParam, lParam);
}

UINT CMessageTarget::SetTimer(UINT id, UINT elapseMs)
{
    if (QThread::currentThread() == m_port->thread())
        m_port->StartTimer(id, elapseMs);
    else
        QMetaObject::invokeMethod(m_port.get(), [port = m_port.get(), id, elapseMs] { port->StartTimer(id, elapseMs); }, Qt::QueuedConnection);
    return id;
}

BOOL CMessageTarget::KillTimer(UINT id)
{
    if (QThread::currentThread() == m_port->thread())
        return m_port->StopTimer(id) ? TRUE : FALSE;
    // From another thread the stop is queued and TRUE is returned without knowing whether the
    // timer existed.
    QMetaObject::invokeMethod(m_port.get(), [port = m_port.get(), id] { port->StopTimer(id); }, Qt::QueuedConnection);
    return TRUE;
}

QThread* CMessageTarget::OwnerThread() const
{
    return m_port->thread();
}

void CMessageTarget::MoveToThread(QThread* thread)
{
    m_port->moveToThread(thread);
}

BOOL PostMessage(HWND target, UINT msg, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard<std::mutex> lock(g_registryMutex);
    auto it = Registry().find(target);
    if (it == Registry().end())
        return FALSE;
    // The event is posted while the registry lock is held, so the target cannot leave the table
    // and free its port between lookup and post.
    QCoreApplication::postEvent(it->second->m_port.get(), new PostedMessage(msg, wParam, lParam));
    return TRUE;
}

LRESULT SendMessage(HWND target, UINT msg, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<SendState> state;
    {
        std::unique_lock<std::mutex> lock(g_registryMutex);
        auto it = Registry().find(target);
        if (it == Registry().end())
            return 0;
        CMessagePort* port = it->second->m_port.get();
        if (port->thread() == QThread::currentThread()) {
            // The lock is released before the call so the handler can post, send or create
            // targets, all of which take this non-recursive lock.
            lock.unlock();
            return port->Deliver(msg, wParam, lParam);
        }
        state = std::make_shared<SendState>();
        // The sender and the event share the state, so it outlives whichever of them finishes
        // first.
        QCoreApplication::postEvent(port, new SentMessage(msg, wParam, lParam, state));
    }
    // The registry lock is already released here, so the owner thread can still use the table
    // while this thread waits without a time limit.
    std::unique_lock<std::mutex> lock(state->mutex);
    state->cond.wait(lock, [&] { return state->done; });
    return state->result;
}

BOOL IsWindow(HWND target)
{
    std::lock_guard<std::mutex> lock(g_registryMutex);
    return Registry().count(target) ? TRUE : FALSE;
}
