// One running instance per user.
//
// The first start holds a lock file; a second start finds it taken and asks
// the first, through a local socket, to come to the front, then ends. The
// first instance answers only once it has published itself (Publish(), at the
// end of its start-up); until then a second start finds nothing to raise.
// A lock left by a crashed process is taken over.
#pragma once

#include <QLockFile>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;

class CSingleInstance {
public:
    static constexpr const char* kLockName = "KUV-{026CD1BE-7A4D-49cd-8771-6886193B9E9E}";
    static constexpr const char* kServerName = "{026CD1BE-7A4D-49cd-8771-6886193B9E9E}";

    // Both files live in $XDG_RUNTIME_DIR, else in the temporary folder with
    // the user id added to their names.
    explicit CSingleInstance(const QString& lockName = kLockName, const QString& serverName = kServerName);
    ~CSingleInstance();
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    // True when this is the first instance; it then holds the lock until
    // destruction. False when another instance holds it or the lock file
    // cannot be made.
    bool TryAcquire();

    // Second instance: asks the first one to come to the front. True when it
    // confirmed; false when it is not published yet, gone or silent.
    bool BringRunningToFront(int timeoutMs = 2000);

    // First instance: called on the thread that called Publish() whenever a
    // later start asks us to come to the front.
    void SetActivateHandler(std::function<void()> handler);
    // First instance: starts answering later starts. Call on the UI thread
    // once the main window exists. False when not the owner or the socket
    // cannot listen.
    bool Publish();

    QString LockFilePath() const { return m_lockPath; }
    QString ServerPath() const { return m_serverPath; }

private:
    void OnNewConnection();

    QString m_lockPath;
    QString m_serverPath;
    QLockFile m_lock;
    bool m_owner = false;
    std::function<void()> m_activate;
    std::unique_ptr<QLocalServer> m_server;
};
