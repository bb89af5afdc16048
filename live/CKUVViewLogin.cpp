// Who works with the program: the Login/Logout button's login, logout, lock
// and unlock, the session list of the logged-in user's DVRs, the Config
// button around the setup dialog, and the E-Map picture folder kept in step
// with the favourites after every setup.
#include "live/CKUVView.h"

#include "live/DvrConnectionFields.h"
#include "services/LiveLog.h"
#include "services/SessionEntry.h"
#include "services/ViewGlobals.h"

#include "controls/ControlDefs.h"
#include "controls/ControlWindows.h"
#include "controls/TreeItemData.h"
#include "db/DatabaseLayer.h"
#include "db/DatabaseSchema.h"
#include "db/DbRecords.h"
#include "db/DbTables.h"
#include "db/RecordLoaders.h"
#include "lang/ClientLog.h"
#include "lang/LanguageFile.h"
#include "lang/OwnStrings.h"
#include "panels/CDvrTreePane.h"
#include "panels/CTreePanel.h"
#include "remotesetup/CLogDownloadScheduler.h"
#include "platform/CProfile.h"
#include "platform/AppFolder.h"
#include "platform/CBusyWait.h"
#include "platform/CUninterruptible.h"
#include "platform/CPrompt.h"
#include "platform/CShowHold.h"
#include "services/AppGlobals.h"
#include "services/DatabasePreparation.h"
#include "setup/CLoginDialog.h"
#include "setup/CSetupDialog.h"
#include "setup/CLogoutDialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <optional>

namespace {

constexpr UINT IDS_LOG_LOCK = 61391;
constexpr UINT IDS_LOG_DVR_LOGOUT = 61393;
constexpr UINT IDS_CAPTION_QUESTION = 30892;
constexpr UINT IDS_CAPTION_ERROR = 30894;
constexpr int kFileBrowseDvr = 10000;
constexpr int kConnected = 1;
constexpr int kConnectFailed = 4;

// The operation-log row of a DVR the view logs out.
void WriteDvrLogoutRow(const CAppDvrSession& session, int functionMode)
{
    ClientLogEntry row;
    row.m_Type = MakeClientLogType(0, 3, functionMode, 0, 2, 0, 0, 0, 0);
    row.m_DvrName = session.m_name;
    row.m_Address = session.m_address;
    row.m_Mac = session.GetMacText();
    row.m_Description = LoadLangString(IDS_LOG_DVR_LOGOUT);
    WriteClientLog(row);
}

}  // namespace

void CKUVView::OnLoginButton()
{
    m_btnRemoteController.Enable(false);
    // Made at every press: it also gives an empty user table its administrator.
    CLoginDialog login(nullptr, -1);
    switch (m_loginState) {
    case 0: {
        int user = -1;
        // A user who had locked the client before the program ended abnormally
        // gives the password again, whatever the automatic logins say.
        if (FindLockedUser() < 0) {
            if (GlobalOptions.m_AutoLogon & kAutoLogonAbnormalBit)
                user = FindStillLoggedInUser();
            if (user < 0)
                user = FindAutoLoginUser();
        }
        if (user < 0 && login.DoModal() == IDOK)
            user = login.m_userIndex;
        if (user >= 0)
            LogInUser(user);
        break;
    }
    case 3:
        if (login.DoModal() == IDOK)
            LogInUser(login.m_userIndex);
        break;
    case 1: {
        CLogoutDialog logout(nullptr, m_userIndex);
        const int result = logout.DoModal();
        if (result == IDNO)
            LockClient();
        else if (result == IDYES)
            LogOutUser();
        break;
    }
    case 2: {
        // The locked console's one way in: the dialog takes its input.
        const CLockInputGate::Opener opener(m_lockGate);
        if (login.DoModal() == IDOK)
            UnlockClient(login.m_userIndex);
        break;
    }
    default:
        break;
    }
    m_btnLogin.SetCheck(m_loginState == 1);
    if (LiveUpdateBuild && (m_userRights & kUserLevelManager) && m_loginState == 1 && !m_updateThread &&
        (GlobalOptions.m_LiveUpdate & 1))
        StartUpdateCheck();
}

void CKUVView::LogInUser(int user)
{
    m_userIndex = user;
    OnSaveUserMode(1);
    m_loginState = 1;
    SetLoginUser(user, true);
    EnableUserControls(true);
    for (CTextSkinButton& tab : m_panelTabs)
        tab.Enable(false);
    ShowDvrTreeTab();
    LoadUserDvrs(user);
    StartFavoriteLoader(user);
    if (m_treePanelWindow)
        m_treePanelWindow->setEnabled(true);
}

void CKUVView::LockClient()
{
    m_loginState = 2;
    // The view goes on as it is behind the held controls: what it shows,
    // its mode and split level stay (a DVR that comes back meanwhile comes
    // back into them, as while logged in).
    if (m_treePanelWindow)
        m_treePanelWindow->setEnabled(false);
    HoldControls();
    if (!MarkLocked(m_userIndex))
        qCWarning(lcLive, "the lock of user %d cannot be written: an abnormal end would not keep it", m_userIndex);
    ClientLogEntry entry;
    entry.m_Type = MakeClientLogType(0, 3, m_functionMode, 0, 3, 0, 0, 0, 0);
    entry.m_Description = LoadLangString(IDS_LOG_LOCK);
    WriteClientLog(entry);
}

void CKUVView::LogOutUser()
{
    OnSaveUserMode(0);
    LogoutCleanup();
    ShowBitRateWithout(nullptr);
    OnPtzControls(false);
    m_loginState = 3;
    OnSaveUserMode(0);
    SetLoginUser(m_userIndex, false);
    m_functionMode = -1;
    m_userIndex = -1;
    m_userRights = 0;
    EnableUserControls(false);
    // No function mode, no mode panel (nor its PTZ bar): as at the start.
    for (CBitmapStatic& panel : m_modePanels)
        panel.setVisible(false);
}

void CKUVView::UnlockClient(int user)
{
    m_unlockUser = user;
    m_loginState = 1;
    const bool otherUser = user != m_userIndex;
    if (otherUser) {
        // Everything of the user who locked goes; the new user's comes.
        // What waited to be shown to that user is not shown to this one.
        CShowHold::Drop();
        DestroyMonitorWindows();
        OnSaveUserMode(0);
        CloseUserSessions();
    }
    m_userIndex = user;
    if (otherUser) {
        // As at a login: the new user's last view is read before the
        // sessions are made, so that the session of the DVR shown last is
        // marked and the view it had is restored when it logs in.
        OnSaveUserMode(1);
        LoadUserDvrs(user);
        StartFavoriteLoader(user);
    }
    SetLoginUser(user, true);
    if (otherUser) {
        // The view starts over for the new user, as at a login.
        EnableUserControls(true);
        for (CTextSkinButton& tab : m_panelTabs)
            tab.Enable(false);
    } else {
        // The same user goes on with the view as it is now: each control as
        // the view last asked it while locked, the tabs of its mode.
        ReleaseControls(true);
        m_btnRemoteController.Enable(false);
        for (int k = 0; k < 4; ++k)
            m_functionTabs[k].SetCheck(k == m_functionMode && m_functionTabs[k].isEnabled());
        m_functionTabs[2].Enable(m_currentNode && m_currentNode->IsDvr());
        RefreshPanelTabs();
        // The pane the user had selected stays so (its sound goes on, the
        // PTZ controls and pop-ups still steer its camera).
        const int selected = m_selectedPane;
        UpdateCameraButtons();
        if (selected >= 0 && ((m_shownMask >> selected) & 1))
            m_selectedPane = selected;
    }
    ShowDvrTreeTab();
    if (m_treePanelWindow)
        m_treePanelWindow->setEnabled(true);
    OpenWhatWaitedForTheUnlock(!otherUser);
    // The boxes and dialogs that waited for the unlock come now.
    if (!otherUser)
        CShowHold::Release();
}

bool CKUVView::ConfirmExitWithPassword(QWidget* frame)
{
    const CLockInputGate::Opener opener(m_lockGate);
    CLoginDialog login(frame, m_userIndex);
    return login.DoModal() == IDOK;
}

int CKUVView::LoadUserDvrs(int user)
{
    CUserDvrTable dvrs;
    const QString statement = QStringLiteral("SELECT * FROM %1 ORDER BY DVR_ORDER ASC, DVR_INDEX ASC").arg(UserDvrTableName(user));
    LONG rows = 0;
    if (FAILED(dvrs.Open(user, statement)) || FAILED(dvrs.CountSelected(rows)))
        rows = 0;

    // The log downloads still queued for the DVRs that stay are queued
    // again in the new scheduler (their logins, which queued them, are not
    // repeated).
    const std::vector<int> queued = m_logScheduler ? m_logScheduler->Queue() : std::vector<int>();
    std::vector<int> stayed;
    DeleteLogScheduler();
    CreateLogScheduler();
    std::vector<SessionEntry*> kept;
    kept.swap(m_sessions);
    // A new session's id is the lowest one no entry has: without kept
    // sessions, its position in the list.
    auto freeId = [&] {
        for (int id = 0;; ++id)
            if (!FindSessionById(id) && std::none_of(kept.begin(), kept.end(), [id](SessionEntry* e) { return e->id == id; }))
                return id;
    };
    for (LONG i = 0; i < rows; ++i) {
        // A DVR listed twice keeps its first place.
        const int dvrIndex = dvrs.m_DvrIndex;
        const auto it = std::find_if(kept.begin(), kept.end(), [dvrIndex](SessionEntry* e) { return e->dvrIndex == dvrIndex; });
        if (it != kept.end()) {
            SessionEntry* entry = *it;
            kept.erase(it);
            m_sessions.push_back(entry);
            stayed.push_back(entry->id);
            LoadSessionRow(*entry->session);
            if (entry->session->GetStateFlags() & DSF_LOGGED_IN)
                entry->session->LoadEventActions();
        } else if (!FindSession(dvrIndex)) {
            AddSession(dvrIndex, freeId());
        }
        if (dvrs.MoveNext() != S_OK)
            break;
    }
    for (int id : queued)
        if (std::find(stayed.begin(), stayed.end(), id) != stayed.end())
            m_logScheduler->AddSession(id);
    // Kept sessions of DVRs the user no longer has end as at a logout.
    for (SessionEntry* entry : kept) {
        m_sessions.push_back(entry);
        WriteDvrLogoutRow(*entry->session, m_functionMode);
        DeleteSessions(entry->dvrIndex);
    }
    if (rows > 0 && m_remembered.nodeKind == 0 &&
        std::none_of(m_sessions.begin(), m_sessions.end(), [](SessionEntry* e) { return e->session->m_rememberedTarget; }))
        m_remembered = RememberedMode{};
    return int(rows);
}

SessionEntry* CKUVView::AddSession(int dvrIndex, int id)
{
    if (SessionEntry* entry = FindSession(dvrIndex))
        return entry;
    auto* entry = new SessionEntry;
    entry->id = id;
    entry->dvrIndex = dvrIndex;
    entry->session = std::make_unique<CAppDvrSession>(id, dvrIndex, GetSafeHwnd());
    // A DVR without its row still gets a session; its connection fails.
    LoadSessionRow(*entry->session);
    m_sessions.push_back(entry);
    return entry;
}

void CKUVView::LoadSessionRow(CAppDvrSession& session)
{
    const int dvrIndex = session.GetDvrIndex();
    DvrRecord row;
    const bool found = m_dvrRows.Lookup(dvrIndex, &row);
    session.m_name = found ? FieldText(row.m_DvrName) : QString();
    session.m_group = found ? FieldText(row.m_DvrGroup) : QString();
    session.m_address = found ? FieldText(row.m_DvrAddr) : QString();
    if (found)
        session.m_dvrConfig = row.m_DvrConfig;
    session.m_rememberedTarget = m_remembered.nodeKind == 0 && dvrIndex == m_remembered.nodeIndex;
}

void CKUVView::DisconnectSessions(int dvrIndex)
{
    if (dvrIndex >= 0) {
        if (SessionEntry* entry = FindSession(dvrIndex)) {
            entry->session->StopLogDownload(true, false);
            entry->session->Disconnect();
        }
        return;
    }
    for (SessionEntry* entry : m_sessions) {
        CAppDvrSession& session = *entry->session;
        session.StopLogDownload(true, false);
        session.Disconnect();
        WriteDvrLogoutRow(session, m_functionMode);
    }
}

void CKUVView::DeleteSessions(int dvrIndex)
{
    // Nothing may reach a session once it is gone: the favourite loader's
    // thread ends first, and every pane and pointer of the view lets go.
    auto release = [this](SessionEntry* entry) {
        CDvrSession* session = entry->session.get();
        if (static_cast<CDvrSession*>(m_setupSession) == session) {
            // The remote setup page of its DVR goes first, giving back its
            // channels (and ending a log save) while the session still exists.
            if (m_openPage && m_openPageIndex >= 0) {
                CloseOpenPage();
                m_openPageIndex = -1;
            }
            m_setupSession = nullptr;
        }
        // The view's panes, the pages' and the E-Map preview.
        CVideoPane::ForgetSession(session);
        if (static_cast<CDvrSession*>(m_playbackSession) == session)
            m_playbackSession = nullptr;
        if (static_cast<CDvrSession*>(m_audioSession) == session)
            m_audioSession = nullptr;
        ForgetSessionInMonitorWindows(session);
        delete entry;
    };
    StopFavoriteLoader();
    if (dvrIndex < 0) {
        DeleteLogScheduler();
        std::vector<SessionEntry*> entries;
        entries.swap(m_sessions);
        for (SessionEntry* entry : entries)
            release(entry);
        return;
    }
    const auto it = std::find_if(m_sessions.begin(), m_sessions.end(), [dvrIndex](SessionEntry* e) { return e->dvrIndex == dvrIndex; });
    if (it == m_sessions.end())
        return;
    SessionEntry* entry = *it;
    m_sessions.erase(it);
    entry->session->StopLogDownload(true, false);
    entry->session->Disconnect();
    release(entry);
}

void CKUVView::LogoutCleanup()
{
    DestroyMonitorWindows();
    CloseUserSessions();
    for (CTextSkinButton& tab : m_functionTabs)
        tab.Enable(false);
    m_eventMonitor = -1;
}

void CKUVView::CloseUserSessions(const std::vector<int>& keepDvrs)
{
    // The loader would connect sessions that are being closed.
    StopFavoriteLoader();
    SetAudioSource(nullptr, -1);
    SwitchFunctionMode(0);
    ReleaseConsumer(1);
    StopViewPlayback();
    FreeTreeLayouts();
    if (keepDvrs.empty()) {
        DisconnectSessions(-1);
        DeleteSessions(-1);
    } else {
        std::vector<SessionEntry*> dropped;
        for (SessionEntry* entry : m_sessions)
            if (std::find(keepDvrs.begin(), keepDvrs.end(), entry->dvrIndex) == keepDvrs.end())
                dropped.push_back(entry);
        for (SessionEntry* entry : dropped) {
            WriteDvrLogoutRow(*entry->session, m_functionMode);
            DeleteSessions(entry->dvrIndex);
        }
    }
    ClearTrees();
    SetCurrentNode(nullptr, nullptr);
    m_availableMask = 0;
    m_btnRemoteController.Enable(false);
    m_functionMode = -1;
    // Nothing is chosen until the trees are back: no panel tab offers a page
    // of the target just let go (the E-Map Screen of a favourite).
    RefreshPanelTabs();
    HideAllPanes();
    UpdateCameraButtons();
}

void CKUVView::OnSessionResult(WPARAM wParam, LPARAM)
{
    constexpr WPARAM kLoggedIn = 0x80000000u;
    SessionEntry* entry = FindSessionById(int(wParam & ~kLoggedIn));
    if (!entry)
        return;
    if (!(wParam & kLoggedIn)) {
        SetDvrConnectionState(entry->dvrIndex, kConnectFailed);
        WaitInLiveViewFor(entry->dvrIndex);
        return;
    }
    if (entry->dvrIndex == kFileBrowseDvr) {
        if (m_playbackSession && m_openFileDialog)
            m_playbackSession->RequestFileList(HwndOf(m_openFileDialog));
        return;
    }
    SetDvrConnectionState(entry->dvrIndex, kConnected);
    ShowReturnedDvrOnScreens(entry->dvrIndex);
}

void CKUVView::OnActiveSessionConnected(int sessionId)
{
    const TargetSessionList& live = TargetSessionLists[0];
    for (int k = 0; k < live.count && k < 25; ++k)
        if (live.ids[k] == sessionId) {
            // The session is asked for its shown channels again: those
            // Play/Pause plays, or an event's live view, which plays
            // whatever Play/Pause shows (it opened with Play off when the
            // DVR shown before had gone).
            AskShownCameras(m_btnPlayPause.GetCheck() != 0 || (m_eventViewActive && m_functionMode == 3));
            return;
        }
}

void CKUVView::OnSetupButton()
{
    // Once at a time: nothing started while one runs (its commit lets the
    // window paint) opens another.
    if (m_setupRunning)
        return;
    m_setupRunning = true;
    m_btnConfig.SetCheck(true);
    DestroyMonitorWindows();
    const bool manager = (m_userRights & kUserLevelManager) != 0;
    // No event pop-up while the dialog runs.
    const int savedEventMonitor = m_eventMonitor;
    m_eventMonitor = -1;
    int result = IDCANCEL;
    // Setup's end is carried out whole, from the dialog's OK on: a stop
    // request that comes after it (in the same pass of the dialog's loop,
    // while the end waits or asks) follows it. One that comes while the
    // dialog is still open ends the program, and the dialog as cancelled.
    // (The OK is given outside any other such stretch, which it outlives.)
    std::optional<CUninterruptible> end;
    if (MakeWorkCopy())
        result = RunSetupDialog([&end] {
            if (!end)
                end.emplace();
        });
    else
        qCWarning(lcLive, "the work copy of the main database cannot be made: no setup");
    if (!end)
        end.emplace();
    FinishSetup(result == IDOK, manager, savedEventMonitor);
    // No copy of the main file outlives its setup, saved or not.
    if (!RemoveWorkCopy())
        qCWarning(lcLive, "the work copy of the main database cannot be removed");
    m_setupRunning = false;
}

void CKUVView::ForgetEarlierSetup()
{
    // A work copy is left only by a run that ended during its setup (a
    // crash, the power): its changes were never saved and are not taken up.
    if (!RemoveWorkCopy())
        qCWarning(lcLive, "the work copy an earlier run left cannot be removed");
    // Earlier versions also named a setup they could not save in the profile.
    CProfile profile;
    const QString section = QStringLiteral("Settings");
    const QString folderKey = QStringLiteral("KeptSetupFolder");
    const QString userKey = QStringLiteral("KeptSetupUser");
    if (!profile.HasProfileValue(section, folderKey) && !profile.HasProfileValue(section, userKey))
        return;
    if (!profile.RemoveProfileValue(section, folderKey) || !profile.RemoveProfileValue(section, userKey))
        qCWarning(lcLive, "the names of a kept setup cannot be removed from the profile");
}

bool CKUVView::CommitSetupWorkCopy()
{
    for (;;) {
        HRESULT hr = S_OK;
        // The commit may wait for a task that holds the main file: the
        // window stays painted meanwhile and ignores the operator.
        CBusyWait::Run([&hr] { CommitWorkCopy(&hr); });
        if (SUCCEEDED(hr))
            return true;
        qCWarning(lcLive, "the setup changes cannot be put in place (0x%08x); the main database stays as it was", unsigned(hr));
        // A stop request answers for the operator, as Cancel: one that came
        // while the commit waited, or one that comes while the box is open
        // (which ends the box).
        bool retry = false;
        if (!CUninterruptible::HasDeferred()) {
            const QString text = LoadLangString(OwnStrings::kSetupNotSaved).arg(WorkCopyFailureText(hr));
            const QString caption = LoadLangString(IDS_CAPTION_ERROR);
            CUninterruptible box;
            box.SetOnDeferred([this, caption] { CPrompt::CloseMessageBox(this, caption, IDCANCEL); });
            retry = CPrompt::MessageBox(this, text, caption, MB_RETRYCANCEL | MB_ICONERROR) == IDRETRY;
        }
        if (!retry || CUninterruptible::HasDeferred()) {
            qCWarning(lcLive, "the setup changes are discarded");
            // The setup's "Update" rows are in the operation log already.
            ClientLogEntry row;
            row.m_Type = MakeClientLogType(1, 3, 4, 0, 0, 0, 0, 1, 0);
            row.m_Description = LoadLangString(OwnStrings::kSetupChangesDiscarded);
            WriteClientLog(row);
            return false;
        }
    }
}

int CKUVView::RunSetupDialog(const std::function<void()>& onAccepted)
{
    const SetupUser user{m_userRights, m_userId, m_userName, m_loginState == 1 || m_loginState == 2};
    CSetupDialog dialog(nullptr, user);
    connect(&dialog, &QDialog::accepted, this, onAccepted);
    return dialog.DoModal();
}

void CKUVView::FinishSetup(bool accepted, bool manager, int savedEventMonitor)
{
    if (!accepted) {
        ReconcileEMapImages();
        m_btnConfig.SetCheck(false);
        m_eventMonitor = savedEventMonitor;
        return;
    }
    m_btnConfig.SetCheck(false);
    m_btnMessage.Enable(false);
    if (manager) {
        // The view and the trees are made again; DVRs whose connection the
        // setup left alone keep their sessions, logged in and streaming.
        CloseUserSessions(DvrsKeptBySetup(m_userIndex));
        m_functionTabs[2].Enable(false);
    }
    // The live file is replaced only while no connection of ours holds it.
    OnSaveUserMode(0);
    // The pictures the setup copied in are swept only now: saved, the main
    // file names them; discarded, it does not.
    CommitSetupWorkCopy();
    ReconcileEMapImages();

    int level = m_userRights;
    {
        CUserTable users;
        const QString statement = QStringLiteral("Select * From %1 Where INDEX = %2").arg(QLatin1String(USER_TABLE)).arg(m_userIndex);
        LONG rows = 0;
        if (SUCCEEDED(users.Open(statement)) && SUCCEEDED(users.CountSelected(rows)) && rows > 0) {
            m_eventMonitor = users.m_Event;
            level = users.m_UserLevel;
        }
    }
    ReloadEventReceiverMacs();
    if (manager)
        m_functionMode = -1;
    OnSaveUserMode(1);
    if (manager) {
        LoadUserDvrs(m_userIndex);
        StartFavoriteLoader(m_userIndex);
    }
    m_userRights = level & kUserLevelManager;
}

std::vector<int> CKUVView::DvrsKeptBySetup(int user)
{
    std::vector<int> kept;
    const QString statement = QStringLiteral("SELECT * FROM %1 WHERE DVR_INDEX = ?").arg(UserDvrTableName(user));
    for (SessionEntry* entry : m_sessions) {
        CUserDvrTable assigned;
        LONG rows = 0;
        if (FAILED(assigned.Open(user, statement, true, DbParams{entry->dvrIndex})) || FAILED(assigned.CountSelected(rows)) || rows == 0)
            continue;
        // The main file's row as the view keeps it (the commit comes later).
        DvrRecord before;
        if (m_dvrRows.Lookup(entry->dvrIndex, &before) && DvrConnectionFields::Of(before) == DvrConnectionFields::Read(entry->dvrIndex, true))
            kept.push_back(entry->dvrIndex);
    }
    return kept;
}

void CKUVView::ReconcileEMapImages()
{
    // Mark: the picture names the favourites use, in memory. A favourite whose
    // picture is not in the folder loses its reference.
    const QString folder = GetAppFolder() + QStringLiteral("EMapImg/");
    QSet<QString> used;
    {
        CFavoriteTable favorites;
        LONG rows = 0;
        if (FAILED(favorites.Open()) || FAILED(favorites.CountSelected(rows)))
            return;  // nothing known: nothing deleted
        for (LONG i = 0; i < rows; ++i) {
            const QString picture = FieldText(favorites.m_FavImg);
            if (!picture.isEmpty()) {
                // Only the name counts, and only inside the folder.
                const QString name = QFileInfo(QString(picture).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
                if (!name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && QFileInfo(folder + name).isFile()) {
                    used.insert(name);
                } else {
                    SetFieldText(favorites.m_FavImg, QString());
                    if (FAILED(favorites.SetData()))
                        return;
                }
            }
            if (i + 1 < rows && favorites.MoveNext() != S_OK)
                return;  // an incomplete pass deletes nothing
        }
    }
    // Sweep, after the whole pass.
    QDir dir(folder);
    if (!dir.exists())
        return;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (!used.contains(name) && !QFile::remove(folder + name))
            qCWarning(lcLive, "the unused map picture %s cannot be removed", qPrintable(name));
}
