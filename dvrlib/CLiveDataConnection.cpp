/*
 * Runs the life of the live data socket on the session's thread: create, bind, announce the port,
 * then connect once the DVR accepts. After connecting, the descriptor is published through
 * m_readerFd, and the live decode thread calls ReadRecord on it. When the reader hits the end of
 * the stream or a bad header, it clears the descriptor and posts an event back. The session's
 * thread then restarts on a fresh socket or falls silent. The states run from Created through
 * Announced and Connecting to Connected, with Silent at the end.
 */
#include "dvrlib/CLiveDataConnection.h"

#include "dvrlib/CDvrSession.h"
#include "dvrlib/CLiveDataThread.h"
#include "dvrlib/DvrByteOrder.h"
#include "dvrlib/DvrLog.h"
#include "dvrlib/DvrProtocol.h"

#include <cerrno>
#include <cstring>

#include <sys/socket.h>

CLiveDataConnection::CLiveDataConnection(CDvrSession* session)
    : m_session(session), m_buffer(new BYTE[kBufferSize]())
{
    // A failed create is only logged, and the object is still built around the unusable socket.
    CreateSocket();
    m_session->ClearFlags(DSF_LIVE_CONNECTED);
}

CLiveDataConnection::~CLiveDataConnection()
{
    // The live decode thread has gone already: nobody reads the socket.
    SetReaderOwnsSocket(false);
    // Events are deselected and the reader is released before the close, so no event or read can
    // use the closed socket.
    SelectEvents(0);
    m_socket->Close();
    m_session->ClearFlags(DSF_LIVE_CONNECTED);
}

bool CLiveDataConnection::CreateSocket()
{
    m_socket = std::make_unique<CAsyncSocket>();
    if (m_socket->Create()) {
        // A segment limit that cannot be set is only a warning, and the socket is used anyway.
        if (!m_socket->LimitSegmentSize(kMaxSegmentBytes))
            qCWarning(lcDvrLib) << "session" << m_session->GetId() << ": live data segment size not limited, error" << m_socket->LastError();
        return true;
    }
    qCWarning(lcDvrLib) << "session" << m_session->GetId() << ": live data socket not created, error" << m_socket->LastError();
    return false;
}

bool CLiveDataConnection::BindLocalPort()
{
    m_localPort = 0;
    // Port 0 lets the system choose a port, and GetSockName reads back which one. On any failure
    // the port stays 0.
    if (!m_socket->Bind(INADDR_ANY_HOST, 0) || !m_socket->GetSockName(nullptr, &m_localPort)) {
        qCWarning(lcDvrLib) << "session" << m_session->GetId() << ": live data port not bound, error" << m_socket->LastError();
        m_localPort = 0;
        return false;
    }
    return true;
}

bool CLiveDataConnection::AnnouncePort()
{
    BYTE payload[2];
    // The DVR takes the port as two big-endian bytes.
    WriteBE16(payload, m_localPort);
    if (!m_session->SendCommand(CMD_LIVE_PORT, payload, sizeof(payload)))
        return false;
    // The state moves to Announced only when the command was sent, so IsAwaitingPortReply stays
    // false after a failed send.
    m_state = State::Announced;
    return true;
}

void CLiveDataConnection::StartConnect()
{
    m_state = State::Connecting;
    // FD_CONNECT is selected before the connect starts, so its outcome cannot be missed.
    SelectEvents(FD_CONNECT);
    const ConnectionRecord& record = m_session->m_connection;
    if (!m_socket->Connect(record.address, static_cast<WORD>(record.port + 1))) {
        // Not even started: reported like any failed connect.
        const int error = m_socket->LastError() ? m_socket->LastError() : 1;
        PostMessage(UM_LIVE_SOCKET, m_socket->Id(), MAKELPARAM(static_cast<WORD>(FD_CONNECT), static_cast<WORD>(error)));
    }
}

void CLiveDataConnection::SelectEvents(long mask)
{
    m_eventMask = mask;
    m_socket->SelectEvents(GetSafeHwnd(), UM_LIVE_SOCKET, mask);
}

LRESULT CLiveDataConnection::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == UM_LIVE_SOCKET) {
        // Events of a socket replaced by a restart are stale.
        if (wParam == m_socket->Id())
            OnSocketEvent(LOWORD(static_cast<std::uintptr_t>(lParam)), HIWORD(static_cast<std::uintptr_t>(lParam)));
    } else if (msg == UM_LIVE_RESTART) {
        // A restart posted for an earlier socket, or arriving after the connection fell silent, is
        // ignored.
        if (wParam == m_socket->Id() && m_state == State::Connected)
            Restart();
    } else if (msg == UM_LIVE_AUDIO_RESELECT) {
        int channel;
        {
            // The live decode thread uses the audio channel under the same lock. The selection
            // runs after the lock is released.
            CAutoLock lock(m_session->m_decoderLock);
            channel = m_session->m_audioChannel[0];
        }
        // A channel of -1 means no sound is chosen, so nothing is selected again.
        if (channel >= 0)
            m_session->SelectAudioChannel(channel, 0, -1);
    }
    return 0;
}

void CLiveDataConnection::OnSocketEvent(long event, int error)
{
    switch (event) {
    case FD_CONNECT:
        // A connect outcome arriving after a restart or silence is stale.
        if (m_state == State::Connecting)
            OnConnected(error);
        break;
    case FD_CLOSE:
        // After connecting, no socket events are selected, so this FD_CLOSE is the one the reader
        // posts through LetGoOfSocket.
        if (m_state != State::Connected)
            break;
        qCInfo(lcDvrLib) << "session" << m_session->GetId() << ": live data connection closed, error" << error;
        GoSilent(SR_DISCONNECTED);
        break;
    default:
        break;
    }
}

void CLiveDataConnection::OnConnected(int error)
{
    if (error) {
        qCInfo(lcDvrLib) << "session" << m_session->GetId() << ": live data connect failed, error" << error;
        GoSilent(SR_SOCKET_ERROR);
        return;
    }
    m_recordLength = 0;
    m_received = 0;
    // The receive state is cleared before the reader takes over, so the first record starts at the
    // head of the buffer.
    std::memset(m_buffer.get(), 0, kBufferSize);
    m_state = State::Connected;
    // The live decode thread is made on the first connect and kept across restarts.
    if (!m_session->m_liveThread)
        m_session->m_liveThread = new CLiveDataThread(m_session);
    m_session->SetFlags(DSF_LIVE_CONNECTED);
    WORD available;
    WORD audio;
    {
        CAutoLock lock(m_session->m_decoderLock);
        available = m_session->m_availableMask[0];
        audio = m_session->m_audioMask[0];
    }
    // From here on the live decode thread reads the socket; its end comes
    // back as a posted event.
    SelectEvents(0);
    // The recorded mask shows what the reader now watches, though no socket events are selected.
    m_eventMask = FD_READ | FD_CLOSE;
    // The descriptor is published with release ordering, then the thread is woken so its poll
    // picks up the new socket.
    SetReaderOwnsSocket(true);
    qCInfo(lcDvrLib) << "session" << m_session->GetId() << ": live data connected";
    // Reports live as started, with the available and audio channel masks read above.
    m_session->UserDefine(m_session->GetId(), SEV_LIVE, 2, available, audio, 0);
}

void CLiveDataConnection::SetReaderOwnsSocket(bool owns)
{
    if (!owns) {
        // Acquires what the reader did with the socket before it let go.
        m_readerFd.exchange(-1, std::memory_order_acq_rel);
        return;
    }
    // The id is kept so that the reader's later post names this socket, and events for a replaced
    // socket are then dropped in OnMessage.
    m_readerSocketId = m_socket->Id();
    m_readerFd.store(m_socket->Descriptor(), std::memory_order_release);
    if (m_session->m_liveThread)
        m_session->m_liveThread->Wake();
}

CLiveDataConnection::ReadResult CLiveDataConnection::LetGoOfSocket(UINT msg, long event, int error)
{
    // The descriptor is cleared before the post, so the reader stops using it before the session's
    // thread closes or replaces the socket.
    m_readerFd.store(-1, std::memory_order_release);
    PostMessage(msg, m_readerSocketId, MAKELPARAM(static_cast<WORD>(event), static_cast<WORD>(error)));
    return ReadResult::Ended;
}

CLiveDataConnection::ReadResult CLiveDataConnection::ReadRecord()
{
    const int fd = m_readerFd.load(std::memory_order_acquire);
    if (fd < 0)
        return ReadResult::Ended;
    BYTE* buffer = m_buffer.get();
    // The count carries over between calls, so a record split across several reads resumes where
    // it stopped.
    DWORD received = m_received.load(std::memory_order_relaxed);
    for (;;) {
        // Header first, then the data the header announces.
        const DWORD wanted = received < FrameHeader::kSize ? FrameHeader::kSize : m_recordLength;
        const ssize_t n = ::recv(fd, buffer + received, wanted - received, MSG_DONTWAIT);
        if (n <= 0) {
            // A receive of 0 means the peer closed the stream, which is reported as FD_CLOSE with
            // error 0.
            const int error = n < 0 ? errno : 0;
            if (n < 0 && error == EINTR)
                continue;
            // A receive that yields nothing changes no count.
            m_received.store(received, std::memory_order_relaxed);
            if (n < 0 && (error == EAGAIN || error == EWOULDBLOCK))
                return ReadResult::Waiting;
            return LetGoOfSocket(UM_LIVE_SOCKET, FD_CLOSE, error);
        }
        received += static_cast<DWORD>(n);
        // The header is checked once, when its last byte arrives, while the record length is still
        // unknown.
        if (received == FrameHeader::kSize && m_recordLength == 0) {
            const FrameHeader* header = Header();
            if (!header->IsValid()) {
                qCWarning(lcDvrLib).nospace() << "session " << m_session->GetId() << ": live record header not valid (channel "
                                              << int(header->channel) << ", month " << int(header->month) << ", day " << int(header->day)
                                              << ", time " << int(header->hour) << ":" << int(header->minute) << ":" << int(header->second)
                                              << "); live data connection restarted";
                m_received.store(0, std::memory_order_relaxed);
                return LetGoOfSocket(UM_LIVE_RESTART, 0, 0);
            }
            // The received count includes the header, so the record length is the size of the
            // whole record.
            m_recordLength = FrameHeader::RecordSize(header->WireWords());
        }
        if (received >= FrameHeader::kSize && received == m_recordLength) {
            // The record stays whole in the buffer until the next call, which starts counting from
            // 0 again.
            m_session->AddReceivedBytes(static_cast<int>(m_recordLength));
            m_recordLength = 0;
            m_received.store(0, std::memory_order_relaxed);
            return ReadResult::Record;
        }
    }
}

void CLiveDataConnection::Restart()
{
    // Tears down the old socket and resets the receive state before anything new is built. The new
    // socket's reply from the DVR then leads to StartConnect as on the first connect.
    SetReaderOwnsSocket(false);
    SelectEvents(0);
    m_socket->Close();
    m_recordLength = 0;
    m_received = 0;
    m_state = State::Created;
    m_session->ClearFlags(DSF_LIVE_CONNECTED);
    // Failing to create, bind or announce leaves no path back, so the connection falls silent.
    if (!CreateSocket() || !BindLocalPort() || !AnnouncePort()) {
        GoSilent(SR_SOCKET_ERROR);
        return;
    }
    qCInfo(lcDvrLib) << "session" << m_session->GetId() << ": live data port" << m_localPort << "announced again";
}

void CLiveDataConnection::GoSilent(int result)
{
    SetReaderOwnsSocket(false);
    SelectEvents(0);
    m_state = State::Silent;
    // Clearing the started flag as well lets the application start live again after the report.
    m_session->ClearFlags(DSF_LIVE_CONNECTED | DSF_LIVE_STARTED);
    // A status of 0 carries the reason in the last value, in contrast to the status of 2 sent on
    // connect.
    m_session->UserDefine(m_session->GetId(), SEV_LIVE, 0, 0, 0, result);
}
