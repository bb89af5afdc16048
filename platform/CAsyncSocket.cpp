/*
 * Wraps a non-blocking IPv4 TCP descriptor so that readiness becomes posted messages. CAsyncSocket
 * owns the descriptor and makes the system calls. A CAsyncSocketNotifier, created with the socket,
 * watches the descriptor through two QSocketNotifiers on the owner thread. The socket tells the
 * notifier its state (Listening, Connecting, Connected) and re-arms it after each Receive or
 * Accept. The notifier then decides, under its mutex, which watcher to enable and posts FD_ACCEPT,
 * FD_READ, FD_CONNECT or FD_CLOSE to the selected target. The dead-peer time-out is one
 * process-wide value, read when each descriptor is set up.
 */
#include "platform/CAsyncSocket.h"

#include "platform/CAsyncSocketNotifier.h"
#include "platform/CMessageTarget.h"

#include <QSocketNotifier>
#include <QThread>

#include <arpa/inet.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Ids start at 1 and only grow, so each socket of the process gets its own wParam and 0 is never
// handed out.
std::atomic<WPARAM> g_nextSocketId{1};
// Read only when a descriptor is created or adopted, so a change affects later sockets only.
std::atomic<unsigned> g_deadPeerTimeoutMs{CAsyncSocket::kDefaultDeadPeerTimeoutMs};

// Keep-alive probes start after half the time-out without traffic, one
// every quarter of it; the time-out itself ends the connection once data or
// a probe has waited that long for its acknowledgement.
void EnableDeadPeerDetection(int fd)
{
    // With the default 20000 ms: idle 10 s, interval 5 s, 4 probes, user time-out 20000 ms. The
    // keep-alive options take seconds while TCP_USER_TIMEOUT takes milliseconds. A time-out under
    // 2000 ms would give 0 s, so std::max keeps idle and interval at least 1 s.
    const unsigned timeoutMs = g_deadPeerTimeoutMs.load();
    const int one = 1;
    const int idle = std::max(1u, timeoutMs / 2000);
    const int interval = std::max(1u, timeoutMs / 4000);
    const int probes = 4;
    const unsigned userTimeout = timeoutMs;
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof(one));
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof(idle));
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof(interval));
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof(probes));
    ::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeout, sizeof(userTimeout));
}

sockaddr_in MakeAddress(std::uint32_t address, std::uint16_t port)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(address);
    sa.sin_port = htons(port);
    return sa;
}
}  // namespace

// ---------------------------------------------------------------- notifier

CAsyncSocketNotifier::CAsyncSocketNotifier(WPARAM socketId, int fd)
    : m_socketId(socketId), m_fd(fd),
      m_read(new QSocketNotifier(fd, QSocketNotifier::Read, this)),
      m_write(new QSocketNotifier(fd, QSocketNotifier::Write, this))
{
    // Both watchers start off, and only Update turns them on once the state and mask call for it.
    m_read->setEnabled(false);
    m_write->setEnabled(false);
    connect(m_read, &QSocketNotifier::activated, this, &CAsyncSocketNotifier::OnReadable);
    connect(m_write, &QSocketNotifier::activated, this, &CAsyncSocketNotifier::OnWritable);
}

CAsyncSocketNotifier::~CAsyncSocketNotifier() = default;

// Records where and what to post, then recomputes the watchers; selecting FD_READ again while data
// waits re-enables the read watcher, which fires at once.
void CAsyncSocketNotifier::Select(HWND target, UINT message, long mask)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_target = target;
        m_message = message;
        m_mask = mask;
    }
    UpdateLater();
}

long CAsyncSocketNotifier::Mask() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mask;
}

// Clears m_waitingForReceive so a new state starts with no announcement outstanding.
void CAsyncSocketNotifier::SetState(State state)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_state = state;
        m_waitingForReceive = false;
    }
    UpdateLater();
}

// Reached both for an immediate connect result and for the write readiness of a pending connect.
// An error leaves the state Open, so neither watcher runs afterwards. The outcome stays pending
// until a mask with FD_CONNECT lets Update post it.
void CAsyncSocketNotifier::ConnectFinished(int error)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_state = error ? State::Open : State::Connected;
        m_connectPending = true;
        m_connectError = error;
    }
    UpdateLater();
}

// Acts only when an FD_READ or FD_ACCEPT is outstanding; a Receive without a prior notification
// leaves the watchers as they are.
void CAsyncSocketNotifier::Rearm()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_waitingForReceive)
            return;
        m_waitingForReceive = false;
    }
    UpdateLater();
}

// The watchers are toggled only on the notifier's own thread, so calls from elsewhere are queued
// to it.
void CAsyncSocketNotifier::UpdateLater()
{
    if (QThread::currentThread() == thread())
        Update();
    else
        QMetaObject::invokeMethod(this, [this] { Update(); }, Qt::QueuedConnection);
}

// Post locks m_mutex itself, so the flags are read under the lock and the watchers and posting are
// handled after it is released.
void CAsyncSocketNotifier::Update()
{
    bool postConnect = false;
    int connectError = 0;
    bool read = false;
    bool write = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A connect outcome waits here until the mask includes FD_CONNECT, and then it is posted
        // exactly once.
        if (m_connectPending && (m_mask & FD_CONNECT)) {
            m_connectPending = false;
            postConnect = true;
            connectError = m_connectError;
        }
        switch (m_state) {
        // Write readiness of a connecting socket marks the end of the connect; it is watched
        // whatever the mask holds.
        case State::Connecting:
            write = true;
            break;
        case State::Connected:
            // Readiness is looked at only while someone wants to hear of it;
            // with FD_CLOSE alone the close is noticed once reads resume.
            read = !m_waitingForReceive && !m_closeReported && (m_mask & FD_READ);
            break;
        case State::Listening:
            // Watches for new connections only while FD_ACCEPT is selected and no earlier
            // FD_ACCEPT is still waiting for Accept.
            read = !m_waitingForReceive && (m_mask & FD_ACCEPT);
            break;
        default:
            break;
        }
    }
    m_read->setEnabled(read);
    m_write->setEnabled(write);
    if (postConnect)
        Post(FD_CONNECT, connectError);
}

// The watcher is turned off first, so the level-triggered notifier does not fire again before the
// message is handled; Rearm or Update turns it back on.
void CAsyncSocketNotifier::OnReadable()
{
    m_read->setEnabled(false);
    State state;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        state = m_state;
    }
    if (state == State::Listening) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_waitingForReceive = true;
        }
        Post(FD_ACCEPT, 0);
        return;
    }
    if (state != State::Connected)
        return;

    char probe;
    // Peeks one byte without consuming it, to tell data (n > 0) from end of stream (0) or an error
    // (< 0); the byte stays for Receive.
    const ssize_t n = ::recv(m_fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_waitingForReceive = true;
        }
        Post(FD_READ, 0);
        return;
    }
    // A spurious wake-up consumed nothing, so Update re-enables the watcher under the current
    // rules.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        Update();
        return;
    }
    // End of stream posts error 0, and a failed recv posts its errno. Once m_closeReported is set,
    // Update no longer enables the read watcher.
    const int error = n == 0 ? 0 : errno;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_closeReported)
            return;
        m_closeReported = true;
    }
    Post(FD_CLOSE, error);
}

// SO_ERROR gives the result of the ended connect (0 on success); if getsockopt itself fails, its
// own errno is reported instead.
void CAsyncSocketNotifier::OnWritable()
{
    m_write->setEnabled(false);
    int error = 0;
    socklen_t len = sizeof(error);
    if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0)
        error = errno;
    ConnectFinished(error);
}

// Nothing is posted unless the event is in the mask and a target is set. lParam carries the event
// in the low word and the error in the high word, each cut to 16 bits.
void CAsyncSocketNotifier::Post(long event, int error)
{
    HWND target;
    UINT message;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!(m_mask & event) || !m_target)
            return;
        target = m_target;
        message = m_message;
    }
    ::PostMessage(target, message, m_socketId, MAKELPARAM(static_cast<WORD>(event), static_cast<WORD>(error)));
}

// ------------------------------------------------------------------ socket

CAsyncSocket::CAsyncSocket() : m_id(g_nextSocketId++) {}

// 0 stands for the default, so the time-out is never zero.
void CAsyncSocket::SetDeadPeerTimeout(unsigned ms)
{
    g_deadPeerTimeoutMs = ms ? ms : kDefaultDeadPeerTimeoutMs;
}

unsigned CAsyncSocket::DeadPeerTimeout()
{
    return g_deadPeerTimeoutMs.load();
}

CAsyncSocket::~CAsyncSocket()
{
    Close();
}

// A second Create on an open socket is refused. The notifier is made here, so SelectEvents and
// Listen need Create or Adopt first. TCP_NODELAY sends small writes at once.
bool CAsyncSocket::Create()
{
    if (m_fd >= 0)
        return false;
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_fd < 0) {
        m_lastError = errno;
        return false;
    }
    const int one = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    EnableDeadPeerDetection(m_fd);
    m_notifier = std::make_unique<CAsyncSocketNotifier>(m_id, m_fd);
    return true;
}

// Only a call made before Connect affects the announced segment size; on refusal, errno is kept in
// m_lastError.
bool CAsyncSocket::LimitSegmentSize(int bytes)
{
    if (m_fd < 0)
        return false;
    if (::setsockopt(m_fd, IPPROTO_TCP, TCP_MAXSEG, &bytes, sizeof(bytes)) != 0) {
        m_lastError = errno;
        return false;
    }
    return true;
}

// SO_REUSEADDR lets a port be bound again while earlier connections on it linger in TIME_WAIT.
bool CAsyncSocket::Bind(std::uint32_t address, std::uint16_t port)
{
    if (m_fd < 0)
        return false;
    const int one = 1;
    ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    const sockaddr_in sa = MakeAddress(address, port);
    if (::bind(m_fd, reinterpret_cast<const sockaddr*>(&sa), sizeof(sa)) != 0) {
        m_lastError = errno;
        return false;
    }
    return true;
}

// EBADF is recorded when there is no descriptor, because errno would not describe this call.
bool CAsyncSocket::Listen(int backlog)
{
    if (m_fd < 0 || ::listen(m_fd, backlog) != 0) {
        m_lastError = m_fd < 0 ? EBADF : errno;
        return false;
    }
    m_notifier->SetState(CAsyncSocketNotifier::State::Listening);
    return true;
}

bool CAsyncSocket::Connect(std::uint32_t address, std::uint16_t port)
{
    if (m_fd < 0)
        return false;
    const sockaddr_in sa = MakeAddress(address, port);
    // An immediate success still reaches the caller as FD_CONNECT with error 0, once FD_CONNECT is
    // selected.
    if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&sa), sizeof(sa)) == 0) {
        m_notifier->ConnectFinished(0);
        return true;
    }
    m_lastError = errno;
    switch (errno) {
    // The connect goes on in the background; the Connecting state enables the write watcher, which
    // OnWritable turns into FD_CONNECT.
    case EINPROGRESS:
    case EINTR:
        m_notifier->SetState(CAsyncSocketNotifier::State::Connecting);
        return true;
    case ECONNREFUSED:
    case ENETUNREACH:
    case EHOSTUNREACH:
    case ETIMEDOUT:
        // Refused at once: still reported the asynchronous way.
        m_notifier->ConnectFinished(errno);
        return true;
    default:
        return false;
    }
}

// The listening notifier is re-armed whether or not accept4 succeeds, so later connections are
// announced again even after an EAGAIN.
bool CAsyncSocket::Accept(CAsyncSocket* accepted, std::uint32_t* peerAddress, std::uint16_t* peerPort)
{
    if (m_fd < 0 || !accepted || accepted->IsOpen())
        return false;
    sockaddr_in sa{};
    socklen_t len = sizeof(sa);
    const int fd = ::accept4(m_fd, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    m_notifier->Rearm();
    if (fd < 0) {
        m_lastError = errno;
        return false;
    }
    // The new socket gets its own id and a notifier in the Connected state but no mask, so it
    // posts nothing until SelectEvents.
    accepted->Adopt(fd);
    if (peerAddress)
        *peerAddress = ntohl(sa.sin_addr.s_addr);
    if (peerPort)
        *peerPort = ntohs(sa.sin_port);
    return true;
}

// The notifier is created on the calling thread, which becomes the socket's owner thread.
bool CAsyncSocket::Adopt(int fd)
{
    if (m_fd >= 0 || fd < 0)
        return false;
    EnableDeadPeerDetection(fd);
    m_fd = fd;
    m_notifier = std::make_unique<CAsyncSocketNotifier>(m_id, fd);
    m_notifier->SetState(CAsyncSocketNotifier::State::Connected);
    return true;
}

// MSG_NOSIGNAL makes a write to a closed peer return EPIPE instead of raising SIGPIPE. The count
// may be less than length.
int CAsyncSocket::Send(const void* data, int length)
{
    if (m_fd < 0 || length < 0) {
        m_lastError = EBADF;
        return -1;
    }
    const ssize_t n = ::send(m_fd, data, static_cast<size_t>(length), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
        m_lastError = errno;
        return -1;
    }
    return static_cast<int>(n);
}

// Rearm runs after every call, even on error or end of stream. Reading less than what waits
// therefore brings the next FD_READ at once.
int CAsyncSocket::Receive(void* buffer, int length)
{
    if (m_fd < 0 || length < 0) {
        m_lastError = EBADF;
        return -1;
    }
    const ssize_t n = ::recv(m_fd, buffer, static_cast<size_t>(length), MSG_DONTWAIT);
    if (n < 0)
        m_lastError = errno;
    m_notifier->Rearm();
    return n < 0 ? -1 : static_cast<int>(n);
}

// A failed ioctl reads as 0 waiting bytes, the same as none.
int CAsyncSocket::BytesWaiting() const
{
    int waiting = 0;
    if (m_fd < 0 || ::ioctl(m_fd, FIONREAD, &waiting) != 0)
        return 0;
    return waiting;
}

// Returns false before Create or Adopt, since there is no notifier to hold the selection.
bool CAsyncSocket::SelectEvents(HWND target, UINT message, long mask)
{
    if (!m_notifier)
        return false;
    m_notifier->Select(target, message, mask);
    return true;
}

long CAsyncSocket::SelectedEvents() const
{
    return m_notifier ? m_notifier->Mask() : 0;
}

bool CAsyncSocket::GetSockName(std::uint32_t* address, std::uint16_t* port) const
{
    sockaddr_in sa{};
    socklen_t len = sizeof(sa);
    if (m_fd < 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
        return false;
    if (address)
        *address = ntohl(sa.sin_addr.s_addr);
    if (port)
        *port = ntohs(sa.sin_port);
    return true;
}

// Both members are reset, so a second call, such as the one from the destructor, does nothing.
void CAsyncSocket::Close()
{
    if (m_notifier) {
        // The notifier belongs to the owner thread; deleteLater keeps a
        // close from another thread safe.
        if (QThread::currentThread() == m_notifier->thread())
            m_notifier.reset();
        else
            m_notifier.release()->deleteLater();
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

// inet_pton accepts only four dotted decimal parts, so host names fail; the result is turned to
// host order.
bool CAsyncSocket::ParseIPv4(const std::string& text, std::uint32_t* address)
{
    in_addr a{};
    if (::inet_pton(AF_INET, text.c_str(), &a) != 1)
        return false;
    if (address)
        *address = ntohl(a.s_addr);
    return true;
}
