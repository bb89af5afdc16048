// Shared pieces of the DVR library tests: a session that records its events
// and connection records for the simulator on 127.0.0.1.
#pragma once

#include "CDvrSimulator.h"
#include "dvrlib/CControlConnection.h"
#include "dvrlib/CDvrSession.h"
#include "platform/CAsyncSocket.h"
#include "TestUtil.h"

#include <algorithm>
#include <cstring>
#include <vector>

struct SessionEvent {
    int id;
    int group;
    int sub;
    int p1;
    int p2;
    LPARAM p3;
};

class RecordingSession : public CDvrSession {
public:
    explicit RecordingSession(int id = 7) : CDvrSession(id) {}

    int UserDefine(int id, int group, int sub, int p1, int p2, LPARAM p3) override
    {
        events.push_back({id, group, sub, p1, p2, p3});
        return 0;
    }

    int Count(int group, int sub, LPARAM p3) const
    {
        int n = 0;
        for (const SessionEvent& e : events)
            n += e.group == group && e.sub == sub && e.p3 == p3;
        return n;
    }

    // Events that end a connection: they may come once per connection.
    int EndingEvents() const
    {
        int n = 0;
        for (const SessionEvent& e : events)
            n += (e.group == SEV_CONNECTION || e.group == SEV_INFO) && e.sub == 0;
        return n;
    }

    bool LoggedIn() const { return (GetStateFlags() & DSF_LOGGED_IN) != 0; }

    std::vector<SessionEvent> events;
};

inline ConnectionRecord MakeConnectionRecord(WORD port, const char* id = "admin", const char* password = "1234")
{
    ConnectionRecord record;
    record.address = INADDR_LOOPBACK_HOST;
    record.port = port;
    std::memcpy(record.userId, id, std::min(std::strlen(id), sizeof(record.userId)));
    std::memcpy(record.password, password, std::min(std::strlen(password), sizeof(record.password)));
    return record;
}

// Connects the session to the simulator and waits for the login.
inline bool ConnectAndLogin(RecordingSession& session, const CDvrSimulator& simulator, const char* id = "admin",
                            const char* password = "1234")
{
    const ConnectionRecord record = MakeConnectionRecord(simulator.Port(), id, password);
    session.Connect(&record);
    return WaitUntil([&] { return session.Count(SEV_CONNECTION, 4, SR_LOGGED_IN) > 0; });
}
