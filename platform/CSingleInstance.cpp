/*
 * Keeps one instance per user with a lock file and a local socket. TryAcquire takes the lock
 * without waiting, and Publish, which needs the lock, then opens a per-user local server. A later
 * start's BringRunningToFront connects to that server, sends a fixed request line and waits for a
 * fixed reply. The server checks the request, calls the activate handler, replies and disconnects.
 * Only the lock owner removes or replaces the socket file.
 */
#include "platform/CSingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace {
// Both messages have a fixed length, and each side reads exactly that many bytes and compares them
// whole.
const QByteArray kActivateRequest = "ACTIVATE\n";
const QByteArray kActivateReply = "OK\n";

// Per-user folder and name suffix for the instance files.
QString InstancePath(const QString& name)
{
    // The runtime folder is already per user. The shared temporary folder is not, so the uid is
    // appended there: for uid 1000 the path is name + "-1000".
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return runtime + '/' + name;
    return QDir::tempPath() + '/' + name + QStringLiteral("-%1").arg(getuid());
}
}  // namespace

// m_lock is built from m_lockPath, which works because m_lockPath is declared before m_lock.
CSingleInstance::CSingleInstance(const QString& lockName, const QString& serverName)
    : m_lockPath(InstancePath(lockName) + ".lock")
    , m_serverPath(InstancePath(serverName))
    , m_lock(m_lockPath)
{
    // The lock is held for the program's whole life: only a lock whose
    // process is gone counts as stale, never one that is merely old.
    m_lock.setStaleLockTime(0);
}

// The server stops answering before the lock is given up, and the unlock runs only when this
// object took the lock.
CSingleInstance::~CSingleInstance()
{
    if (m_server)
        m_server->close();
    if (m_owner)
        m_lock.unlock();
}

bool CSingleInstance::TryAcquire()
{
    // A repeated call keeps the lock it already has and does not lock again.
    if (m_owner)
        return true;
    // A timeout of 0 tries once. LockFailedError means another process holds the lock, which is
    // the expected case for a second start, so only other errors are logged.
    m_owner = m_lock.tryLock(0);
    if (!m_owner && m_lock.error() != QLockFile::LockFailedError)
        qWarning("Cannot create the instance lock %s (error %d)", qPrintable(m_lockPath), int(m_lock.error()));
    return m_owner;
}

// Each wait may use the full timeoutMs on its own, so the whole call can take longer than
// timeoutMs.
bool CSingleInstance::BringRunningToFront(int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(m_serverPath);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kActivateRequest);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The reply may arrive in pieces, so reading waits until all three bytes are there.
    while (socket.bytesAvailable() < kActivateReply.size()) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    }
    return socket.read(kActivateReply.size()) == kActivateReply;
}

void CSingleInstance::SetActivateHandler(std::function<void()> handler)
{
    m_activate = std::move(handler);
}

bool CSingleInstance::Publish()
{
    if (!m_owner)
        return false;
    if (m_server)
        return m_server->isListening();
    m_server = std::make_unique<QLocalServer>();
    // UserAccessOption limits the socket to the same user.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // We own the lock, so a socket file left behind is a crashed run's.
    QLocalServer::removeServer(m_serverPath);
    // The server is the connection's context, so the lambda that captures this is cut off when the
    // server, owned by this object, is destroyed.
    QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(), [this] { OnNewConnection(); });
    if (!m_server->listen(m_serverPath)) {
        qWarning("Cannot listen on %s: %s", qPrintable(m_serverPath), qPrintable(m_server->errorString()));
        return false;
    }
    return true;
}

void CSingleInstance::OnNewConnection()
{
    // All pending connections are drained in one newConnection call.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            // A partial request waits for the next readyRead, which fires again when more bytes
            // arrive.
            if (socket->bytesAvailable() < kActivateRequest.size())
                return;
            const bool valid = socket->read(kActivateRequest.size()) == kActivateRequest;
            if (valid && m_activate)
                m_activate();
            // A wrong request gets no reply, only a disconnect, so the asking side's read wait
            // fails and it returns false.
            if (valid)
                socket->write(kActivateReply);
            socket->disconnectFromServer();
        });
    }
}
