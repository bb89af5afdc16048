#include "CDvrSimulator.h"

#include "SimCommandNames.h"
#include "SimConfigBlock.h"
#include "SimPortHold.h"

#include "dvrlib/DvrProtocol.h"
#include "dvrlib/DvrRecords.h"
#include "dvrlib/DvrSystemConfig.h"
#include "dvrlib/DvrUtilities.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Nothing a DVR is sent comes near this; a longer announcement is garbage.
constexpr DWORD kLargestRequest = 1024 * 1024;

// Reads a fixed-size text field up to its first zero byte, or all size bytes when there is none:
// "CAM1" followed by zeros in a 16-byte field gives "CAM1".
std::string TextField(const BYTE* bytes, std::size_t size)
{
    std::size_t n = 0;
    while (n < size && bytes[n])
        ++n;
    return std::string(reinterpret_cast<const char*>(bytes), n);
}

}  // namespace

// Wires m_commands' callbacks back into this object, then replaces the built-in configuration
// block with the one kept at storePath, if that file exists and loads.
CDvrSimulator::CDvrSimulator(DvrSimConfig config) : m_config(std::move(config)), m_commands(m_config)
{
    m_commands.SetApplyListener([this](const DvrConfigBlock& block) { OnConfigApplied(block); });
    m_commands.SetLog([this](const std::string& line) { Log(line); });
    // An event goes to logged-in clients first and then to the optional sink.
    m_commands.SetEventListener([this](const SimEvent& event) {
        SendEvent(event);
        if (m_eventSink)
            m_eventSink(event);
    });
    if (m_config.storePath.empty() || ::access(m_config.storePath.c_str(), F_OK) != 0)
        return;
    // Loading starts from the block m_commands holds now and fills it from the file.
    DvrConfigBlock block = m_commands.StoredConfig();
    std::string error;
    if (!SimConfigBlock::Load(m_config.storePath, &block, &error)) {
        std::fprintf(stderr, "kuv-dvrsim: %s; starting with the built-in configuration\n", error.c_str());
        return;
    }
    m_commands.SetStoredConfig(block);
    // The stored name and camera titles become the simulator's own.
    TakeIdentity(block);
}

CDvrSimulator::~CDvrSimulator()
{
    Stop();
}

// Returns false if already running. A port of 0 lets the system choose; the port really bound is
// in m_port afterwards.
bool CDvrSimulator::Start(WORD port)
{
    if (m_thread.joinable())
        return false;
    // Lets go of a port kept by StopHoldingPorts so that this bind can take it.
    SimPortHold::Release(&m_holdFd);
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0)
        return false;
    const int one = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Loopback only: no other machine can reach the simulator.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    socklen_t length = sizeof(address);
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(m_listenFd, 8) != 0
        || ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(m_listenFd);
        m_listenFd = -1;
        return false;
    }
    // A control port of 65535 has no port above it for the live data, so it counts as a failure.
    m_port = ntohs(address.sin_port);
    // Live data comes to the control port + 1.
    if (m_port == 0xFFFF || !m_live->Listen(static_cast<WORD>(m_port + 1), port == 0)) {
        ::close(m_listenFd);
        m_listenFd = -1;
        // A port of the system's choice whose neighbour is taken: another pair.
        const bool again = port == 0 && ++m_startAttempts < 20;
        const bool started = again && Start(0);
        m_startAttempts = 0;
        return started;
    }
    // Written to by Post and Halt to wake the thread out of poll.
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // A DVR's block names the port it listens on (the counting pattern
    // keeps 0, the DVR's way of saying 2710).
    if (!Config().patternBlock)
        m_commands.SetNetworkPort(m_port);
    m_stop = false;
    // The silence schedule counts from here, and m_scheduledStall starts again from "not yet".
    m_started = std::chrono::steady_clock::now();
    m_scheduledStall = 0;
    m_thread = std::thread([this] { Run(); });
    return true;
}

// Powers the DVR off while keeping its ports taken: the thread stops, control connections are
// closed with a reset, and the control port is held through SimPortHold. Returns true only if both
// the live and the control port are held.
bool CDvrSimulator::StopHoldingPorts()
{
    // The live side first: its connections end with the power, not after
    // the control connections' end.
    const bool live = m_live->StopHoldingPort();
    Halt(true);
    m_holdFd = SimPortHold::Hold(m_port);
    return live && m_holdFd >= 0;
}

// Safe to call when not running; the destructor relies on it.
void CDvrSimulator::Stop()
{
    Halt(false);
    m_live->Stop();  // lets go of a held live port too
}

// Stops the thread and closes every client and socket; reset asks for each open connection to be
// closed with a reset. m_stop stays true until the next Start, so Flush returns at once and
// SendBytes sends nothing meanwhile.
void CDvrSimulator::Halt(bool reset)
{
    SimPortHold::Release(&m_holdFd);
    // Not running: nothing more to do, though a held control port is still released above.
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    const std::uint64_t one = 1;
    (void)!::write(m_wakeFd, &one, sizeof(one));
    // Clients are closed only after the join, so the thread can no longer be touching them.
    m_thread.join();
    for (auto& client : m_clients) {
        if (reset && client->fd >= 0)
            SimPortHold::ResetOnClose(client->fd);
        CloseClient(*client);
    }
    ::close(m_listenFd);
    ::close(m_wakeFd);
    m_listenFd = -1;
    m_wakeFd = -1;
    m_idle.notify_all();
}

// ------------------------------------------------------------------ script

void CDvrSimulator::SetLoginStatus(WORD status)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_loginStatus = status;
}

// Silences both halves: HandlePacket drops every packet without a reply, and the live side is told
// the same.
void CDvrSimulator::SetStall(bool stall)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stall = stall;
    }
    m_live->SetStall(stall);
}

// Called from Run at least every 200 ms. The state is 0 before silenceAfterSeconds, 1 while silent
// and 2 after silenceForSeconds more; a silenceForSeconds of 0 never ends. With 10 and 5, an
// elapsed 3 s gives 0, 12 s gives 1 and stalls, 16 s gives 2 and answers again.
void CDvrSimulator::FollowSilenceSchedule()
{
    const DvrSimConfig config = Config();
    if (config.silenceAfterSeconds == 0)
        return;
    const auto elapsed = std::chrono::steady_clock::now() - m_started;
    const auto from = std::chrono::seconds(config.silenceAfterSeconds);
    const auto until = from + std::chrono::seconds(config.silenceForSeconds);
    const bool ended = config.silenceForSeconds != 0 && elapsed >= until;
    const int wanted = elapsed < from ? 0 : ended ? 2 : 1;
    // Only a change of state acts, so the stall is set once per change and not on every pass.
    if (wanted == m_scheduledStall)
        return;
    m_scheduledStall = wanted;
    // Going back to 0 only records the state; the stall is left as it is.
    if (wanted == 0)
        return;
    std::fprintf(stderr, "kuv-dvrsim: %s\n", wanted == 1 ? "silent now: nothing is answered or streamed" : "answering again");
    SetStall(wanted == 1);
}

// Sizes of the pieces each later packet is sent in, pauseMs apart; see SendBytes.
void CDvrSimulator::SetSplit(std::vector<std::size_t> pieces, unsigned pauseMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_split = std::move(pieces);
    m_splitPauseMs = pauseMs;
}

// From now on every packet with this command is answered with this status and payload instead of
// the normal handling, even before a login.
void CDvrSimulator::SetReply(WORD command, WORD status, std::vector<BYTE> payload)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_replies[command] = ScriptedReply{status, std::move(payload)};
}

void CDvrSimulator::ClearReply(WORD command)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_replies.erase(command);
}

void CDvrSimulator::SetConfig(const DvrSimConfig& config)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_config = config;
}

// A copy, so callers can read it without holding the lock.
DvrSimConfig CDvrSimulator::Config() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_config;
}

// ----------------------------------------------------------------- actions

void CDvrSimulator::Post(std::function<void()> task)
{
    {
        // Actions run on the simulator thread in the order they were posted.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    // Wakes poll so the action runs without waiting for the 200 ms timeout.
    const std::uint64_t one = 1;
    (void)!::write(m_wakeFd, &one, sizeof(one));
}

// The packet is built now but sent on the simulator thread; a client id of -1 means the newest
// client, and an unknown id sends nothing.
void CDvrSimulator::SendPacket(WORD command, WORD status, const std::vector<BYTE>& payload, int client)
{
    Post([this, bytes = MakePacket(command, status, payload), client] {
        if (Client* c = FindClient(client))
            SendBytes(*c, bytes, true);
    });
}

void CDvrSimulator::SendSessionEnded(WORD command, WORD status, int client)
{
    SendPacket(command, status, {}, client);
}

// Sent as given and never split into pieces.
void CDvrSimulator::SendRaw(const std::vector<BYTE>& bytes, int client)
{
    Post([this, bytes, client] {
        if (Client* c = FindClient(client))
            SendBytes(*c, bytes, false);
    });
}

void CDvrSimulator::CloseClients()
{
    Post([this] {
        for (auto& client : m_clients)
            CloseClient(*client);
    });
}

// Returns true once no action is queued or running, or the simulator is stopping; false if
// timeoutMs passes first.
bool CDvrSimulator::Flush(unsigned timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_idle.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return (m_tasks.empty() && !m_busy) || m_stop; });
}

// ------------------------------------------------------------ observations

std::vector<CDvrSimulator::Packet> CDvrSimulator::Received() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

// Counts over all packets received from every client since the last ClearReceived.
int CDvrSimulator::CountReceived(WORD command) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int count = 0;
    for (const Packet& packet : m_received)
        count += packet.command == command;
    return count;
}

void CDvrSimulator::ClearReceived()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_received.clear();
}

// Every byte the client has sent, including bytes that never made a whole packet.
std::vector<BYTE> CDvrSimulator::RawReceived(int client) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Client* c = FindClientLocked(client);
    return c ? c->raw : std::vector<BYTE>();
}

int CDvrSimulator::ClientCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_clients.size());
}

// Ids are indexes into m_clients, so the last entry is the newest; -1 when none has connected.
int CDvrSimulator::NewestClient() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_clients.empty() ? -1 : m_clients.back()->id;
}

bool CDvrSimulator::ClientClosed(int client) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Client* c = FindClientLocked(client);
    return c && c->closed;
}

bool CDvrSimulator::ClientLoggedIn(int client) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Client* c = FindClientLocked(client);
    return c && c->loggedIn;
}

// A header followed by the payload: a 3-byte payload gives PacketHeader::kSize + 3 bytes with a
// length field of 3.
std::vector<BYTE> CDvrSimulator::MakePacket(WORD command, WORD status, const std::vector<BYTE>& payload)
{
    std::vector<BYTE> bytes(PacketHeader::kSize + payload.size());
    PacketHeader header;
    header.command = command;
    header.status = status;
    header.length = static_cast<DWORD>(payload.size());
    header.ToWire(bytes.data());
    std::copy(payload.begin(), payload.end(), bytes.begin() + PacketHeader::kSize);
    return bytes;
}

// -------------------------------------------------------- simulator thread

void CDvrSimulator::Run()
{
    // One pass per wake-up: read the wake counter, run queued actions, accept, then read clients.
    // The fd list is rebuilt each pass because clients come and close.
    for (;;) {
        std::vector<pollfd> fds;
        std::vector<Client*> polled;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop)
                break;
            fds.push_back({m_wakeFd, POLLIN, 0});
            fds.push_back({m_listenFd, POLLIN, 0});
            // Closed clients stay in m_clients so that ids keep indexing it, but they are not
            // polled.
            for (auto& client : m_clients) {
                if (!client->closed) {
                    fds.push_back({client->fd, POLLIN, 0});
                    polled.push_back(client.get());
                }
            }
        }
        // The 200 ms timeout keeps the silence schedule moving when no socket is active.
        if (::poll(fds.data(), fds.size(), 200) < 0 && errno != EINTR)
            break;
        FollowSilenceSchedule();
        // Reading the eventfd resets its counter, so several Posts cause one wake-up.
        if (fds[0].revents & POLLIN) {
            std::uint64_t count;
            (void)!::read(m_wakeFd, &count, sizeof(count));
        }
        // Queued actions, in order.
        for (;;) {
            // Each action runs without m_mutex held, since actions reach methods that take it;
            // m_busy tells Flush one is still running.
            std::function<void()> task;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_tasks.empty() || m_stop) {
                    m_busy = false;
                    break;
                }
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
                m_busy = true;
            }
            task();
        }
        // Wakes Flush waiters after the queue has been emptied.
        m_idle.notify_all();
        if (fds[1].revents & POLLIN)
            AcceptClient();
        // polled[n] is the client of fds[n + 2]; the first two entries are the wake and listen
        // fds.
        for (std::size_t n = 0; n < polled.size(); ++n) {
            if (fds[n + 2].revents & (POLLIN | POLLHUP | POLLERR))
                ReadClient(*polled[n]);
        }
    }
    // Wakes Flush waiters when the thread ends, so they see m_stop.
    m_idle.notify_all();
}

void CDvrSimulator::SetLogSink(std::function<void(const std::string&)> sink)
{
    std::lock_guard<std::mutex> lock(m_logMutex);
    m_logSink = std::move(sink);
}

// Sends the event as text to every client logged in now, keeps it in the DVR's log and returns how
// many clients it was sent to.
int CDvrSimulator::SendEvent(const SimEvent& event)
{
    const std::tm local = LocalNow();
    const std::vector<BYTE> bytes = MakePacket(CMD_DVR_TEXT, 0, event.Text(local));
    KeepInLog(event, local);
    std::vector<int> clients;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& client : m_clients) {
            if (client->loggedIn && !client->closed)
                clients.push_back(client->id);
        }
    }
    for (int id : clients) {
        Post([this, bytes, id] {
            // A client that logged out or closed before the action runs gets nothing.
            Client* c = FindClient(id);
            if (c && c->loggedIn)
                SendBytes(*c, bytes, true);
        });
    }
    Log("event: " + event.Describe() + ", told to " + std::to_string(clients.size()) + (clients.size() == 1 ? " client" : " clients"));
    return static_cast<int>(clients.size());
}

// Keeps the event in the log without telling any client.
void CDvrSimulator::NoteEvent(const SimEvent& event)
{
    KeepInLog(event, LocalNow());
}

void CDvrSimulator::KeepInLog(const SimEvent& event, const std::tm& moment)
{
    // A full log is only reported; the event is still sent by SendEvent.
    if (!m_commands.LogEvent(event, moment))
        Log("event: " + event.Describe() + ", not kept: the log is full");
}

std::tm CDvrSimulator::LocalNow()
{
    // The precise clock: time() may still tell the second before for a few
    // milliseconds after it turned, and the event would then be stamped
    // before the moment it was sent.
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// Called by m_commands when a configuration is applied. A failed save is reported and does not
// undo the applied configuration.
void CDvrSimulator::OnConfigApplied(const DvrConfigBlock& block)
{
    TakeIdentity(block);
    const std::string path = Config().storePath;
    std::string error;
    if (!path.empty() && !SimConfigBlock::Save(path, block, &error))
        std::fprintf(stderr, "kuv-dvrsim: the applied configuration is not kept: %s\n", error.c_str());
}

// The name and each camera title are 16-byte fields of the block.
void CDvrSimulator::TakeIdentity(const DvrConfigBlock& block)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_config.name = TextField(reinterpret_cast<const BYTE*>(block.DvrName()), 16);
    m_config.titles.resize(DvrConfigBlock::kCameras);
    for (int c = 0; c < DvrConfigBlock::kCameras; ++c)
        m_config.titles[c] = TextField(reinterpret_cast<const BYTE*>(block.CameraTitle(c)), 16);
}

// The sink is copied under its own mutex and called without it, so a sink may log or replace
// itself.
void CDvrSimulator::Log(const std::string& line) const
{
    std::function<void(const std::string&)> sink;
    {
        std::lock_guard<std::mutex> lock(m_logMutex);
        sink = m_logSink;
    }
    if (sink)
        sink(line);
}

// The new client's id is its index in m_clients.
void CDvrSimulator::AcceptClient()
{
    sockaddr_in peer{};
    socklen_t length = sizeof(peer);
    const int fd = ::accept4(m_listenFd, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    // With TCP_NODELAY small replies and split pieces leave at once instead of being merged by
    // Nagle's algorithm.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    // Sends block at most this long when the client stops reading.
    timeval timeout{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
    auto client = std::make_unique<Client>();
    client->fd = fd;
    int id = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        id = client->id = static_cast<int>(m_clients.size());
        m_clients.push_back(std::move(client));
    }
    char address[INET_ADDRSTRLEN] = "?";
    ::inet_ntop(AF_INET, &peer.sin_addr, address, sizeof(address));
    Log("client " + std::to_string(id) + " connected from " + address + ":" + std::to_string(ntohs(peer.sin_port)));
}

// Reads what has arrived, keeps every byte in raw and the unparsed rest in inbox, and handles each
// whole packet in order. A read of 0 or an error closes the client.
void CDvrSimulator::ReadClient(Client& client)
{
    if (client.closed)
        return;
    // 64 KiB a read; a larger burst is read on later passes.
    BYTE buffer[65536];
    const ssize_t n = ::recv(client.fd, buffer, sizeof(buffer), MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n <= 0) {
        CloseClient(client);
        return;
    }
    std::vector<Packet> packets;
    bool garbage = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        client.raw.insert(client.raw.end(), buffer, buffer + n);
        client.inbox.insert(client.inbox.end(), buffer, buffer + n);
        std::size_t used = 0;
        // Takes packets off inbox while a whole header is there. A packet that announces 20
        // payload bytes of which 10 have arrived stays in inbox until the rest comes.
        while (client.inbox.size() - used >= PacketHeader::kSize) {
            const PacketHeader header = PacketHeader::FromWire(&client.inbox[used]);
            // An announced length over kLargestRequest ends parsing; packets parsed before it are
            // still handled, then the client is closed.
            if (header.length > kLargestRequest) {
                garbage = true;
                break;
            }
            if (client.inbox.size() - used < PacketHeader::kSize + header.length)
                break;
            Packet packet;
            packet.client = client.id;
            packet.command = header.command;
            packet.status = header.status;
            const auto begin = client.inbox.begin() + static_cast<std::ptrdiff_t>(used + PacketHeader::kSize);
            packet.payload.assign(begin, begin + header.length);
            used += PacketHeader::kSize + header.length;
            m_received.push_back(packet);
            packets.push_back(std::move(packet));
        }
        // Only the parsed bytes are removed, so a partial packet waits for more.
        client.inbox.erase(client.inbox.begin(), client.inbox.begin() + static_cast<std::ptrdiff_t>(used));
    }
    // Handled after the lock is released: the handlers take m_mutex themselves, and std::mutex is
    // not recursive.
    for (const Packet& packet : packets)
        HandlePacket(client, packet);
    if (garbage)
        CloseClient(client);
}

// Can be called again on a closed client: the live side is told and the close logged only the
// first time.
void CDvrSimulator::CloseClient(Client& client)
{
    // A DVR ends the live data of a session with its control connection.
    if (!client.closed) {
        m_live->OnControlClosed(client.id);
        Log("client " + std::to_string(client.id) + " disconnected");
    }
    if (client.fd >= 0)
        ::close(client.fd);
    // The flags are set under the lock because other threads read them through ClientClosed and
    // ClientLoggedIn.
    std::lock_guard<std::mutex> lock(m_mutex);
    client.fd = -1;
    client.closed = true;
    client.loggedIn = false;
}

// Packets are already in m_received when they get here, so a stalled simulator still records what
// it ignores.
void CDvrSimulator::HandlePacket(Client& client, const Packet& packet)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_stall)
        return;
    const auto scripted = m_replies.find(packet.command);
    if (scripted != m_replies.end()) {
        // Copied before unlocking so a concurrent SetReply cannot change it while it is sent.
        const ScriptedReply reply = scripted->second;
        lock.unlock();
        Reply(client, packet.command, reply.status, reply.payload);
        return;
    }
    // Released before the switch because ClientLoggedIn, Config and the handlers take m_mutex
    // themselves.
    lock.unlock();
    switch (packet.command) {
    case CMD_LOGIN:
        HandleLogin(client, packet);
        break;
    case CMD_DVR_INFO:
        if (ClientLoggedIn(client.id))
            Reply(client, CMD_DVR_INFO, DVR_STATUS_OK, InfoFor(client));
        else
            Reply(client, CMD_DVR_INFO, DVR_STATUS_NOT_AUTHORIZED, {});
        break;
    case CMD_KEEP_ALIVE:
        Reply(client, CMD_KEEP_ALIVE, DVR_STATUS_OK, {});
        break;
    // A logout gets no reply.
    case CMD_LOGOUT: {
        std::lock_guard<std::mutex> guard(m_mutex);
        client.loggedIn = false;
        break;
    }
    case CMD_LIVE_PORT:
    case CMD_LIVE_STREAM_MASK:
    case CMD_AUDIO_CHANNEL:
        HandleLiveCommand(client, packet);
        break;
    default:
        HandleCommand(client, packet);
        break;
    }
}

// The live port and stream mask need a login with DVR_RIGHT_LIVE. A refused live port is answered
// with DVR_STATUS_NOT_AUTHORIZED; a refused or short stream mask or audio channel gets no reply at
// all.
void CDvrSimulator::HandleLiveCommand(Client& client, const Packet& packet)
{
    bool live;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        live = client.loggedIn && (client.user.rights & DVR_RIGHT_LIVE);
    }
    if (packet.command == CMD_LIVE_PORT) {
        // Logged apart from an ordinary refusal so the log tells the two cases apart; the reply is
        // the same.
        if (live && m_live->Refusing()) {
            Log("client " + std::to_string(client.id) + ": live video refused (the DVR refuses live video)");
            Reply(client, CMD_LIVE_PORT, DVR_STATUS_NOT_AUTHORIZED, {});
            return;
        }
        if (!live || packet.payload.size() < 2) {
            Reply(client, CMD_LIVE_PORT, DVR_STATUS_NOT_AUTHORIZED, {});
            return;
        }
        // The payload starts with the client's port, two bytes big-endian.
        m_live->OnLivePort(client.id, ReadBE16(packet.payload.data()));
        Reply(client, CMD_LIVE_PORT, DVR_STATUS_OK, {});
        return;
    }
    if (!live || packet.payload.size() < 4)
        return;
    // Both commands carry a big-endian 32-bit value: a bit mask of cameras, or a channel where 2
    // means camera 3 and 16 or more means sound off.
    const DWORD value = ReadBE32(packet.payload.data());
    const bool stream = packet.command == CMD_LIVE_STREAM_MASK;
    // Logged only when the value differs from the one in force, so repeats stay quiet.
    if (stream ? m_live->StreamMask(client.id) != static_cast<WORD>(value) : m_live->AudioChannel(client.id) != static_cast<int>(value))
        Log("client " + std::to_string(client.id) + ": " +
            (stream ? "live video of cameras " + SimCommandNames::Numbers(value & 0xFFFF)
                    : value < 16 ? "live sound of camera " + std::to_string(value + 1) : std::string("live sound off")));
    // The reply is the 2-byte value m_live returns for the new setting.
    const WORD audio = stream ? m_live->OnStreamMask(client.id, static_cast<WORD>(value)) : m_live->OnAudioChannel(client.id, value);
    std::vector<BYTE> reply(2);
    WriteBE16(reply.data(), audio);
    Reply(client, packet.command, DVR_STATUS_OK, reply);
}

// Without a login nothing is answered.
void CDvrSimulator::HandleCommand(Client& client, const Packet& packet)
{
    // Commands are answered with the rights in force now and only after a login.
    const DvrSimConfig config = Config();
    DvrSimUser user;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!client.loggedIn)
            return;
        user = client.user;
    }
    // The configured user with the same id replaces the one taken at login, so rights changed by
    // SetConfig apply at once.
    for (const DvrSimUser& configured : config.users) {
        if (configured.id == user.id)
            user = configured;
    }
    // The reply callback refers to client by reference.
    m_commands.Handle(client.id, packet.command, packet.payload, config, user,
                      [&](WORD command, WORD status, const std::vector<BYTE>& payload) { Reply(client, command, status, payload); });
}

// A nonzero scripted login status refuses every login with that status before the credentials are
// looked at.
void CDvrSimulator::HandleLogin(Client& client, const Packet& packet)
{
    const DvrSimConfig config = Config();
    WORD status;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        status = m_loginStatus;
    }
    if (status != 0) {
        Log("client " + std::to_string(client.id) + ": login refused with status " + std::to_string(status));
        Reply(client, CMD_LOGIN, status, {});
        return;
    }
    const DvrSimUser* user = nullptr;
    // Credentials are exactly 16 bytes, RC4-encrypted with the configuration's key: 8 bytes of
    // user id, then 8 of password, each ending at its first zero byte. Any other size is a bad
    // login.
    if (packet.payload.size() == 16) {
        BYTE credentials[16];
        std::memcpy(credentials, packet.payload.data(), sizeof(credentials));
        const std::vector<BYTE> key = config.Key();
        Rc4State state;
        Rc4SetKey(&state, key.data(), static_cast<int>(key.size()));
        Rc4Crypt(&state, credentials, sizeof(credentials));
        user = config.FindUser(TextField(credentials, 8), TextField(credentials + 8, 8));
    }
    if (!user) {
        Log("client " + std::to_string(client.id) + ": login refused (unknown user ID or wrong password)");
        Reply(client, CMD_LOGIN, DVR_STATUS_BAD_LOGIN, {});
        return;
    }
    Log("client " + std::to_string(client.id) + " logged in as \"" + user->id + "\"");
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        client.loggedIn = true;
        client.user = *user;
    }
    // The reply to a good login is the same info record CMD_DVR_INFO returns.
    Reply(client, CMD_LOGIN, DVR_STATUS_OK, InfoRecord(config, *user));
}

// Falls back to the user taken at login when the configuration no longer lists its id.
std::vector<BYTE> CDvrSimulator::InfoFor(const Client& client) const
{
    // The configuration in force now: a test may have changed the user's rights.
    const DvrSimConfig config = Config();
    for (const DvrSimUser& user : config.users) {
        if (user.id == client.user.id)
            return InfoRecord(config, user);
    }
    return InfoRecord(config, client.user);
}

std::vector<BYTE> CDvrSimulator::InfoRecord(const DvrSimConfig& config, const DvrSimUser& user) const
{
    // The system id of the block stored now, which a configuration write
    // may have changed since the start.
    return config.BuildInfoRecord(user, SystemConfig(m_commands.StoredConfig()).systemId);
}

// Replies are split like every other packet sent with split set.
void CDvrSimulator::Reply(Client& client, WORD command, WORD status, const std::vector<BYTE>& payload)
{
    SendBytes(client, MakePacket(command, status, payload), true);
}

// Sends on the calling thread, in the pieces set by SetSplit when split is true. With pieces {3,
// 5} a 20-byte packet goes out as 3, 5 and 12 bytes, pauseMs apart; a piece larger than the rest
// sends the rest. Must not be called with m_mutex held, since Stopping takes it.
void CDvrSimulator::SendBytes(Client& client, const std::vector<BYTE>& bytes, bool split)
{
    std::vector<std::size_t> pieces;
    unsigned pauseMs = 0;
    if (split) {
        std::lock_guard<std::mutex> lock(m_mutex);
        pieces = m_split;
        pauseMs = m_splitPauseMs;
    }
    std::size_t offset = 0;
    std::size_t piece = 0;
    // Stops early when the client closes or the simulator stops, so a paused send does not hold up
    // Halt for long.
    while (offset < bytes.size() && !client.closed && !Stopping()) {
        std::size_t size = bytes.size() - offset;
        if (piece < pieces.size() && pieces[piece] < size)
            size = pieces[piece];
        ++piece;
        std::size_t sent = 0;
        while (sent < size) {
            // MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE; SO_SNDTIMEO
            // limits each blocked send to 2 seconds.
            const ssize_t n = ::send(client.fd, bytes.data() + offset + sent, size - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                if (n < 0 && errno == EINTR)
                    continue;
                // The rest of the packet is dropped; the client itself is closed only when a read
                // fails.
                return;  // the client went away or stopped reading
            }
            sent += static_cast<std::size_t>(n);
        }
        offset += size;
        if (offset < bytes.size() && pauseMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
}

bool CDvrSimulator::Stopping() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stop;
}

// The pointer stays valid after the lock is released: each Client lives in its own unique_ptr.
CDvrSimulator::Client* CDvrSimulator::FindClient(int id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return const_cast<Client*>(FindClientLocked(id));
}

// Caller holds m_mutex. An id below 0 means the newest client; an id past the end gives null.
const CDvrSimulator::Client* CDvrSimulator::FindClientLocked(int id) const
{
    if (m_clients.empty())
        return nullptr;
    if (id < 0)
        return m_clients.back().get();
    return static_cast<std::size_t>(id) < m_clients.size() ? m_clients[static_cast<std::size_t>(id)].get() : nullptr;
}
