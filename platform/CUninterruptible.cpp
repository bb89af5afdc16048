/*
 * Links the open stretches of each thread into a stack through m_outer and keeps one list of kept
 * calls per thread. Defer adds to the list only while a stretch is open, and the destructor of the
 * outermost stretch posts the whole list.
 */
#include "platform/CUninterruptible.h"

#include <QMetaObject>

#include <utility>
#include <vector>

namespace {

struct Deferred {
    QPointer<QObject> context;
    std::function<void()> call;
};

struct State {
    CUninterruptible* innermost = nullptr;
    std::vector<Deferred> deferred;
};

State& ThreadState()
{
    // thread_local gives each thread its own stack and list.
    thread_local State state;
    return state;
}

}  // namespace

// Stretches must end in the reverse order of their opening, as scoped objects do, for innermost to
// stay right.
CUninterruptible::CUninterruptible() : m_outer(ThreadState().innermost)
{
    ThreadState().innermost = this;
}

CUninterruptible::~CUninterruptible()
{
    State& state = ThreadState();
    state.innermost = m_outer;
    if (m_outer)
        return;
    // Posted: they run after whatever opened the stretch has returned.
    std::vector<Deferred> deferred;
    // The list is emptied before anything is posted. Calls whose context is gone by now are
    // dropped.
    deferred.swap(state.deferred);
    for (Deferred& d : deferred)
        if (d.context)
            QMetaObject::invokeMethod(d.context.data(), std::move(d.call), Qt::QueuedConnection);
}

bool CUninterruptible::Defer(QObject* context, std::function<void()> call)
{
    State& state = ThreadState();
    if (!state.innermost)
        return false;
    // The call is kept before the handler runs. The handler is copied first, so it stays alive
    // even if it ends the stretch that holds it.
    state.deferred.push_back(Deferred{context, std::move(call)});
    // The handler may end a question whose loop runs this very call.
    if (const std::function<void()> handler = state.innermost->m_onDeferred)
        handler();
    return true;
}

bool CUninterruptible::HasDeferred()
{
    return !ThreadState().deferred.empty();
}
