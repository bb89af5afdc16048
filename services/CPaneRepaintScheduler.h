// Gathers the repaint requests of the video panes and carries them out on
// the user-interface thread at most once per display refresh: a pane that
// got a new picture asks from any thread (several pictures before the next
// refresh make one request), and one pass repaints every pane that asked,
// so the window system gets one update of each window per refresh however
// many pictures arrive. When the user-interface thread was busy, the next
// pass shows each pane's newest picture; nothing queues up meanwhile.
#pragma once

#include "platform/CMessageTarget.h"
#include "platform/WinTypes.h"

#include <QElapsedTimer>

#include <mutex>
#include <vector>

class CVideoPane;

class CPaneRepaintScheduler : public CMessageTarget {
public:
    // The scheduler of the process, living on the application's thread
    // for the rest of the process; null without an application object.
    static CPaneRepaintScheduler* Instance();

    // The pane is repainted at the next pass. Any thread.
    void Request(CVideoPane* pane);
    // The pane goes away: a pending request of it is dropped.
    void Forget(CVideoPane* pane);

    // Time between two passes: one refresh of the primary screen.
    int IntervalMs() const { return m_intervalMs; }
    // Passes run so far (user-interface thread).
    long Passes() const { return m_passes; }

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    static constexpr UINT kWakeMessage = WM_USER + 1;
    static constexpr UINT kPassTimer = 1;

    CPaneRepaintScheduler();
    void OnWake();
    void Pass();

    std::mutex m_mutex;
    std::vector<CVideoPane*> m_pending;  // guarded by m_mutex
    bool m_armed = false;                // a pass is due; guarded by m_mutex

    // User-interface thread only.
    bool m_timerRunning = false;
    QElapsedTimer m_clock;
    qint64 m_lastPass = -1;
    int m_intervalMs = 16;
    long m_passes = 0;
};
