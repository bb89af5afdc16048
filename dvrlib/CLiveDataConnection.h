// The live data connection of one session: a second TCP connection to the
// DVR that carries live video, audio and text as frame records. The client
// binds a local port, announces it on the control connection (0x0C01) and,
// once the DVR accepts, connects from that port to the DVR's control port
// + 1.
//
// The connect, the restart after a header that cannot be trusted and the
// end of the connection run on the thread that created the session (socket
// events and reports arrive there as messages). Once connected, the socket
// belongs to the live decode thread: it waits for data with poll(), and
// assembles and hands on one record after the other in a fixed buffer
// (ReadRecord), so live pictures never wait for the session's thread. When
// the reader meets the end of the stream or a bad header it lets go of the
// socket first and then posts the event to the session's thread, which
// alone closes or replaces the socket.
#pragma once

#include "dvrlib/FrameHeader.h"
#include "platform/CAsyncSocket.h"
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
    // Posted by the reader when a record header cannot be trusted: the
    // connection starts over (wParam: the socket's id).
    static constexpr UINT UM_LIVE_RESTART = WM_USER + 108;
    // The largest segment the DVR may send. Over links with a very large
    // segment size (the loopback's is 64 KB) a segment can be as large as
    // the receive window the system gives this socket; when the window
    // then opens by less than one segment the sender waits for its
    // zero-window probe (200 ms or more) before sending on, and every
    // camera's pictures stop meanwhile. Segments of a quarter of the usual
    // starting window (64 KB) keep the data flowing; ordinary networks use
    // far smaller segments anyway.
    static constexpr int kMaxSegmentBytes = 16384;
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
    // Bytes of the record being received so far.
    DWORD GetReceivedCount() const { return m_received.load(); }

    // ---- for the live decode thread
    enum class ReadResult {
        Record,   // a whole record is in the buffer
        Waiting,  // nothing more to read now
        Ended,    // the reader let go of the socket (closed, or restarting)
    };
    // The socket to wait on while the reader owns it, else -1.
    int ReaderDescriptor() const { return m_readerFd.load(std::memory_order_acquire); }
    // Receives what the socket holds now until a record is whole or nothing
    // more is waiting. A record is whole in the buffer until the next call.
    ReadResult ReadRecord();
    // The record in the buffer: header at the start, data right behind it.
    FrameHeader* Header() { return reinterpret_cast<FrameHeader*>(m_buffer.get()); }
    BYTE* Data() { return m_buffer.get() + FrameHeader::kSize; }

protected:
    enum class State { Created, Announced, Connecting, Connected, Silent };

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnSocketEvent(long event, int error);
    void OnConnected(int error);
    // Hands the socket to the reader (or takes it back with false).
    void SetReaderOwnsSocket(bool owns);
    // The reader is done with the socket: reports event to the session's
    // thread (FD_CLOSE with an error, or a restart).
    ReadResult LetGoOfSocket(UINT msg, long event, int error);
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
    // The receive state: the reader's while it owns the socket.
    DWORD m_recordLength = 0;  // 0 while the header is incomplete
    std::atomic<DWORD> m_received{0};
    std::unique_ptr<BYTE[]> m_buffer;
    std::atomic<int> m_readerFd{-1};
    WPARAM m_readerSocketId = 0;
    std::atomic<long> m_eventMask{0};
};
