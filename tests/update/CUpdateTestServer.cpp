#include "CUpdateTestServer.h"

#include <QString>

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr int kPollMs = 50;
constexpr int kRequestTimeoutMs = 30000;
constexpr int kStallLimitMs = 60000;

// Loops because send may take only part of the buffer. MSG_NOSIGNAL makes a peer that has gone
// away fail the call instead of raising SIGPIPE.
bool SendAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, std::size_t(size), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}
}  // namespace

CUpdateTestServer::CUpdateTestServer()
{
    // The address is zeroed, so the port is 0 and the kernel picks a free one; getsockname then
    // reads it back. On any failure m_port stays 0 and no thread starts.
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listen, 8) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Run(); });
}

CUpdateTestServer::~CUpdateTestServer()
{
    // m_stop ends the Run loop within one poll period, and Release wakes any held answers. Run is
    // joined first, so m_answers no longer grows while it is joined.
    m_stop = true;
    Release();
    if (m_thread.joinable())
        m_thread.join();
    for (std::thread& answer : m_answers)
        answer.join();
    if (m_listen >= 0)
        ::close(m_listen);
}

QString CUpdateTestServer::Address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

void CUpdateTestServer::Serve(const QByteArray& path, const Response& response)
{
    std::lock_guard lock(m_mutex);
    m_responses[path] = response;
}

void CUpdateTestServer::Clear()
{
    std::lock_guard lock(m_mutex);
    m_responses.clear();
}

void CUpdateTestServer::Release()
{
    std::lock_guard lock(m_mutex);
    m_release = true;
    m_released.notify_all();
}

QList<QByteArray> CUpdateTestServer::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void CUpdateTestServer::Run()
{
    // The 50 ms poll keeps accept from blocking, so m_stop is checked at least every 50 ms.
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        if (::poll(&p, 1, kPollMs) <= 0)
            continue;
        const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        ++m_connections;
        m_answers.emplace_back([this, fd] {
            Answer(fd);
            ::close(fd);
        });
    }
}

void CUpdateTestServer::Hold()
{
    std::unique_lock lock(m_mutex);
    // Returns after at most 60 s even without Release. m_release is never reset, so after one
    // Release every later hold returns at once.
    m_released.wait_for(lock, std::chrono::milliseconds(kStallLimitMs), [this] { return m_release || m_stop; });
}

void CUpdateTestServer::Answer(int fd)
{
    QByteArray request;
    int waited = 0;
    // Only polls that time out add to waited, so the head may take 30 s of silence (600 polls of
    // 50 ms). It stops at the first blank line.
    while (!request.contains("\r\n\r\n") && waited < kRequestTimeoutMs && !m_stop) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, kPollMs) <= 0) {
            waited += kPollMs;
            continue;
        }
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        request.append(buffer, int(n));
    }
    // The path is the second word of the request line; for "GET /v HTTP/1.1" it is "/v".
    const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
    if (words.size() < 2)
        return;
    const QByteArray path = words[1];
    Response response;
    bool found = false;
    {
        std::lock_guard lock(m_mutex);
        // The path is recorded before the lookup, so Requests also lists paths that get 404.
        m_requests.push_back(path);
        found = m_responses.contains(path);
        if (found)
            response = m_responses.value(path);
    }
    if (!found) {
        const QByteArray head = "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n";
        SendAll(fd, head.constData(), head.size());
        return;
    }
    if (!response.raw.isEmpty()) {
        // With trickleMs set, one byte goes per step; otherwise the whole raw text goes in one
        // step.
        const qint64 piece = response.trickleMs > 0 ? 1 : response.raw.size();
        for (qint64 at = 0; at < response.raw.size() && !m_stop; at += piece) {
            if (!SendAll(fd, response.raw.constData() + at, std::min(piece, response.raw.size() - at)))
                return;
            m_rawSent += std::min(piece, response.raw.size() - at);
            if (response.trickleMs > 0) {
                std::unique_lock lock(m_mutex);
                // wait_for returns true when Release or stop came before the delay ran out, which
                // ends the answer early.
                if (m_released.wait_for(lock, std::chrono::milliseconds(response.trickleMs), [this] { return m_release || m_stop.load(); }))
                    return;
            }
        }
        Hold();
        return;
    }
    QByteArray head = "HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\n";
    if (response.sendLength)
        head += "Content-Length: " + QByteArray::number(response.length >= 0 ? response.length : response.body.size()) + "\r\n";
    head += "\r\n";
    if (!SendAll(fd, head.constData(), head.size()))
        return;
    // A stalled body sends half, rounded down (13 bytes send 6), and then holds the connection.
    const qint64 first = response.stall ? response.body.size() / 2 : response.body.size();
    if (!SendAll(fd, response.body.constData(), first))
        return;
    m_bodySent += first;
    if (response.stall)
        Hold();
}
