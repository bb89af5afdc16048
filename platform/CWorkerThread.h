// A worker thread with a stop flag. Sleep() wakes at once when a stop is
// asked for; Stop() asks and joins with a time limit, and logs (never hangs
// the caller beyond the limit) when the thread does not end in time.
#pragma once

#include <functional>
#include <memory>
#include <string>

class CWorkerThread {
public:
    // What the thread body sees of its thread. It stays valid for the whole
    // body, even when the CWorkerThread object gave up waiting and went away.
    class Control {
    public:
        virtual ~Control() = default;
        virtual bool StopRequested() const = 0;
        // Sleeps up to ms; returns false when woken by a stop request.
        virtual bool Sleep(unsigned ms) = 0;
    };

    explicit CWorkerThread(std::string name = "worker");
    ~CWorkerThread();  // Stop(5000)
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    // Runs body on a new thread. False when already running.
    bool Start(std::function<void(Control&)> body);
    bool IsRunning() const;

    void RequestStop();
    bool StopRequested() const;
    // Wakes a Sleep() of the body without asking for a stop.
    void Wake();

    // Asks for a stop and waits up to timeoutMs. True when the thread ended;
    // false (and a log line) when it is still running: it is then left to end
    // on its own and must not touch what the owner frees.
    bool Stop(unsigned timeoutMs);
    // Waits up to timeoutMs for the body to end, without asking it to stop;
    // false when it is still running.
    bool Join(unsigned timeoutMs);

private:
    struct State;
    std::string m_name;
    std::shared_ptr<State> m_state;
};
