// The TCP control connection of one session to its DVR: frames commands and
// replies, logs in as soon as the connection stands, keeps the connection
// alive, dispatches each complete reply and reports connection loss. Socket
// events arrive as messages, so everything runs on the thread that created
// the session.
#pragma once

#include "dvrlib/DvrRecords.h"
#include "platform/CAsyncSocket.h"
#include "platform/CEvent.h"
#include "platform/CMessageTarget.h"
#include "platform/WinTypes.h"

#include <atomic>
#include <memory>

class CDvrSession;

class CControlConnection : public CMessageTarget {
public:
    static constexpr UINT UM_CONTROL_SOCKET = WM_USER + 6;
    static constexpr UINT kKeepAliveTimer = 1;
    // Looks for a DVR gone silent while logged in.
    static constexpr UINT kAnswerWatchdogTimer = 2;
    // Ends the wait for the login's answer.
    static constexpr UINT kLoginTimer = 3;

    explicit CControlConnection(CDvrSession* session);
    // Deselects all events, sends the logout (0x0400) and closes.
    ~CControlConnection() override;

    // Starts the non-blocking connect to the session's ConnectionRecord; the
    // outcome arrives as a connect event, which sends the login.
    void StartConnect();

    // Header and payload in one send; never waits, never retries. Returns
    // the send result (bytes sent or -1).
    int SendPacket(WORD command, WORD status, DWORD length, const void* payload);

    // The receive state machine: one header receive and one payload receive
    // per read notification.
    void ReceivePacket();

    // Socket events selected now (FD_CONNECT while connecting, FD_READ |
    // FD_CLOSE after the connect event, 0 when silent). Setting 0 makes a
    // close arriving later raise nothing.
    long GetEventMask() const { return m_eventMask; }
    void SetEventMask(long mask);

    DvrInfoRecord* GetInfo() { return &m_info; }
    int GetSkipVideoLoss() const { return m_skipVideoLoss; }
    void SetSkipVideoLoss(int skip) { m_skipVideoLoss = skip; }

    // Bytes of the current header or payload received so far, and whether a
    // packet is partly received.
    DWORD GetReceivedCount() const { return m_received; }
    bool IsReceiving() const { return m_received != 0 || m_payload != nullptr; }

    CEvent& PlaybackDataEvent() { return m_playbackDataEvent; }
    CEvent& SaveDataEvent() { return m_saveDataEvent; }

    // The recorded-file list of the last complete fetch (its count is 0
    // while none is held).
    const RemoteFileList* GetRemoteFileList() const { return &m_fileList; }
    // A file was opened and its index is still coming: the open's answer
    // asks for the last index block, each block for the one before it.
    bool IsIndexReadUnderWay() const { return m_indexAwaited.load(); }
    // The configuration being read; its setup id is kept big-endian.
    DvrConfigBlock* GetConfig() { return &m_config; }
    const DvrLogPaging& GetLogPaging() const { return m_logPaging; }

    // The session's keep-alive period or a time-out changed: the timers
    // that run start again with their new lengths.
    void RestartTimers();

    // Reads the configuration with this setup id: system part (0x0401),
    // camera part (0x0108), then the status part (0x0308).
    void StartConfigRead(DWORD setupId);
    // A read of this setup id has been asked and its block is still to
    // come: its block answers a second ask as well. A read the DVR has
    // left unanswered for kConfigReadWaitMs is no longer under way, so the
    // next ask sends it again.
    bool IsConfigReadUnderWay(DWORD setupId) const;
    // The same for any setup id.
    bool IsConfigReadUnderWay() const;
    static constexpr unsigned kConfigReadWaitMs = 15000;
    // The wait for a configuration read (tests shorten it); 0 restores
    // kConfigReadWaitMs.
    static void SetConfigReadWait(unsigned ms);
    // Writes a configuration (its setup id in host order): system part
    // (0x0501) unless the DVR locks it, camera part (0x0208), then reads it
    // back.
    void StartConfigWrite(const DvrConfigBlock& block);
    // Sends the log page request of this kind (0x0A01, or 0x0B01 for the
    // large ring).
    void RequestLogPage(int kind, bool extended);

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

    void OnSocketEvent(long event, int error);
    void OnKeepAliveTimer();
    // A DVR that has answered keep-alives on this connection and has sent
    // nothing for the answer time-out after a keep-alive went out is gone:
    // the connection is dropped and reported lost, as if the DVR had closed
    // it. Only the DVR's silence counts: while this thread is too busy to
    // send keep-alives, nothing is asked, and answers that wait unread on
    // the socket are news from the DVR.
    void OnAnswerWatchdog();
    // The login was not answered in time: the connection is closed and
    // reported as a failed one.
    void OnLoginTimeout();
    // Something arrived from the DVR.
    void NoteHeard();
    void StartWatching();
    void StopTimers();

    // Hands the complete packet to its parser. Returns 0 when the payload
    // buffer went to a consumer (which frees it), 1 otherwise.
    int DispatchReply();
    void SendLogin();
    void OnLoginReply();
    // The information reply: with the login mark after a login, without it
    // after a refresh request.
    void ParseInfo(bool loginMark);
    void OnSessionEnded();
    // Ends the connection after a reply the client will not take (too long,
    // no memory): it is reported as a lost connection.
    void DropConnection();
    // The connection is gone: clears the login and, unless the connection
    // is silent already, reports SR_DISCONNECTED once.
    void ReportLost();
    // Raises a connection failure once: later closes raise nothing.
    void RaiseOnce(int group, int result);

    // Replies to the commands. Each checks the payload it reads; a reply
    // too short for its fields is dropped and logged.
    void Raise(int group, int sub, int p1, int p2, LPARAM p3);
    bool PayloadHolds(DWORD bytes, const char* what) const;
    void ReportBadReply(const char* what) const;
    // A request whose payload is two big-endian u32.
    void SendValues(WORD command, DWORD first, DWORD second);
    void OnDvrText();
    void OnCameraControlReply(bool granted);
    void OnValueReply(int sub);
    void OnFindFileReply();
    void OnLiveChannelReply();
    void OnFileListCount();
    void OnFileListPage();
    void DropFileList();
    // Counts an open's answer; true when it answers an open made before the
    // file was closed again.
    bool TakeOpenAnswer();
    void OnOpenFileReply();
    void OnIndexBlock();
    void IndexFailed(const char* why);
    int OnPlaybackData();
    int OnSaveData();
    void OnTransferOpened();
    void OnTransferData();
    void OnSystemPart();
    void OnCameraPart();
    void OnStatusPart();
    void ConfigReadFailed(const char* why);
    void SendSystemPartWrite();
    void SendCameraPartWrite();
    void OnConfigWriteReply(WORD ownCode);
    void OnLogPage(bool extended);

    CDvrSession* m_session;
    CAsyncSocket m_socket;
    BYTE m_headerBytes[PacketHeader::kSize] = {};
    PacketHeader m_header;
    DWORD m_received = 0;
    std::unique_ptr<BYTE[]> m_payload;
    DvrInfoRecord m_info{};
    long m_eventMask = 0;
    CEvent m_playbackDataEvent{true, false};
    CEvent m_saveDataEvent{true, false};
    int m_skipVideoLoss = 0;
    // Whether the DVR answers keep-alives (only then does its silence mean
    // it is gone), and when the first keep-alive went out that nothing has
    // followed from the DVR yet.
    bool m_answersKeepAlive = false;
    bool m_asking = false;
    DWORD m_askedAt = 0;
    // The login went out and its answer is awaited.
    bool m_loginPending = false;
    // Logged in: the keep-alive and the watchdog run.
    bool m_watching = false;
    // The recorded-file list being fetched or fetched.
    std::unique_ptr<RemoteFileEntry[]> m_fileEntries;
    RemoteFileList m_fileList;
    // The first entry asked for last: every page must get beyond it.
    DWORD m_fileRequested = 0;
    // An index read's answer is awaited; set while its answer is handled
    // when that asks for the next block.
    std::atomic<bool> m_indexAwaited{false};
    bool m_indexAskedNow = false;
    // Opens sent and not answered yet; of them, those sent before the file
    // was closed again, whose answers are dropped.
    int m_opensUnanswered = 0;
    int m_opensLeft = 0;
    // The clip offset of the index block requested last.
    DWORD m_indexBlockOffset = 0;
    DvrConfigBlock m_config{};
    // A configuration read runs (from its system part to its block or its
    // failure), and its setup id.
    bool m_configReading = false;
    DWORD m_configReadId = 0;
    DWORD m_configReadAsked = 0;  // tick of the ask
    DvrConfigBlock m_configWrite{};
    DvrLogPaging m_logPaging;
    TransferReply m_transferReply;
    // Expires with this object: a callback may close the session (and so
    // delete this connection) while a reply is being handled.
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
};
