/*
 * Keeps one control connection to a DVR: it connects the socket, logs in, reads each reply, runs
 * the multi-step exchanges and reports every outcome through the session's UserDefine callback.
 * Socket notifications arrive as window messages, and each reply is read in two phases (header,
 * then payload) before it is dispatched by command to a handler. Several exchanges chain, with
 * each reply's handler sending the next request: file list pages, index blocks from the last to
 * the first, the system part then the camera part then the status record of the configuration, and
 * log pages. m_eventMask doubles as "still reporting": the one report that ends the connection
 * sets it to 0, and later failures then stay silent. The m_lifetime weak pointers let code notice
 * when the application destroyed this object from inside a callback.
 */
#include "dvrlib/CControlConnection.h"

#include "dvrlib/CDvrSession.h"
#include "dvrlib/DvrLog.h"
#include "dvrlib/DvrConfigCodec.h"
#include "dvrlib/DvrLogPages.h"
#include "dvrlib/DvrProtocol.h"
#include "dvrlib/DvrProtocolKey.h"
#include "dvrlib/FrameHeader.h"
#include "dvrlib/IChannelDecoder.h"
#include "dvrlib/IRecordedDataConsumer.h"
#include "platform/Tick.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <string.h>
#include <string>
#include <vector>

namespace {

// Shared by every connection in the process. A configuration read counts as under way only for
// this many milliseconds after it was asked; SetConfigReadWait changes it.
std::atomic<unsigned> ConfigReadWaitMs{CControlConnection::kConfigReadWaitMs};

}  // namespace

CControlConnection::CControlConnection(CDvrSession* session) : m_session(session)
{
    // A failed create is only logged here; the connect started later through StartConnect then
    // fails and is reported the usual way.
    if (!m_socket.Create())
        qCWarning(lcDvrLib) << "session" << m_session->GetId() << ": control socket not created, error" << m_socket.LastError();
}

CControlConnection::~CControlConnection()
{
    // Zeroed first so that RaiseOnce and ReportLost report nothing while the object is torn down;
    // notifications are deselected before the logout goes out.
    m_eventMask = 0;
    m_socket.SelectEvents(GetSafeHwnd(), UM_CONTROL_SOCKET, 0);
    // The logout is sent whether or not a login ever succeeded, and its send result is not looked
    // at.
    SendPacket(CMD_LOGOUT, 0, 0, nullptr);
    StopTimers();
    m_payload.reset();
    m_socket.Close();
    m_session->ClearFlags(DSF_LOGGED_IN);
}

void CControlConnection::StartConnect()
{
    // A mask of exactly FD_CONNECT marks a connect in progress; OnSocketEvent acts on FD_CONNECT
    // only while the mask is that value.
    SetEventMask(FD_CONNECT);
    const ConnectionRecord& record = m_session->m_connection;
    if (!m_socket.Connect(record.address, record.port)) {
        // Not even started: reported like any failed connect, once.
        const int error = m_socket.LastError() ? m_socket.LastError() : 1;
        // Posted rather than handled on the spot, so the failure takes the same message path as a
        // real connect notification: low word the event, high word the error.
        PostMessage(UM_CONTROL_SOCKET, m_socket.Id(), MAKELPARAM(static_cast<WORD>(FD_CONNECT), static_cast<WORD>(error)));
    }
}

namespace {

// The asks of an index read: the open's answer asks for the last block,
// each block's for the one before it.
bool AsksForIndex(WORD command)
{
    return command == CMD_OPEN_FILE || command == CMD_INDEX_BLOCK;
}

}  // namespace

int CControlConnection::SendPacket(WORD command, WORD status, DWORD length, const void* payload)
{
    // m_indexAskedNow tells the IndexAnswer guard in DispatchReply that the handling of an index
    // answer asked for another block, so the wait goes on.
    if (AsksForIndex(command)) {
        m_indexAskedNow = true;
        m_indexAwaited = true;
    }
    // The DVR answers in order: every open still unanswered when a file is
    // closed is answered for a file the operator left.
    if (command == CMD_OPEN_FILE)
        ++m_opensUnanswered;
    else if (command == CMD_STOP_PLAYBACK)
        m_opensLeft = m_opensUnanswered;
    // Header and payload go out in one Send. If length is nonzero but payload is null, the payload
    // part is sent as zero bytes, because the vector starts zeroed.
    std::vector<BYTE> buffer(PacketHeader::kSize + length);
    PacketHeader header;
    header.command = command;
    header.status = status;
    header.length = length;
    header.ToWire(buffer.data());
    if (length && payload)
        std::memcpy(buffer.data() + PacketHeader::kSize, payload, length);
    const int sent = m_socket.Send(buffer.data(), static_cast<int>(buffer.size()));
    // A login buffer holds the credentials after ProtocolCrypt; it is wiped once it has been sent.
    if (command == CMD_LOGIN)
        explicit_bzero(buffer.data(), buffer.size());
    return sent;
}

void CControlConnection::SetEventMask(long mask)
{
    // Both stored and selected. The stored mask is read elsewhere as whether the connection is
    // still live and may still report.
    m_eventMask = mask;
    m_socket.SelectEvents(GetSafeHwnd(), UM_CONTROL_SOCKET, mask);
}

LRESULT CControlConnection::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == UM_CONTROL_SOCKET) {
        // Only notifications for this socket's id are handled; the lParam is split the same way
        // StartConnect builds it.
        if (wParam == m_socket.Id())
            OnSocketEvent(LOWORD(static_cast<std::uintptr_t>(lParam)), HIWORD(static_cast<std::uintptr_t>(lParam)));
    } else if (msg == WM_TIMER && wParam == kKeepAliveTimer) {
        OnKeepAliveTimer();
    } else if (msg == WM_TIMER && wParam == kAnswerWatchdogTimer) {
        OnAnswerWatchdog();
    } else if (msg == WM_TIMER && wParam == kLoginTimer) {
        OnLoginTimeout();
    }
    return 0;
}

void CControlConnection::OnSocketEvent(long event, int error)
{
    switch (event) {
    case FD_READ: {
        // No further read notification can come in while this one is handled.
        m_socket.SelectEvents(GetSafeHwnd(), UM_CONTROL_SOCKET, FD_CLOSE);
        // ReceivePacket may run a callback that destroys this object; if the lifetime pointer has
        // expired, no member is touched afterwards.
        const std::weak_ptr<int> alive = m_lifetime;
        ReceivePacket();
        if (!alive.expired())
            m_socket.SelectEvents(GetSafeHwnd(), UM_CONTROL_SOCKET, m_eventMask);
        break;
    }
    case FD_CONNECT:
        if (m_eventMask != FD_CONNECT)
            break;  // the connect was reported already
        // Switching the mask away from FD_CONNECT makes any second connect report (a posted
        // failure plus a real one) fall into the guard above.
        SetEventMask(FD_READ | FD_CLOSE);
        if (error == 0) {
            SendLogin();
            m_loginPending = true;
            // The login timer's expiry in OnLoginTimeout closes the connection if no login answer
            // came in time.
            SetTimer(kLoginTimer, m_session->GetLoginTimeout());
        } else {
            qCInfo(lcDvrLib) << "session" << m_session->GetId() << ": connect failed, error" << error;
            m_session->UserDefine(m_session->GetId(), SEV_CONNECTION, 0, 0, 0, SR_SOCKET_ERROR);
        }
        break;
    case FD_CLOSE:
        qCInfo(lcDvrLib) << "session" << m_session->GetId() << ": connection closed, error" << error;
        // ReportLost reports only while the mask is nonzero, so a close after another final report
        // stays silent.
        ReportLost();
        break;
    default:
        break;
    }
}

void CControlConnection::ReceivePacket()
{
    // A null m_payload means the header phase, or a reply with no payload. m_received counts the
    // bytes of the current phase, so a header that arrives in pieces is resumed at that offset on
    // the next FD_READ.
    if (!m_payload) {
        // Header phase. A receive that yields nothing changes no count.
        const int n = m_socket.Receive(m_headerBytes + m_received, static_cast<int>(PacketHeader::kSize - m_received));
        if (n <= 0)
            return;
        NoteHeard();
        m_received += static_cast<DWORD>(n);
        if (m_received < PacketHeader::kSize)
            return;
        // m_received restarts at 0 and now counts payload bytes. A reply with length 0 keeps
        // m_payload null, passes the checks below at once and is dispatched in this same call.
        m_received = 0;
        m_header = PacketHeader::FromWire(m_headerBytes);
        // The announced length is checked before anything is allocated; a larger reply cannot be
        // resynchronised, so the whole connection goes.
        if (m_header.length > kMaxReplyPayload) {
            qCWarning(lcDvrLib) << "session" << m_session->GetId() << ": reply" << Qt::hex << m_header.command << Qt::dec
                                << "announces" << m_header.length << "bytes, more than any reply; connection dropped";
            DropConnection();
            return;
        }
        if (m_header.length) {
            // The nothrow form turns an allocation failure into a dropped connection instead of an
            // exception escaping a message handler.
            m_payload.reset(new (std::nothrow) BYTE[m_header.length]);
            if (!m_payload) {
                qCWarning(lcDvrLib) << "session" << m_session->GetId() << ": no memory for a reply of" << m_header.length << "bytes";
                DropConnection();
                return;
            }
        }
    }
    // In the call that completed the header, one read of the payload is tried at once; whatever is
    // still missing waits for the next FD_READ.
    if (m_received < m_header.length) {
        const int n = m_socket.Receive(m_payload.get() + m_received, static_cast<int>(m_header.length - m_received));
        if (n > 0) {
            NoteHeard();
            m_received += static_cast<DWORD>(n);
        }
    }
    // A partial payload keeps m_payload and m_received as they are for the next read.
    if (m_received != m_header.length)
        return;

    // Only payload bytes are counted here, not header bytes.
    m_session->AddReceivedBytes(static_cast<int>(m_header.length));
    const std::weak_ptr<int> alive = m_lifetime;
    // DispatchReply's return value is not used here; the playback and save handlers take m_payload
    // away themselves.
    DispatchReply();
    if (alive.expired())
        return;  // the application closed the session from its callback
    // A buffer handed to a consumer was released from m_payload already.
    m_payload.reset();
    m_received = 0;
}

int CControlConnection::DispatchReply()
{
    // Returns what the playback and save data handlers return (0 once their buffer was handed
    // over), and 1 for every other reply.
    const WORD status = m_header.status;
    // An index read's answer ends its wait unless its handling asks for the
    // next block (the handling may also end the connection).
    struct IndexAnswer {
        CControlConnection& connection;
        const std::weak_ptr<int> alive;
        const bool answered;
        ~IndexAnswer()
        {
            if (answered && !alive.expired() && !connection.m_indexAskedNow && connection.m_opensUnanswered == 0)
                connection.m_indexAwaited = false;
        }
    } indexAnswer{*this, m_lifetime, AsksForIndex(m_header.command)};
    // Cleared before the handling, so only an ask made by this reply's handler keeps the index
    // wait going.
    m_indexAskedNow = false;
    switch (m_header.command) {
    case CMD_LOGIN:
        OnLoginReply();
        break;
    case CMD_DVR_INFO:
        // A refresh of the DVR information: ParseInfo(false) recomputes the live channels and
        // reports SEV_INFO.
        if (status == DVR_STATUS_OK)
            ParseInfo(false);
        break;
    case CMD_SESSION_ENDED:
    case CMD_LOGOUT:
        OnSessionEnded();
        break;
    case CMD_DVR_TEXT:
        OnDvrText();
        break;
    case CMD_CAMERA_CONTROL:
    case CMD_PTZ:
        OnCameraControlReply(m_header.command == CMD_CAMERA_CONTROL);
        break;
    case CMD_SENSOR_MASK:
        OnValueReply(SES_SENSOR_REPLY);
        break;
    case CMD_ALARM_OUTPUTS:
        OnValueReply(SES_ALARM_OUTPUT_REPLY);
        break;
    case CMD_SETUP_COMMAND:
        Raise(SEV_SETUP, SES_SETUP_COMMAND_REPLY, 0, 0, status == DVR_STATUS_OK ? SR_ACCEPTED : SR_NOT_AUTHORIZED);
        break;
    case CMD_FIND_FILE_AT:
        if (status == DVR_STATUS_OK)
            OnFindFileReply();
        break;
    case CMD_LIVE_STREAM_MASK:
    case CMD_AUDIO_CHANNEL:
        if (status == DVR_STATUS_OK)
            OnLiveChannelReply();
        break;
    case CMD_LIVE_PORT:
        // The session gets the raw status, success or not.
        m_session->OnLivePortReply(status);
        break;
    case CMD_FILE_LIST:
        if (status == DVR_STATUS_OK)
            OnFileListCount();
        else
            Raise(SEV_PLAYBACK, 0, 0, 0, SR_NOT_AUTHORIZED);
        break;
    case CMD_FILE_LIST_PAGE:
        OnFileListPage();
        break;
    case CMD_OPEN_FILE:
        // Called for every open answer, failures included, so the count of unanswered opens stays
        // in step with the answers the DVR sends.
        if (TakeOpenAnswer())
            break;  // the file was left before its answer came: nothing to read, nothing to report
        if (status == DVR_STATUS_OK)
            OnOpenFileReply();
        else
            Raise(SEV_PLAYBACK, 0, 0, 0, SR_PLAYBACK_REFUSED);
        break;
    case CMD_INDEX_BLOCK:
        OnIndexBlock();
        break;
    case CMD_PLAYBACK_DATA:
        if (status == DVR_STATUS_OK)
            return OnPlaybackData();
        Raise(SEV_PLAYBACK, 0, 0, 0, 0);
        break;
    case CMD_SAVE_DATA:
        if (status == DVR_STATUS_OK)
            return OnSaveData();
        Raise(SEV_SEGMENT_SAVE, 0, 0, 0, 0);
        break;
    case CMD_STOP_PLAYBACK:
        // Only a refusal is reported; its group depends on whether a file transfer is open.
        if (status != DVR_STATUS_OK)
            Raise((m_session->GetStateFlags() & DSF_TRANSFER_OPEN) ? SEV_FILE_TRANSFER : SEV_PLAYBACK, 0, 0, 0,
                  SR_PLAYBACK_REFUSED);
        break;
    case CMD_TRANSFER_OPEN:
        if (status == DVR_STATUS_OK)
            OnTransferOpened();
        else
            Raise(SEV_FILE_TRANSFER, 0, 0, 0, SR_BUSY);
        break;
    case CMD_TRANSFER_READ:
        if (status == DVR_STATUS_OK)
            OnTransferData();
        else
            Raise(SEV_FILE_TRANSFER, 0, 0, 0, 0);
        break;
    case CMD_CONFIG_SYSTEM_READ:
    case CMD_CONFIG_CAMERA_READ:
        // A refused part ends the whole read: the whole-read mark and the under-way flag are
        // cleared before reporting.
        if (status != DVR_STATUS_OK) {
            m_config.wholeRead = 0;
            m_configReading = false;
            Raise(SEV_SETUP, 0, 0, 0, SR_NOT_AUTHORIZED);
        } else if (m_header.command == CMD_CONFIG_SYSTEM_READ) {
            OnSystemPart();
        } else {
            OnCameraPart();
        }
        break;
    case CMD_STATUS_RECORD:
        OnStatusPart();
        break;
    case CMD_CONFIG_SYSTEM_WRITE:
    case CMD_CONFIG_CAMERA_WRITE:
        OnConfigWriteReply(m_header.command);
        break;
    case CMD_LOG_PAGE:
    case CMD_LOG_PAGE_EXT:
        if (status == DVR_STATUS_OK)
            OnLogPage(m_header.command == CMD_LOG_PAGE_EXT);
        else
            Raise(SEV_SETUP, 0, 0, 0, SR_LOG_REFUSED);
        break;
    case CMD_CONTROL_RECORD:
        Raise(SEV_COMMAND_ACK, status == DVR_STATUS_OK ? SES_CONTROL_RECORD_ACCEPTED : 0, 0, 0, 0);
        break;
    case CMD_CONTROL_DATA:
        Raise(SEV_COMMAND_ACK, status == DVR_STATUS_OK ? SES_CONTROL_DATA_ACCEPTED : 0, 0, 0, 0);
        break;
    case CMD_REMOTE_KEY:
        Raise(SEV_COMMAND_ACK, status == DVR_STATUS_OK ? SES_REMOTE_KEY_ACCEPTED : 0, 0, 0, 0);
        break;
    case CMD_KEEP_ALIVE:
        // Its content is not looked at; that it comes arms the watchdog.
        m_answersKeepAlive = true;
        break;
    default:
        // Text message answers and commands the client does not know.
        break;
    }
    return 1;
}

void CControlConnection::SendLogin()
{
    // Eight bytes of user id, then eight bytes of password, passed through ProtocolCrypt as one
    // 16-byte block; the stack copy is wiped after sending.
    BYTE credentials[16];
    const ConnectionRecord& record = m_session->m_connection;
    std::memcpy(credentials, record.userId, 8);
    std::memcpy(credentials + 8, record.password, 8);
    ProtocolCrypt(credentials, sizeof(credentials));
    SendPacket(CMD_LOGIN, 0, sizeof(credentials), credentials);
    explicit_bzero(credentials, sizeof(credentials));
    // Zeroed so that any field the login answer does not carry reads 0 in ParseInfo, rather than
    // keeping a value from an earlier connection.
    std::memset(&m_info, 0, sizeof(m_info));
}

void CControlConnection::OnLoginReply()
{
    // The login timer stops on any answer, so OnLoginTimeout cannot fire for a login that was
    // already answered.
    m_loginPending = false;
    KillTimer(kLoginTimer);
    switch (m_header.status) {
    case DVR_STATUS_OK:
        ParseInfo(true);
        break;
    case DVR_STATUS_BAD_LOGIN:
        m_session->ClearFlags(DSF_LOGGED_IN);
        // RaiseOnce also sets the mask to 0, which ends all further reporting on this connection.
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
    // Only the first sizeof(m_info) bytes are taken; a shorter reply leaves the rest of m_info as
    // it was.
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
        // For example, a 2-byte field at offset 10 is turned only if at least 12 bytes came; with
        // 11 bytes it keeps its earlier value.
        if (offset + 2 <= used)
            TurnBE16(raw + offset);
    }

    // Re-armed on every information reply, the login answer and the refreshes alike.
    SetTimer(kKeepAliveTimer, m_session->GetKeepAlivePeriod());
    // Only the login answer starts the answer watchdog; a refresh leaves the watchdog running as
    // it was.
    if (loginMark) {
        NoteHeard();
        StartWatching();
    }
    m_session->SetFlags(DSF_LOGGED_IN);
    m_session->SetBankTitles(0, m_info.name, m_info.titles);

    const int id = m_session->GetId();
    // A login answer is reported and ends here; only a refresh goes on to recompute the live
    // channels.
    if (loginMark) {
        qCInfo(lcDvrLib) << "session" << id << ": logged in";
        m_session->UserDefine(id, SEV_CONNECTION, 4, 0, 0, SR_LOGGED_IN);
        return;
    }
    WORD available;
    WORD stream;
    {
        // Done under the decoder lock. If any open channel has left the available mask,
        // SetOpenChannels is called with the current open mask. The values are copied out, so the
        // callback below runs without the lock held.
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
    // The flag is cleared for every status, but only the two known statuses are reported.
    m_session->ClearFlags(DSF_LOGGED_IN);
    if (m_header.status == DVR_STATUS_TOO_MANY_USERS)
        RaiseOnce(SEV_CONNECTION, SR_TOO_MANY_USERS);
    else if (m_header.status == DVR_STATUS_ENDED)
        RaiseOnce(SEV_INFO, SR_DISCONNECTED);
}

void CControlConnection::RaiseOnce(int group, int result)
{
    // A mask of 0 marks that the final report was made; every later call does nothing.
    if (m_eventMask == 0)
        return;
    SetEventMask(0);
    m_session->UserDefine(m_session->GetId(), group, 0, 0, 0, result);
}

void CControlConnection::DropConnection()
{
    // The receive state and the index and open bookkeeping are reset, so nothing half-done carries
    // over into a later connection.
    m_payload.reset();
    m_received = 0;
    m_indexAwaited = false;
    m_opensUnanswered = 0;
    m_opensLeft = 0;
    StopTimers();
    m_socket.Close();
    // Reports the loss unless a final report was already made.
    ReportLost();
}

void CControlConnection::ReportLost()
{
    // The flag is cleared even when nothing is reported.
    m_session->ClearFlags(DSF_LOGGED_IN);
    const bool report = m_eventMask != 0;
    SetEventMask(0);
    if (!report)
        return;
    // While the audio player flag is set, SelectAudioChannel is called before the loss is
    // reported.
    if (m_session->GetStateFlags() & DSF_AUDIO_PLAYER)
        m_session->SelectAudioChannel(-1, 0, -1);
    m_session->UserDefine(m_session->GetId(), SEV_CONNECTION, 0, 0, 0, SR_DISCONNECTED);
}

void CControlConnection::OnKeepAliveTimer()
{
    // Never in the middle of a packet.
    if (IsReceiving())
        return;
    SendPacket(CMD_KEEP_ALIVE, 0, 0, nullptr);
    // The DVR's silence is counted from the first question it leaves
    // unanswered.
    if (!m_asking) {
        m_asking = true;
        // The start time is set only when m_asking turns true. A keep-alive at time 0 and another
        // one period later with no answer between them both count silence from 0.
        m_askedAt = GetTickCount();
    }
}

void CControlConnection::NoteHeard()
{
    // Any bytes received, header or payload, count as an answer and end the silence.
    m_asking = false;
}

void CControlConnection::StartWatching()
{
    m_watching = true;
    // Silence is counted from the next keep-alive on.
    m_asking = false;
    // Checked a few times within the time-out, at most once a second.
    SetTimer(kAnswerWatchdogTimer, std::clamp<UINT>(m_session->GetAnswerTimeout() / 4, 10, 1000));
}

void CControlConnection::StopTimers()
{
    // The flags are cleared with the timers, so RestartTimers does not re-arm what was stopped
    // here.
    m_loginPending = false;
    m_watching = false;
    KillTimer(kKeepAliveTimer);
    KillTimer(kAnswerWatchdogTimer);
    KillTimer(kLoginTimer);
}

void CControlConnection::RestartTimers()
{
    // Re-arms only the timers whose flags say they were running; the login timer starts again with
    // its full time-out.
    if (m_loginPending)
        SetTimer(kLoginTimer, m_session->GetLoginTimeout());
    if (m_watching) {
        SetTimer(kKeepAliveTimer, m_session->GetKeepAlivePeriod());
        StartWatching();
    }
}

void CControlConnection::OnAnswerWatchdog()
{
    // A mask of 0 means the connection is over: the watchdog stops itself.
    if (m_eventMask == 0) {
        m_watching = false;
        KillTimer(kAnswerWatchdogTimer);
        return;
    }
    // A DVR that never answers keep-alives may be quiet for long: only one
    // that has answered is expected to go on answering.
    if (!m_answersKeepAlive)
        return;
    // Bytes waiting unread (this thread was busy) are news from the DVR.
    if (m_socket.BytesWaiting() > 0)
        NoteHeard();
    if (!m_asking)
        return;
    // Unsigned subtraction stays right across a wrap of the tick count. With m_askedAt at
    // 0xFFFFFF00 and the current tick at 0x100, the silence comes out as 0x200, which is 512 ms.
    const DWORD silent = GetTickCount() - m_askedAt;
    if (silent < m_session->GetAnswerTimeout())
        return;
    qCWarning(lcDvrLib) << "session" << m_session->GetId() << ": nothing heard from the DVR for" << silent
                        << "ms after a keep-alive; connection dropped";
    DropConnection();
}

void CControlConnection::OnLoginTimeout()
{
    m_loginPending = false;
    KillTimer(kLoginTimer);
    // Nothing happens if a final report was already made or the login succeeded in the meantime.
    if (m_eventMask == 0 || (m_session->GetStateFlags() & DSF_LOGGED_IN))
        return;
    qCWarning(lcDvrLib) << "session" << m_session->GetId() << ": the login was not answered within"
                        << m_session->GetLoginTimeout() << "ms; connection closed";
    // The DVR's place for this client is given back at once; whatever
    // part of an answer came is dropped.
    StopTimers();
    m_payload.reset();
    m_received = 0;
    // The socket is closed without a logout; RaiseOnce then reports a socket error and ends
    // reporting.
    m_socket.Close();
    RaiseOnce(SEV_CONNECTION, SR_SOCKET_ERROR);
}

// ----------------------------------------------------------------- replies

void CControlConnection::Raise(int group, int sub, int p1, int p2, LPARAM p3)
{
    // Every report carries this session's id as its first argument.
    m_session->UserDefine(m_session->GetId(), group, sub, p1, p2, p3);
}

bool CControlConnection::PayloadHolds(DWORD bytes, const char* what) const
{
    // A false result logs the shortfall; each caller then drops the reply, some of them after
    // reporting a failure of their own.
    if (m_header.length >= bytes)
        return true;
    qCWarning(lcDvrLib) << "session" << m_session->GetId() << ":" << what << "reply" << Qt::hex << m_header.command << Qt::dec
                        << "of" << m_header.length << "bytes is shorter than" << bytes << "; dropped";
    return false;
}

void CControlConnection::SendValues(WORD command, DWORD first, DWORD second)
{
    BYTE payload[8];
    // Both values go out big-endian; file list pages and log pages are asked for this way.
    WriteBE32(payload, first);
    WriteBE32(payload + 4, second);
    SendPacket(command, 0, sizeof(payload), payload);
}

void CControlConnection::ReportBadReply(const char* what) const
{
    qCWarning(lcDvrLib) << "session" << m_session->GetId() << ":" << what << "reply" << Qt::hex << m_header.command << Qt::dec
                        << "of" << m_header.length << "bytes does not hold what it announces; dropped";
}

void CControlConnection::OnDvrText()
{
    if (!PayloadHolds(1, "text message"))
        return;
    // The payload carries no terminator of its own. Event texts are read
    // by position (kind, channel, six moment bytes): a shorter text reads
    // zeros there.
    std::vector<char> text(std::max<std::size_t>(m_header.length, kDvrTextMinBytes) + 1, 0);
    std::memcpy(text.data(), m_payload.get(), m_header.length);
    // The first byte, raised by 32, becomes the sub code and is written back as the text's first
    // character.
    const BYTE kind = static_cast<BYTE>(static_cast<BYTE>(text[0]) + 32);
    text[0] = static_cast<char>(kind);
    // The text pointer is valid only during the callback, because the vector is freed when this
    // returns.
    Raise(SEV_DVR_MESSAGE, kind, 0, 0, reinterpret_cast<LPARAM>(text.data()));
}

void CControlConnection::OnCameraControlReply(bool granted)
{
    switch (m_header.status) {
    case DVR_STATUS_OK:
        // A successful PTZ command is not reported; only a camera control grant is.
        if (granted)
            Raise(SEV_CAMERA_CONTROL, SES_CAMERA_CONTROL_GRANTED, 0, 0, 0);
        break;
    case CMD_CAMERA_CONTROL:
    case CMD_PTZ:
        // The DVR answers with a command's own code while another user has the camera.
        Raise(SEV_CAMERA_CONTROL, 0, 0, 0, SR_BUSY);
        break;
    case DVR_STATUS_NOT_AUTHORIZED:
        Raise(SEV_CAMERA_CONTROL, 0, 0, 0, SR_NOT_AUTHORIZED);
        break;
    default:
        break;
    }
}

void CControlConnection::OnValueReply(int sub)
{
    // The first four bytes are read big-endian and reported as p1.
    if (PayloadHolds(4, "mask"))
        Raise(SEV_SETUP, sub, static_cast<int>(ReadBE32(m_payload.get())), 0, 0);
}

void CControlConnection::OnFindFileReply()
{
    constexpr DWORD kTextOffset = 16;
    // With 16 bytes or fewer, no file name is present. For a 20-byte payload whose name bytes are
    // "ab" followed by two zero bytes, the name is "ab".
    if (m_header.length <= kTextOffset) {
        // No file at that time.
        Raise(SEV_PLAYBACK, SES_FOUND_FILE, 0, 0, 0);
        return;
    }
    const char* text = reinterpret_cast<const char*>(m_payload.get() + kTextOffset);
    // strnlen is bounded by the payload, because the name may fill it with no terminator.
    const std::string name(text, strnlen(text, m_header.length - kTextOffset));
    Raise(SEV_PLAYBACK, SES_FOUND_FILE, 0, 0, reinterpret_cast<LPARAM>(name.c_str()));
}

void CControlConnection::OnLiveChannelReply()
{
    if (!PayloadHolds(2, "live channel"))
        return;
    // Serves both the live stream mask answer and the audio channel answer; the first two payload
    // bytes are read as the audio mask.
    const WORD audio = ReadBE16(m_payload.get());
    WORD available;
    WORD audioMask;
    {
        CAutoLock lock(m_session->m_decoderLock);
        available = m_session->LiveChannelsFromInfo(m_info, m_skipVideoLoss != 0);
        m_session->m_availableMask[0] = available;
        if (m_session->m_openMask[0] & ~available)
            m_session->SetOpenChannels(m_session->m_openMask[0], 0);
        // For example, audio 0x0007 with available 0x0005 gives 0x0005: decoders 0 and 2 get
        // audio, decoder 1 does not. Only bank 0's decoders are set.
        audioMask = audio & available;
        m_session->m_audioMask[0] = audioMask;
        for (int channel = 0; channel < CDvrSession::kChannels; ++channel) {
            if (IChannelDecoder* decoder = m_session->m_decoders[0][channel])
                decoder->SetAudioFlag((audioMask >> channel) & 1);
        }
    }
    Raise(SEV_LIVE, SES_LIVE_CHANNELS, available, audioMask, 0);
}

// ------------------------------------------------------- remote file list

void CControlConnection::OnFileListCount()
{
    // A reply too short to hold a count leaves the previous list untouched; any count that is read
    // drops that list first, even when the new count is then refused.
    if (!PayloadHolds(4, "file count")) {
        Raise(SEV_PLAYBACK, 0, 0, 0, SR_EMPTY_LIST);
        return;
    }
    const DWORD count = ReadBE32(m_payload.get());
    // A list being replaced is no longer valid.
    m_session->ClearFlags(DSF_FILE_LIST_READY);
    DropFileList();
    if (count == 0) {
        Raise(SEV_PLAYBACK, 0, 0, 0, SR_EMPTY_LIST);
        return;
    }
    if (count > kMaxRemoteFiles) {
        qCWarning(lcDvrLib) << "session" << m_session->GetId() << ": the DVR announces" << count << "recorded files; at most"
                            << kMaxRemoteFiles << "are taken, the list is refused";
        Raise(SEV_PLAYBACK, 0, 0, 0, SR_EMPTY_LIST);
        return;
    }
    // The entries start value-initialized; the pages fill them in place.
    m_fileEntries.reset(new (std::nothrow) RemoteFileEntry[count]());
    if (!m_fileEntries) {
        qCWarning(lcDvrLib) << "session" << m_session->GetId() << ": no memory for" << count << "recorded files";
        Raise(SEV_PLAYBACK, 0, 0, 0, SR_EMPTY_LIST);
        return;
    }
    m_fileList.count = count;
    m_fileList.entries = m_fileEntries.get();
    m_fileRequested = 0;
    // The first page is asked for from entry 0; each page's answer asks for the one after it.
    SendValues(CMD_FILE_LIST_PAGE, 0, kFileListPageEntries);
}

void CControlConnection::DropFileList()
{
    m_fileEntries.reset();
    m_fileList = RemoteFileList();
}

void CControlConnection::OnFileListPage()
{
    // Pages that come when no fetch is under way, or after the list was completed, are ignored.
    if (!m_fileEntries || (m_session->GetStateFlags() & DSF_FILE_LIST_READY))
        return;  // no fetch under way
    const DWORD count = m_fileList.count;
    const BYTE* payload = m_payload.get();
    // The first eight bytes are the first index and the entry count, big-endian; present is how
    // many whole entries follow them.
    const DWORD present = m_header.length >= 8 ? (m_header.length - 8) / sizeof(RemoteFileEntry) : 0;
    const DWORD first = m_header.length >= 8 ? ReadBE32(payload) : 0;
    const DWORD n = m_header.length >= 8 ? ReadBE32(payload + 4) : 0;
    // The page must hold its entries, fit the list and get beyond the entry
    // asked for, or the same page would be asked for again forever.
    if (m_header.length < 8 || n > present || first > count || n > count - first || first + n <= m_fileRequested) {
        qCWarning(lcDvrLib) << "session" << m_session->GetId() << ": file list page" << first << "+" << n << "of" << count
                            << "with room for" << present << "entries does not fit; the list is dropped";
        DropFileList();
        Raise(SEV_PLAYBACK, 0, 0, 0, SR_EMPTY_LIST);
        return;
    }
    // Entries are stored in wire order; they are turned only once the list is complete.
    std::memcpy(m_fileEntries.get() + first, payload + 8, static_cast<std::size_t>(n) * sizeof(RemoteFileEntry));
    const DWORD next = first + n;
    if (next < count) {
        m_fileRequested = next;
        SendValues(CMD_FILE_LIST_PAGE, next, kFileListPageEntries);
        return;
    }
    // Turned once, after the last page, so no entry is ever turned twice.
    for (DWORD i = 0; i < count; ++i) {
        BYTE* raw = reinterpret_cast<BYTE*>(&m_fileEntries[i]);
        TurnBE16(raw + offsetof(RemoteFileEntry, value18));
        TurnBE32(raw + offsetof(RemoteFileEntry, value20));
        TurnBE32(raw + offsetof(RemoteFileEntry, fileSize));
    }
    m_session->SetFlags(DSF_FILE_LIST_READY);
    Raise(SEV_PLAYBACK, SES_FILE_LIST_READY, 0, 0, 0);
}

// ------------------------------------------------- recorded file and index

bool CControlConnection::TakeOpenAnswer()
{
    // The unanswered count never goes below 0. While answers to left files are still owed, this
    // answer is taken as one of them.
    if (m_opensUnanswered > 0)
        --m_opensUnanswered;
    if (m_opensLeft == 0)
        return false;
    --m_opensLeft;
    qCInfo(lcDvrLib) << "session" << m_session->GetId() << ": the answer to the open of a file already closed is dropped";
    return true;
}

void CControlConnection::OnOpenFileReply()
{
    constexpr DWORD kHead = 12;
    if (!PayloadHolds(kHead + IRecordedIndex::kHeaderSize, "file open")) {
        Raise(SEV_PLAYBACK, 0, 0, 0, SR_NO_INDEX);
        return;
    }
    const BYTE* payload = m_payload.get();
    // The payload starts with three big-endian values (data end, entry count, last block offset),
    // followed by the index header.
    const DWORD dataEnd = ReadBE32(payload);
    const DWORD entries = ReadBE32(payload + 4);
    const DWORD lastBlock = ReadBE32(payload + 8);
    if (entries == 0) {
        Raise(SEV_PLAYBACK, 0, 0, 0, SR_NO_INDEX);
        return;
    }
    // A recording still held goes first: its frame thread must not outlive it.
    if (m_session->m_recordedIndex)
        m_session->ReleasePlayback(false);
    IRecordedDataConsumer* consumer = m_session->m_recordedConsumer;
    // The consumer makes the index; without a consumer no index can be made and the open is
    // reported as failed.
    std::unique_ptr<IRecordedIndex> index = consumer ? consumer->CreateIndex(*m_session) : nullptr;
    if (!index || !index->Init(dataEnd, entries, lastBlock, payload + kHead)) {
        qCWarning(lcDvrLib) << "session" << m_session->GetId() << ": no recorded-data index can be made for the opened file of"
                            << entries << "entries";
        Raise(SEV_PLAYBACK, 0, 0, 0, SR_NO_INDEX);
        return;
    }
    m_session->m_recordedIndex = std::move(index);
    // Remembers the block asked for, so that each following block can be checked to lie before it.
    m_indexBlockOffset = lastBlock;
    BYTE request[4];
    WriteBE32(request, lastBlock);
    SendPacket(CMD_INDEX_BLOCK, 0, sizeof(request), request);
}

void CControlConnection::IndexFailed(const char* why)
{
    // The partly loaded index stays in the session; only the failure is reported.
    qCWarning(lcDvrLib) << "session" << m_session->GetId() << ": index block at" << m_indexBlockOffset << why;
    Raise(SEV_PLAYBACK, 0, 0, 0, SR_NO_INDEX);
}

void CControlConnection::OnIndexBlock()
{
    IRecordedIndex* index = m_session->m_recordedIndex.get();
    // Blocks that come with no index, or after the index is complete, are ignored.
    if (!index || (m_session->GetStateFlags() & DSF_INDEX_READY))
        return;
    constexpr DWORD kHead = 8;
    constexpr DWORD kBlockHead = IRecordedIndex::kBlockHeadSize;
    if (m_header.length < kHead + kBlockHead) {
        IndexFailed("arrived without its head");
        return;
    }
    BYTE* block = m_payload.get() + kHead;
    const DWORD carried = m_header.length - kHead;
    // The first four 32-bit head fields are turned to host order in place: field 0 is read below
    // as the previous block's offset, field 1 as the entry count.
    for (std::size_t field = 0; field < 4; ++field)
        TurnBE32(block + 4 * field);
    const DWORD entries = GetHost32(block, 4);
    // carried − kBlockHead cannot wrap, because of the length check above. For example, 40 bytes
    // beyond the block head allow at most 10 entries.
    if (entries == 0 || entries > (carried - kBlockHead) / 4) {
        IndexFailed("announces more entries than it carries");
        return;
    }
    for (DWORD n = 0; n < entries; ++n)
        TurnBE16(block + kBlockHead + 4 * n + 2);
    const DWORD size = kBlockHead + 4 * entries;
    if (!index->LoadIndexBlock(block, size)) {
        IndexFailed("was rejected");
        return;
    }
    const DWORD previous = GetHost32(block, 0);
    // An offset at or below the header size means no earlier block exists, so the index is
    // complete.
    if (previous > IRecordedIndex::kHeaderSize) {
        // Blocks come from the last to the first: each one lies before the last.
        if (previous >= m_indexBlockOffset) {
            IndexFailed("points forward");
            return;
        }
        m_indexBlockOffset = previous;
        BYTE request[4];
        WriteBE32(request, previous);
        SendPacket(CMD_INDEX_BLOCK, 0, sizeof(request), request);
        return;
    }
    // Complete.
    m_session->StartIndexedPlayback(m_info.permittedMask);
}

namespace {

// Reads the offset and length of a data reply; false when the length
// reaches beyond the payload or stays below the minimum.
bool ReadDataHead(const BYTE* payload, DWORD size, DWORD minimum, DWORD* offset, DWORD* length)
{
    // After this check the subtraction below cannot wrap.
    if (size < RecordedDataBlock::kHeadSize)
        return false;
    *offset = ReadBE32(payload);
    *length = ReadBE32(payload + 4);
    return *length >= minimum && *length <= size - RecordedDataBlock::kHeadSize;
}

}  // namespace

int CControlConnection::OnPlaybackData()
{
    IRecordedDataConsumer* consumer = m_session->m_recordedConsumer;
    // Data is taken only while the frame thread runs; otherwise the reply is dropped with its
    // payload.
    if (!consumer || !(m_session->GetStateFlags() & DSF_FRAME_THREAD))
        return 1;
    RecordedDataBlock block;
    if (!ReadDataHead(m_payload.get(), m_header.length, FrameHeader::kSize, &block.offset, &block.length)) {
        ReportBadReply("playback data");
        return 1;
    }
    // The payload buffer moves into the block, so m_payload is null afterwards and ReceivePacket's
    // reset finds nothing to free. The return of 0 marks the buffer as handed over.
    block.buffer = std::move(m_payload);
    m_session->DeliverPlaybackData(std::move(block), m_playbackDataEvent);
    return 0;
}

int CControlConnection::OnSaveData()
{
    IRecordedDataConsumer* consumer = m_session->m_recordedConsumer;
    if (!consumer)
        return 1;
    RecordedDataBlock block;
    if (!ReadDataHead(m_payload.get(), m_header.length, 0, &block.offset, &block.length)) {
        ReportBadReply("segment data");
        return 1;
    }
    // The head is rewritten in host order in place, so the consumer reads offset and length
    // without turning them.
    SetHost32(m_payload.get(), 0, block.offset);
    SetHost32(m_payload.get(), 4, block.length);
    block.buffer = std::move(m_payload);
    if (consumer->QueueCopy(std::move(block)))
        m_saveDataEvent.Set();
    return 0;
}

// ---------------------------------------------------------- file transfer

void CControlConnection::OnTransferOpened()
{
    if (!PayloadHolds(8, "transfer open"))
        return;
    m_session->SetFlags(DSF_TRANSFER_OPEN);
    // The second big-endian value of the payload goes out as p3.
    Raise(SEV_FILE_TRANSFER, SES_TRANSFER_OPENED, 0, 0, static_cast<LPARAM>(ReadBE32(m_payload.get() + 4)));
}

void CControlConnection::OnTransferData()
{
    DWORD offset;
    DWORD length;
    if (!ReadDataHead(m_payload.get(), m_header.length, 0, &offset, &length)) {
        ReportBadReply("transfer data");
        return;
    }
    m_transferReply.offset = offset;
    m_transferReply.length = length;
    // Points into m_payload, which ReceivePacket frees after dispatch: the data is valid only
    // during the callback.
    m_transferReply.data = m_payload.get() + RecordedDataBlock::kHeadSize;
    Raise(SEV_FILE_TRANSFER, SES_TRANSFER_DATA, 0, 0, reinterpret_cast<LPARAM>(&m_transferReply));
}

// ---------------------------------------------------------- configuration

bool CControlConnection::IsConfigReadUnderWay(DWORD setupId) const
{
    // Only a read that is still within its wait window and was asked for this same setup id
    // counts.
    return IsConfigReadUnderWay() && m_configReadId == setupId;
}

bool CControlConnection::IsConfigReadUnderWay() const
{
    // Past the wait window a read counts as over, even while m_configReading is still set; the
    // tick subtraction stays right across a wrap.
    return m_configReading && GetTickCount() - m_configReadAsked < ConfigReadWaitMs.load();
}

void CControlConnection::SetConfigReadWait(unsigned ms)
{
    // A value of 0 restores the default.
    ConfigReadWaitMs = ms ? ms : kConfigReadWaitMs;
}

void CControlConnection::StartConfigRead(DWORD setupId)
{
    // Stored big-endian because the camera part request sends this field unchanged as its payload.
    // The read runs system part, then camera part, then status record.
    WriteBE32(&m_config.setupId, setupId);
    m_configReading = true;
    m_configReadId = setupId;
    m_configReadAsked = GetTickCount();
    SendPacket(CMD_CONFIG_SYSTEM_READ, 0, 0, nullptr);
}

void CControlConnection::ConfigReadFailed(const char* why)
{
    qCWarning(lcDvrLib) << "session" << m_session->GetId() << ": configuration read ended:" << why;
    // Clearing both marks lets the application start a new read at once.
    m_config.wholeRead = 0;
    m_configReading = false;
    Raise(SEV_SETUP, 0, 0, 0, SR_NO_DATA);
}

void CControlConnection::OnSystemPart()
{
    if (!PayloadHolds(DvrConfigBlock::kSystemSize, "system part")) {
        ConfigReadFailed("short system part");
        return;
    }
    BYTE wire[DvrConfigBlock::kSystemSize];
    std::memcpy(wire, m_payload.get(), sizeof(wire));
    // The copy passes through ProtocolCrypt and then must pass DecodeSystemPart's checksum, whose
    // start value depends on m_info.
    ProtocolCrypt(wire, sizeof(wire));
    if (!DecodeSystemPart(wire, SystemPartChecksumStart(m_info), m_config.system)) {
        ConfigReadFailed("system part checksum mismatch");
        return;
    }
    // Only a system part that decoded cleanly leads to the camera part request.
    SendPacket(CMD_CONFIG_CAMERA_READ, 0, sizeof(m_config.setupId), &m_config.setupId);
}

void CControlConnection::OnCameraPart()
{
    if (!PayloadHolds(DvrConfigBlock::kCameraSize, "camera part")) {
        ConfigReadFailed("short camera part");
        return;
    }
    std::vector<BYTE> wire(m_payload.get(), m_payload.get() + DvrConfigBlock::kCameraSize);
    ProtocolCrypt(wire.data(), wire.size());
    if (!DecodeCameraPart(wire.data(), CameraPartChecksumStart(m_info), m_config.camera)) {
        ConfigReadFailed("camera part checksum mismatch");
        return;
    }
    // Bank 0's titles are replaced by those in the camera part just read.
    m_session->SetBankTitles(0, m_config.DvrName(),
                             reinterpret_cast<const char(*)[CDvrSession::kTitleChars]>(m_config.CameraTitle(0)));
    SendPacket(CMD_STATUS_RECORD, 0, 0, nullptr);
    // Set so that the status answer delivers the whole block instead of the status record alone.
    m_config.wholeRead = 1;
}

void CControlConnection::OnStatusPart()
{
    if (m_header.length < sizeof(DvrStatusRecord)) {
        // An empty reply fails without a warning; a non-empty short one is logged through
        // PayloadHolds.
        if (m_header.length)
            PayloadHolds(sizeof(DvrStatusRecord), "status record");
        m_config.wholeRead = 0;
        m_configReading = false;
        Raise(SEV_SETUP, 0, 0, 0, SR_NO_DATA);
        return;
    }
    std::memcpy(&m_config.status, m_payload.get(), sizeof(DvrStatusRecord));
    ProtocolCrypt(&m_config.status, sizeof(DvrStatusRecord));
    TurnStatusRecord(&m_config.status, true);
    // A status record asked for on its own is reported alone, with p2 0.
    if (!m_config.wholeRead) {
        Raise(SEV_SETUP, SES_CONFIG_DATA, 0, 0, reinterpret_cast<LPARAM>(&m_config.status));
        return;
    }
    // The block is delivered with its whole-read mark still set.
    m_configReading = false;
    const std::weak_ptr<int> alive = m_lifetime;
    Raise(SEV_SETUP, SES_CONFIG_DATA, 0, 1, reinterpret_cast<LPARAM>(&m_config));
    // Cleared only if this object survived the callback.
    if (!alive.expired())
        m_config.wholeRead = 0;
}

void CControlConnection::StartConfigWrite(const DvrConfigBlock& block)
{
    // A copy is made unless the caller passed m_configWrite itself.
    if (&block != &m_configWrite)
        std::memcpy(&m_configWrite, &block, sizeof(m_configWrite));
    // A locked system part is skipped, and the write starts with the camera part. The chain runs:
    // system write answered OK, then camera write, then a read of the written setup id, so the
    // application receives what the DVR now holds.
    if (m_info.systemLocked)
        SendCameraPartWrite();
    else
        SendSystemPartWrite();
}

void CControlConnection::SendSystemPartWrite()
{
    BYTE wire[DvrConfigBlock::kSystemSize];
    EncodeSystemPart(m_configWrite.system, SystemPartChecksumStart(m_info), wire);
    ProtocolCrypt(wire, sizeof(wire));
    SendPacket(CMD_CONFIG_SYSTEM_WRITE, 0, sizeof(wire), wire);
}

void CControlConnection::SendCameraPartWrite()
{
    // Checked against the rights from the login answer before anything is sent.
    if (!(m_info.rights & DVR_RIGHT_CONFIG_WRITE)) {
        // Reported, so that nobody waits for a write that never goes out.
        qCInfo(lcDvrLib) << "session" << m_session->GetId() << ": this login may not write the camera configuration";
        Raise(SEV_SETUP, SES_CONFIG_WRITE_REFUSED, 0, 0, SR_NOT_AUTHORIZED);
        return;
    }
    // Setup id, the part, and four zero bytes the DVR expects behind it.
    std::vector<BYTE> payload(4 + DvrConfigBlock::kCameraSize + 4, 0);
    WriteBE32(payload.data(), m_configWrite.setupId);
    EncodeCameraPart(m_configWrite.camera, CameraPartChecksumStart(m_info), payload.data() + 4);
    // Only the camera part passes through ProtocolCrypt; the setup id and the trailing zeros go
    // out as they are.
    ProtocolCrypt(payload.data() + 4, DvrConfigBlock::kCameraSize);
    SendPacket(CMD_CONFIG_CAMERA_WRITE, 0, static_cast<DWORD>(payload.size()), payload.data());
}

void CControlConnection::OnConfigWriteReply(WORD ownCode)
{
    const WORD status = m_header.status;
    // A system write answered OK leads on to the camera write, and a camera write answered OK
    // leads to a fresh read.
    if (status == DVR_STATUS_OK) {
        if (ownCode == CMD_CONFIG_SYSTEM_WRITE)
            SendCameraPartWrite();
        else
            StartConfigRead(m_configWrite.setupId);
    } else if (status == ownCode) {
        // The DVR did not take the data as it stands.
        Raise(SEV_SETUP, SES_CONFIG_WRITE_REFUSED, 0, 0, SR_BAD_LOGIN);
    } else if (status == DVR_STATUS_BAD_LOGIN || status == DVR_STATUS_NOT_AUTHORIZED) {
        // Other statuses are not reported.
        Raise(SEV_SETUP, SES_CONFIG_WRITE_REFUSED, 0, 0, SR_NOT_AUTHORIZED);
    }
}

// ---------------------------------------------------------------- DVR log

void CControlConnection::RequestLogPage(int kind, bool extended)
{
    // The range asked for comes from the paging state that earlier replies left in m_logPaging.
    const LogPageRequest request = MakeLogPageRequest(m_logPaging, kind, extended);
    SendValues(extended ? CMD_LOG_PAGE_EXT : CMD_LOG_PAGE, request.firstUnit, request.units);
}

void CControlConnection::OnLogPage(bool extended)
{
    // Only the system log carries escaped texts.
    const LogPageReply reply = ApplyLogPageReply(m_logPaging, m_payload.get(), m_header.length, extended, !extended);
    switch (reply.kind) {
    // A size answer carries no records; the first page is asked for with the range it yields.
    case LogPageReply::SizeAnswer:
        SendValues(extended ? CMD_LOG_PAGE_EXT : CMD_LOG_PAGE, reply.next.firstUnit, reply.next.units);
        break;
    case LogPageReply::Page:
        if (reply.truncated)
            qCWarning(lcDvrLib) << "session" << m_session->GetId() << ": log page of" << m_header.length
                                << "bytes carries fewer records than it announces; the" << m_logPaging.count << "present are used";
        // The page number and page count go out as p1 and p2, with the paging state as p3.
        Raise(SEV_SETUP, SES_LOG_PAGE, static_cast<int>(reply.pageNumber), static_cast<int>(reply.pageCount),
              reinterpret_cast<LPARAM>(&m_logPaging));
        break;
    case LogPageReply::Malformed:
        ReportBadReply("log page");
        break;
    case LogPageReply::Ignored:
        break;
    }
}
