// An event with manual or automatic reset, waited on with a time limit.
#pragma once

#include <condition_variable>
#include <mutex>

constexpr unsigned INFINITE_WAIT = 0xFFFFFFFFu;

class CEvent {
public:
    explicit CEvent(bool manualReset = true, bool initiallySet = false);
    void Set();
    void Reset();
    // True when the event was set within the time (an automatic-reset event
    // is then cleared again); INFINITE_WAIT waits without limit.
    bool Wait(unsigned timeoutMs = INFINITE_WAIT);
    bool IsSet() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_manual;
    bool m_set;
};
