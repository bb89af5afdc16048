// The application object: start-up and shut-down of the client.
#pragma once

#include <QApplication>
#include <QStringList>

#include <memory>

class CKUVDoc;
class CMainFrame;
class CScreenSaverInhibitor;
class CSingleInstance;

class CKUVApp : public QApplication {
    Q_OBJECT
public:
    CKUVApp(int& argc, char** argv);
    ~CKUVApp() override;

    // The whole run of the program: start, event loop, shut-down; the
    // process's exit code. A stop request (SIGTERM, SIGINT, SIGHUP) ends it
    // through the normal shut-down, as the main window's close does, whatever
    // other window is open.
    int Run();
    // Prepares everything and shows the main window. False ends the process
    // with ExitCode(): 0 when another instance runs, non-zero on an error
    // (told on stderr).
    bool InitInstance();
    // Releases what the start took and writes the exit row when the main
    // window was created.
    int ExitInstance();
    int ExitCode() const { return m_exitCode; }

    CMainFrame* MainFrame() const { return m_frame.get(); }
    const QStringList& RecentFiles() const { return m_recentFiles; }

private:
    bool Fail(const QString& message);

    int m_exitCode = 0;
    std::unique_ptr<CSingleInstance> m_instance;
    std::unique_ptr<CScreenSaverInhibitor> m_inhibitor;
    std::unique_ptr<CKUVDoc> m_document;
    std::unique_ptr<CMainFrame> m_frame;
    QStringList m_recentFiles;
};

// The edition stamp of this build differs from 2710 (live update allowed).
bool CheckVariantMarker();
// The running platform is one the client supports.
bool CheckPlatformVersion();
