/*
 * Runs the simulated DVR's live-stream server: one thread (Run) listens on a loopback port,
 * accepts clients, and each cycle makes picture, sound and text records, queues their bytes per
 * client and writes them out without blocking. Control and script calls come from other threads;
 * they change shared state under m_mutex or post tasks that Run executes between cycles, woken
 * through an eventfd. A live connection is served only when its peer port matches a port announced
 * on a control connection, whose ControlState supplies its stream mask and audio channel. Listen
 * starts the thread; Stop or StopHoldingPort joins it, closes every client and drops the encoders.
 */
#include "CSimLiveServer.h"

#include "CSimVideoEncoder.h"
#include "SimPortHold.h"
#include "SimFrameRecords.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The channel value meaning no sound; OnAudioChannel maps it, and any channel above 15, to -1.
constexpr DWORD kNoAudio = 0xFFFFFFFFu;

// "HH:MM:SS.ff": the local time at and the picture within its second.
std::string ClockText(const timespec& at, int framesPerSecond)
{
    const std::time_t seconds = at.tv_sec;
    const long long ms = at.tv_nsec / 1000000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[16];
    std::snprintf(text, sizeof(text), "%02d:%02d:%02d.%02d", local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(ms * framesPerSecond / 1000) % 100);
    return text;
}

}  // namespace

CSimLiveServer::CSimLiveServer(std::function<DvrSimConfig()> deviceConfig) : m_deviceConfig(std::move(deviceConfig)) {}

CSimLiveServer::~CSimLiveServer()
{
    // Stop joins the thread first, so the log is closed only once no picture can still be written
    // to it.
    Stop();
    std::lock_guard<std::mutex> lock(m_mutex);
    ClosePictureLogLocked();
}

bool CSimLiveServer::Listen(WORD port, bool fresh)
{
    // A running server cannot listen again until it is stopped.
    if (m_thread.joinable())
        return false;
    // A port hold left by StopHoldingPort is let go before this socket binds the port.
    SimPortHold::Release(&m_holdFd);
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0)
        return false;
    const int one = 1;
    // With fresh set the address is not reused, so bind fails while earlier connections still
    // linger on the port.
    if (!fresh)
        ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Only the loopback address is served.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(m_listenFd, 8) != 0) {
        ::close(m_listenFd);
        m_listenFd = -1;
        return false;
    }
    m_port = port;
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // m_stop is cleared under the lock before the thread starts, so a previous Stop does not
        // end the new thread at once.
        m_stop = false;
    }
    m_thread = std::thread([this] { Run(); });
    return true;
}

bool CSimLiveServer::StopHoldingPort()
{
    // Closes every client with a reset, then keeps the port through SimPortHold; false when that
    // hold cannot be taken.
    Halt(true);
    m_holdFd = SimPortHold::Hold(m_port);
    return m_holdFd >= 0;
}

void CSimLiveServer::Stop()
{
    Halt(false);
}

void CSimLiveServer::Halt(bool reset)
{
    SimPortHold::Release(&m_holdFd);
    // With no thread running there is nothing more to stop, so a repeated Stop only drops a port
    // hold.
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    const std::uint64_t one = 1;
    (void)!::write(m_wakeFd, &one, sizeof(one));
    m_thread.join();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Clients are closed only after the join, so the thread never uses a descriptor closed
        // here; the wake-up descriptor is closed under the lock for the reason given in Post.
        for (auto& client : m_clients)
            CloseClient(*client, reset);
        ::close(m_wakeFd);
        m_wakeFd = -1;
    }
    ::close(m_listenFd);
    m_listenFd = -1;
    // Encoders are discarded, so after a restart StreamPictures builds each channel's encoder
    // afresh.
    for (auto& encoder : m_encoders)
        encoder.reset();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_pictureLog)
            std::fflush(m_pictureLog);
    }
    // Waiters in Flush wake, see m_stop and return true.
    m_idle.notify_all();
}

// ------------------------------------------------------------ control side

void CSimLiveServer::OnLivePort(int controlClient, WORD port)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // operator[] creates a control's state on first use, so any of these calls may add a control.
    m_controls[controlClient].port = port;
}

WORD CSimLiveServer::OnStreamMask(int controlClient, WORD mask)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_controls[controlClient].streamMask = mask;
    // The reply is the configured audio mask, not the stream mask just stored.
    return m_config.audioMask;
}

WORD CSimLiveServer::OnAudioChannel(int controlClient, DWORD channel)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Example: channel 3 stays 3; 16 or kNoAudio becomes -1, which StreamSound skips.
    m_controls[controlClient].audioChannel = (channel == kNoAudio || channel > 15) ? -1 : static_cast<int>(channel);
    // A selection starts the sound over, as the client's player does.
    for (auto& client : m_clients) {
        // Setting the live client's channel to -1 makes StreamSound see a change and reset the
        // coder state and tone position.
        if (client->control == controlClient)
            client->audioChannel = -1;
    }
    return m_config.audioMask;
}

void CSimLiveServer::OnControlClosed(int controlClient)
{
    // Posted so that client descriptors are closed only on the server thread, never between Run
    // building its poll list and handling the results.
    Post([this, controlClient] {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_controls.erase(controlClient);
        // With a reset: closed from this end first, the connection would
        // lie on the port for a minute, and a switch-off then could not
        // hold the port.
        for (auto& client : m_clients) {
            if (client->control == controlClient)
                CloseClient(*client, true);
        }
    });
}

// ------------------------------------------------------------------ script

void CSimLiveServer::SetConfig(const SimLiveConfig& config)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_config = config;
}

void CSimLiveServer::SetStall(bool stall)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stall = stall;
}

void CSimLiveServer::SetRefusing(bool refuse)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_refusing = refuse;
    }
    // A refusal resets the connections it ends: closed from this end they
    // would wait out TIME_WAIT on the port, which a switch-off then could
    // not hold.
    if (refuse)
        Post([this] {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (auto& client : m_clients)
                CloseClient(*client, true);
        });
}

bool CSimLiveServer::Refusing() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_refusing;
}

bool CSimLiveServer::SetPictureLog(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ClosePictureLogLocked();
    if (path.empty())
        return true;
    // Mode "w" empties any earlier file at the path; on a failed open no log is kept and false is
    // returned.
    m_pictureLog = std::fopen(path.c_str(), "w");
    if (!m_pictureLog)
        return false;
    // A 64 KiB buffer; StreamPictures flushes it at most every 250 ms, and Halt flushes it on
    // stopping.
    std::setvbuf(m_pictureLog, nullptr, _IOFBF, 1 << 16);
    m_pictureLogFlushed = Clock::now();
    return true;
}

void CSimLiveServer::ClosePictureLogLocked()
{
    if (m_pictureLog)
        std::fclose(m_pictureLog);
    m_pictureLog = nullptr;
}

SimLiveConfig CSimLiveServer::Config() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_config;
}

void CSimLiveServer::SetSplit(std::vector<std::size_t> cuts, unsigned pauseMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Each cut is the size of the next chunk of every later record; Enqueue pauses pauseMs after
    // every chunk but the last.
    m_split = std::move(cuts);
    m_splitPauseMs = pauseMs;
}

void CSimLiveServer::SendRecord(const std::vector<BYTE>& record, int liveClient)
{
    Post([this, record, liveClient] {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (LiveClient* client = FindClientLocked(liveClient))
            Enqueue(*client, record, true);
    });
}

void CSimLiveServer::SendRaw(const std::vector<BYTE>& bytes, int liveClient)
{
    Post([this, bytes, liveClient] {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (LiveClient* client = FindClientLocked(liveClient))
            Enqueue(*client, bytes, false);
    });
}

void CSimLiveServer::CloseLiveClients()
{
    Post([this] {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& client : m_clients)
            CloseClient(*client);
    });
}

bool CSimLiveServer::Flush(unsigned timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // True once idle: no task waiting, no cycle in progress and every open client's queue empty,
    // or once stopped; only the queues are checked, so bytes in the socket buffer count as sent.
    return m_idle.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] {
        if (m_stop)
            return true;
        if (!m_tasks.empty() || m_busy)
            return false;
        return std::all_of(m_clients.begin(), m_clients.end(), [](const auto& c) { return c->closed || c->out.empty(); });
    });
}

void CSimLiveServer::Post(std::function<void()> task)
{
    // Under the lock: Stop() closes the wake-up descriptor under it too, so
    // a control client's late action never writes to a closed descriptor.
    std::lock_guard<std::mutex> lock(m_mutex);
    // The eventfd adds one to its counter; Run reads it back in a single read however many tasks
    // were posted.
    m_tasks.push_back(std::move(task));
    const std::uint64_t one = 1;
    if (m_wakeFd >= 0)
        (void)!::write(m_wakeFd, &one, sizeof(one));
}

// ------------------------------------------------------------ observations

int CSimLiveServer::LiveClientCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Closed clients stay in m_clients, so they are counted too.
    return static_cast<int>(m_clients.size());
}

int CSimLiveServer::NewestLiveClient() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Ids are positions in m_clients, so the last entry has the highest id.
    return m_clients.empty() ? -1 : m_clients.back()->id;
}

template <typename T, typename Field>
T CSimLiveServer::ClientField(int liveClient, T absent, Field field) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const LiveClient* client = FindClientLocked(liveClient);
    // An unknown id yields absent; the field is read under the lock.
    return client ? field(*client) : absent;
}

template <typename T, typename Field>
T CSimLiveServer::ControlField(int controlClient, T absent, Field field) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_controls.find(controlClient);
    return it == m_controls.end() ? absent : field(it->second);
}

bool CSimLiveServer::LiveClientClosed(int liveClient) const
{
    return ClientField(liveClient, false, [](const LiveClient& c) { return c.closed; });
}

int CSimLiveServer::ControlOf(int liveClient) const
{
    return ClientField(liveClient, -1, [](const LiveClient& c) { return c.control; });
}

WORD CSimLiveServer::PeerPort(int liveClient) const
{
    return ClientField(liveClient, WORD{0}, [](const LiveClient& c) { return c.peerPort; });
}

CSimLiveServer::Counts CSimLiveServer::SentCounts(int liveClient) const
{
    return ClientField(liveClient, Counts(), [](const LiveClient& c) { return c.counts; });
}

WORD CSimLiveServer::AnnouncedPort(int controlClient) const
{
    return ControlField(controlClient, WORD{0}, [](const ControlState& c) { return c.port; });
}

WORD CSimLiveServer::StreamMask(int controlClient) const
{
    return ControlField(controlClient, WORD{0}, [](const ControlState& c) { return c.streamMask; });
}

int CSimLiveServer::AudioChannel(int controlClient) const
{
    return ControlField(controlClient, -1, [](const ControlState& c) { return c.audioChannel; });
}

CSimLiveServer::LiveClient* CSimLiveServer::FindClientLocked(int id)
{
    // The non-const lookup reuses the const one and casts the constness of its result away.
    return const_cast<LiveClient*>(static_cast<const CSimLiveServer*>(this)->FindClientLocked(id));
}

const CSimLiveServer::LiveClient* CSimLiveServer::FindClientLocked(int id) const
{
    if (m_clients.empty())
        return nullptr;
    // A negative id means the newest client; an id past the end yields nullptr.
    if (id < 0)
        return m_clients.back().get();
    return static_cast<std::size_t>(id) < m_clients.size() ? m_clients[static_cast<std::size_t>(id)].get() : nullptr;
}

const CSimLiveServer::ControlState* CSimLiveServer::ControlOfLocked(const LiveClient& client) const
{
    const auto it = m_controls.find(client.control);
    return it == m_controls.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------- server thread

void CSimLiveServer::Run()
{
    // All three schedule points start now, so the first picture, sound block and text go out in
    // the first streaming cycle.
    auto nextPicture = Clock::now();
    auto nextSound = nextPicture;
    auto nextText = nextPicture;
    int textSeconds = 0;
    for (;;) {
        SimLiveConfig config;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop)
                break;
            config = m_config;
            // A stalled DVR streams nothing, as if it had stopped.
            if (m_stall)
                config.autoStream = false;
            // m_busy marks a cycle in progress so Flush cannot report idle while records are being
            // made.
            m_busy = true;
        }
        // Example: 25 pictures per second gives a 40000 µs interval; rates outside 1 to 30 are
        // clamped first.
        const int framesPerSecond = std::clamp(config.framesPerSecond, 1, 30);
        const auto pictureInterval = std::chrono::microseconds(1000000 / framesPerSecond);
        const bool ima = m_deviceConfig().audioCoding == 3;
        const int soundSamples = ima ? 1024 : 2048;  // one player block of PCM
        // samples / 8 ms: 1024 samples give 128 ms and 2048 give 256 ms, so either way the tone
        // runs at 8000 samples per second.
        const auto soundInterval = std::chrono::milliseconds(soundSamples / 8);
        auto now = Clock::now();
        if (config.autoStream) {
            if (now >= nextPicture) {
                StreamPictures(config);
                // Advancing from the last due time, not from now, keeps the average rate even when
                // a cycle runs late.
                nextPicture += pictureInterval;
                // Behind by more than a picture: start the rhythm again.
                if (nextPicture + pictureInterval < now)
                    nextPicture = now + pictureInterval;
            }
            if (now >= nextSound) {
                StreamSound(config, soundSamples);
                nextSound += soundInterval;
                if (nextSound + soundInterval < now)
                    nextSound = now + soundInterval;
            }
            // A new text period starts now.
            if (config.textSeconds != textSeconds)
                nextText = now;
            textSeconds = config.textSeconds;
            if (config.textSeconds > 0 && now >= nextText) {
                StreamTexts(config);
                nextText = now + std::chrono::seconds(config.textSeconds);
            }
        } else {
            // While not streaming the schedules follow the clock, so streaming resumes without a
            // burst of missed pictures.
            nextPicture = nextSound = nextText = now;
        }
        // Tasks run before the poll list is built, so a client a task closes is left out of this
        // cycle's poll.
        RunTasks();

        std::vector<pollfd> fds;
        std::vector<LiveClient*> polled;
        now = Clock::now();
        // poll sleeps at most 200 ms, so config changes and m_stop are seen even without a
        // wake-up.
        auto wakeAt = now + std::chrono::milliseconds(200);
        if (config.autoStream)
            wakeAt = std::min({wakeAt, nextPicture, nextSound});
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_busy = false;
            // Entries 0 and 1 are the wake-up and listening descriptors; client n of polled sits
            // at n + 2.
            fds.push_back({m_wakeFd, POLLIN, 0});
            fds.push_back({m_listenFd, POLLIN, 0});
            for (auto& client : m_clients) {
                if (client->closed)
                    continue;
                short events = POLLIN;
                if (!client->out.empty()) {
                    // A client waiting out a split pause is not polled for writing; the pause's
                    // end shortens the sleep instead.
                    if (now >= client->notBefore)
                        events |= POLLOUT;
                    else
                        wakeAt = std::min(wakeAt, client->notBefore);
                }
                fds.push_back({client->fd, events, 0});
                polled.push_back(client.get());
            }
        }
        m_idle.notify_all();
        const auto waitMs = std::chrono::duration_cast<std::chrono::milliseconds>(wakeAt - now).count();
        // A poll error other than EINTR ends the thread.
        if (::poll(fds.data(), fds.size(), static_cast<int>(std::clamp<long long>(waitMs, 0, 200))) < 0 && errno != EINTR)
            break;
        if (fds[0].revents & POLLIN) {
            std::uint64_t count;
            (void)!::read(m_wakeFd, &count, sizeof(count));
        }
        // The lock is held across accept, reads and writes; clients are closed but never removed,
        // so the pointers in polled stay valid.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (fds[1].revents & POLLIN)
            AcceptClient();
        now = Clock::now();
        for (std::size_t n = 0; n < polled.size(); ++n) {
            if (fds[n + 2].revents & (POLLIN | POLLHUP | POLLERR))
                ReadClient(*polled[n]);
            if (fds[n + 2].revents & POLLOUT)
                WriteClient(*polled[n], now);
        }
    }
    m_idle.notify_all();
}

void CSimLiveServer::RunTasks()
{
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Once m_stop is set, tasks still queued are left unrun.
            if (m_tasks.empty() || m_stop)
                return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        // Each task runs without the lock and takes it itself.
        task();
    }
}

void CSimLiveServer::AcceptClient()
{
    sockaddr_in peer{};
    socklen_t length = sizeof(peer);
    const int fd = ::accept4(m_listenFd, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0)
        return;
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    auto client = std::make_unique<LiveClient>();
    // The id is the client's index in m_clients, which FindClientLocked relies on.
    client->id = static_cast<int>(m_clients.size());
    client->fd = fd;
    client->peerPort = ntohs(peer.sin_port);
    // The client connects from the port it announced on its control
    // connection; a connection from anywhere else is not served.
    for (const auto& [control, state] : m_controls) {
        if (state.port == client->peerPort)
            client->control = control;
    }
    m_clients.push_back(std::move(client));
    // Unmatched, refused or closeOnAccept clients stay in the list as closed, so ids remain
    // positions.
    if (m_clients.back()->control < 0 || m_config.closeOnAccept || m_refusing)
        CloseClient(*m_clients.back(), true);
}

void CSimLiveServer::ReadClient(LiveClient& client)
{
    // A client has nothing to say on this connection: what it sends is
    // dropped; its end closes the connection.
    BYTE scratch[4096];
    const ssize_t n = ::recv(client.fd, scratch, sizeof(scratch), MSG_DONTWAIT);
    // EAGAIN and EINTR leave the client open; 0 (an orderly close) or any other error closes it.
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
        CloseClient(client);
}

void CSimLiveServer::WriteClient(LiveClient& client, Clock::time_point now)
{
    while (!client.closed && !client.out.empty() && now >= client.notBefore) {
        Chunk& chunk = client.out.front();
        // Each send starts at the chunk's offset, so a partly sent chunk resumes where it stopped.
        const ssize_t n = ::send(client.fd, chunk.bytes.data() + chunk.offset, chunk.bytes.size() - chunk.offset, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno != EAGAIN && errno != EINTR)
                CloseClient(client);
            return;
        }
        chunk.offset += static_cast<std::size_t>(n);
        // queued falls with each byte sent, freeing room under queueLimit for new records.
        client.queued -= static_cast<std::size_t>(n);
        if (chunk.offset < chunk.bytes.size())
            return;  // the socket is full
        const unsigned pause = chunk.pauseAfterMs;
        client.out.pop_front();
        if (pause) {
            // The pause starts once the whole chunk is in the socket; until notBefore, Run does
            // not poll the client for writing.
            client.notBefore = Clock::now() + std::chrono::milliseconds(pause);
            return;
        }
    }
}

void CSimLiveServer::CloseClient(LiveClient& client, bool reset)
{
    if (client.fd >= 0) {
        if (reset)
            SimPortHold::ResetOnClose(client.fd);
        ::close(client.fd);
    }
    client.fd = -1;
    client.closed = true;
    // Unsent bytes are discarded, and closed stays set, so Enqueue refuses anything further.
    client.out.clear();
    client.queued = 0;
}

bool CSimLiveServer::Enqueue(LiveClient& client, const std::vector<BYTE>& bytes, bool isRecord)
{
    if (client.closed || bytes.empty())
        return false;
    // A record that would take the unsent total past queueLimit is dropped whole and counted,
    // never cut.
    if (client.queued + bytes.size() > m_config.queueLimit) {
        ++client.counts.dropped;
        return false;
    }
    Counts& counts = client.counts;
    counts.bytes += bytes.size();
    // Raw bytes and records shorter than a frame header count as other; in a record, byte 0's low
    // four bits give the channel and byte 1 holds the type flags.
    if (!isRecord || bytes.size() < FrameHeader::kSize) {
        ++counts.other;
    } else {
        const BYTE type = bytes[1];
        if (!(type & FRAME_TYPE_NOT_VIDEO)) {
            ++counts.video;
            ++counts.videoPerChannel[bytes[0] & 15];
        } else if (type & FRAME_TYPE_TEXT) {
            ++counts.text;
        } else {
            ++counts.audio;
        }
    }
    client.queued += bytes.size();
    std::size_t offset = 0;
    std::size_t part = 0;
    // Example: cuts {10, 20} and a 50-byte record give chunks of 10, 20 and 20 bytes with a pause
    // after the first two; a cut not smaller than the rest leaves the rest whole.
    while (offset < bytes.size()) {
        std::size_t size = bytes.size() - offset;
        if (part < m_split.size() && m_split[part] < size)
            size = m_split[part];
        ++part;
        Chunk chunk;
        chunk.bytes.assign(bytes.begin() + static_cast<std::ptrdiff_t>(offset), bytes.begin() + static_cast<std::ptrdiff_t>(offset + size));
        offset += size;
        chunk.pauseAfterMs = offset < bytes.size() ? m_splitPauseMs : 0;
        client.out.push_back(std::move(chunk));
    }
    return true;
}

void CSimLiveServer::StreamPictures(const SimLiveConfig& config)
{
    WORD wanted = 0;
    WORD needKey = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // wanted is the union of the open clients' masks and needKey the channels some client
        // still lacks a key picture on, so one encode per channel serves every client.
        for (const auto& client : m_clients) {
            const ControlState* control = client->closed ? nullptr : ControlOfLocked(*client);
            if (!control)
                continue;
            wanted |= control->streamMask;
            needKey |= control->streamMask & ~client->keyed;
        }
    }
    if (!wanted)
        return;
    // The moment the pictures are taken: their clock, their header's time
    // and the picture log's time.
    timespec taken{};
    clock_gettime(CLOCK_REALTIME, &taken);
    const long long takenUs = static_cast<long long>(taken.tv_sec) * 1000000 + taken.tv_nsec / 1000;
    const SimRecordTime time = SimRecordTime::FromLocal(taken.tv_sec);
    const std::string clock = ClockText(taken, config.framesPerSecond);
    std::vector<BYTE> records[16];
    bool keys[16] = {};
    for (int channel = 0; channel < 16; ++channel) {
        if (!(wanted & (1u << channel)))
            continue;
        auto& encoder = m_encoders[channel];
        // An encoder is rebuilt when the format or clamped rate changes; a change of keyInterval
        // alone keeps the old one.
        if (!encoder || encoder->Format() != config.format || encoder->FramesPerSecond() != std::clamp(config.framesPerSecond, 1, 30))
            encoder = std::make_unique<CSimVideoEncoder>(channel, config.format, config.framesPerSecond, config.keyInterval);
        std::vector<BYTE> stream;
        // A channel whose encoder yields nothing this time gets no record and is skipped for every
        // client.
        if (!encoder->EncodeNext((needKey & (1u << channel)) != 0, clock.c_str(), &stream, &keys[channel]))
            continue;
        records[channel] = MakeVideoRecord(static_cast<BYTE>(channel), keys[channel], stream, config.format, config.paddingWords, time);
    }
    timespec coded{};
    // codedUs, taken after every channel is encoded, goes into the picture log beside takenUs, so
    // the log shows the encoding time.
    clock_gettime(CLOCK_REALTIME, &coded);
    const long long codedUs = static_cast<long long>(coded.tv_sec) * 1000000 + coded.tv_nsec / 1000;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& client : m_clients) {
        const ControlState* control = client->closed ? nullptr : ControlOfLocked(*client);
        if (!control)
            continue;
        // A camera asked for again starts over with a key picture.
        client->keyed &= control->streamMask;
        for (int channel = 0; channel < 16; ++channel) {
            if (!(control->streamMask & (1u << channel)) || records[channel].empty())
                continue;
            // A client is marked keyed only for channels it is sent, so a camera dropped from its
            // mask needs a new key picture when asked for again.
            if (keys[channel])
                client->keyed |= static_cast<WORD>(1u << channel);
            // Only records actually queued are logged: client id, channel, the client's running
            // picture number on that channel, then both times in microseconds.
            if (Enqueue(*client, records[channel], true) && m_pictureLog)
                std::fprintf(m_pictureLog, "%d %d %llu %lld %lld\n", client->id, channel,
                             static_cast<unsigned long long>(client->pictureNumbers[channel]++), takenUs, codedUs);
        }
    }
    if (m_pictureLog && Clock::now() - m_pictureLogFlushed >= std::chrono::milliseconds(250)) {
        std::fflush(m_pictureLog);
        m_pictureLogFlushed = Clock::now();
    }
}

void CSimLiveServer::StreamSound(const SimLiveConfig& config, int samples)
{
    const DvrSimConfig device = m_deviceConfig();
    const bool ima = device.audioCoding == 3;
    const bool oldModel = device.modelCode < 8;
    const SimRecordTime time = SimRecordTime::Now();
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& client : m_clients) {
        const ControlState* control = client->closed ? nullptr : ControlOfLocked(*client);
        // Sound goes only to clients whose control chose a channel that audioMask allows.
        if (!control || control->audioChannel < 0 || !(config.audioMask & (1u << control->audioChannel)))
            continue;
        if (client->audioChannel != control->audioChannel) {
            client->audioChannel = control->audioChannel;
            // A new channel starts the coder state and the tone position over.
            client->audioState = ima ? ImaAdpcmStartState() : OwnAdpcmPrimedState();
            client->audioSample = 0;
        }
        // audioSample carries the tone's position across blocks, so consecutive blocks continue
        // the same tone.
        const std::vector<std::int16_t> pcm = SimToneSamples(client->audioChannel, client->audioSample, samples);
        client->audioSample += static_cast<std::uint64_t>(samples);
        const std::vector<BYTE> adpcm = ima ? ImaAdpcmEncode(client->audioState, pcm, oldModel) : OwnAdpcmEncode(client->audioState, pcm);
        Enqueue(*client, MakeAudioRecord(static_cast<BYTE>(client->audioChannel), adpcm, time), true);
    }
}

void CSimLiveServer::StreamTexts(const SimLiveConfig& config)
{
    const DvrSimConfig device = m_deviceConfig();
    const SimRecordTime time = SimRecordTime::Now();
    char text[64];
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& client : m_clients) {
        const ControlState* control = client->closed ? nullptr : ControlOfLocked(*client);
        if (!control || !control->streamMask)
            continue;
        // First one text for the whole DVR (channel -1) with its name and time, then one per
        // camera in the client's mask with its current title.
        std::snprintf(text, sizeof(text), "%s %02d:%02d:%02d", device.name.c_str(), time.hour, time.minute, time.second);
        Enqueue(*client, MakeTextRecord(-1, text, config.textDisplayUnits, time), true);
        for (int channel = 0; channel < 16; ++channel) {
            if (!(control->streamMask & (1u << channel)))
                continue;
            // The camera's title as the DVR holds it now.
            const std::string title = device.Title(channel);
            std::snprintf(text, sizeof(text), "%s\nTEXT %02d:%02d:%02d", title.c_str(), time.hour, time.minute, time.second);
            Enqueue(*client, MakeTextRecord(channel, text, config.textDisplayUnits, time), true);
        }
    }
}
