// The event window's turns: up to 16 live events (a DVR's session, the
// cameras of the event and the seconds it still has), one of them shown.
// Each second only the shown event counts down; after 6 seconds, or when its
// time is over, the next live event takes its turn. The window drives it
// with its one-second timer (tests with their own clock) and carries out
// what each second asks for. UI thread only.
#pragma once

#include "services/FavoriteLayout.h"

#include "platform/WinTypes.h"

#include <array>
#include <cstddef>

class CAppDvrSession;

struct EventSlot {
    CAppDvrSession* session = nullptr;
    DWORD mask = 0;          // the event's cameras
    FavoriteLayout layout;   // pane table by channel: the window's panes
    int seconds = 0;         // seconds left; live while above 0

    bool IsLive() const { return seconds > 0; }
};

class EventSlotScheduler {
public:
    static constexpr int kSlots = 16;
    // A turn lasts while the tick count is at most this.
    static constexpr int kTurnTicks = 5;

    // What one second asks of the window.
    struct Tick {
        enum Action { kNone, kClose, kShow };
        Action action = kNone;
        int slot = -1;             // kShow: the slot to show
        bool releasePanes = false; // the shown event ended: its panes go
    };

    EventSlotScheduler() { Reset(); }

    // Every slot empty, none current, tick count 0.
    void Reset();
    void Clear(int slot);
    // The live slot of that session with exactly that mask, -1 for none.
    int FindLive(const CAppDvrSession* session, DWORD mask) const;
    // The slot with the fewest seconds left, the first of equals (so an
    // empty slot comes before any live one).
    int ChooseSlot() const;
    // The next live slot after the current one, going round the 16 slots
    // with the current one last; -1 for none.
    int NextLive() const;
    // One second of the timer.
    Tick OnSecond();

    EventSlot& Slot(int i) { return m_slots[std::size_t(i)]; }
    const EventSlot& Slot(int i) const { return m_slots[std::size_t(i)]; }
    int Current() const { return m_current; }
    void SetCurrent(int slot) { m_current = slot; }
    int TickCount() const { return m_tickCount; }
    void ResetTickCount() { m_tickCount = 0; }

private:
    std::array<EventSlot, kSlots> m_slots;
    int m_current = -1;
    int m_tickCount = 0;
};
