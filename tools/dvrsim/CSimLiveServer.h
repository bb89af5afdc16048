// The live data side of the DVR simulator. It listens on the control port
// + 1; a client that announced its local port with 0x0C01 connects from
// that port and is matched to its control connection, whose stream mask
// (0x0601) and audio channel (0x0F01) decide what it is sent: per camera an
// MPEG-4 picture stream of the moving test picture at the chosen rate, now
// and then a text record, and the DVR's ADPCM sound of the selected camera.
// Tests can also stop the automatic stream and send records of their own,
// cut at chosen byte counts, corrupt, oversize or truncated.
//
// It runs on a thread of its own (plain sockets and poll). Actions are
// queued to that thread in order; observations read a snapshot.
#pragma once

#include "DvrSimConfig.h"
#include "SimAdpcm.h"

#include "platform/WinTypes.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CSimVideoEncoder;

struct SimLiveConfig {
    BYTE format = 18;              // picture format code (18: 352 x 240)
    int framesPerSecond = 30;      // 1-30 pictures a second per camera
    int keyInterval = 30;          // pictures from one key picture to the next
    WORD audioMask = 0x000F;       // cameras with sound (the answer to 0x0601 and 0x0F01)
    bool autoStream = true;        // send pictures, sound and texts unasked
    int textSeconds = 10;          // a text record per streamed camera this often; 0: none
    BYTE textDisplayUnits = 1;     // how long a text shows, in 15-second units
    int paddingWords = 1;          // zero words behind each picture
    std::size_t queueLimit = 8u << 20;  // bytes waiting per client before records are dropped
    bool closeOnAccept = false;    // every live connection is closed as soon as it is accepted
};

class CSimLiveServer {
public:
    struct Counts {
        std::uint64_t video = 0;
        std::uint64_t audio = 0;
        std::uint64_t text = 0;
        std::uint64_t other = 0;    // raw bytes and records that are none of these
        std::uint64_t bytes = 0;
        std::uint64_t dropped = 0;  // records not queued: the client was too far behind
        std::uint64_t videoPerChannel[16] = {};
    };

    // deviceConfig gives the DVR's model and audio coding when sound starts.
    explicit CSimLiveServer(std::function<DvrSimConfig()> deviceConfig);
    ~CSimLiveServer();
    CSimLiveServer(const CSimLiveServer&) = delete;
    CSimLiveServer& operator=(const CSimLiveServer&) = delete;

    // Listens on 127.0.0.1:port. False when the port cannot be bound.
    // A fresh port (the neighbour of a port of the system's choice) is not
    // taken where a closed connection of another server still waits out
    // its last minute: that connection would keep the port from being held
    // when this server is switched off. The same port again (a server
    // switched on after its hold) may share it with such connections.
    bool Listen(WORD port, bool fresh = false);
    void Stop();
    // Stops as a DVR that is switched off: its connections end with a
    // reset, and the port is kept (SimPortHold.h) until Listen or Stop, so
    // connections to it are refused. False (and said on stderr) when the
    // port cannot be kept.
    [[nodiscard]] bool StopHoldingPort();
    WORD Port() const { return m_port; }

    // ---- from the control side (any thread)
    void OnLivePort(int controlClient, WORD port);
    // Both return the audio mask the DVR answers with.
    WORD OnStreamMask(int controlClient, WORD mask);
    WORD OnAudioChannel(int controlClient, DWORD channel);
    // The control connection ended: its live connection is closed too,
    // with a reset (nothing of it stays on the port).
    void OnControlClosed(int controlClient);

    // ---- script
    void SetConfig(const SimLiveConfig& config);
    SimLiveConfig Config() const;
    // While stalled no picture, sound or text is sent (what is queued still
    // goes out); nothing is closed.
    void SetStall(bool stall);
    // While refusing, the DVR gives no live video: a port announcement is
    // answered "not authorized" (CDvrSimulator), the live connections open
    // when the refusal starts are closed and a connection that still
    // arrives is closed at once. False ends the refusal.
    void SetRefusing(bool refuse);
    bool Refusing() const;
    // Every record queued from now on is cut at these byte counts, with a
    // pause between the parts; an empty list sends records whole.
    void SetSplit(std::vector<std::size_t> cuts, unsigned pauseMs = 30);
    // Queues bytes to a live client (-1 = the newest), in order with the
    // stream. A record is counted by its type byte; raw bytes as other.
    void SendRecord(const std::vector<BYTE>& record, int liveClient = -1);
    void SendRaw(const std::vector<BYTE>& bytes, int liveClient = -1);
    void CloseLiveClients();
    // Blocks until queued actions are done and every byte is written (at
    // most timeoutMs).
    bool Flush(unsigned timeoutMs = 5000);

    // ---- observations
    int LiveClientCount() const;  // live connections accepted so far
    int NewestLiveClient() const;
    bool LiveClientClosed(int liveClient = -1) const;
    // The control connection a live client belongs to (-1: none).
    int ControlOf(int liveClient = -1) const;
    WORD PeerPort(int liveClient = -1) const;
    WORD AnnouncedPort(int controlClient) const;
    WORD StreamMask(int controlClient) const;
    int AudioChannel(int controlClient) const;
    Counts SentCounts(int liveClient = -1) const;

    // ---- picture log, for delay measurements (off unless opened)
    // From now on, every video picture queued on a live connection writes
    // one line "CONNECTION CHANNEL NUMBER TAKEN QUEUED": the live client's
    // number (0, 1, ...), the camera (0-15), the picture's number among
    // those of that camera on that connection (0, 1, ...), the
    // CLOCK_REALTIME time in microseconds at which the picture was taken,
    // before coding (the clock it shows and its header's second come from
    // the same moment), and the time the pictures of that moment were all
    // coded and queued. Writes are buffered and flushed about four times a
    // second and when the server stops. False when the file cannot be
    // created; an empty path closes the log.
    bool SetPictureLog(const std::string& path);

private:
    using Clock = std::chrono::steady_clock;

    struct Chunk {
        std::vector<BYTE> bytes;
        std::size_t offset = 0;
        unsigned pauseAfterMs = 0;
    };
    struct LiveClient {
        int id = 0;
        int fd = -1;
        int control = -1;
        WORD peerPort = 0;
        bool closed = false;
        std::deque<Chunk> out;
        std::size_t queued = 0;
        Clock::time_point notBefore{};
        Counts counts;
        WORD keyed = 0;  // cameras that had a key picture since they were asked for
        std::uint64_t pictureNumbers[16] = {};  // pictures queued per camera, for the picture log
        int audioChannel = -1;
        SimAdpcmState audioState;
        std::uint64_t audioSample = 0;
    };
    struct ControlState {
        WORD port = 0;
        WORD streamMask = 0;
        int audioChannel = -1;
    };

    // Stops serving; reset: the connections end with a reset.
    void Halt(bool reset);
    void Run();
    void Post(std::function<void()> task);
    void RunTasks();
    void AcceptClient();
    void ReadClient(LiveClient& client);
    void WriteClient(LiveClient& client, Clock::time_point now);
    // reset: the close sends a reset and leaves nothing on the port.
    void CloseClient(LiveClient& client, bool reset = false);
    void StreamPictures(const SimLiveConfig& config);
    void StreamSound(const SimLiveConfig& config, int samples);
    void StreamTexts(const SimLiveConfig& config);
    // Queues a record or raw bytes (m_mutex held); false when nothing was
    // queued (closed, empty or the client too far behind).
    bool Enqueue(LiveClient& client, const std::vector<BYTE>& bytes, bool isRecord);
    void ClosePictureLogLocked();
    // A value read from a client or a control connection under the lock;
    // absent when there is none.
    template <typename T, typename Field>
    T ClientField(int liveClient, T absent, Field field) const;
    template <typename T, typename Field>
    T ControlField(int controlClient, T absent, Field field) const;
    LiveClient* FindClientLocked(int id);
    const LiveClient* FindClientLocked(int id) const;
    const ControlState* ControlOfLocked(const LiveClient& client) const;

    std::function<DvrSimConfig()> m_deviceConfig;
    WORD m_port = 0;
    int m_listenFd = -1;
    int m_holdFd = -1;  // the port kept while stopped
    int m_wakeFd = -1;
    std::thread m_thread;
    std::unique_ptr<CSimVideoEncoder> m_encoders[16];

    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    bool m_stop = false;
    bool m_busy = false;
    std::deque<std::function<void()>> m_tasks;
    std::vector<std::unique_ptr<LiveClient>> m_clients;
    std::map<int, ControlState> m_controls;
    SimLiveConfig m_config;
    bool m_stall = false;
    bool m_refusing = false;
    std::vector<std::size_t> m_split;
    unsigned m_splitPauseMs = 30;
    std::FILE* m_pictureLog = nullptr;
    Clock::time_point m_pictureLogFlushed{};
};
