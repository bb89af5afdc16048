// How long the user-interface thread went without turning: the largest gap
// between two ticks of a 1 ms timer on it while it is watched.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

class UiGapMeter {
public:
    UiGapMeter()
    {
        m_clock.start();
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longestNs = std::max(m_longestNs, now - m_lastNs);
            m_lastNs = now;
        });
    }
    void Start()
    {
        m_lastNs = m_clock.nsecsElapsed();
        m_timer.start(1);
    }
    void Stop() { m_timer.stop(); }
    double LongestMs() const { return double(m_longestNs) / 1e6; }

private:
    QElapsedTimer m_clock;
    QTimer m_timer;
    qint64 m_lastNs = 0;
    qint64 m_longestNs = 0;
};
