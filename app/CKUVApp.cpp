#include "app/CKUVApp.h"

#include "app/AdministratorAccount.h"
#include "app/CKUVDoc.h"
#include "app/CMainFrame.h"
#include "controls/CPropertyListCtrl.h"
#include "controls/ControlStrings.h"
#include "db/DatabaseLayer.h"
#include "db/DbRecords.h"
#include "lang/ClientLog.h"
#include "lang/LanguageFile.h"
#include "live/CKUVView.h"
#include "platform/AppFolder.h"
#include "platform/CPrompt.h"
#include "platform/CodePage.h"
#include "platform/CProfile.h"
#include "platform/CScreenSaverInhibitor.h"
#include "platform/CSingleInstance.h"
#include "platform/CTerminationSignals.h"
#include "services/AppGlobals.h"
#include "services/DatabasePreparation.h"
#include "services/MonitorTable.h"
#include "services/ViewGlobals.h"
#include "services/WindowHelpers.h"
#include "setup/CLoginDialog.h"

#include <QDir>
#include <QVersionNumber>

#include <cstdio>

#ifndef KUV_EDITION_STAMP
#define KUV_EDITION_STAMP 0
#endif

namespace {
constexpr unsigned kNoLiveUpdateStamp = 2710;
constexpr UINT IDS_LOG_EXIT = 61387;
constexpr UINT IDS_LOG_START = 61388;
// The database files are looked at this long after the window is shown.
constexpr int kStartCompactionDelayMs = 3000;

void WriteProgramRow(int program, UINT descriptionId)
{
    ClientLogEntry entry;
    entry.m_Type = MakeClientLogType(0, 3, 4, program, 0, 0, 0, 0, 0);
    entry.m_Description = LoadLangString(descriptionId);
    WriteClientLog(entry);
}
}  // namespace

bool CheckVariantMarker()
{
    return static_cast<unsigned>(KUV_EDITION_STAMP) != kNoLiveUpdateStamp;
}

bool CheckPlatformVersion()
{
    // The Qt libraries found at run time must be at least those we were built with.
    return QVersionNumber::fromString(QString::fromLatin1(qVersion())) >= QVersionNumber(QT_VERSION_MAJOR, QT_VERSION_MINOR);
}

CKUVApp::CKUVApp(int& argc, char** argv) : QApplication(argc, argv)
{
    setOrganizationName(QStringLiteral("VELQUOR"));
    setApplicationName(QString::fromLatin1(kAppTitle));
}

CKUVApp::~CKUVApp() = default;

bool CKUVApp::Fail(const QString& message)
{
    std::fprintf(stderr, "KUV: %s\n", qPrintable(message));
    m_exitCode = 1;
    return false;
}

int CKUVApp::Run()
{
    // A stop from the session or a terminal ends through the normal shut-down
    // (logout and exit rows), also one that comes while the program starts:
    // that one is kept until the start is done.
    bool starting = true;
    bool stopRequested = false;
    const auto stop = [this] {
        if (m_frame)
            m_frame->CloseForStop();
        // The event loop ends whether every window agrees or not.
        exit(0);
    };
    CTerminationSignals stopSignals([&](int) {
        stopRequested = true;
        if (!starting)
            stop();
    });
    if (!InitInstance()) {
        ExitInstance();
        return ExitCode();
    }
    starting = false;
    // The main window's close ends the program, whatever else is open.
    connect(m_frame.get(), &CMainFrame::Closed, this, [] { exit(0); }, Qt::QueuedConnection);
    int result = 0;
    if (stopRequested)
        stop();  // no event loop runs yet: the shut-down follows at once
    else
        result = exec();
    ExitInstance();
    return result;
}

bool CKUVApp::InitInstance()
{
    LiveUpdateBuild = CheckVariantMarker();
    // Settings of the installation: built-in values unless the environment
    // gives others (never written anywhere by the program).
    if (qEnvironmentVariableIsSet("KUV_DB_PASSWORD"))
        SetDatabasePassword(qEnvironmentVariable("KUV_DB_PASSWORD"));
    if (qEnvironmentVariableIsSet("KUV_ADMIN_PASSWORD")) {
        // The login dialog takes passwords of 1 to 8 characters: an
        // administrator created with another could never log in.
        const QString password = qEnvironmentVariable("KUV_ADMIN_PASSWORD");
        if (password.isEmpty() || password.size() > CLoginDialog::kMaxPasswordChars)
            return Fail(QStringLiteral("KUV_ADMIN_PASSWORD must hold 1 to %1 characters").arg(CLoginDialog::kMaxPasswordChars));
        SetDefaultAdminPassword(password);
    }
    SetControlStringLoader(LoadLangString);
    DialogFontSpec = {QStringLiteral("Microsoft Sans Serif"), -13, 1};

    if (!CheckPlatformVersion()) {
        CPrompt::MessageBox(nullptr, QStringLiteral("KUV requires Windows 2000 or later version!"), QStringLiteral("Error"), MB_ICONERROR);
        return Fail(QStringLiteral("this platform is too old (Qt %1 found)").arg(QString::fromLatin1(qVersion())));
    }

    QString error;
    if (!EnsureAppFolder(&error))
        return Fail(error);
    if (!CProfile().CheckProfile(&error))
        return Fail(error);

    m_instance = std::make_unique<CSingleInstance>();
    if (!m_instance->TryAcquire()) {
        m_instance->BringRunningToFront();
        m_instance.reset();
        return false;
    }

    m_inhibitor = std::make_unique<CScreenSaverInhibitor>();
    m_inhibitor->Inhibit(QString::fromLatin1(kAppTitle), QStringLiteral("Video surveillance is running"));

    const QString folder = GetAppFolder();
    CDbSession::PrepareKeys({folder + QLatin1String(LOG_DB_FILE), folder + QLatin1String(MAIN_DB_FILE), folder + QLatin1String(EVENT_DB_FILE)},
                            DatabasePassword());
    for (const char* sub : {"Snapshot", "Language", "Update"})
        QDir().mkpath(folder + QLatin1String(sub));

    if (!EnsureLogDatabase())
        return Fail(QStringLiteral("cannot prepare the database file %1").arg(folder + QLatin1String(LOG_DB_FILE)));
    if (!EnsureDvrDatabase())
        return Fail(QStringLiteral("cannot prepare the database file %1").arg(folder + QLatin1String(MAIN_DB_FILE)));
    if (!EnsureEventDatabase())
        return Fail(QStringLiteral("cannot prepare the database file %1").arg(folder + QLatin1String(EVENT_DB_FILE)));

    // Passwords of an older file are kept as typed: hash them before anyone logs in.
    if (UpgradeUserPasswords() < 0)
        std::fprintf(stderr, "KUV: cannot bring the user passwords of %s to hashes\n", qPrintable(folder + QLatin1String(MAIN_DB_FILE)));
    if (!EnsureAdministrator(GetPrimaryDisplayIndex()))
        std::fprintf(stderr, "KUV: cannot read or write the user table of %s\n", qPrintable(folder + QLatin1String(MAIN_DB_FILE)));

    m_recentFiles = CProfile().RecentFiles();

    m_document = std::make_unique<CKUVDoc>();
    m_document->OnNewDocument();
    m_frame = std::make_unique<CMainFrame>(m_document.get());
    // The view fills the frame and is deleted with it.
    auto* view = new CKUVView(m_frame.get());
    m_frame->SetView(view);
    view->OnInitialUpdate();
    // Folder choosers of the property lists open in the snapshot folder.
    CPropertyListCtrl::SetSnapshotFolderSource(
        [] { return ReadPathField(GlobalOptions.m_CaptureDir, int(sizeof GlobalOptions.m_CaptureDir)); });
    m_instance->SetActivateHandler([frame = m_frame.get()] {
        frame->raise();
        frame->activateWindow();
    });

    if (MonitorTable.count < 0)
        FillMonitorTable();

    WriteProgramRow(1, IDS_LOG_START);

    // Centre the window on the monitor that holds it.
    QRect placement = m_frame->frameGeometry();
    CenterRectOnMonitor(placement, kMonitorCenter);
    m_frame->move(placement.topLeft());
    m_frame->show();
    m_instance->Publish();
    // The files are compacted behind the window, once it is up and answering.
    view->StartDatabaseCompaction(kStartCompactionDelayMs);
    return true;
}

int CKUVApp::ExitInstance()
{
    m_inhibitor.reset();
    if (m_frame) {
        m_frame.reset();
        ClearClientLogUser();
        WriteProgramRow(2, IDS_LOG_EXIT);
    }
    m_document.reset();
    // Held to the end: a start while this one shuts down must not compact or
    // replace files that the view's threads and the exit row still write.
    m_instance.reset();
    return m_exitCode;
}
