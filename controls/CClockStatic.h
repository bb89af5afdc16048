// The date and time panel of the main window: the date over the time
// ("%Y-%m-%d" and "%p %I:%M:%S") on teal, ticking once a second and
// repainting only what changed.
#pragma once

#include "platform/CMessageTarget.h"

#include <QDateTime>
#include <QWidget>

#include <functional>

class CClockStatic : public QWidget, public CMessageTarget {
public:
    static constexpr UINT kTickTimer = 1;
    static constexpr UINT kTickMs = 1000;

    CClockStatic();
    ~CClockStatic() override;

    // A visible label of size at position in the parent; the clock starts.
    BOOL Create(UINT id, QSize size, QPoint position, QWidget* parent);

    // Where the current local time comes from (the system clock by default);
    // the shown time is read anew from it.
    void SetTimeSource(std::function<QDateTime()> source);
    QDateTime GetShownTime() const { return m_shown; }

    static QString FormatDate(const QDateTime& time);
    static QString FormatTime(const QDateTime& time);

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Tick();

    std::function<QDateTime()> m_source;
    QDateTime m_shown;
};
