#include "app/CKUVApp.h"

#include "app/AppGlobals.h"
#include "app/CKUVDoc.h"
#include "app/CMainFrame.h"
#include "app/WindowHelpers.h"
#include "db/DatabaseLayer.h"
#include "live/MonitorTable.h"
#include "platform/AppFolder.h"
#include "platform/CProfile.h"
#include "platform/CSingleInstance.h"

#include <QDir>

#include <cstdio>

#ifndef KUV_EDITION_STAMP
#define KUV_EDITION_STAMP 0
#endif

namespace {
constexpr unsigned kNoLiveUpdateStamp = 2710;
}  // namespace

bool CheckVariantMarker()
{
    return static_cast<unsigned>(KUV_EDITION_STAMP) != kNoLiveUpdateStamp;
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

bool CKUVApp::InitInstance()
{
    LiveUpdateBuild = CheckVariantMarker();
    // The database password is a setting: the built-in value unless the
    // environment gives another (it is never written anywhere by us).
    if (qEnvironmentVariableIsSet("KUV_DB_PASSWORD"))
        SetDatabasePassword(qEnvironmentVariable("KUV_DB_PASSWORD"));
    DialogFontSpec = {QStringLiteral("Microsoft Sans Serif"), -13, 1};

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

    CompactDatabases();
    const QString folder = GetAppFolder();
    for (const char* sub : {"Snapshot", "Language", "Update"})
        QDir().mkpath(folder + QLatin1String(sub));

    m_document = std::make_unique<CKUVDoc>();
    m_frame = std::make_unique<CMainFrame>(m_document.get());
    m_instance->SetActivateHandler([frame = m_frame.get()] {
        frame->raise();
        frame->activateWindow();
    });

    if (MonitorTable.count < 0)
        FillMonitorTable();

    // Centre the window on the monitor that holds it.
    QRect placement = m_frame->frameGeometry();
    CenterRectOnMonitor(placement, kMonitorCenter);
    m_frame->move(placement.topLeft());
    m_frame->show();
    m_instance->Publish();
    return true;
}

int CKUVApp::ExitInstance()
{
    m_frame.reset();
    m_document.reset();
    m_instance.reset();
    return m_exitCode;
}
