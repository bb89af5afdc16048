/*
 * Keeps a hold depth and a queue of kept messages for each thread. Arrivals join the queue while a
 * hold lives or the queue is not empty, so their order is kept. Once the depth is zero, the queue
 * drains one message per zero-delay timer turn.
 */
#include "platform/CMessageHold.h"

#include "platform/CMessagePort.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <deque>

namespace {

struct Kept {
    QPointer<CMessagePort> port;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    bool tick;
};

struct HoldState {
    int depth = 0;
    std::deque<Kept> kept;
    bool scheduled = false;  // a turn that delivers the next one is on its way
};

HoldState& State()
{
    thread_local HoldState state;
    return state;
}

}  // namespace

CMessageHold::CMessageHold()
{
    ++State().depth;
}

CMessageHold::~CMessageHold()
{
    if (--State().depth == 0 && !State().kept.empty())
        ScheduleNext();
}

bool CMessageHold::MustKeep()
{
    const HoldState& state = State();
    return state.depth > 0 || !state.kept.empty();
}

void CMessageHold::Keep(CMessagePort* port, UINT msg, WPARAM wParam, LPARAM lParam, bool tick)
{
    HoldState& state = State();
    // A tick for the same port and timer that is already waiting is dropped, so a timer's ticks
    // count once.
    if (tick && std::any_of(state.kept.begin(), state.kept.end(),
                            [&](const Kept& k) { return k.tick && k.port == port && k.wParam == wParam; }))
        return;
    state.kept.push_back(Kept{port, msg, wParam, lParam, tick});
    if (state.depth == 0)
        ScheduleNext();
}

void CMessageHold::ScheduleNext()
{
    HoldState& state = State();
    if (state.scheduled)
        return;
    state.scheduled = true;
    QTimer::singleShot(0, [] { DeliverNext(); });
}

void CMessageHold::DeliverNext()
{
    HoldState& state = State();
    state.scheduled = false;
    // A hold begun since scheduling stops the draining; that hold's destructor schedules again.
    if (state.depth > 0 || state.kept.empty())
        return;
    const Kept next = state.kept.front();
    state.kept.pop_front();
    // The rest follow in later turns, also while this handler runs a loop
    // of its own (a modal box).
    if (!state.kept.empty())
        ScheduleNext();
    // A deleted port leaves the QPointer null, and a stopped timer no longer passes HasTimer;
    // either case drops the message.
    if (next.port && (!next.tick || next.port->HasTimer(UINT(next.wParam))))
        next.port->Deliver(next.msg, next.wParam, next.lParam);
}
