// Shared parts of the navigation tree tests (live and panels): sessions of
// the view that record the messages they receive, and one log of the
// messages the sessions and a stand-in tree panel receive, in arrival order.
#pragma once

#include "AppSessionTestSupport.h"

#include "TreeClickSupport.h"
#include "controls/CTreeCtrl.h"
#include "services/KUVViewLayout.h"

#include <QTest>

#include <atomic>
#include <utility>
#include <vector>

// Messages of every recording target, in the order they arrived.
struct ArrivalLog {
    struct Arrival {
        const void* target;
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Arrival> arrivals;
    int Count(const void* target, UINT msg) const
    {
        int n = 0;
        for (const Arrival& a : arrivals)
            n += a.target == target && a.msg == msg;
        return n;
    }
};

// A session of the view that logs what it receives, then handles it.
class RecordingSession : public CAppDvrSession {
public:
    RecordingSession(int id, int dvrIndex, HWND owner, ArrivalLog* log) : CAppDvrSession(id, dvrIndex, owner), m_log(log) {}

    int UserDefine(int id, int group, int sub, int p1, int p2, LPARAM p3) override
    {
        if (group == SEV_SETUP && sub == 0 && (p3 == SR_NOT_AUTHORIZED || p3 == SR_NO_DATA))
            ++configReadsFailed;
        return CAppDvrSession::UserDefine(id, group, sub, p1, p2, p3);
    }
    // Configuration reads that ended without the block (refused or unreadable).
    std::atomic<int> configReadsFailed{0};

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (m_log)
            m_log->arrivals.push_back({this, msg, wParam, lParam});
        return CAppDvrSession::OnMessage(msg, wParam, lParam);
    }

private:
    ArrivalLog* m_log;
};

// A stand-in tree panel that only logs.
class LoggingTarget : public CMessageTarget {
public:
    explicit LoggingTarget(ArrivalLog* log) : m_log(log) {}

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        m_log->arrivals.push_back({this, msg, wParam, lParam});
        return 0;
    }

private:
    ArrivalLog* m_log;
};

// Appends a recording session of the view for a DVR row (name and group as given).
inline RecordingSession* AddRecordingSession(RecordingView& view, int dvrIndex, ArrivalLog* log, const QString& group = QString())
{
    auto* entry = new SessionEntry;
    entry->id = int(view.m_sessions.size());
    entry->dvrIndex = dvrIndex;
    auto session = std::make_unique<RecordingSession>(entry->id, dvrIndex, view.GetSafeHwnd(), log);
    RecordingSession* raw = session.get();
    raw->m_name = QStringLiteral("DVR %1").arg(dvrIndex);
    raw->m_group = group;
    entry->session = std::move(session);
    view.m_sessions.push_back(entry);
    return raw;
}

// The view shown at its size with a user logged in, in Live View, and
// another node remembered: nothing is shown by itself.
inline void StartLiveViewOfUser(RecordingView& view, int user)
{
    view.resize(view_layout::kViewWidth, view_layout::kViewHeight);
    view.show();
    view.m_loginState = 1;
    view.m_userIndex = user;
    view.EnableUserControls(true);
    view.m_functionMode = 0;
    view.m_remembered.nodeIndex = 99;
}

