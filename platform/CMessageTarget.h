// Message targets: the one way to post or send a message to an object.
//
// A class that receives messages derives from CMessageTarget (it may also
// derive from QWidget or any other QObject class: the target keeps its own
// small QObject inside) and overrides OnMessage. Each target has a handle,
// a process-unique HWND number that is never reused, so a message posted to
// a target that has been deleted meanwhile is dropped safely.
//
// Threads: a target belongs to the thread that constructed it (its "owner
// thread"), which must run a Qt event loop. OnMessage and timer messages
// always run on that thread.
#pragma once

#include "platform/WinTypes.h"

#include <memory>

class QObject;
class QThread;
class CMessagePort;

BOOL PostMessage(HWND target, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND target, UINT msg, WPARAM wParam, LPARAM lParam);

class CMessageTarget {
public:
    CMessageTarget();
    virtual ~CMessageTarget();
    CMessageTarget(const CMessageTarget&) = delete;
    CMessageTarget& operator=(const CMessageTarget&) = delete;

    HWND GetSafeHwnd() const { return m_hwnd; }

    // Queued, thread-safe; order among the messages one thread posts to one
    // target is kept. Returns FALSE when the target no longer exists.
    BOOL PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    // On the owner thread a direct call; from another thread a blocking
    // queued call that returns the handler's result.
    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

    // Starts (or restarts) timer id with the given period; each tick arrives as
    // OnMessage(WM_TIMER, id, 0). Call on the owner thread.
    UINT SetTimer(UINT id, UINT elapseMs);
    BOOL KillTimer(UINT id);

    QThread* OwnerThread() const;
    // Moves the target to another thread with an event loop (call on the
    // current owner thread, before any timer is set).
    void MoveToThread(QThread* thread);

protected:
    virtual LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) = 0;

private:
    friend class CMessagePort;
    friend BOOL PostMessage(HWND, UINT, WPARAM, LPARAM);
    friend LRESULT SendMessage(HWND, UINT, WPARAM, LPARAM);
    HWND m_hwnd;
    std::unique_ptr<CMessagePort> m_port;
};

// PostMessage and SendMessage (declared above) also work by handle: safe to
// call with a stale or zero handle (FALSE / 0 then).
BOOL IsWindow(HWND target);
