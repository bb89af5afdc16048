// The view's direct work on the main database: the program options, the
// users to log in automatically, the logged-in and locked marks of
// USER_TABLE, the event count, and the daily and per-tick work of the timers.
#include "live/CKUVView.h"

#include "services/LiveLog.h"
#include "services/SessionEntry.h"

#include "controls/TreeItemData.h"
#include "db/CDbCompaction.h"
#include "db/DatabaseLayer.h"
#include "db/DatabaseSchema.h"
#include "db/DbTables.h"
#include "lang/ClientLog.h"
#include "lang/LanguageFile.h"
#include "services/AppGlobals.h"
#include "services/WindowHelpers.h"

#include <cstring>

namespace {

constexpr UINT IDS_LOG_LOGIN = 61389;
constexpr UINT IDS_LOG_LOGOUT = 61390;

// The first user, in INDEX order, whose USER_LEVEL has all of the bits.
int FirstUserWith(int bits)
{
    CUserTable users;
    LONG rows = 0;
    if (FAILED(users.Open()) || FAILED(users.CountSelected(rows)))
        return -1;
    for (LONG i = 0; i < rows; ++i) {
        if ((users.m_UserLevel & bits) == bits)
            return users.m_Index;
        if (users.MoveNext() != S_OK)
            break;
    }
    return -1;
}

}  // namespace

bool CKUVView::LoadGlobalOptions(BYTE* imageOptions)
{
    std::memset(imageOptions, 0, sizeof GlobalOptions.m_Image);
    COptionTable options;
    LONG rows = 0;
    if (FAILED(options.Open()) || FAILED(options.CountSelected(rows)) || rows == 0)
        return false;
    std::memcpy(imageOptions, options.m_Image, sizeof options.m_Image);
    // IMAGE of the program-wide block stays as it was: the panes read the
    // image options from their own block.
    std::uint8_t image[sizeof GlobalOptions.m_Image];
    std::memcpy(image, GlobalOptions.m_Image, sizeof image);
    GlobalOptions = options.Rec();
    std::memcpy(GlobalOptions.m_Image, image, sizeof image);
    SetLanguageFileFromOption(GlobalOptions.m_Language, int(sizeof GlobalOptions.m_Language));
    return true;
}

int CKUVView::FindAutoLoginUser()
{
    if (!(GlobalOptions.m_AutoLogon & kAutoLogonLoginBit))
        return -1;
    return FirstUserWith(kUserLevelAutoLogin);
}

int CKUVView::FindStillLoggedInUser()
{
    return FirstUserWith(kUserLevelLoggedIn);
}

int CKUVView::FindLockedUser()
{
    return FirstUserWith(kUserLevelLoggedIn | kUserLevelLocked);
}

void CKUVView::SetLoginUser(int user, bool loggingIn)
{
    {
        CUserTable users;
        LONG rows = 0;
        if (SUCCEEDED(users.Open()) && SUCCEEDED(users.CountSelected(rows))) {
            for (LONG i = 0; i < rows; ++i) {
                users.m_UserLevel &= ~(kUserLevelLoggedIn | kUserLevelLocked);
                if (loggingIn && users.m_Index == user) {
                    users.m_UserLevel |= kUserLevelLoggedIn;
                    users.m_Main = GetPrimaryDisplayIndex();
                    m_userRights = users.m_UserLevel;
                    m_eventMonitor = users.m_Event;
                    m_userId = FieldText(users.m_UserId);
                    m_userName = FieldText(users.m_UserName);
                }
                if (FAILED(users.SetData()))
                    qCWarning(lcLive, "the logged-in mark of user %d cannot be written", int(users.m_Index));
                if (users.MoveNext() != S_OK)
                    break;
            }
        } else {
            qCWarning(lcLive, "the user table cannot be read: nobody is marked logged in");
        }
    }
    WriteLoginRow(loggingIn);
}

void CKUVView::WriteLoginRow(bool loggingIn)
{
    if (m_userIndex < 0)
        return;
    // The login row carries the new user, the logout row the one leaving.
    if (loggingIn)
        SetClientLogUser(m_userId, m_userName);
    ClientLogEntry entry;
    entry.m_Type = MakeClientLogType(0, 3, 0, 0, loggingIn ? 1 : 2, 0, 0, 0, 0);
    entry.m_Description = LoadLangString(loggingIn ? IDS_LOG_LOGIN : IDS_LOG_LOGOUT);
    WriteClientLog(entry);
    if (!loggingIn)
        ClearClientLogUser();
}

bool CKUVView::MarkLocked(int user)
{
    CUserTable users;
    const QString statement = QStringLiteral("SELECT * FROM %1 WHERE INDEX = ?").arg(QLatin1String(USER_TABLE));
    LONG rows = 0;
    if (FAILED(users.Open(statement, false, DbParams{user})) || FAILED(users.CountSelected(rows)) || rows == 0)
        return false;
    users.m_UserLevel |= kUserLevelLoggedIn | kUserLevelLocked;
    return SUCCEEDED(users.SetData());
}

int CKUVView::CountEventRecords()
{
    // The rows the open table holds: it knows them without reading any.
    return m_eventListTable.IsOpen() ? int(m_eventListTable.RowCount()) : 0;
}

void CKUVView::OnDateChange()
{
    StartDatabaseCompaction();
}

void CKUVView::StartDatabaseCompaction(int delayMs)
{
    if (!m_compactor)
        m_compactor = std::make_unique<CDbCompactor>([this](const QString& path) {
            // Told on the worker; the copy is put in place on this thread.
            QMetaObject::invokeMethod(this, [this, path] { CommitParkedCompaction(path); }, Qt::QueuedConnection);
        });
    const QStringList files = {MainDatabasePath(false), DatabasePath(QString::fromLatin1(EVENT_DB_FILE)),
                               DatabasePath(QString::fromLatin1(LOG_DB_FILE))};
    if (!m_compactor->Start(files, DatabasePassword(), delayMs))
        qCInfo(lcLive, "the database files are being compacted already");
}

void CKUVView::CommitParkedCompaction(const QString& path)
{
    if (!CDbCompaction::HasParked(path))
        return;
    const QString key = CDbSession::RegistryPath(path);
    if (key == CDbSession::RegistryPath(DatabasePath(QString::fromLatin1(EVENT_DB_FILE)))) {
        // The event receiver closes the event list, takes the copy and opens the list again.
        FlushEventReceiver(true);
        return;
    }
    // The user's view row holds the main file open from login to logout.
    const bool rowHeld = key == CDbSession::RegistryPath(MainDatabasePath(false)) && m_userModeTable.IsOpen();
    if (rowHeld)
        m_userModeTable.Close();
    const HRESULT hr = CDbCompaction::CommitParked(path);
    if (FAILED(hr))
        qCWarning(lcLive, "%s stays as it was: its compacted copy cannot take its place (0x%08x)", qPrintable(path), unsigned(hr));
    if (rowHeld)
        ReopenUserModeRow();
}

std::int64_t CKUVView::CollectReceivedBytes(std::int64_t* current)
{
    *current = -1;
    const CDvrSession* currentSession = CurrentNodeSession();
    std::int64_t sum = 0;
    for (SessionEntry* entry : m_sessions) {
        const int bytes = entry->session->TakeReceivedBytes();
        entry->measuredBytes = bytes;
        sum += bytes;
        if (entry->session.get() == currentSession)
            *current = bytes;
    }
    return sum;
}

CDvrSession* CKUVView::CurrentNodeSession()
{
    return m_currentNode && m_currentNode->IsDvr() ? m_currentNode->object : nullptr;
}

int CKUVView::QueueLogDownloads()
{
    for (SessionEntry* entry : m_sessions)
        if (entry->session->GetDvrInfo())
            QueueLogDownload(entry->id);
    return int(m_sessions.size());
}
