#include "services/CAppDvrSession.h"

#include "services/MainViewState.h"
#include "services/EventTone.h"
#include "services/FavoriteLayout.h"
#include "services/LiveLog.h"
#include "services/ModelChannelCounts.h"
#include "services/SessionEntry.h"
#include "services/ViewGlobals.h"
#include "services/ViewMessages.h"
#include "services/DvrAddressResolver.h"
#include "services/IDvrLogPageHook.h"
#include "services/ILogDownloadQueue.h"

#include "controls/ControlWindows.h"
#include "controls/TreeItemData.h"
#include "db/DatabaseLayer.h"
#include "db/DatabaseSchema.h"
#include "db/DbTables.h"
#include "db/RecordLoaders.h"
#include "lang/ClientLog.h"
#include "lang/LanguageFile.h"
#include "lang/OwnStrings.h"
#include "platform/CPrompt.h"
#include "platform/CodePage.h"
#include "platform/Tick.h"
#include "services/CDvrLogDownloader.h"
#include "services/CDvrLogImporter.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <cstring>

namespace {

// String ids.
constexpr UINT kStrDisconnected = 61351;
constexpr UINT kStrNotAuthorized = 61352;
constexpr UINT kStrBadLogin = 61353;
constexpr UINT kStrSocketError = 61354;
constexpr UINT kStrTooManyUsers = 61355;
constexpr UINT kStrRemoteControlRefused = 30829;
constexpr UINT kStrFileListFailed = 30831;
constexpr UINT kStrOverwrite = 30832;
constexpr UINT kStrAlreadyDownloaded = 30833;
constexpr UINT kStrResumeQuestion = 30834;
constexpr UINT kStrFileOpenFailed = 30835;
constexpr UINT kStrFileIndexFailed = 30836;
constexpr UINT kStrPlaybackRefused = 30837;
constexpr UINT kStrConfigMismatch = 30838;
constexpr UINT kStrInformation = 30891;
constexpr UINT kStrQuestion = 30892;
constexpr UINT kStrWarning = 30893;
constexpr UINT kStrError = 30894;
constexpr UINT kStrDvrLogin = 61392;
constexpr UINT kStrDvrLogout = 61393;

// The view's page index of the DVR log page.
constexpr int kLogPageIndex = 7;
// Longest event text used (the DVR's message payload is small; anything
// beyond this is not an event text).
constexpr std::size_t kMaxEventText = 256;
// Highest CAM_ID of a favourite's sensor row.
constexpr int kSensorRowIndex = 200;
constexpr int kSensorCamType = 2;
constexpr int kRotationCameraType = 3;

QString MacTextOf(const BYTE* mac)
{
    return QString::asprintf("%02X%02X%02X", mac[0], mac[1], mac[2]);
}

// The DVR row of an INDEX, read into table; false when there is none.
bool ReadDvrRow(CDvrTable& table, int dvrIndex)
{
    const QString statement = QString::asprintf("SELECT * FROM %s WHERE INDEX = ?", DVR_TABLE);
    LONG rows = 0;
    return SUCCEEDED(table.Open(statement, false, DbParams{dvrIndex})) && SUCCEEDED(table.CountSelected(rows)) && rows > 0;
}

// The DVR row of an INDEX as the view's snapshot of the rows has it (read
// once for all sessions), or read alone without a view; false when there is none.
// A session that writes its row stores what it wrote in the snapshot too.
bool LookupDvrRow(int dvrIndex, DvrRecord* row)
{
    if (GlobalViewState)
        return GlobalViewState->m_dvrRows.Lookup(dvrIndex, row);
    CDvrTable table;
    if (!ReadDvrRow(table, dvrIndex))
        return false;
    *row = table.Rec();
    return true;
}

// A text field of at most n characters, zero-filled.
template <std::size_t N>
void CopyCredential(char (&out)[N], const QString& text)
{
    std::memset(out, 0, N);
    const QByteArray bytes = ToCodePage(text.left(int(N)));
    std::memcpy(out, bytes.constData(), std::min<std::size_t>(std::size_t(bytes.size()), N));
}

// Starts an event's linked program with its parameters, without a shell: the
// parameters are split as a command line would be, never interpreted. A
// file that is not a program opens with the desktop's application for it.
void StartLinkedProgram(const QString& program, const QString& parameters)
{
    const QFileInfo file(program);
    if (file.isFile() && !file.isExecutable() && parameters.trimmed().isEmpty()) {
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath())))
            qCWarning(lcLive, "the event's linked file %s cannot be opened", qPrintable(program));
        return;
    }
    if (!QProcess::startDetached(program, QProcess::splitCommand(parameters)))
        qCWarning(lcLive, "the event's linked program %s cannot be started", qPrintable(program));
}

}  // namespace

bool CAppDvrSession::LoadDvrRows(std::vector<DvrRecord>* rows)
{
    if (GlobalViewState)
        return GlobalViewState->m_dvrRows.All(rows);
    // Without a view: a snapshot of its own, read once for this call.
    DvrRowSnapshot snapshot;
    return snapshot.All(rows);
}

CAppDvrSession::CAppDvrSession(int id, int dvrIndex, HWND owner) : CDvrSession(id), m_dvrIndex(dvrIndex), m_owner(owner)
{
    Init();
}

CAppDvrSession::CAppDvrSession() : CDvrSession()
{
    Init();
}

void CAppDvrSession::Init()
{
    std::memset(m_channelOrder, 0xFF, sizeof m_channelOrder);
    m_eventActions = DvrEventRecord{};
    m_configCopy = DvrConfigBlock{};
}

CAppDvrSession::~CAppDvrSession()
{
    KillTimer(kStatusTimer);
    KillTimer(kInfoTimer);
    KillTimer(kReconnectTimer);
    if (IsOwnerView())
        StopLogDownload(true, false);
    // Decoded frames must find no pane of this session any more, and the
    // view's panes must not paint from it once it is gone.
    ClearAllConsumers();
    if (GlobalViewState)
        for (CVideoPane& pane : GlobalViewState->Panes())
            if (pane.GetSession() == this)
                pane.SetSource(nullptr, 0, CVideoPane::kLiveBank, false, pane.GetBackground());
    CloseAll();
}

bool CAppDvrSession::IsOwnerView() const
{
    return m_owner && GlobalViewState && m_owner == GlobalViewState->ViewTarget();
}

HWND CAppDvrSession::TreePanel()
{
    return GlobalViewState ? GlobalViewState->m_treePanelTarget : 0;
}

void CAppDvrSession::PostToOwner(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (m_owner)
        ::PostMessage(m_owner, msg, wParam, lParam);
}

// ------------------------------------------------------------------ messages

LRESULT CAppDvrSession::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case UM_SESSION_CONNECT:
        OnConnectMessage(wParam, lParam);
        return 0;
    case UM_RECORD_LIST_READY:
        m_fileListPending = 0;
        if (wParam && m_fileListRequester)
            ::PostMessage(m_fileListRequester, UM_RECORD_LIST_READY, WPARAM(m_dvrIndex), lParam);
        return 0;
    case UM_LOG_DOWNLOAD_DONE:
        OnLogDownloadDone(wParam != 0, int(lParam));
        return 0;
    case UM_LOG_IMPORT_DONE:
        if (lParam == 0 || lParam == 1)
            m_logImporters[lParam].reset();
        return 0;
    case UM_LOG_DOWNLOAD_PAGE:
        OnLogDownloadPage(wParam, lParam);
        return 0;
    case kDropMessage:
        Disconnect();
        return 0;
    case UM_SESSION_REFRESH:
        // Give the DVR a moment to settle after the key that changed it.
        QThread::msleep(100);
        RequestStatusRecord();
        RequestDvrInfo();
        return 0;
    case WM_TIMER:
        if (wParam == kStatusTimer)
            RequestStatusRecord();
        else if (wParam == kReconnectTimer)
            OnConnectMessage(0, 0);
        else if (wParam == kInfoTimer)
            RequestDvrInfo();
        else if (wParam == kLiveRetryTimer)
            OnLiveRetryTimer();
        return 0;
    default:
        return CDvrSession::OnMessage(msg, wParam, lParam);
    }
}

void CAppDvrSession::OnConnectMessage(WPARAM wParam, LPARAM lParam)
{
    if (m_connecting)
        return;
    if (lParam == kLoginTrigger && wParam != kConnectionTest && IsLoggedIn()) {
        // Kept logged in across an accepted setup: the new trees learn it
        // as from a fresh login, and the connection stays.
        PostToOwner(UM_SESSION_RESULT, WPARAM(GetId()) | kResultLoggedIn, 0);
        return;
    }
    // Marked before the DVR row is read: a directory lookup keeps the event
    // loop running, and a second connect request must find this one.
    m_connecting = 1;
    if (wParam != kConnectionTest && !LoadConnectionRecord(lParam)) {
        m_connecting = 0;
        return;
    }
    // No list request outlives the connection it went out on.
    m_fileListPending = 0;
    Disconnect();
    Connect(&m_connection);
}

bool CAppDvrSession::LoadConnectionRecord(LPARAM trigger)
{
    DvrRecord dvr;
    if (!LookupDvrRow(m_dvrIndex, &dvr))
        return false;
    m_connection = ConnectionRecord{};
    const QString address = FieldText(dvr.m_DvrAddr);
    const QString loginId = FieldText(dvr.m_LoginId);
    const QString password = FieldText(dvr.m_LoginPwd);
    const int port = dvr.m_DvrPort;
    m_dvrConfig = dvr.m_DvrConfig;

    // Auto Login "No": the login sequence connects this DVR only when the
    // user's remembered node is this DVR, a favourite holding one of its
    // cameras, or no node at all.
    if (trigger == kLoginTrigger && (m_dvrConfig & kConfigNoAutoLogin) && GlobalViewState) {
        const RememberedMode& remembered = GlobalViewState->m_remembered;
        if (remembered.nodeKind == 0) {
            if (remembered.nodeIndex != m_dvrIndex)
                return false;
        } else if (remembered.nodeKind == 1) {
            CFavCameraTable favourite;
            LONG rows = 0;
            const QString statement = QStringLiteral("SELECT * FROM %1 WHERE DVR_INDEX = ?").arg(FavCameraTableName(remembered.nodeIndex));
            if (FAILED(favourite.Open(remembered.nodeIndex, statement, false, DbParams{m_dvrIndex})) ||
                FAILED(favourite.CountSelected(rows)) || rows <= 0)
                return false;
        }
    }

    // A directory name may take a while: the user interface keeps running meanwhile.
    m_connection.address = ResolveDvrAddressPumped(address);
    m_connection.port = (port > 0 && port <= 0xFFFF) ? WORD(port) : 0;
    CopyCredential(m_connection.userId, loginId);
    CopyCredential(m_connection.password, password);
    return true;
}

// ------------------------------------------------------------------ events

int CAppDvrSession::UserDefine(int, int group, int sub, int p1, int p2, LPARAM p3)
{
    switch (group) {
    case SEV_FRAME:
        if (sub == 32)
            RouteLiveFrame(p1);
        else if (sub == 33)
            RoutePlaybackFrame(p1, p2);
        return 0;
    case SEV_INFO:
        if (sub == 4) {
            if (IsOwnerView()) {
                if (m_liveRunning.load())
                    ::PostMessage(TreePanel(), UM_DVR_STATUS_CHANGED, WPARAM(GetId()), LPARAM(m_dvrIndex));
                else if (!m_liveRetryArmed.load())
                    StartLive(0);
                // (A lost live connection is opened again after its pause,
                // which grows while it keeps failing.)
            }
        } else if (sub == 0 && p3 == SR_DISCONNECTED) {
            m_fileListPending = 0;
            if (IsOwnerView()) {
                m_manualDisconnect = 0;
                ::PostMessage(TreePanel(), UM_DVR_CONNECTION_LOST, WPARAM(GetId()), 3);
            }
            m_statusText = LoadLangString(kStrDisconnected);
        }
        return 0;
    case SEV_CONNECTION:
        OnConnectionEvent(sub, p3);
        return 0;
    case SEV_SETUP:
        OnSetupEvent(sub, p1, p2, p3);
        return 0;
    case SEV_LIVE:
        if (sub == 0 && (p3 == 0 || p3 == SR_SOCKET_ERROR || p3 == SR_NOT_AUTHORIZED || p3 == SR_DISCONNECTED)) {
            m_liveRunning = 0;
            // A closed or failed live connection is opened again; after a
            // refusal the DVR is asked again when it is shown again.
            if (p3 == SR_SOCKET_ERROR || p3 == SR_DISCONNECTED)
                OnLiveLost();
            else if (p3 == SR_NOT_AUTHORIZED)
                OnLiveRefused();
        } else if (sub == 2 || sub == 8) {
            m_liveRunning = 1;
            m_liveRefused = false;
            m_liveWantedAgain = false;
            if (sub == 2)
                m_liveUpSince = GetTickCount() | 1u;
            AskForWantedCameras();
            if (GlobalViewState)
                GlobalViewState->SessionEvents().OnActiveSessionConnected(GetId());
        }
        return 0;
    case SEV_PLAYBACK:
        OnPlaybackEvent(sub, p1, p2, p3);
        return 0;
    case SEV_CAMERA_CONTROL:
        if (sub == 8)
            PostToOwner(UM_PTZ_CONTROLS, 1, 0);
        return 0;
    case SEV_SIGNATURE:
    case SEV_SEGMENT_SAVE:
        if (group == SEV_SEGMENT_SAVE && sub == 13)
            return AskSegmentSave(p3);
        OnBackupEvent(group, sub, p3);
        return 0;
    case SEV_DVR_MESSAGE:
        if (p3)
            RunEventActions(sub, reinterpret_cast<const char*>(p3));
        return 0;
    case SEV_COMMAND_ACK:
        if (sub == 22 && m_lastRemoteKey == 'N')
            PostMessage(UM_SESSION_REFRESH, 0, 0);
        m_lastRemoteKey = 0;
        return 0;
    default:
        return 0;
    }
}

void CAppDvrSession::RouteLiveFrame(int channel)
{
    if (channel < 0 || channel >= ChannelConsumer::kChannels)
        return;
    for (int k = kConsumerView; k < kConsumerCount; ++k) {
        CVideoPane* pane;
        {
            CAutoLock lock(m_lock);
            pane = m_consumers[k].PaneFor(channel, true);
        }
        if (pane)
            pane->DrawFrame();
    }
}

void CAppDvrSession::RoutePlaybackFrame(int channel, int position)
{
    if (channel < 0 || channel >= ChannelConsumer::kChannels)
        return;
    CVideoPane* pane;
    {
        CAutoLock lock(m_lock);
        pane = m_consumers[kConsumerPlayback].PaneFor(channel, false);
    }
    if (pane)
        pane->DrawFrame();
    PostToOwner(UM_PLAYBACK_POSITION, WPARAM(position & 0xFFFF), 0);
}

bool CAppDvrSession::MacUsedElsewhere(const QString& macText) const
{
    if (!GlobalViewState)
        return false;
    for (const SessionEntry* entry : GlobalViewState->m_sessions)
        if (entry && entry->session && entry->session.get() != this && entry->session->m_macText == macText)
            return true;
    return false;
}

void CAppDvrSession::OnConnectionEvent(int sub, LPARAM p3)
{
    if (sub == 4) {
        const DvrInfoRecord* info = GetDvrInfo();
        if (!info)
            return;
        const DvrInfoRecord copy = *info;
        if (IsOwnerView()) {
            if (MacUsedElsewhere(MacTextOf(copy.mac))) {
                // The same DVR twice: this session lets go of it and says why.
                // It does not retry: the other session keeps the DVR.
                m_connecting = 0;
                m_statusText = LoadLangString(OwnStrings::kDvrInOtherSession);
                qCWarning(lcLive, "session %d: the DVR %s is already connected by another session; disconnected", GetId(),
                          qPrintable(MacTextOf(copy.mac)));
                // Not from inside the control connection's own callback.
                PostMessage(kDropMessage, 0, 0);
                PostToOwner(UM_SESSION_RESULT, WPARAM(GetId()), kResultDuplicateDvr);
                return;
            }
            m_connecting = 0;
            OnLoginAccepted(copy);
            StartLive(0);
            PostToOwner(UM_SESSION_RESULT, WPARAM(GetId()) | kResultLoggedIn, 0);
        } else {
            OnLoginAccepted(copy);
            PostToOwner(UM_SESSION_RESULT, WPARAM(GetId()) | kResultLoggedIn, 0);
        }
        return;
    }
    if (sub != 0)
        return;
    // A list asked for on this connection will not be answered any more.
    m_fileListPending = 0;
    PostToOwner(UM_SESSION_RESULT, WPARAM(GetId()), p3);
    if (IsOwnerView()) {
        m_connecting = 0;
        ArmReconnect();
    }
    SetStatusFromResult(p3);
    m_macText.clear();
}

void CAppDvrSession::SetStatusFromResult(LPARAM result)
{
    switch (result) {
    case SR_SOCKET_ERROR: m_statusText = LoadLangString(kStrSocketError); break;
    case SR_DISCONNECTED: m_statusText = LoadLangString(kStrDisconnected); break;
    case SR_NOT_AUTHORIZED: m_statusText = LoadLangString(kStrNotAuthorized); break;
    case SR_TOO_MANY_USERS: m_statusText = LoadLangString(kStrTooManyUsers); break;
    case SR_BAD_LOGIN: m_statusText = LoadLangString(kStrBadLogin); break;
    default: break;
    }
}

void CAppDvrSession::SetReconnectPeriod(UINT ms)
{
    m_reconnectMs = ms ? ms : kReconnectTimerMs;
    // A reconnect already waiting waits the new period from now.
    if (m_reconnectArmed)
        SetTimer(kReconnectTimer, m_reconnectMs);
}

void CAppDvrSession::ArmReconnect()
{
    if (m_reconnectArmed)
        return;
    SetTimer(kReconnectTimer, m_reconnectMs);
    m_reconnectArmed = 1;
}

void CAppDvrSession::OnSetupEvent(int sub, int p1, int p2, LPARAM p3)
{
    MainViewState* view = GlobalViewState;
    switch (sub) {
    case 0:
        if (p3 != SR_LOG_REFUSED)
            return;
        if (m_logDownloadActive)
            StopLogDownload(true, false);
        else if (auto* page = view ? dynamic_cast<IDvrLogPageHook*>(view->m_openPage.data()) : nullptr)
            page->OnNotAuthorized();
        return;
    case 22:
        if (p3 == SR_NOT_AUTHORIZED)
            CPrompt::MessageBox(nullptr, LoadLangString(kStrRemoteControlRefused), LoadLangString(kStrWarning), MB_OK | MB_ICONWARNING);
        else if (p3 == SR_BAD_LOGIN)
            CPrompt::MessageBox(nullptr, LoadLangString(kStrConfigMismatch), LoadLangString(kStrWarning), MB_OK | MB_ICONWARNING);
        return;
    case 23: {
        if (!p3)
            return;
        if (view && view->m_setupSession == this && view->m_functionMode == 2) {
            if (p2 == 0)
                view->SessionEvents().OnStatusPart(reinterpret_cast<const DvrStatusRecord*>(p3));
            else
                view->SessionEvents().OnConfigBlock(reinterpret_cast<const DvrConfigBlock*>(p3));
        }
        if (p2 == 0) {
            std::memcpy(&m_configCopy.status, reinterpret_cast<const void*>(p3), sizeof m_configCopy.status);
        } else {
            std::memcpy(&m_configCopy, reinterpret_cast<const void*>(p3), sizeof m_configCopy);
            m_configPartsValid = 1;
        }
        ::PostMessage(TreePanel(), UM_DVR_STATUS_CHANGED, WPARAM(GetId()), LPARAM(m_dvrIndex));
        m_configValid = 1;
        return;
    }
    case 27: {
        if (!p3)
            return;
        const auto* paging = reinterpret_cast<const DvrLogPaging*>(p3);
        // A page never holds more than its reader asked for; a count beyond
        // that is a broken reply and goes nowhere.
        constexpr DWORD kMostRecords = 256;
        if (paging->count > kMostRecords || (paging->count && !paging->records)) {
            qCWarning(lcLive, "session %d: a DVR log page of %u records is dropped", GetId(), unsigned(paging->count));
            return;
        }
        // The Log Viewer's text saver of this DVR takes the page.
        if (auto* page = view ? dynamic_cast<IDvrLogPageHook*>(view->m_openPage.data()) : nullptr)
            if (page->TakeLogRecords(this, p1, p2, *paging))
                return;
        if (m_logDownloader && m_logDownloader->IsRunning()) {
            // Copied now: the paging state changes with the next reply.
            m_logDownloader->SetPage(DWORD(p1), DWORD(p2), *paging);
            PostMessage(UM_LOG_DOWNLOAD_PAGE, kLogPageCopied, LPARAM(GetSafeHwnd()));
            return;
        }
        // Only the page of the DVR the operator has selected (the view's
        // current node) gets the log.
        const TreeItemData* node = view ? view->m_currentNode : nullptr;
        if (!node || !node->IsDvr() || node->object != this)
            return;
        if (view && view->m_openPage) {
            const WPARAM pages = WPARAM((DWORD(p1 & 0xFFFF) << 16) | DWORD(p2 & 0xFFFF));
            if (IsWindow(HwndOf(view->m_openPage)))
                ::SendMessage(HwndOf(view->m_openPage), UM_LOG_RECORDS, pages, p3);
        }
        return;
    }
    default:
        return;
    }
}

QString CAppDvrSession::SourceLabel(MainViewState* view)
{
    // The DVR whose answer is reported, whatever the view shows now.
    if (view && view->Navigation().LocalPlayer() == this)
        return QStringLiteral("Local");
    if (!m_name.isEmpty())
        return m_name;
    const QString stored = m_dvrIndex >= 0 ? LoadDvrName(m_dvrIndex) : QString();
    return stored.isEmpty() ? QStringLiteral("Unknown") : stored;
}

void CAppDvrSession::OnPlaybackEvent(int sub, int p1, int p2, LPARAM p3)
{
    MainViewState* view = GlobalViewState;
    switch (sub) {
    case 0: {
        if (view && view->m_playbackSession) {
            CAppDvrSession* playback = view->m_playbackSession;
            playback->ClearConsumerChannels(kConsumerPlayback, 0xFFFF);
            playback->PushChannelMasks(kConsumerPlayback);
            view->m_playbackSession = nullptr;
            view->SessionEvents().ResetPlaybackState();
        }
        m_fileListPending = 0;
        UINT text = 0;
        switch (p3) {
        case SR_EMPTY_LIST: text = kStrFileListFailed; break;
        case SR_NO_INDEX: text = kStrFileIndexFailed; break;
        case SR_NOT_AUTHORIZED: text = kStrPlaybackRefused; break;
        case SR_PLAYBACK_REFUSED: text = kStrFileOpenFailed; break;
        default: break;
        }
        if (text) {
            CPrompt::MessageBox(view ? view->ViewWidget() : nullptr, LoadLangString(text), QStringLiteral("Error(%1)").arg(SourceLabel(view)),
                                MB_OK | MB_ICONERROR);
        }
        return;
    }
    case 6: {
        m_fileListPending = 0;
        const RemoteFileList* list = GetRemoteFileList();
        ::PostMessage(m_fileListRequester, UM_RECORD_LIST_READY, WPARAM(m_dvrIndex), LPARAM(list ? list->count : 0));
        return;
    }
    case 8:
        PostToOwner(UM_PLAYBACK_STOPPED, WPARAM(DWORD(p1)), LPARAM(p2 & 0xFFFF));
        return;
    case 9:
    case 10:
        PostToOwner(UM_PLAYBACK_STOPPED, 0, 0);
        return;
    case 12:
        PostToOwner(UM_PLAYBACK_POSITION, WPARAM(DWORD(p1)), LPARAM(p2 & 0xFFFF));
        return;
    case 36:
        if (p3 && view) {
            view->m_recordedFilePath = FromCodePage(reinterpret_cast<const char*>(p3), 512);
            ::PostMessage(view->ViewTarget(), UM_PLAY_RECORDED_FILE, 0, 0);
        }
        return;
    default:
        return;
    }
}

void CAppDvrSession::OnBackupEvent(int group, int sub, LPARAM p3)
{
    MainViewState* view = GlobalViewState;
    if (!view)
        return;
    if (group == SEV_SIGNATURE) {
        switch (sub) {
        case 0: ::PostMessage(view->ViewTarget(), UM_BACKUP_STATUS, 128, 0); break;
        case 9: view->SessionEvents().SetSignatureProgress(0); break;
        case 10: ::PostMessage(view->ViewTarget(), UM_BACKUP_STATUS, 128, 10); break;
        case 12: view->SessionEvents().SetSignatureProgress(int(p3)); break;
        default: break;
        }
        return;
    }
    switch (sub) {
    case 0: ::PostMessage(view->ViewTarget(), UM_BACKUP_STATUS, 256, 0); break;
    case 9: ::PostMessage(view->ViewTarget(), UM_BACKUP_STATUS, 256, p3 == SR_SIGNATURE ? SR_SIGNATURE : 9); break;
    case 10:
        if (p3 != SR_SIGNATURE)
            ::PostMessage(view->ViewTarget(), UM_BACKUP_STATUS, 256, 10);
        break;
    case 12: ::PostMessage(view->ViewTarget(), UM_BACKUP_STATUS, 12, p3); break;
    default: break;
    }
}

int CAppDvrSession::AskSegmentSave(LPARAM question)
{
    QWidget* view = GlobalViewState ? GlobalViewState->ViewWidget() : nullptr;
    switch (question) {
    case 0:
        CPrompt::MessageBox(view, LoadLangString(kStrFileOpenFailed), LoadLangString(kStrError), MB_OK | MB_ICONERROR);
        return 0;
    case 1: {
        const int answer = CPrompt::MessageBox(view, LoadLangString(kStrResumeQuestion), LoadLangString(kStrQuestion),
                                               MB_YESNOCANCEL | MB_ICONQUESTION);
        return answer == IDYES ? 1 : answer == IDNO ? 2 : 0;
    }
    case 2:
        return CPrompt::MessageBox(view, LoadLangString(kStrOverwrite), LoadLangString(kStrQuestion), MB_YESNO | MB_ICONQUESTION) == IDYES
                   ? 2
                   : 0;
    case 3:
        CPrompt::MessageBox(view, LoadLangString(kStrAlreadyDownloaded), LoadLangString(kStrInformation), MB_OK | MB_ICONINFORMATION);
        return 0;
    default:
        return 0;
    }
}

// ------------------------------------------------------------ event actions

void CAppDvrSession::RunEventActions(int sub, const char* rawText)
{
    MainViewState* view = GlobalViewState;
    // While the console is locked an event is stored and listed, and the
    // Event button tells of it, as while logged in; what acts on the screen
    // or beyond (the beep, the event's live view, the linked program, the
    // tree's marks) is for a logged-in operator only.
    const bool loggedIn = view && view->m_loginState == 1;
    const bool locked = view && view->m_loginState == 2;
    if (!(loggedIn || locked) || view->m_sessions.empty() || !IsOwnerView())
        return;
    if (!rawText[0])
        return;
    // The text as the DVR sent it, bounded: its leading bytes are read by
    // position (kind, channel, moment) and may be zero, the rest runs to
    // the terminator.
    const std::size_t length = kDvrTextMinBytes + strnlen(rawText + kDvrTextMinBytes, kMaxEventText - kDvrTextMinBytes);
    const QByteArray text(rawText, int(length));

    int kind = -1;
    switch (BYTE(text[0])) {
    case '!': kind = DVR_EVENT_MOTION; break;
    case '"': kind = DVR_EVENT_SENSOR; break;
    case '#': {
        // The second byte may be the terminator (a zero code).
        const int nibble = BYTE(rawText[1]) & 0x0F;
        if (nibble == 1)
            kind = DVR_EVENT_VIDEO_LOSS;
        else if (nibble == 0 || nibble == 2)
            kind = DVR_EVENT_WARNING;
        break;
    }
    default: break;
    }
    (void)sub;

    int seconds = 0;
    bool beep = false;
    QString program, parameters;
    if (kind >= 0) {
        const DvrEventAction& action = m_eventActions.m_Action[kind];
        seconds = action.m_View ? action.m_Duration : 0;
        beep = action.m_Beep != 0;
        program = FieldText(action.m_Exe).trimmed();
        parameters = FieldText(action.m_Param);
    }
    if (!(m_dvrConfig & kConfigNoEventSave) && view->m_panelMode != 2)
        view->SessionEvents().PanelTab(2).StartBlink();
    if (loggedIn) {
        if (beep)
            PlayEventTone(2000, 200);
        if (seconds > 0) {
            SessionEntry* entry = nullptr;
            for (SessionEntry* e : view->m_sessions)
                if (e && e->session.get() == this)
                    entry = e;
            view->SessionEvents().RouteEventLiveView(entry, text.constData(), seconds);
        }
        if (!program.isEmpty())
            StartLinkedProgram(program, parameters);
        ::SendMessage(TreePanel(), UM_DVR_EVENT, WPARAM(GetId()), reinterpret_cast<LPARAM>(text.constData()));
    }
    if (!(m_dvrConfig & kConfigNoEventSave))
        view->SessionEvents().QueueEventRecord(GetId(), rawText);
}

// ------------------------------------------------------------------ login

void CAppDvrSession::OnLoginAccepted(const DvrInfoRecord& info)
{
    m_macText = MacTextOf(info.mac);
    m_cameraCount = WORD(ModelChannelCounts(info.modelWord).cameras);
    KillTimer(kReconnectTimer);
    m_reconnectArmed = 0;
    m_manualDisconnect = 0;
    m_liveRefused = false;
    m_liveWantedAgain = false;
    if (!IsOwnerView())
        return;

    SyncCameraCount(info);
    SetTimer(kStatusTimer, kStatusTimerMs);
    SetTimer(kInfoTimer, kInfoTimerMs);
    LoadEventActions();
    if (!RequestConfig(0) && !RequestStatusRecord()) {
        m_configValid = 0;
        m_configPartsValid = 0;
    }

    DvrRecord dvr;
    if (LookupDvrRow(m_dvrIndex, &dvr) && !(dvr.m_DvrConfig & kConfigManualLogBackup) && GlobalViewState)
        if (ILogDownloadQueue* queue = GlobalViewState->SessionEvents().LogDownloadQueue())
            queue->AddSession(GetId());

    WriteSessionLog(0, 1, kStrDvrLogin, m_macText, QString());
}

void CAppDvrSession::WriteSessionLog(int severity, int user, UINT description, const QString& mac, const QString& remark)
{
    ClientLogEntry entry;
    entry.m_Type = MakeClientLogType(severity, 2, GlobalViewState ? GlobalViewState->m_functionMode : -1, 0, user, 0, 0, 0, 0);
    entry.m_DvrName = m_name;
    entry.m_Address = m_address;
    entry.m_Mac = mac;
    entry.m_Description = LoadLangString(description);
    entry.m_Remark = remark;
    WriteClientLog(entry);
}

void CAppDvrSession::LoadEventActions()
{
    m_eventActions = DvrEventRecord{};
    CDvrEventTable table;
    LONG rows = 0;
    const QString statement = QString::asprintf("SELECT * FROM %s WHERE DVR_MAC = ?", DVREVENT_TABLE);
    if (SUCCEEDED(table.Open(statement, false, DbParams{m_macText})) && SUCCEEDED(table.CountSelected(rows)) && rows > 0)
        m_eventActions = table.Rec();
}

void CAppDvrSession::SyncCameraCount(const DvrInfoRecord& info)
{
    const ModelCounts& model = ModelChannelCounts(info.modelWord);
    DvrRecord known;
    if (LookupDvrRow(m_dvrIndex, &known) && FieldText(known.m_DvrMac).toUpper() != m_macText) {
        CDvrTable dvr;
        if (ReadDvrRow(dvr, m_dvrIndex)) {
            SetFieldText(dvr.m_DvrMac, m_macText);
            dvr.m_Sensor = std::int16_t(model.sensors);
            if (FAILED(dvr.SetData()))
                qCWarning(lcLive, "session %d: the new MAC %s cannot be written to the DVR row", GetId(), qPrintable(m_macText));
            else if (GlobalViewState)
                GlobalViewState->m_dvrRows.Store(dvr.Rec());
        }
    }

    // The camera table of this MAC, created when missing. The wait for it is
    // bounded: a table that never shows leaves the rows unwritten.
    const QString table = CameraTableName(m_macText);
    if (table.isEmpty())
        return;
    CDbSession db;
    if (FAILED(OpenDatabase(MainDatabasePath(false), DatabasePassword(), db))) {
        qCWarning(lcLive, "session %d: the DVR database cannot be opened for the camera rows", GetId());
        return;
    }
    if (!TableExists(db, table)) {
        CreateCameraTable(db, m_macText);
        QElapsedTimer waited;
        waited.start();
        while (!TableExists(db, table) && waited.elapsed() < kCameraTableWaitMs)
            QThread::msleep(100);
    }
    const bool exists = TableExists(db, table);
    CloseDatabase(db);
    if (!exists) {
        qCWarning(lcLive, "session %d: the camera table %s did not appear", GetId(), qPrintable(table));
        return;
    }
    if (GlobalViewState)
        GlobalViewState->SessionEvents().ReloadEventReceiverMacs();
    ReconcileCameraRows(info);
}

void CAppDvrSession::ReconcileCameraRows(const DvrInfoRecord& info)
{
    const ModelCounts& model = ModelChannelCounts(info.modelWord);
    // A model this program has no camera count for says nothing about the
    // DVR's cameras: its rows, panes and rotation points stay as they are.
    if (m_cameraCount == 0) {
        qCInfo(lcLive, "session %d: model word 0x%04X gives no camera count; the camera rows are kept", GetId(), unsigned(info.modelWord));
        return;
    }
    const int cameras = std::min<int>(int(m_cameraCount), kChannels);

    CCameraTable camera;
    if (SUCCEEDED(camera.Open(m_macText))) {
        // The old rows go and the new ones come in one transaction: one
        // commit, not one per camera (which at a login of many DVRs held the
        // user interface for seconds), and a write that fails leaves the
        // rows of the last login, never none.
        bool written = SUCCEEDED(camera.BeginTransaction()) && SUCCEEDED(camera.DeleteSelected());
        for (int c = 0; written && c < cameras; ++c) {
            static_cast<CameraRecord&>(camera) = CameraRecord{};
            camera.m_Index = c + 1;
            SetFieldText(camera.m_DvrMac, m_macText);
            SetFieldText(camera.m_CameraName, FromCodePage(info.titles[c], kTitleChars));
            written = SUCCEEDED(camera.Insert());
        }
        if (!written || FAILED(camera.CommitTransaction())) {
            qCWarning(lcLive, "session %d: the camera rows could not be written; those of the last login are kept", GetId());
            camera.RollbackTransaction();
        }
        camera.Close();
    }
    if (m_cameraCount >= 16)
        return;

    // Favourite panes beyond the camera count become empty; sensor rows
    // beyond the sensor count go.
    std::vector<int> favourites;
    {
        CFavoriteTable list;
        if (SUCCEEDED(list.Open()))
            for (HRESULT hr = list.MoveFirst(); hr == S_OK; hr = list.MoveNext())
                favourites.push_back(list.m_Index);
    }
    for (int favourite : favourites) {
        CFavCameraTable panes;
        const QString name = FavCameraTableName(favourite);
        if (SUCCEEDED(panes.Open(favourite, QStringLiteral("SELECT * FROM %1 WHERE INDEX < 25 AND DVR_MAC = ? AND CAM_ID > ?").arg(name),
                                 false, DbParams{m_macText, int(m_cameraCount)}))) {
            for (HRESULT hr = panes.MoveFirst(); hr == S_OK; hr = panes.MoveNext()) {
                panes.m_DvrIndex = -1;
                SetFieldText(panes.m_DvrMac, QString());
                panes.m_CamId = -1;
                panes.m_CamImg = 0;
                SetFieldText(panes.m_CamName, QString());
                panes.SetData();
            }
            panes.Close();
        }
        if (SUCCEEDED(panes.Open(favourite,
                                 QStringLiteral("SELECT * FROM %1 WHERE INDEX = ? AND CAM_TYPE = ? AND DVR_MAC = ? AND CAM_ID > ?").arg(name),
                                 false, DbParams{kSensorRowIndex, kSensorCamType, m_macText, int(model.sensors)}))) {
            panes.DeleteSelected();
            panes.Close();
        }
    }

    std::vector<int> rotations;
    {
        CRotationTable list;
        if (SUCCEEDED(list.Open()))
            for (HRESULT hr = list.MoveFirst(); hr == S_OK; hr = list.MoveNext())
                rotations.push_back(list.m_Index);
    }
    for (int rotation : rotations) {
        CRotationPointTable points;
        if (SUCCEEDED(points.Open(rotation,
                                  QStringLiteral("SELECT * FROM %1 WHERE DVRFAV = ? AND TYPE = ? AND CAM_ID > ?").arg(RotationPointTableName(rotation)),
                                  false, DbParams{m_dvrIndex, kRotationCameraType, int(m_cameraCount)}))) {
            points.DeleteSelected();
            points.Close();
        }
    }
}

void CAppDvrSession::OnLiveLost()
{
    ShowNoVideoInPanes(false);
    if (!IsLoggedIn())
        return;
    if (m_liveUpSince && GetTickCount() - m_liveUpSince >= kLiveGoodMs)
        m_liveRetryMs = kLiveRetryFirstMs;
    m_liveUpSince = 0;
    qCInfo(lcLive, "session %d: live video lost; opened again in %u ms", GetId(), m_liveRetryMs);
    ArmLiveRetry();
}

void CAppDvrSession::OnLiveRefused()
{
    m_liveRefused = true;
    ShowNoVideoInPanes(false, LiveRefusedNotice());
    if (!IsLoggedIn())
        return;
    if (m_liveWantedAgain)
        qCInfo(lcLive, "session %d: live video refused by the DVR; shown meanwhile, asked again in %u ms", GetId(), m_liveRetryMs);
    else
        qCInfo(lcLive, "session %d: live video refused by the DVR; asked again when shown, not within %u ms", GetId(), m_liveRetryMs);
    ArmLiveRetry();
}

void CAppDvrSession::ArmLiveRetry()
{
    SetTimer(kLiveRetryTimer, m_liveRetryMs);
    m_liveRetryArmed = true;
    m_liveRetryMs = std::min(m_liveRetryMs * 2, kLiveRetryLongestMs);
}

void CAppDvrSession::OnLiveRetryTimer()
{
    KillTimer(kLiveRetryTimer);
    m_liveRetryArmed = false;
    // After a refusal only cameras wanted during the pause, and still
    // wanted, ask again.
    if (m_liveRefused && (!m_liveWantedAgain.exchange(false) || !OpenLiveChannels()))
        return;
    if (IsLoggedIn() && !(GetStateFlags() & DSF_LIVE_STARTED)) {
        // Cameras wanted from here on count for this ask.
        m_liveWantedAgain = false;
        StartLive(0);
    }
}

QString CAppDvrSession::LiveRefusedNotice()
{
    return LoadLangString(OwnStrings::kLiveRefused);
}

void CAppDvrSession::OnDisconnected()
{
    StopLogDownload(true, false);
    KillTimer(kLiveRetryTimer);
    m_liveRetryArmed = false;
    m_liveRetryMs = kLiveRetryFirstMs;
    m_liveUpSince = 0;
    m_liveRefused = false;
    m_liveWantedAgain = false;
    // The DVR's pictures end here: its panes say so at once, once its
    // decoders are gone, so that a picture still on its way to a pane finds
    // nothing to draw over the fill.
    const std::vector<CVideoPane*> panes = ConsumerPanes(true);
    ClearAllConsumers();
    SetLiveStreamMask(0);
    SetOpenChannels(0, 0);
    SetOpenChannels(0, 1);
    for (CVideoPane* pane : panes)
        pane->ShowNoVideo();
    KillTimer(kStatusTimer);
    KillTimer(kInfoTimer);
    Disconnect();

    m_liveRunning = 0;
    m_eventActions = DvrEventRecord{};
    m_cameraCount = 0;
    m_connection = ConnectionRecord{};
    m_configCopy = DvrConfigBlock{};
    m_configPartsValid = 0;
    // Whatever connect was under way has ended with the disconnect, and
    // with it any list request.
    m_connecting = 0;
    m_fileListPending = 0;

    if (!m_manualDisconnect && !m_reconnectArmed) {
        SetTimer(kReconnectTimer, m_reconnectMs);
        m_reconnectArmed = 1;
    }
    if (!m_statusText.isEmpty())
        WriteSessionLog(2, 2, kStrDvrLogout, m_macText, m_statusText);
    else
        WriteSessionLog(0, 2, kStrDvrLogout, m_macText, QString());
    m_macText.clear();
    if (GlobalViewState)
        GlobalViewState->SessionEvents().OnSessionLoggedOut(GetId());
}

BOOL CAppDvrSession::RequestFileList(HWND requester)
{
    // The answer to an outstanding request goes to the latest requester: a
    // window that asked before may be gone.
    m_fileListRequester = requester;
    if (m_fileListPending)
        return 1;
    m_fileListPending = 1;
    if (RequestRemoteFileList())
        return TRUE;
    // Nothing went out: no answer will come to clear the mark.
    m_fileListPending = 0;
    return FALSE;
}

void CAppDvrSession::StartLogDownload(int kind)
{
    if (m_logDownloadActive)
        return;
    StopLogDownload(false, false);
    if (m_macText.isEmpty())
        return;
    m_logDownloadActive = 1;
    m_logDownloader = std::make_unique<CDvrLogDownloader>(this, GetSafeHwnd(), m_macText, kind);
    MarkLogDownload(true);
    m_logDownloader->Start();
}

void CAppDvrSession::StopLogDownload(bool deleteImporters, bool keepQueued)
{
    m_logDownloadActive = 0;
    if (m_logDownloader) {
        m_logDownloader.reset();
        if (ILogDownloadQueue* queue = GlobalViewState ? GlobalViewState->SessionEvents().LogDownloadQueue() : nullptr)
            queue->RemoveSession(keepQueued, GetId());
    }
    if (deleteImporters)
        for (auto& importer : m_logImporters)
            importer.reset();
    MarkLogDownload(false);
}

void CAppDvrSession::OnLogDownloadDone(bool success, int kind)
{
    // A result that a stopped download left behind.
    if (!m_logDownloader || m_logDownloader->Kind() != kind)
        return;
    m_logDownloadActive = 0;
    StopLogDownload(false, false);
    if (!success || kind < 0 || kind > 1)
        return;
    m_logImporters[kind].reset();
    if (!m_macText.isEmpty())
        m_logImporters[kind] = std::make_unique<CDvrLogImporter>(GetSafeHwnd(), m_macText, kind);
}

bool CAppDvrSession::IsLogImportActive(int kind) const
{
    return kind >= 0 && kind <= 1 && m_logImporters[kind] && m_logImporters[kind]->IsRunning();
}

void CAppDvrSession::OnLogDownloadPage(WPARAM wParam, LPARAM lParam)
{
    if (lParam == 0) {
        // The download ended without a result (the DVR stopped answering):
        // it is tried again after the DVRs queued behind it.
        if (m_logDownloader) {
            StopLogDownload(true, true);
            if (ILogDownloadQueue* queue = GlobalViewState ? GlobalViewState->SessionEvents().LogDownloadQueue() : nullptr)
                queue->RetryLater(GetId());
        }
        return;
    }
    if (HWND(lParam) != GetSafeHwnd() || !m_logDownloader)
        return;
    if (wParam == kLogPageCopied)
        m_logDownloader->OnLogRecords();
    else if (wParam == CDvrLogDownloader::kReadyNotice)
        m_logDownloader->OnReady();
}

void CAppDvrSession::MarkLogDownload(bool running)
{
    MainViewState* view = GlobalViewState;
    if (!IsOwnerView() || !view)
        return;
    view->SessionEvents().SetLogDownloadMark(m_dvrIndex, running);
}
