/*
 * Keeps the thread and its flags in a State shared by the owner and the thread's lambda, so the
 * body's Control stays valid after Stop detaches the thread and drops the owner's pointer. One
 * mutex guards stop, wake and done, and one condition variable signals all three to both Sleep and
 * Join. A body that has ended stays joinable until Join or the next Start joins it.
 */
#include "platform/CWorkerThread.h"

#include <QDebug>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

struct CWorkerThread::State : CWorkerThread::Control {
    mutable std::mutex mutex;
    std::condition_variable cond;
    bool stop = false;
    bool wake = false;
    bool done = false;
    std::thread thread;

    bool StopRequested() const override
    {
        std::lock_guard<std::mutex> lock(mutex);
        return stop;
    }

    bool Sleep(unsigned ms) override
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The wait ends on a timeout, a stop or a wake. The wake flag is consumed, so one Wake
        // ends one Sleep, and a Wake given before a Sleep makes that Sleep return at once.
        cond.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stop || wake; });
        wake = false;
        // Only a stop gives false; a timeout or a wake gives true.
        return !stop;
    }
};

CWorkerThread::CWorkerThread(std::string name) : m_name(std::move(name)) {}

CWorkerThread::~CWorkerThread()
{
    Stop(5000);
}

bool CWorkerThread::Start(std::function<void(Control&)> body)
{
    if (IsRunning())
        return false;
    // A body that has ended is joined before its state is replaced, because a std::thread
    // destroyed while joinable ends the program.
    if (m_state && m_state->thread.joinable())
        m_state->thread.join();
    auto state = std::make_shared<State>();
    // The lambda holds its own reference to state, which keeps the Control alive for the body.
    state->thread = std::thread([state, body = std::move(body)] {
        body(*state);
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            // done is set under the mutex before the notify, so Join's predicate cannot miss it.
            state->done = true;
        }
        state->cond.notify_all();
    });
    m_state = std::move(state);
    return true;
}

bool CWorkerThread::IsRunning() const
{
    if (!m_state)
        return false;
    std::lock_guard<std::mutex> lock(m_state->mutex);
    // True from Start until the body returns, even before the thread is joined.
    return m_state->thread.joinable() && !m_state->done;
}

void CWorkerThread::RequestStop()
{
    if (!m_state)
        return;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->stop = true;
    }
    m_state->cond.notify_all();
}

bool CWorkerThread::StopRequested() const
{
    return m_state && m_state->StopRequested();
}

void CWorkerThread::Wake()
{
    if (!m_state)
        return;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->wake = true;
    }
    m_state->cond.notify_all();
}

bool CWorkerThread::Stop(unsigned timeoutMs)
{
    RequestStop();
    if (Join(timeoutMs))
        return true;
    // When called from the body itself, the thread is neither detached nor forgotten. Otherwise
    // the detached thread keeps its own reference to State, and later calls on this object see no
    // thread.
    if (m_state && m_state->thread.joinable() && m_state->thread.get_id() != std::this_thread::get_id()) {
        qWarning("Thread %s did not end within %u ms; left to end on its own", m_name.c_str(), timeoutMs);
        m_state->thread.detach();
        m_state.reset();
    }
    return false;
}

bool CWorkerThread::Join(unsigned timeoutMs)
{
    if (!m_state || !m_state->thread.joinable())
        return true;
    if (m_state->thread.get_id() == std::this_thread::get_id())
        return false;  // a body cannot wait for itself
    bool ended;
    {
        std::unique_lock<std::mutex> lock(m_state->mutex);
        ended = m_state->cond.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_state->done; });
    }
    if (ended)
        m_state->thread.join();
    return ended;
}
