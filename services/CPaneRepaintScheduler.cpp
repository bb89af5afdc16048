/*
 * Merges repaint requests from any thread into passes on the application's thread, spaced one
 * screen refresh apart. Request adds a pane to the pending list under the mutex and posts a wake
 * message only when no pass is already due. OnWake then runs a pass at once or sets a timer for
 * the rest of the interval. Pass swaps the list out under the lock and repaints outside it. Each
 * pane's m_repaintRequested flag keeps it in the list at most once.
 */
#include "services/CPaneRepaintScheduler.h"

#include "services/CVideoPane.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

CPaneRepaintScheduler* CPaneRepaintScheduler::Instance()
{
    // The mutex makes creation happen once even when panes on several threads ask first; with no
    // application yet, nothing is made and a later call tries again.
    static std::mutex creation;
    static CPaneRepaintScheduler* instance = nullptr;
    std::lock_guard<std::mutex> lock(creation);
    if (!instance) {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return nullptr;
        // Kept to the end of the process: panes of any window use it.
        instance = new CPaneRepaintScheduler;
        // Its messages and timer are then handled on the application's thread, whichever thread
        // created it.
        instance->MoveToThread(app->thread());
    }
    return instance;
}

CPaneRepaintScheduler::CPaneRepaintScheduler()
{
    m_clock.start();
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            // At 60 Hz the interval is lround(16.67) = 17 ms; 144 Hz gives 7; 10 Hz gives 100,
            // clamped to 50; a rate below 1 keeps the default of 16.
            const double rate = screen->refreshRate();
            if (rate >= 1.0)
                m_intervalMs = std::clamp(int(std::lround(1000.0 / rate)), 4, 50);
        }
    }
}

void CPaneRepaintScheduler::Request(CVideoPane* pane)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A pane already pending is not added again, so many pictures before one pass make one
    // repaint.
    if (pane->m_repaintRequested)
        return;
    pane->m_repaintRequested = true;
    m_pending.push_back(pane);
    // Only the first request after a pass posts a wake; later ones wait for the same pass.
    if (m_armed)
        return;
    m_armed = true;
    PostMessage(kWakeMessage);
}

void CPaneRepaintScheduler::Forget(CVideoPane* pane)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The flag shows whether the pane is in the list, so one not pending needs no search.
    if (!pane->m_repaintRequested)
        return;
    pane->m_repaintRequested = false;
    m_pending.erase(std::remove(m_pending.begin(), m_pending.end(), pane), m_pending.end());
}

LRESULT CPaneRepaintScheduler::OnMessage(UINT msg, WPARAM wParam, LPARAM)
{
    if (msg == kWakeMessage) {
        OnWake();
    } else if (msg == WM_TIMER && wParam == kPassTimer) {
        // The timer is killed at once so it acts as a single shot.
        KillTimer(kPassTimer);
        m_timerRunning = false;
        Pass();
    }
    return 0;
}

void CPaneRepaintScheduler::OnWake()
{
    // While a timer waits, further wakes add nothing; its pass takes every pane pending by then.
    if (m_timerRunning)
        return;
    const qint64 now = m_clock.elapsed();
    // The first pass runs at once; with the last pass at 100 ms, an interval of 17 and now 110,
    // the timer is set for 7 ms.
    const qint64 due = m_lastPass < 0 ? now : m_lastPass + m_intervalMs;
    if (now >= due) {
        Pass();
        return;
    }
    SetTimer(kPassTimer, UINT(due - now));
    m_timerRunning = true;
}

void CPaneRepaintScheduler::Pass()
{
    m_lastPass = m_clock.elapsed();
    ++m_passes;
    std::vector<CVideoPane*> panes;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // After the swap, clearing m_armed lets a request made during the repaints post a new wake
        // for the next pass.
        panes.swap(m_pending);
        for (CVideoPane* pane : panes)
            pane->m_repaintRequested = false;
        m_armed = false;
    }
    // Every pane asks its window for an update; the window system then gets
    // them all in one go.
    for (CVideoPane* pane : panes)
        pane->Repaint();
}
