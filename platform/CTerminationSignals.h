// Turns SIGTERM, SIGINT and SIGHUP into a call on the UI thread, so the
// program ends through its normal shut-down (exit row, released files)
// when the session ends or the operator stops it from a terminal. A stop
// that comes while a busy wait or other work that must not be interrupted
// runs (CUninterruptible) is carried out once that work's caller has
// returned, once however often it came meanwhile.
#pragma once

#include <QObject>

#include <atomic>
#include <functional>

class QSocketNotifier;

class CTerminationSignals : public QObject {
    Q_OBJECT
public:
    // One instance at a time; handler runs on the thread that created it.
    explicit CTerminationSignals(std::function<void(int signal)> handler);
    ~CTerminationSignals() override;

    bool IsInstalled() const { return m_notifier != nullptr; }
    // True while a stop that came during uninterruptible work waits for its
    // end (any thread may ask).
    bool IsStopDeferred() const { return m_deferred; }

private:
    void OnSignal();

    std::function<void(int)> m_handler;
    QSocketNotifier* m_notifier = nullptr;
    std::atomic<bool> m_deferred{false};
};
