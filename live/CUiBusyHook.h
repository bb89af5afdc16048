// A test hook for the timing runs: with KUV_UI_BUSY_MS=n in the environment
// the user-interface thread handles no event for n milliseconds once every
// KUV_UI_BUSY_PERIOD_MS (1000 unless set), as a long dialog, a slow disk or
// a big tree would keep it. Live video must keep flowing meanwhile.
#pragma once

#include <QObject>
#include <QTimer>

class CUiBusyHook : public QObject {
public:
    // Starts the hook on the current (user-interface) thread when the
    // environment asks for it; once per process.
    static void StartFromEnvironment();

private:
    CUiBusyHook(int busyMs, int periodMs);
    void Block();

    QTimer m_timer;
    int m_busyMs;
};
