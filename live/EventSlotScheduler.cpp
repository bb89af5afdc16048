/*
 * Runs the event slots' countdown and turn-taking. OnSecond never moves m_current itself; the
 * window calls SetCurrent when it acts on kShow.
 */
#include "live/EventSlotScheduler.h"

void EventSlotScheduler::Reset()
{
    for (int i = 0; i < kSlots; ++i)
        Clear(i);
    m_current = -1;
    m_tickCount = 0;
}

void EventSlotScheduler::Clear(int slot)
{
    if (slot >= 0 && slot < kSlots)
        m_slots[std::size_t(slot)] = EventSlot{};
}

int EventSlotScheduler::FindLive(const CAppDvrSession* session, DWORD mask) const
{
    for (int i = 0; i < kSlots; ++i) {
        const EventSlot& s = m_slots[std::size_t(i)];
        if (s.IsLive() && s.session == session && s.mask == mask)
            return i;
    }
    return -1;
}

int EventSlotScheduler::ChooseSlot() const
{
    int best = 0;
    for (int i = 1; i < kSlots; ++i)
        if (m_slots[std::size_t(i)].seconds < m_slots[std::size_t(best)].seconds)
            best = i;
    return best;
}

int EventSlotScheduler::NextLive() const
{
    // With none current, the search starts after slot 15, so it begins at slot 0.
    const int from = m_current < 0 ? kSlots - 1 : m_current;
    for (int step = 1; step <= kSlots; ++step) {
        const int i = (from + step) % kSlots;
        if (m_slots[std::size_t(i)].IsLive())
            return i;
    }
    return -1;
}

EventSlotScheduler::Tick EventSlotScheduler::OnSecond()
{
    Tick tick;
    // An out-of-range current slot also closes the window.
    if (m_current < 0 || m_current >= kSlots) {
        tick.action = Tick::kClose;
        return tick;
    }
    EventSlot& shown = m_slots[std::size_t(m_current)];
    --shown.seconds;
    ++m_tickCount;
    // A turn starts at tick count 0: ticks 1-5 change nothing, and the sixth ends the turn. An
    // event with 3 seconds goes to 2, 1 and 0 and keeps showing, and is cleared only when it
    // reaches -1.
    if (m_tickCount <= kTurnTicks && shown.seconds >= 0)
        return tick;
    if (shown.seconds < 0) {
        Clear(m_current);
        tick.releasePanes = true;
    }
    m_tickCount = 0;
    const int next = NextLive();
    if (next < 0) {
        tick.action = Tick::kClose;
    } else if (next != m_current) {
        tick.action = Tick::kShow;
        tick.slot = next;
    }
    return tick;
}
