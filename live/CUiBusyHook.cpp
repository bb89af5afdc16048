#include "live/CUiBusyHook.h"

#include "services/LiveLog.h"

#include <QCoreApplication>
#include <QThread>

void CUiBusyHook::StartFromEnvironment()
{
    static bool started = false;
    bool ok = false;
    const int busyMs = qEnvironmentVariableIntValue("KUV_UI_BUSY_MS", &ok);
    if (started || !ok || busyMs <= 0 || !QCoreApplication::instance())
        return;
    bool periodOk = false;
    int periodMs = qEnvironmentVariableIntValue("KUV_UI_BUSY_PERIOD_MS", &periodOk);
    if (!periodOk || periodMs <= 0)
        periodMs = 1000;
    started = true;
    qCWarning(lcLive, "test hook: the user-interface thread is kept busy for %d ms every %d ms", busyMs, periodMs);
    // Lives as long as the application.
    new CUiBusyHook(busyMs, periodMs);
}

CUiBusyHook::CUiBusyHook(int busyMs, int periodMs) : QObject(QCoreApplication::instance()), m_busyMs(busyMs)
{
    m_timer.setParent(this);
    connect(&m_timer, &QTimer::timeout, this, &CUiBusyHook::Block);
    m_timer.start(periodMs);
}

void CUiBusyHook::Block()
{
    // Asleep rather than spinning, so the hook adds nothing to the CPU
    // figures taken meanwhile; for the event loop it is the same.
    QThread::msleep(static_cast<unsigned long>(m_busyMs));
}
