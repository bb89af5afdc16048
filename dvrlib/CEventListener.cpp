#include "dvrlib/CEventListener.h"

#include "dvrlib/CDvrSession.h"
#include "dvrlib/DvrByteOrder.h"
#include "dvrlib/DvrClock.h"
#include "dvrlib/DvrConfigCodec.h"
#include "dvrlib/DvrLog.h"
#include "dvrlib/DvrProtocolKey.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

std::mutex g_settingsMutex;
CEventListener::Settings g_settings;

// Linux takes a backlog of 0 literally (one waiting connection); DVRs that
// push at the same moment must not be turned away by it: the queue is as
// long as the system allows.
constexpr int kBacklog = SOMAXCONN;

// Wakes the accepting thread.
void Wake(int fd)
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(fd, &one, sizeof(one));
}

// Pushed event kinds.
constexpr BYTE kKindDisk = 20;
constexpr int kSubKnownKind = 25;
constexpr int kSubOtherKind = 0xFFFF;

// The sub-code and first value of a pushed event of this kind.
void MapPushedEvent(BYTE kind, BYTE subKind, const DvrStatusRecord& record, int* sub, int* p1)
{
    *sub = kSubKnownKind;
    switch (kind) {
    case 16:
    case 17:
    case 18:
        *p1 = kind;
        return;
    case kKindDisk:
        switch (subKind) {
        case 0: {
            // A disk condition: error (refined by a device status bit),
            // SMART warning, or neither.
            int flag;
            if (record.diskError)
                flag = (record.deviceStatus & 0x00010000u) ? 0x4000 : 0x3000;
            else
                flag = record.diskSmart ? 0x2000 : 0x1000;
            *p1 = kKindDisk | flag;
            return;
        }
        case 2:
            *p1 = kKindDisk | 0x100;
            return;
        case 4:
            *p1 = kKindDisk | 0x200;
            return;
        default:
            *p1 = kKindDisk;
            return;
        }
    default:
        *sub = kSubOtherKind;
        *p1 = kind;
        return;
    }
}

}  // namespace

void CEventListener::SetSettings(const Settings& settings)
{
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    g_settings = settings;
}

CEventListener::Settings CEventListener::GetSettings()
{
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    return g_settings;
}

CEventListener::CEventListener(CDvrSession* session) : m_session(session) {}

CEventListener::~CEventListener()
{
    StopAccepting();
    CAutoLock lock(m_lock);
    KillTimer(kDeadlineTimer);
    if (m_listenSocket) {
        m_listenSocket->SelectEvents(GetSafeHwnd(), UM_LISTEN_ACCEPT, 0);
        m_listenSocket->Close();
    }
    CloseClients();
}

BOOL CEventListener::StartListening()
{
    CAutoLock lock(m_lock);
    m_session->ClearFlags(DSF_LISTENING);
    m_settings = GetSettings();
    // A socket is bound once: every attempt starts on a new one.
    StopAccepting();
    if (m_listenSocket)
        m_listenSocket->Close();
    m_listening = false;
    m_listenSocket = std::make_unique<CAsyncSocket>();
    if (!m_listenSocket->Create()) {
        qCWarning(lcDvrLib) << "event listener: socket not created, error" << m_listenSocket->LastError();
        return FALSE;
    }
    // Listening on an unbound socket would take a port the system picks,
    // where no DVR would find it: a failed bind is a failed start.
    if (!m_listenSocket->Bind(m_settings.address, m_settings.port)) {
        qCWarning(lcDvrLib) << "event listener: port" << m_settings.port << "not bound, error" << m_listenSocket->LastError();
        m_listenSocket->Close();
        return FALSE;
    }
    if (!m_listenSocket->Listen(kBacklog)) {
        qCWarning(lcDvrLib) << "event listener: listen on port" << m_settings.port << "failed, error" << m_listenSocket->LastError();
        m_listenSocket->Close();
        return FALSE;
    }
    CloseClients();
    m_listening = true;
    m_session->SetFlags(DSF_LISTENING);
    StartAccepting();
    SetTimer(kDeadlineTimer, std::clamp<DWORD>(m_settings.pushMs / 4, 50, 1000));
    qCInfo(lcDvrLib) << "event listener: listening on port" << GetPort();
    return TRUE;
}

WORD CEventListener::GetPort() const
{
    WORD port = 0;
    if (m_listening && m_listenSocket)
        m_listenSocket->GetSockName(nullptr, &port);
    return port;
}

int CEventListener::GetClientCount()
{
    CAutoLock lock(m_lock);
    return static_cast<int>(m_clients.size());
}

LRESULT CEventListener::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    const long event = LOWORD(static_cast<std::uintptr_t>(lParam));
    if (msg == UM_LISTEN_ACCEPT) {
        OnAccept();
    } else if (msg == UM_LISTEN_CLIENT) {
        OnClientEvent(wParam, event);
    } else if (msg == WM_TIMER && wParam == kDeadlineTimer) {
        DropLateClients();
    }
    return 0;
}

void CEventListener::SetRegisteredPeers(std::vector<DWORD> peers)
{
    std::sort(peers.begin(), peers.end());
    CAutoLock lock(m_lock);
    m_registeredPeers = std::move(peers);
}

bool CEventListener::IsRegisteredPeer(DWORD peer) const
{
    return std::binary_search(m_registeredPeers.begin(), m_registeredPeers.end(), peer);
}

std::vector<ListenerClient>::iterator CEventListener::DropClient(std::vector<ListenerClient>::iterator client, const char* why)
{
    qCInfo(lcDvrLib) << "event listener: connection from" << Qt::hex << client->peer << Qt::dec << why << "; closed";
    client->socket->Close();
    return m_clients.erase(client);
}

bool CEventListener::MakeRoomFor(DWORD peer)
{
    // The oldest connection that has not pushed yet among those the filter
    // takes, else end().
    const auto oldestSilent = [this](auto&& take) {
        auto oldest = m_clients.end();
        for (auto it = m_clients.begin(); it != m_clients.end(); ++it) {
            if (!it->pushed && take(*it) && (oldest == m_clients.end() || int(it->pushStart - oldest->pushStart) < 0))
                oldest = it;
        }
        return oldest;
    };

    // One address keeps a few connections: its oldest silent one (else its
    // least active one between pushes) makes way for the new one.
    // Several registered DVRs behind one address (a site's router) share it.
    const auto registeredHere = std::equal_range(m_registeredPeers.begin(), m_registeredPeers.end(), peer);
    const int dvrsHere = std::max(1, int(registeredHere.second - registeredHere.first));
    const int fromPeer = int(std::count_if(m_clients.begin(), m_clients.end(), [peer](const ListenerClient& c) { return c.peer == peer; }));
    if (fromPeer >= std::max(1, m_settings.maxPerAddress) * dvrsHere) {
        auto victim = oldestSilent([peer](const ListenerClient& c) { return c.peer == peer; });
        if (victim == m_clients.end()) {
            for (auto it = m_clients.begin(); it != m_clients.end(); ++it) {
                if (it->peer == peer && (victim == m_clients.end() || int(it->lastActivity - victim->lastActivity) < 0))
                    victim = it;
            }
        }
        DropClient(victim, "makes way for a newer one of its address");
    }

    const bool registered = IsRegisteredPeer(peer);
    const int limit = registered ? m_settings.maxClients : m_settings.maxClients - m_settings.reservedClients;
    if (static_cast<int>(m_clients.size()) < std::max(1, limit))
        return true;
    if (!registered)
        return false;
    // A registered DVR takes the place of a silent stranger.
    const auto victim = oldestSilent([this](const ListenerClient& c) { return !IsRegisteredPeer(c.peer); });
    if (victim == m_clients.end())
        return false;
    DropClient(victim, "makes way for a registered DVR");
    return true;
}

void CEventListener::StartAccepting()
{
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0) {
        // Without a thread of its own the listener accepts on this one.
        qCWarning(lcDvrLib) << "event listener: no accepting thread, error" << errno;
        m_listenSocket->SelectEvents(GetSafeHwnd(), UM_LISTEN_ACCEPT, FD_ACCEPT);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_acceptMutex);
        m_stopAccepting = false;
        m_acceptPosted = false;
        m_acceptRoom = static_cast<std::size_t>(std::max(1, m_settings.maxClients));
    }
    m_acceptThread = std::thread([this] { AcceptLoop(); });
}

void CEventListener::StopAccepting()
{
    if (m_acceptThread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_acceptMutex);
            m_stopAccepting = true;
        }
        Wake(m_wakeFd);
        m_acceptThread.join();
    }
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
    m_wakeFd = -1;
    std::lock_guard<std::mutex> lock(m_acceptMutex);
    for (const Accepted& waiting : m_accepted)
        ::close(waiting.fd);
    m_accepted.clear();
}

void CEventListener::AcceptLoop()
{
    const int listenFd = m_listenSocket->Descriptor();
    // After an accept that failed for want of resources (descriptors,
    // memory) the next try waits a little instead of spinning.
    bool pause = false;
    for (;;) {
        bool room;
        {
            std::lock_guard<std::mutex> lock(m_acceptMutex);
            if (m_stopAccepting)
                return;
            room = m_accepted.size() < m_acceptRoom && !pause;
        }
        // With the queue full the connections wait in the system's queue.
        pollfd fds[2] = {{m_wakeFd, POLLIN, 0}, {listenFd, short(room ? POLLIN : 0), 0}};
        if (::poll(fds, 2, pause ? 100 : -1) < 0 && errno != EINTR)
            return;
        pause = false;
        if (fds[0].revents & POLLIN) {
            std::uint64_t count;
            [[maybe_unused]] const ssize_t n = ::read(m_wakeFd, &count, sizeof(count));
        }
        if (!room || !(fds[1].revents & POLLIN))
            continue;
        for (;;) {
            sockaddr_in sa{};
            socklen_t length = sizeof(sa);
            const int fd = ::accept4(listenFd, reinterpret_cast<sockaddr*>(&sa), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                pause = errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM;
                break;
            }
            std::lock_guard<std::mutex> lock(m_acceptMutex);
            m_accepted.push_back({fd, ntohl(sa.sin_addr.s_addr), DvrTickCount()});
            if (!m_acceptPosted) {
                m_acceptPosted = true;
                PostMessage(UM_LISTEN_ACCEPT, 0, 0);
            }
            if (m_accepted.size() >= m_acceptRoom)
                break;
        }
    }
}

void CEventListener::OnAccept()
{
    if (!m_acceptThread.joinable()) {
        // Accepting on this thread (no thread of its own).
        auto socket = std::make_unique<CAsyncSocket>();
        DWORD peer = 0;
        if (m_listenSocket && m_listenSocket->Accept(socket.get(), &peer))
            AdoptClient(std::move(socket), peer, DvrTickCount());
        return;
    }
    std::vector<Accepted> accepted;
    {
        std::lock_guard<std::mutex> lock(m_acceptMutex);
        accepted.swap(m_accepted);
        m_acceptPosted = false;
    }
    // The accepting thread may wait for room.
    Wake(m_wakeFd);
    for (const Accepted& waiting : accepted) {
        auto socket = std::make_unique<CAsyncSocket>();
        if (socket->Adopt(waiting.fd))
            AdoptClient(std::move(socket), waiting.peer, waiting.acceptedAt);
        else
            ::close(waiting.fd);
    }
}

void CEventListener::AdoptClient(std::unique_ptr<CAsyncSocket> socket, DWORD peer, DWORD acceptedAt)
{
    CAutoLock lock(m_lock);
    ListenerClient client;
    client.socket = std::move(socket);
    client.peer = peer;
    if (!MakeRoomFor(client.peer)) {
        qCWarning(lcDvrLib) << "event listener:" << m_clients.size() << "DVR connections open; one more from" << Qt::hex << client.peer << Qt::dec
                            << "refused";
        client.socket->Close();
        return;
    }
    client.lastActivity = acceptedAt;
    client.pushStart = acceptedAt;
    const WPARAM id = client.socket->Id();
    const bool waiting = client.socket->BytesWaiting() > 0;
    client.socket->SelectEvents(GetSafeHwnd(), UM_LISTEN_CLIENT, FD_READ | FD_CLOSE);
    m_clients.push_back(std::move(client));
    // A push that waited while this thread was busy is taken at once, so
    // that the connection counts as one that has pushed when the next
    // connections of its address make room.
    if (waiting)
        OnClientEvent(id, FD_READ);
}

void CEventListener::OnClientEvent(WPARAM socketId, long event)
{
    CAutoLock lock(m_lock);
    const auto found = std::find_if(m_clients.begin(), m_clients.end(),
                                    [socketId](const ListenerClient& c) { return c.socket->Id() == socketId; });
    if (found == m_clients.end())
        return;
    const std::size_t index = static_cast<std::size_t>(found - m_clients.begin());
    ListenerClient& client = *found;
    const HWND hwnd = GetSafeHwnd();
    client.socket->SelectEvents(hwnd, UM_LISTEN_CLIENT, 0);
    if (event == FD_READ && Read(client)) {
        // The callback may have changed the table: find the client again.
        if (index < m_clients.size() && m_clients[index].socket->Id() == socketId)
            m_clients[index].socket->SelectEvents(hwnd, UM_LISTEN_CLIENT, FD_READ | FD_CLOSE);
        return;
    }
    const auto again = std::find_if(m_clients.begin(), m_clients.end(),
                                    [socketId](const ListenerClient& c) { return c.socket->Id() == socketId; });
    if (again != m_clients.end()) {
        again->socket->Close();
        m_clients.erase(again);
    }
}

bool CEventListener::Read(ListenerClient& client)
{
    if (client.received < ListenerClient::kHeaderSize) {
        // A receive that yields nothing changes no count.
        const int n = client.socket->Receive(client.buffer + client.received,
                                             static_cast<int>(ListenerClient::kHeaderSize - client.received));
        if (n <= 0)
            return true;
        client.lastActivity = DvrTickCount();
        // A connection that has pushed gets the full time for each new push.
        if (client.received == 0 && client.pushed)
            client.pushStart = client.lastActivity;
        client.received += static_cast<DWORD>(n);
        if (client.received < ListenerClient::kHeaderSize)
            return true;
        const DWORD payload = ReadBE32(client.buffer + 4);
        if (payload > kMaxPayload) {
            // The buffer holds one push; this one would not fit.
            qCWarning(lcDvrLib) << "event listener: push of" << payload << "bytes from" << Qt::hex << client.peer << Qt::dec
                                << "is longer than any event; connection closed";
            return false;
        }
        client.expected = ListenerClient::kHeaderSize + payload;
    }
    if (client.received < client.expected) {
        const int n = client.socket->Receive(client.buffer + client.received, static_cast<int>(client.expected - client.received));
        if (n > 0) {
            client.received += static_cast<DWORD>(n);
            client.lastActivity = DvrTickCount();
        }
    }
    if (client.received == client.expected) {
        client.received = 0;
        client.expected = 0;
        client.pushed = true;
        Dispatch(client);
    }
    return true;
}

void CEventListener::Dispatch(ListenerClient& client)
{
    const BYTE kind = client.buffer[0];
    const BYTE subKind = client.buffer[1];
    const DWORD payload = ReadBE32(client.buffer + 4);
    if (payload < kDvrStatusRecordSize) {
        qCWarning(lcDvrLib) << "event listener: push of kind" << int(kind) << "carries" << payload << "bytes, no status record; ignored";
        return;
    }
    DvrStatusRecord record;
    std::memcpy(&record, client.buffer + ListenerClient::kHeaderSize, sizeof(record));
    ProtocolCrypt(&record, sizeof(record));
    // The u32 at 124 stays in wire order here.
    TurnStatusRecord(&record, false);
    int sub;
    int p1;
    MapPushedEvent(kind, subKind, record, &sub, &p1);
    m_session->UserDefine(static_cast<int>(client.peer), SEV_PUSHED_EVENT, sub, p1, 0, reinterpret_cast<LPARAM>(&record));
}

void CEventListener::DropLateClients()
{
    CAutoLock lock(m_lock);
    const DWORD now = DvrTickCount();
    for (auto it = m_clients.begin(); it != m_clients.end();) {
        // Between pushes a connection that has pushed may stay silent, and so
        // may a registered DVR's before its first push (it may connect
        // ahead of its events); a push begun must end in time.
        // Bytes that wait unread arrived in time: this thread was busy.
        const bool waiting = it->received > 0 || (!it->pushed && !IsRegisteredPeer(it->peer));
        if (waiting && now - it->pushStart > m_settings.pushMs && it->socket->BytesWaiting() <= 0) {
            it = DropClient(it, it->pushed ? "left a push unfinished" : "delivered no push in time");
            continue;
        }
        ++it;
    }
}

void CEventListener::CloseClients()
{
    for (ListenerClient& client : m_clients)
        client.socket->Close();
    m_clients.clear();
}
