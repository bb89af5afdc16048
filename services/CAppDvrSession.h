// The application's session of one DVR: connects it from its DVR_TABLE row,
// reconnects while it is away, starts live video and the periodic status
// and information requests after a login, keeps the DVR's camera rows in
// step with its model, runs the local event actions of the DVR's event
// texts and turns every library event into messages, boxes and calls on the
// user-interface objects.
//
// It also lends its channels to eight consumers (ChannelConsumer.h): which
// pane shows each channel for each place that shows the DVR. The consumer
// table is guarded by the session's consumer lock, which is held only to
// read or change the table, never while a pane is bound or draws (the pane
// takes the pane lock itself, and decoded frames arrive on the live decode
// and frame threads with the library's decoder lock held).
#pragma once

#include "services/ChannelConsumer.h"

#include "db/DbRecords.h"
#include "dvrlib/CDvrSession.h"
#include "platform/CLock.h"

#include <QString>

#include <atomic>
#include <memory>
#include <vector>

struct FavoriteLayout;
struct TreeItemData;
class CDvrLogDownloader;
class CDvrLogImporter;
class MainViewState;

class CAppDvrSession : public CDvrSession {
public:
    // Timers.
    static constexpr UINT kStatusTimer = 1000;  // status record
    static constexpr UINT kStatusTimerMs = 20000;
    static constexpr UINT kReconnectTimer = 1278;
    static constexpr UINT kReconnectTimerMs = 60000;
    static constexpr UINT kInfoTimer = 1287;  // DVR information
    static constexpr UINT kInfoTimerMs = 600000;
    // Live video lost while logged in: opened again after a pause that
    // doubles from the first to the longest with each failed try, and
    // starts from the first again once live has stayed up a while.
    static constexpr UINT kLiveRetryTimer = 1291;
    static constexpr UINT kLiveRetryFirstMs = 1000;
    static constexpr UINT kLiveRetryLongestMs = 30000;
    static constexpr DWORD kLiveGoodMs = 10000;
    // wParam of UM_SESSION_CONNECT for the DVR page's connection test: the
    // caller has filled the connection record itself.
    static constexpr WPARAM kConnectionTest = 0x0FFFFFFF;
    // lParam of UM_SESSION_CONNECT for the connect of the login sequence,
    // to which the Auto Login rule applies.
    static constexpr LPARAM kLoginTrigger = 1;
    // DVR_CONFIG bits of the DVR row.
    static constexpr int kConfigNoAutoLogin = 0x2;
    static constexpr int kConfigManualLogBackup = 0x4;
    static constexpr int kConfigNoEventSave = 0x8;
    // Bit 31 of UM_SESSION_RESULT's wParam: the session logged in.
    static constexpr WPARAM kResultLoggedIn = 0x80000000u;
    // UM_SESSION_RESULT failure code of a DVR that another session of the
    // view already has connected (outside the library's result codes).
    static constexpr LPARAM kResultDuplicateDvr = 0x101;
    // The favourite channel order slots.
    static constexpr int kOrderSlots = 3;
    // Longest wait for a freshly created camera table to show.
    static constexpr int kCameraTableWaitMs = 2000;

    // A session with its window, for the DVR of that INDEX; owner receives
    // UM_SESSION_RESULT and the playback messages (the main view, or the
    // DVR page for a connection test).
    CAppDvrSession(int id, int dvrIndex, HWND owner);
    // The data only, without window.
    CAppDvrSession();
    ~CAppDvrSession() override;

    int UserDefine(int id, int group, int sub, int p1, int p2, LPARAM p3) override;

    // UM_SESSION_CONNECT: connects unless a connect is under way. wParam
    // kConnectionTest keeps the connection record as the caller filled it;
    // anything else reads the DVR row first (lParam kLoginTrigger applies
    // the Auto Login rule; a session still logged in, kept across a setup,
    // only reports its login to the owner again).
    void OnConnectMessage(WPARAM wParam, LPARAM lParam);
    // Fills the connection record from the DVR row; false when the row is
    // missing or the Auto Login rule keeps this DVR unconnected.
    bool LoadConnectionRecord(LPARAM trigger);
    // After the login: MAC text, camera count, timers, camera rows, event
    // actions, configuration request, log download queue, operation log.
    void OnLoginAccepted(const DvrInfoRecord& info);
    // The DVR row's MAC and sensor count, the camera table and its rows.
    void SyncCameraCount(const DvrInfoRecord& info);
    void ReconcileCameraRows(const DvrInfoRecord& info);
    // The DVR went away or was disconnected by hand: everything is closed,
    // and unless disconnected by hand the reconnect timer runs.
    void OnDisconnected();
    // Reads the DVR's DVREVENT_TABLE row into the event actions.
    void LoadEventActions();

    // The recorded-file list for a window; non-zero without sending while
    // a request is outstanding.
    BOOL RequestFileList(HWND requester);
    // Background DVR log download (0 system log, 1 event log).
    void StartLogDownload(int kind);
    void StopLogDownload(bool deleteImporters, bool keepQueued);
    bool IsLogDownloadActive() const { return m_logDownloadActive != 0; }
    // The Log Viewer's text saver runs on this session: no background
    // download starts meanwhile.
    void SetLogTransferMark(bool on) { m_logDownloadActive = on ? 1 : 0; }
    void OnLogDownloadDone(bool success, int kind);
    // An import of that kind's downloaded entries runs.
    bool IsLogImportActive(int kind) const;
    CDvrLogDownloader* GetLogDownloader() const { return m_logDownloader.get(); }

    // ---- Consumers (CAppDvrSessionConsumers.cpp)
    // Gives consumer k its panes for a DVR node or a favourite node with
    // its layout; no node gives every channel (0xFFFF) without panes.
    DWORD SetConsumerChannels(const TreeItemData* node, int k, FavoriteLayout* layout);
    void ClearConsumerChannels(int k, DWORD mask);
    BOOL SetConsumerMask(int k, DWORD mask);
    void PushChannelMasks(int k);
    // The operator shows this DVR again where it is shown already: when it
    // gives no live video it is asked again (at the end of the retry pause
    // while that runs; an ask under way that comes back refused is followed
    // by one at the end of its pause). Nothing else changes.
    void AskAgainForRefusedLive();
    DWORD ConsumerMaskUnion();
    // The cameras every live borrower wants streamed.
    DWORD LiveWantedMask();
    // Channels lent for live pictures to a screen: the view, the event
    // monitor, the E-Map preview or a rotation screen (not a setup page).
    DWORD ShownLiveChannels();
    // Slot 0-2, or every slot for a negative value.
    void ResetChannelOrder(int slot);
    // A copy of consumer k under the lock.
    ChannelConsumer GetConsumer(int k);
    // The playback consumer shows channel n in panes[n] (n below count and
    // 16); the masks stay as they are.
    void SetPlaybackPanes(CVideoPane* const* panes, int count);
    // Binds every pane of the playback consumer to its channel of this
    // session's playback pictures; empty slots are skipped.
    void BindPlaybackPanes();
    // Every consumer emptied (the channels stay open).
    void ClearAllConsumers();
    // The panes of the live consumers (and of playback, with playback) show
    // their no-video state until pictures come again, with the notice
    // written on it (empty: none).
    // The panes lent to the live consumers (and the playback one).
    std::vector<CVideoPane*> ConsumerPanes(bool withPlayback);
    void ShowNoVideoInPanes(bool withPlayback, const QString& notice = QString());
    // Channels of this DVR that can show live video: installed and
    // permitted, and with a signal when the image option Skip Video-Loss is
    // on (not for the event monitor, consumer 3); every channel (0xFFFF)
    // without the DVR's information.
    DWORD PermittedChannels(int k);

    // ---- State
    int GetDvrIndex() const { return m_dvrIndex; }
    HWND GetOwner() const { return m_owner; }
    bool IsOwnerView() const;
    const QString& GetMacText() const { return m_macText; }
    int GetCameraCount() const { return m_cameraCount; }
    bool IsConnecting() const { return m_connecting != 0; }
    bool IsReconnectArmed() const { return m_reconnectArmed != 0; }
    bool IsLiveRunning() const { return m_liveRunning.load() != 0; }
    // A live connection lost or refused waits for its pause to try again.
    bool IsLiveRetryArmed() const { return m_liveRetryArmed.load(); }
    // The recorded-file list was asked for and its last page is still to come.
    bool IsFileListPending() const { return m_fileListPending != 0; }
    const ConnectionRecord& GetConnectionRecord() const { return m_connection; }
    // The connection record filled by the caller (connection test).
    void SetConnectionRecord(const ConnectionRecord& record) { m_connection = record; }
    const DvrEventRecord& GetEventActions() const { return m_eventActions; }
    const QString& GetStatusText() const { return m_statusText; }
    // The reconnect period (tests shorten it).
    void SetReconnectPeriod(UINT ms);

    // Filled by the view from the DVR row (name, address text and group).
    QString m_name;
    QString m_address;
    QString m_group;
    // The view awaits this DVR: it is shown when it logs in, unless the
    // operator chose a target meanwhile. The user's remembered target
    // (connected even when its Auto Login property is No), or the DVR that
    // was on screen when it was lost.
    bool m_rememberedTarget = false;
    // Set by the DVR tree's disconnect command: no reconnect timer.
    BYTE m_manualDisconnect = 0;
    // Key code of the last remote-controller key.
    BYTE m_lastRemoteKey = 0;
    // Receives UM_RECORD_LIST_READY.
    HWND m_fileListRequester = 0;
    // The DVR row's DVR_CONFIG bits.
    int m_dvrConfig = 0;
    // Favourite channel order slots, 0xFF = no channel.
    BYTE m_channelOrder[kOrderSlots][16];
    // The last configuration or status received, when configValid.
    DvrConfigBlock m_configCopy{};
    BYTE m_configValid = 0;
    // The camera and system parts of the copy come from a whole block that
    // was read and checked; a status part alone leaves them as they were.
    // Names and settings are taken from the copy only while this is set.
    BYTE m_configPartsValid = 0;

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // Every DVR row as the view's snapshot of the rows has them (read once
    // for all), or read from the table without a view, in the table's order;
    // false when they cannot be read.
    static bool LoadDvrRows(std::vector<DvrRecord>* rows);

private:
    // wParam of UM_LOG_DOWNLOAD_PAGE for a page copied into the downloader.
    static constexpr WPARAM kLogPageCopied = 200;
    // Posted to itself: disconnect once the current library callback is over.
    static constexpr UINT kDropMessage = WM_USER + 269;

    void Init();
    // The frame paths (decode thread and frame thread).
    void RouteLiveFrame(int channel);
    void RoutePlaybackFrame(int channel, int position);
    // Group handlers of UserDefine.
    void OnConnectionEvent(int sub, LPARAM p3);
    void OnSetupEvent(int sub, int p1, int p2, LPARAM p3);
    void OnPlaybackEvent(int sub, int p1, int p2, LPARAM p3);
    // The name a playback error box gives the DVR that answered.
    QString SourceLabel(MainViewState* view);
    void OnBackupEvent(int group, int sub, LPARAM p3);
    int AskSegmentSave(LPARAM question);
    void RunEventActions(int sub, const char* text);
    // Another session of the view's list has this MAC text.
    bool MacUsedElsewhere(const QString& macText) const;
    // The view's tree panel target (0 when there is none).
    static HWND TreePanel();
    void PostToOwner(UINT msg, WPARAM wParam, LPARAM lParam);
    void ArmReconnect();
    // Live video ended: the panes show no video and, while logged in, live
    // is opened again after the retry pause.
    void OnLiveLost();
    // The DVR refused live video: the panes say so, and the DVR is asked
    // again when cameras are wanted, not before the retry pause is over
    // (at its end when they were wanted during it).
    void OnLiveRefused();
    // The retry pause starts; the next one is twice as long (up to the
    // longest).
    void ArmLiveRetry();
    void OnLiveRetryTimer();
    // The notice of panes whose DVR refuses live video.
    static QString LiveRefusedNotice();
    // Cameras are wanted: a live connection closed while this DVR stays
    // logged in is opened again.
    void OpenLiveWhenWanted();
    // The live channels some place showing this DVR has (all live consumers).
    DWORD OpenLiveChannels();
    // That mask of every live consumer, joined.
    DWORD LiveConsumersUnion(DWORD ChannelConsumer::*mask);
    // A live connection has come up: every place that shows this DVR gets
    // the cameras it wants.
    void AskForWantedCameras();
    void SetStatusFromResult(LPARAM result);
    // Operation-log row of a DVR login or logout.
    void WriteSessionLog(int severity, int user, UINT description, const QString& mac, const QString& remark);
    // The DVR's node in the DVR tree shows a running log download.
    void MarkLogDownload(bool running);
    // The page copied into the downloader, handled on this thread.
    void OnLogDownloadPage(WPARAM wParam, LPARAM lParam);

    int m_dvrIndex = -1;
    HWND m_owner = 0;
    DvrEventRecord m_eventActions{};
    BYTE m_connecting = 0;
    BYTE m_reconnectArmed = 0;
    std::atomic<BYTE> m_liveRunning{0};
    BYTE m_fileListPending = 0;
    BYTE m_logDownloadActive = 0;
    std::unique_ptr<CDvrLogDownloader> m_logDownloader;
    std::unique_ptr<CDvrLogImporter> m_logImporters[2];  // system log, event log
    WORD m_cameraCount = 0;
    QString m_macText;
    QString m_statusText;
    UINT m_reconnectMs = kReconnectTimerMs;
    UINT m_liveRetryMs = kLiveRetryFirstMs;  // the next retry pause
    std::atomic<bool> m_liveRetryArmed{false}; // a retry waits for its pause
    DWORD m_liveUpSince = 0;                 // tick of the last live connect, 0 while down
    std::atomic<bool> m_liveRefused{false};  // the DVR refused live video at the last ask
    std::atomic<bool> m_liveWantedAgain{false}; // ... and cameras were wanted during the pause after it
    // Guards m_consumers.
    CLock m_lock;
    ChannelConsumer m_consumers[kConsumerCount];
};
