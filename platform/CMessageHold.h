// Holds back the messages of one thread's message targets for a while.
//
// While a hold lives on a thread, the messages posted to the message
// targets of that thread and the ticks of their timers are kept instead of
// delivered. Once the thread's last hold has ended they are delivered, in
// the order they came, one per turn of the thread's event loop (a timer's
// ticks count once; a timer stopped meanwhile ticks no more). Messages
// another thread sends with SendMessage still get through: their sender
// waits for the answer.
#pragma once

#include "platform/WinTypes.h"

class CMessagePort;

class CMessageHold {
public:
    CMessageHold();
    ~CMessageHold();
    CMessageHold(const CMessageHold&) = delete;
    CMessageHold& operator=(const CMessageHold&) = delete;

    // For CMessagePort, on the port's thread: true while what arrives now
    // must be kept (a hold lives, or kept messages are still to come).
    static bool MustKeep();
    // Keeps one message for the port; tick: a tick of its timer wParam.
    static void Keep(CMessagePort* port, UINT msg, WPARAM wParam, LPARAM lParam, bool tick);

private:
    static void ScheduleNext();
    static void DeliverNext();
};
