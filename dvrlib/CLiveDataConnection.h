// The live data connection of one session: a second TCP connection to the
// DVR that carries live video, audio and text as frame records. The client
// binds a local port, announces it on the control connection (0x0C01) and,
// once the DVR accepts, connects from that port to the DVR's control port
// + 1. Records are assembled one at a time in a fixed buffer; while a
// complete record waits for the live decode thread, read notifications stay
// off, so the buffer is never written while the thread reads it.
//
// Socket events arrive as messages, so everything here except RecordUsed()
// runs on the thread that created the session.
#pragma once

#include "dvrlib/FrameHeader.h"
#include "platform/CAsyncSocket.h"
#include "platform/CEvent.h"
#include "platform/CMessageTarget.h"
#include "platform/WinTypes.h"

#include <atomic>
#include <memory>

class CDvrSession;

class CLiveDataConnection : public CMessageTarget {
public:
    static constexpr UINT UM_LIVE_SOCKET = WM_USER + 7;
    // Posted by the live decode thread when live sound has stayed away too
    // long: the audio channel is selected again on this thread, which sends
    // 0x0F01 on the control connection.
    static constexpr UINT UM_LIVE_AUDIO_RESELECT = WM_USER + 107;
    // One record, and room to spare.
    static constexpr DWORD kBufferSize = 262160;
    static_assert(kBufferSize >= FrameHeader::kMaxRecordSize);

    explicit CLiveDataConnection(CDvrSession* session);
    // Deselects the socket events, closes the socket and clears the
    // session's live-connected flag.
    ~CLiveDataConnection() override;

    // Binds the socket to any local address and a port the system picks.
    bool BindLocalPort();
    // The bound local port (host order), 0 before the bind.
    WORD GetLocalPort() const { return m_localPort; }
    // Sends 0x0C01 with the local port on the control connection; false
    // when the session has no control connection.
    bool AnnouncePort();
    // True between the announcement and the DVR's answer to it.
    bool IsAwaitingPortReply() const { return m_state == State::Announced; }
    // The DVR accepted the port: connects without blocking to the DVR's
    // address and its control port + 1; the outcome arrives as an event.
    void StartConnect();

    long GetEventMask() const { return m_eventMask.load(); }
    // Bytes of the record being received so far (this connection's thread).
    DWORD GetReceivedCount() const { return m_received; }

    // ---- for the live decode thread
    // The record in the buffer: header at the start, data right behind it.
    FrameHeader* Header() { return reinterpret_cast<FrameHeader*>(m_buffer.get()); }
    BYTE* Data() { return m_buffer.get() + FrameHeader::kSize; }
    // Signalled when a whole record waits for the thread.
    CEvent& RecordReady() { return m_recordReady; }
    bool IsRecordPending() const { return m_recordPending.load(); }
    // The thread is done with the record: reading resumes. Any thread.
    void RecordUsed();
    // Wakes a thread waiting for a record without giving it one (it then
    // finds its stop request).
    void WakeThread() { m_recordReady.Set(); }

protected:
    enum class State { Created, Announced, Connecting, Connected, Silent };

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnSocketEvent(long event, int error);
    void OnConnected(int error);
    // One read notification: at most one header receive and one data
    // receive.
    void Read();
    // A header that cannot be trusted leaves the stream without a known
    // record boundary: the connection starts over on a new socket.
    void Restart();
    void SelectEvents(long mask);
    // The connection has ended (peer close, failed connect, no new socket):
    // it falls silent, live counts as stopped, and the session is told so
    // the application can start live again.
    void GoSilent(int result);
    bool CreateSocket();

    CDvrSession* m_session;
    std::unique_ptr<CAsyncSocket> m_socket;
    WORD m_localPort = 0;
    State m_state = State::Created;
    DWORD m_recordLength = 0;  // 0 while the header is incomplete
    DWORD m_received = 0;
    std::unique_ptr<BYTE[]> m_buffer;
    CEvent m_recordReady{true, false};
    std::atomic<bool> m_recordPending{false};
    std::atomic<long> m_eventMask{0};
};
