// A DVR on 127.0.0.1 for tests and for trying the client without a device.
// It speaks the control protocol: checks logins against its users, sends its
// information record, answers keep-alives, and can be scripted to refuse,
// stall, close, end a session, or cut its packets into pieces. Everything it
// receives is recorded for the tests to read.
//
// The simulator runs on a thread of its own (plain POSIX sockets and poll),
// so it needs no event loop from its caller. Actions (sends, closes) are
// queued to that thread in order and return at once; observations read a
// snapshot.
#pragma once

#include "CSimCommandHandler.h"
#include "CSimLiveServer.h"
#include "DvrSimConfig.h"
#include "SimEvents.h"

#include "platform/WinTypes.h"

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CDvrSimulator {
public:
    struct Packet {
        int client = 0;
        WORD command = 0;
        WORD status = 0;
        std::vector<BYTE> payload;
    };

    explicit CDvrSimulator(DvrSimConfig config = DvrSimConfig());
    ~CDvrSimulator();
    CDvrSimulator(const CDvrSimulator&) = delete;
    CDvrSimulator& operator=(const CDvrSimulator&) = delete;

    // Listens on 127.0.0.1:port (0 = any free port). False when the port
    // cannot be bound.
    bool Start(WORD port = 0);
    void Stop();
    // Stops as a DVR that is switched off: its connections end with a
    // reset, with no goodbye, and both of its ports are kept (SimPortHold.h)
    // until Start or Stop, so a client's connects are refused and reach no
    // other server there. Start(Port()) brings it back. False (and said on
    // stderr) when a port cannot be kept.
    [[nodiscard]] bool StopHoldingPorts();
    WORD Port() const { return m_port; }

    // ---- script: each setting applies to what happens after it
    // 0 (default): logins are checked against the users (257 when wrong);
    // any other value refuses every login with that status.
    void SetLoginStatus(WORD status);
    // While stalled nothing is answered and no live data is streamed, as by
    // a DVR that lost its power or its cable; nothing is closed, and what
    // arrives is still recorded. The configuration's silence key does the
    // same on a schedule.
    void SetStall(bool stall);
    // Every packet sent from now on is cut at these byte counts, with a
    // pause between pieces; an empty list sends packets whole.
    void SetSplit(std::vector<std::size_t> pieces, unsigned pauseMs = 30);
    // Answers command with this reply in place of the built-in one.
    void SetReply(WORD command, WORD status, std::vector<BYTE> payload);
    void ClearReply(WORD command);
    void SetConfig(const DvrSimConfig& config);
    DvrSimConfig Config() const;
    // Told one line for each client that connects, logs in (or is refused)
    // and goes, for each command an operator can cause (CSimCommandHandler)
    // and each event; called on the simulator's thread (events: on the
    // caller's). May be set at any time. Null (the default): quiet.
    void SetLogSink(std::function<void(const std::string&)> sink);

    // ---- actions on a client (-1 = the newest), queued in order
    void SendPacket(WORD command, WORD status, const std::vector<BYTE>& payload, int client = -1);
    // A session-ended packet (command 0x0200 or 0x0400, status 512 or 768).
    void SendSessionEnded(WORD command, WORD status, int client = -1);
    // Bytes as they stand, in one piece.
    void SendRaw(const std::vector<BYTE>& bytes, int client = -1);
    void CloseClients();
    // Tells the event to every logged-in client as a DVR event text, at the
    // local time now, and keeps it in the DVR's log (NoteEvent); returns how
    // many clients it went to (none is still an event the log keeps).
    int SendEvent(const SimEvent& event);
    // Keeps an event the DVR made at the local time now in its log without
    // telling the clients (one it only pushes).
    void NoteEvent(const SimEvent& event);
    // Told each event the DVR makes itself (a sensor input a client switched
    // on), after it was told to the clients; called on the simulator's
    // thread. Set before Start.
    void SetEventSink(std::function<void(const SimEvent&)> sink) { m_eventSink = std::move(sink); }
    // Blocks until the queued actions are done (at most timeoutMs).
    bool Flush(unsigned timeoutMs = 5000);

    // ---- observations
    std::vector<Packet> Received() const;
    int CountReceived(WORD command) const;
    void ClearReceived();
    // Every byte a client sent, as it came.
    std::vector<BYTE> RawReceived(int client = -1) const;
    int ClientCount() const;  // connections accepted so far
    int NewestClient() const;
    // The client ended its connection (or the simulator closed it).
    bool ClientClosed(int client = -1) const;
    bool ClientLoggedIn(int client = -1) const;
    // The configuration, recordings, logs, texts and PTZ commands behind the
    // control commands (thread-safe).
    CSimCommandHandler& Commands() { return m_commands; }
    // The live data side on the control port + 1: pictures, sound and texts
    // for the clients that announced their port (0x0C01).
    CSimLiveServer& Live() { return *m_live; }

    static std::vector<BYTE> MakePacket(WORD command, WORD status, const std::vector<BYTE>& payload);

private:
    struct Client {
        int id = 0;
        int fd = -1;
        bool closed = false;
        bool loggedIn = false;
        DvrSimUser user;
        std::vector<BYTE> inbox;
        std::vector<BYTE> raw;
    };

    // Stops serving; reset: the connections end with a reset.
    void Halt(bool reset);
    void Run();
    // The configuration's silence period: stalls and ends the stall when
    // its times come.
    void FollowSilenceSchedule();
    void Post(std::function<void()> task);
    void Log(const std::string& line) const;
    void AcceptClient();
    void ReadClient(Client& client);
    void CloseClient(Client& client);
    void HandlePacket(Client& client, const Packet& packet);
    void HandleLogin(Client& client, const Packet& packet);
    // The control commands beyond login, information and keep-alive.
    void HandleCommand(Client& client, const Packet& packet);
    // The live data port (0x0C01), stream mask (0x0601) and audio channel
    // (0x0F01).
    void HandleLiveCommand(Client& client, const Packet& packet);
    std::vector<BYTE> InfoFor(const Client& client) const;
    // The information record for this user of the configuration.
    std::vector<BYTE> InfoRecord(const DvrSimConfig& config, const DvrSimUser& user) const;
    // A configuration a client wrote: its name and titles become the DVR's
    // (information record, live and recorded texts), and the store file
    // keeps it when the configuration names one.
    void OnConfigApplied(const DvrConfigBlock& block);
    void KeepInLog(const SimEvent& event, const std::tm& moment);
    static std::tm LocalNow();
    void TakeIdentity(const DvrConfigBlock& block);
    void Reply(Client& client, WORD command, WORD status, const std::vector<BYTE>& payload);
    void SendBytes(Client& client, const std::vector<BYTE>& bytes, bool split);
    // Stop() was called: a packet sent in pieces is not finished.
    bool Stopping() const;
    Client* FindClient(int id);
    const Client* FindClientLocked(int id) const;

    DvrSimConfig m_config;
    WORD m_port = 0;
    int m_listenFd = -1;
    int m_wakeFd = -1;
    std::thread m_thread;
    bool m_stop = false;

    // State shared with callers; the clients' descriptors are used and
    // closed only on the simulator's thread.
    mutable std::mutex m_mutex;
    mutable std::mutex m_logMutex;
    std::function<void(const std::string&)> m_logSink;  // under m_logMutex
    std::function<void(const SimEvent&)> m_eventSink;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_tasks;
    bool m_busy = false;
    std::vector<std::unique_ptr<Client>> m_clients;
    std::vector<Packet> m_received;
    WORD m_loginStatus = 0;
    bool m_stall = false;
    std::vector<std::size_t> m_split;
    unsigned m_splitPauseMs = 30;
    struct ScriptedReply {
        WORD status;
        std::vector<BYTE> payload;
    };
    std::map<WORD, ScriptedReply> m_replies;
    CSimCommandHandler m_commands;
    std::unique_ptr<CSimLiveServer> m_live = std::make_unique<CSimLiveServer>([this] { return Config(); });
    int m_startAttempts = 0;
    int m_holdFd = -1;  // the control port kept while stopped
    std::chrono::steady_clock::time_point m_started;
    // The stall the silence schedule set last (0 none, 1 stalled, 2 ended).
    int m_scheduledStall = 0;
};
