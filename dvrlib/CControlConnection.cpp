#include "dvrlib/CControlConnection.h"

#include "dvrlib/CDvrSession.h"
#include "dvrlib/DvrLog.h"
#include "dvrlib/DvrProtocol.h"
#include "dvrlib/DvrProtocolKey.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string.h>
#include <vector>

CControlConnection::CControlConnection(CDvrSession* session) : m_session(session)
{
    if (!m_socket.Create())
        qCWarning(lcDvrLib) << "session" << m_session->GetId() << ": control socket not created, error" << m_socket.LastError();
}

CControlConnection::~CControlConnection()
{
    m_eventMask = 0;
    m_socket.SelectEvents(GetSafeHwnd(), UM_CONTROL_SOCKET, 0);
    SendPacket(CMD_LOGOUT, 0, 0, nullptr);
    KillTimer(kKeepAliveTimer);
    m_payload.reset();
    m_socket.Close();
    m_session->ClearFlags(DSF_LOGGED_IN);
}

void CControlConnection::StartConnect()
{
    SetEventMask(FD_CONNECT);
    const ConnectionRecord& record = m_session->m_connection;
    if (!m_socket.Connect(record.address, record.port)) {
        // Not even started: reported like any failed connect, once.
        const int error = m_socket.LastError() ? m_socket.LastError() : 1;
        PostMessage(UM_CONTROL_SOCKET, m_socket.Id(), MAKELPARAM(static_cast<WORD>(FD_CONNECT), static_cast<WORD>(error)));
    }
}

int CControlConnection::SendPacket(WORD command, WORD status, DWORD length, const void* payload)
{
    std::vector<BYTE> buffer(PacketHeader::kSize + length);
    PacketHeader header;
    header.command = command;
    header.status = status;
    header.length = length;
    header.ToWire(buffer.data());
    if (length && payload)
        std::memcpy(buffer.data() + PacketHeader::kSize, payload, length);
    const int sent = m_socket.Send(buffer.data(), static_cast<int>(buffer.size()));
    if (command == CMD_LOGIN)
        explicit_bzero(buffer.data(), buffer.size());
    return sent;
}

void CControlConnection::SetEventMask(long mask)
{
    m_eventMask = mask;
    m_socket.SelectEvents(GetSafeHwnd(), UM_CONTROL_SOCKET, mask);
}

LRESULT CControlConnection::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == UM_CONTROL_SOCKET) {
        if (wParam == m_socket.Id())
            OnSocketEvent(LOWORD(static_cast<std::uintptr_t>(lParam)), HIWORD(static_cast<std::uintptr_t>(lParam)));
    } else if (msg == WM_TIMER && wParam == kKeepAliveTimer) {
        OnKeepAliveTimer();
    }
    return 0;
}

void CControlConnection::OnSocketEvent(long event, int error)
{
    switch (event) {
    case FD_READ: {
        // No further read notification can come in while this one is handled.
        m_socket.SelectEvents(GetSafeHwnd(), UM_CONTROL_SOCKET, FD_CLOSE);
        const std::weak_ptr<int> alive = m_lifetime;
        ReceivePacket();
        if (!alive.expired())
            m_socket.SelectEvents(GetSafeHwnd(), UM_CONTROL_SOCKET, m_eventMask);
        break;
    }
    case FD_CONNECT:
        if (m_eventMask != FD_CONNECT)
            break;  // the connect was reported already
        SetEventMask(FD_READ | FD_CLOSE);
        if (error == 0) {
            SendLogin();
        } else {
            qCInfo(lcDvrLib) << "session" << m_session->GetId() << ": connect failed, error" << error;
            m_session->UserDefine(m_session->GetId(), SEV_CONNECTION, 0, 0, 0, SR_SOCKET_ERROR);
        }
        break;
    case FD_CLOSE:
        qCInfo(lcDvrLib) << "session" << m_session->GetId() << ": connection closed, error" << error;
        ReportLost();
        break;
    default:
        break;
    }
}

void CControlConnection::ReceivePacket()
{
    if (!m_payload) {
        // Header phase. A receive that yields nothing changes no count.
        const int n = m_socket.Receive(m_headerBytes + m_received, static_cast<int>(PacketHeader::kSize - m_received));
        if (n <= 0)
            return;
        m_received += static_cast<DWORD>(n);
        if (m_received < PacketHeader::kSize)
            return;
        m_received = 0;
        m_header = PacketHeader::FromWire(m_headerBytes);
        if (m_header.length > kMaxReplyPayload) {
            qCWarning(lcDvrLib) << "session" << m_session->GetId() << ": reply" << Qt::hex << m_header.command << Qt::dec
                                << "announces" << m_header.length << "bytes, more than any reply; connection dropped";
            DropConnection();
            return;
        }
        if (m_header.length) {
            m_payload.reset(new (std::nothrow) BYTE[m_header.length]);
            if (!m_payload) {
                qCWarning(lcDvrLib) << "session" << m_session->GetId() << ": no memory for a reply of" << m_header.length << "bytes";
                DropConnection();
                return;
            }
        }
    }
    if (m_received < m_header.length) {
        const int n = m_socket.Receive(m_payload.get() + m_received, static_cast<int>(m_header.length - m_received));
        if (n > 0)
            m_received += static_cast<DWORD>(n);
    }
    if (m_received != m_header.length)
        return;

    m_session->AddReceivedBytes(static_cast<int>(m_header.length));
    const std::weak_ptr<int> alive = m_lifetime;
    DispatchReply();
    if (alive.expired())
        return;  // the application closed the session from its callback
    // A buffer handed to a consumer was released from m_payload already.
    m_payload.reset();
    m_received = 0;
}

int CControlConnection::DispatchReply()
{
    switch (m_header.command) {
    case CMD_LOGIN:
        OnLoginReply();
        break;
    case CMD_DVR_INFO:
        if (m_header.status == DVR_STATUS_OK)
            ParseInfo(false);
        break;
    case CMD_SESSION_ENDED:
    case CMD_LOGOUT:
        OnSessionEnded();
        break;
    default:
        // Keep-alive answers and commands the client does not know.
        break;
    }
    return 1;
}

void CControlConnection::SendLogin()
{
    BYTE credentials[16];
    const ConnectionRecord& record = m_session->m_connection;
    std::memcpy(credentials, record.userId, 8);
    std::memcpy(credentials + 8, record.password, 8);
    ProtocolCrypt(credentials, sizeof(credentials));
    SendPacket(CMD_LOGIN, 0, sizeof(credentials), credentials);
    explicit_bzero(credentials, sizeof(credentials));
    std::memset(&m_info, 0, sizeof(m_info));
}

void CControlConnection::OnLoginReply()
{
    switch (m_header.status) {
    case DVR_STATUS_OK:
        ParseInfo(true);
        break;
    case DVR_STATUS_BAD_LOGIN:
        m_session->ClearFlags(DSF_LOGGED_IN);
        RaiseOnce(SEV_CONNECTION, SR_BAD_LOGIN);
        break;
    case DVR_STATUS_NOT_AUTHORIZED:
        m_session->ClearFlags(DSF_LOGGED_IN);
        RaiseOnce(SEV_CONNECTION, SR_NOT_AUTHORIZED);
        break;
    default:
        // An answer the client does not know is a refusal too; otherwise the
        // session would wait for a login that never comes.
        qCWarning(lcDvrLib) << "session" << m_session->GetId() << ": login answered with unknown status" << m_header.status;
        m_session->ClearFlags(DSF_LOGGED_IN);
        RaiseOnce(SEV_CONNECTION, SR_NOT_AUTHORIZED);
        break;
    }
}

void CControlConnection::ParseInfo(bool loginMark)
{
    const DWORD used = std::min<DWORD>(m_header.length, sizeof(m_info));
    if (m_header.length > sizeof(m_info))
        qCWarning(lcDvrLib) << "session" << m_session->GetId() << ": information reply of" << m_header.length << "bytes; the first"
                            << sizeof(m_info) << "are used";
    BYTE* raw = reinterpret_cast<BYTE*>(&m_info);
    if (used)
        std::memcpy(raw, m_payload.get(), used);
    // Only the fields this reply carried are turned: the others still hold
    // host-order values from before.
    for (const std::size_t offset : kDvrInfoWordFields) {
        if (offset + 2 <= used)
            TurnBE16(raw + offset);
    }

    SetTimer(kKeepAliveTimer, m_session->GetKeepAlivePeriod());
    m_session->SetFlags(DSF_LOGGED_IN);
    m_session->SetBankTitles(0, m_info.name, m_info.titles);

    const int id = m_session->GetId();
    if (loginMark) {
        qCInfo(lcDvrLib) << "session" << id << ": logged in";
        m_session->UserDefine(id, SEV_CONNECTION, 4, 0, 0, SR_LOGGED_IN);
        return;
    }
    WORD available;
    WORD stream;
    {
        CAutoLock lock(m_session->m_decoderLock);
        available = m_session->LiveChannelsFromInfo(m_info, m_skipVideoLoss != 0);
        m_session->m_availableMask[0] = available;
        if (m_session->m_openMask[0] & ~available)
            m_session->SetOpenChannels(m_session->m_openMask[0], 0);
        stream = m_session->m_streamMask[0];
    }
    m_session->UserDefine(id, SEV_INFO, 4, available, stream, 0);
}

void CControlConnection::OnSessionEnded()
{
    m_session->ClearFlags(DSF_LOGGED_IN);
    if (m_header.status == DVR_STATUS_TOO_MANY_USERS)
        RaiseOnce(SEV_CONNECTION, SR_TOO_MANY_USERS);
    else if (m_header.status == DVR_STATUS_ENDED)
        RaiseOnce(SEV_INFO, SR_DISCONNECTED);
}

void CControlConnection::RaiseOnce(int group, int result)
{
    if (m_eventMask == 0)
        return;
    SetEventMask(0);
    m_session->UserDefine(m_session->GetId(), group, 0, 0, 0, result);
}

void CControlConnection::DropConnection()
{
    m_payload.reset();
    m_received = 0;
    KillTimer(kKeepAliveTimer);
    m_socket.Close();
    ReportLost();
}

void CControlConnection::ReportLost()
{
    m_session->ClearFlags(DSF_LOGGED_IN);
    const bool report = m_eventMask != 0;
    SetEventMask(0);
    if (!report)
        return;
    if (m_session->GetStateFlags() & DSF_AUDIO_PLAYER)
        m_session->SelectAudioChannel(-1, 0, -1);
    m_session->UserDefine(m_session->GetId(), SEV_CONNECTION, 0, 0, 0, SR_DISCONNECTED);
}

void CControlConnection::OnKeepAliveTimer()
{
    // Never in the middle of a packet.
    if (!IsReceiving())
        SendPacket(CMD_KEEP_ALIVE, 0, 0, nullptr);
}
