// The QObject inside every CMessageTarget: it lives on the target's owner
// thread and turns queued events and timer ticks into OnMessage calls.
#pragma once

#include "platform/WinTypes.h"

#include <QObject>

#include <map>

class CMessageTarget;
class QTimer;

class CMessagePort : public QObject {
    Q_OBJECT
public:
    explicit CMessagePort(CMessageTarget* target);
    ~CMessagePort() override;

    LRESULT Deliver(UINT msg, WPARAM wParam, LPARAM lParam);
    void StartTimer(UINT id, UINT elapseMs);
    bool StopTimer(UINT id);
    bool HasTimer(UINT id) const { return m_timers.count(id) != 0; }

protected:
    bool event(QEvent* e) override;

private:
    CMessageTarget* m_target;
    std::map<UINT, QTimer*> m_timers;
};
