#include "dvrlib/CLiveDataConnection.h"

#include "dvrlib/CDvrSession.h"
#include "dvrlib/CLiveDataThread.h"
#include "dvrlib/DvrByteOrder.h"
#include "dvrlib/DvrLog.h"
#include "dvrlib/DvrProtocol.h"

#include <cstring>

CLiveDataConnection::CLiveDataConnection(CDvrSession* session)
    : m_session(session), m_buffer(new BYTE[kBufferSize]())
{
    CreateSocket();
    m_session->ClearFlags(DSF_LIVE_CONNECTED);
}

CLiveDataConnection::~CLiveDataConnection()
{
    SelectEvents(0);
    m_socket->Close();
    m_session->ClearFlags(DSF_LIVE_CONNECTED);
}

bool CLiveDataConnection::CreateSocket()
{
    m_socket = std::make_unique<CAsyncSocket>();
    if (m_socket->Create())
        return true;
    qCWarning(lcDvrLib) << "session" << m_session->GetId() << ": live data socket not created, error" << m_socket->LastError();
    return false;
}

bool CLiveDataConnection::BindLocalPort()
{
    m_localPort = 0;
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
    WriteBE16(payload, m_localPort);
    if (!m_session->SendCommand(CMD_LIVE_PORT, payload, sizeof(payload)))
        return false;
    m_state = State::Announced;
    return true;
}

void CLiveDataConnection::StartConnect()
{
    m_state = State::Connecting;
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
    } else if (msg == UM_LIVE_AUDIO_RESELECT) {
        int channel;
        {
            CAutoLock lock(m_session->m_decoderLock);
            channel = m_session->m_audioChannel[0];
        }
        if (channel >= 0)
            m_session->SelectAudioChannel(channel, 0, -1);
    }
    return 0;
}

void CLiveDataConnection::OnSocketEvent(long event, int error)
{
    switch (event) {
    case FD_CONNECT:
        if (m_state == State::Connecting)
            OnConnected(error);
        break;
    case FD_READ:
        if (m_state != State::Connected)
            break;
        // No further read notification until this one is handled, and none
        // at all while a complete record waits for the decode thread.
        m_socket->SelectEvents(GetSafeHwnd(), UM_LIVE_SOCKET, FD_CLOSE);
        Read();
        break;
    case FD_CLOSE:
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
    std::memset(m_buffer.get(), 0, kBufferSize);
    m_state = State::Connected;
    if (!m_session->m_liveThread)
        m_session->m_liveThread = new CLiveDataThread(m_session);
    m_session->SetFlags(DSF_LIVE_CONNECTED);
    SelectEvents(FD_READ | FD_CLOSE);
    WORD available;
    WORD audio;
    {
        CAutoLock lock(m_session->m_decoderLock);
        available = m_session->m_availableMask[0];
        audio = m_session->m_audioMask[0];
    }
    qCInfo(lcDvrLib) << "session" << m_session->GetId() << ": live data connected";
    m_session->UserDefine(m_session->GetId(), SEV_LIVE, 2, available, audio, 0);
}

void CLiveDataConnection::Read()
{
    BYTE* buffer = m_buffer.get();
    if (m_received < FrameHeader::kSize) {
        // Header phase. A receive that yields nothing changes no count.
        const int n = m_socket->Receive(buffer + m_received, static_cast<int>(FrameHeader::kSize - m_received));
        if (n > 0)
            m_received += static_cast<DWORD>(n);
        if (m_received == FrameHeader::kSize) {
            const FrameHeader* header = Header();
            if (!header->IsValid()) {
                qCWarning(lcDvrLib).nospace() << "session " << m_session->GetId() << ": live record header not valid (channel "
                                              << int(header->channel) << ", month " << int(header->month) << ", day " << int(header->day)
                                              << ", time " << int(header->hour) << ":" << int(header->minute) << ":" << int(header->second)
                                              << "); live data connection restarted";
                Restart();
                return;
            }
            m_recordLength = FrameHeader::RecordSize(header->WireWords());
        }
    }
    if (m_received >= FrameHeader::kSize && m_received < m_recordLength) {
        // Data phase, in the same notification once the header is whole.
        const int n = m_socket->Receive(buffer + m_received, static_cast<int>(m_recordLength - m_received));
        if (n > 0)
            m_received += static_cast<DWORD>(n);
    }
    if (m_received >= FrameHeader::kSize && m_received == m_recordLength) {
        m_session->AddReceivedBytes(static_cast<int>(m_recordLength));
        m_recordLength = 0;
        m_received = 0;
        if (m_session->GetStateFlags() & DSF_LIVE_THREAD) {
            // Reading stays off until the thread has used the record.
            m_recordPending = true;
            m_recordReady.Set();
            return;
        }
        // Without a decode thread the record is dropped.
    }
    SelectEvents(m_eventMask);
}

void CLiveDataConnection::RecordUsed()
{
    // Cleared before reading resumes: the next record may complete at once.
    m_recordPending = false;
    m_socket->SelectEvents(GetSafeHwnd(), UM_LIVE_SOCKET, m_eventMask.load());
}

void CLiveDataConnection::Restart()
{
    SelectEvents(0);
    m_socket->Close();
    m_recordLength = 0;
    m_received = 0;
    m_state = State::Created;
    m_session->ClearFlags(DSF_LIVE_CONNECTED);
    if (!CreateSocket() || !BindLocalPort() || !AnnouncePort()) {
        GoSilent(SR_SOCKET_ERROR);
        return;
    }
    qCInfo(lcDvrLib) << "session" << m_session->GetId() << ": live data port" << m_localPort << "announced again";
}

void CLiveDataConnection::GoSilent(int result)
{
    SelectEvents(0);
    m_state = State::Silent;
    m_session->ClearFlags(DSF_LIVE_CONNECTED | DSF_LIVE_STARTED);
    m_session->UserDefine(m_session->GetId(), SEV_LIVE, 0, 0, 0, result);
}
