// Turns SIGTERM, SIGINT and SIGHUP into a call on the UI thread, so the
// program ends through its normal shut-down (exit row, released files)
// when the session ends or the operator stops it from a terminal.
#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

class CTerminationSignals : public QObject {
    Q_OBJECT
public:
    // One instance at a time; handler runs on the thread that created it.
    explicit CTerminationSignals(std::function<void(int signal)> handler);
    ~CTerminationSignals() override;

    bool IsInstalled() const { return m_notifier != nullptr; }

private:
    void OnSignal();

    std::function<void(int)> m_handler;
    QSocketNotifier* m_notifier = nullptr;
};
