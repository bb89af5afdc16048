/*
 * Plays raw PCM streams in fixed slots through Qt Multimedia. Write fills each stream's AudioRing
 * on the caller's thread. A QAudioSink on one shared audio thread drains the ring through
 * RingDevice; when no device takes the format, a wall clock drains it at the playback rate, so
 * queued bytes still fall. The ring's mutex guards its fields except sinkHeld. Sink objects live
 * in SinkSide and are touched only by jobs posted to the audio thread. Volume is kept in
 * hundredths of a decibel and turned into a linear gain.
 */
#include "platform/CDirectSoundOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QIODevice>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

Q_LOGGING_CATEGORY(lcAudioOutput, "kuv.audio")

namespace {

using Clock = std::chrono::steady_clock;

// How far ahead of the loudspeaker a sink may hold sound of its own.
constexpr int kSinkBufferMs = 200;

// The bytes of one stream: the writer (the audio player) adds at the back,
// the sink (or, without a device, the clock) takes from the front.
struct AudioRing {
    // Pending until Play decides: Device once a sink exists, Clock when there is no audio thread
    // or no suitable device.
    enum class Mode { Pending, Device, Clock };

    std::mutex mutex;
    std::vector<BYTE> data;
    std::size_t head = 0;  // next byte to play
    // The queued bytes run from head for fill bytes, wrapping past the end of data; fill never
    // exceeds data.size().
    std::size_t fill = 0;
    // Replaced by CreateStream with the stream's real rate and frame size.
    int bytesPerSecond = 16000;
    int frameBytes = 2;
    bool playing = false;
    Mode mode = Mode::Pending;
    // Clock mode: when the drain last started and how much it took since.
    Clock::time_point clockStart;
    // Bytes counted as played since clockStart.
    std::uint64_t clockTaken = 0;
    // Device mode: bytes handed to the sink and not yet played by it.
    std::atomic<std::uint64_t> sinkHeld{0};

    // Removes up to bytes from the front, copying them into out in two parts when they wrap; a
    // null out just discards them. Example: size 10, head 8, fill 5, bytes 4 copies 8..9 and then
    // 0..1, leaving head 2 and fill 1.
    std::size_t Take(BYTE* out, std::size_t bytes)
    {
        const std::size_t n = std::min(bytes, fill);
        const std::size_t first = std::min(n, data.size() - head);
        if (out) {
            std::memcpy(out, data.data() + head, first);
            std::memcpy(out + first, data.data(), n - first);
        }
        head = (head + n) % data.size();
        fill -= n;
        return n;
    }

    // Clock mode: plays what the time since the last start allows; an
    // empty ring stops the count, as a device plays nothing then.
    void DrainByClockLocked()
    {
        if (mode != Mode::Clock || !playing)
            return;
        const auto now = Clock::now();
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(now - clockStart).count();
        // Bytes due since clockStart, rounded down to whole frames. At 16-bit stereo 44100 Hz
        // (176400 bytes/s), 10 ms gives 1764 bytes, already a multiple of 4.
        std::uint64_t due = static_cast<std::uint64_t>(us) * static_cast<std::uint64_t>(bytesPerSecond) / 1000000u;
        due -= due % static_cast<std::uint64_t>(frameBytes);
        if (due <= clockTaken)
            return;
        const std::uint64_t want = due - clockTaken;
        const std::size_t taken = Take(nullptr, static_cast<std::size_t>(std::min<std::uint64_t>(want, fill)));
        // The ring ran dry, so the clock restarts from now and the time spent empty is not charged
        // against data written later.
        if (taken < want) {
            clockStart = now;
            clockTaken = 0;
        } else {
            clockTaken += taken;
        }
    }

    void StartClockLocked()
    {
        clockStart = Clock::now();
        clockTaken = 0;
    }
};

// What a sink pulls from: the ring, padded with silence when it runs dry,
// so the sink plays on without gaps in its own state.
class RingDevice : public QIODevice {
public:
    explicit RingDevice(std::shared_ptr<AudioRing> ring) : m_ring(std::move(ring)) {}

    void SetSink(QAudioSink* sink) { m_sink = sink; }
    // A sink counts what it played from its start.
    void Restart() { m_handed = 0; }
    bool isSequential() const override { return true; }
    // Reports a second of sound more than is buffered, so the sink always sees data ready;
    // readData pads the shortfall with silence.
    qint64 bytesAvailable() const override { return QIODevice::bytesAvailable() + m_ring->bytesPerSecond; }

protected:
    // Always returns maxlen: ring bytes while playing, zeros for the rest. What was handed over
    // minus what the sink reports processed (converted to bytes) is the sound still inside the
    // sink, published as sinkHeld for QueuedBytes.
    qint64 readData(char* out, qint64 maxlen) override
    {
        if (maxlen <= 0)
            return 0;
        std::size_t taken;
        {
            std::lock_guard<std::mutex> lock(m_ring->mutex);
            taken = m_ring->playing ? m_ring->Take(reinterpret_cast<BYTE*>(out), static_cast<std::size_t>(maxlen)) : 0;
        }
        std::memset(out + taken, 0, static_cast<std::size_t>(maxlen) - taken);
        m_handed += static_cast<std::uint64_t>(maxlen);
        if (m_sink) {
            const std::uint64_t played = static_cast<std::uint64_t>(m_sink->processedUSecs()) *
                                         static_cast<std::uint64_t>(m_ring->bytesPerSecond) / 1000000u;
            m_ring->sinkHeld = m_handed > played ? m_handed - played : 0;
        }
        return maxlen;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::shared_ptr<AudioRing> m_ring;
    QAudioSink* m_sink = nullptr;
    std::uint64_t m_handed = 0;
};

// The process's audio thread: every sink lives and is driven there.
class AudioThread {
public:
    // Made on first use. Without a QCoreApplication no thread starts, and callers get null and
    // either fall back to clock mode or skip the job.
    static AudioThread* Instance()
    {
        static AudioThread thread;
        return thread.m_thread ? &thread : nullptr;
    }

    // Runs the job on the audio thread, without waiting for it.
    template <typename Job>
    void Post(Job job)
    {
        // Jobs queued to the context object run in posting order on the audio thread.
        QMetaObject::invokeMethod(m_context, std::move(job), Qt::QueuedConnection);
    }

    ~AudioThread() { Finish(); }

private:
    AudioThread()
    {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        m_thread = new QThread;
        m_thread->setObjectName(QStringLiteral("kuv-audio"));
        m_context = new QObject;
        m_context->moveToThread(m_thread);
        // The context object is deleted on the audio thread as its loop ends.
        QObject::connect(m_thread, &QThread::finished, m_context, &QObject::deleteLater);
        m_thread->start();
        // The thread ends with the application, before Qt's own parts go.
        QObject::connect(app, &QObject::destroyed, [this] { Finish(); });
    }

    // Called by both the application's destroyed signal and the static destructor; only the first
    // call does the work.
    void Finish()
    {
        if (!m_thread)
            return;
        m_thread->quit();
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }

    QThread* m_thread = nullptr;
    QObject* m_context = nullptr;
};

// The audio thread's side of a stream: the sink and its device. Touched
// only on the audio thread.
struct SinkSide {
    QAudioSink* sink = nullptr;
    RingDevice* device = nullptr;

    // The sink is stopped before either object is deleted, since it reads from device.
    ~SinkSide()
    {
        if (sink)
            sink->stop();
        delete sink;
        delete device;
    }
};

}  // namespace

// Owned by its slot. The ring is shared with the sink's device and queued jobs, so it lives as
// long as any of them holds it.
struct CDirectSoundOutput::Stream {
    std::shared_ptr<AudioRing> ring = std::make_shared<AudioRing>();
    std::shared_ptr<SinkSide> side = std::make_shared<SinkSide>();
    QAudioFormat format;
    LONG volume = kVolumeFull;

    // Moving side into the job means the SinkSide is destroyed on the audio thread when the job
    // runs. Without an audio thread no sink was ever made, and side goes with the Stream.
    ~Stream()
    {
        // The sink goes on its own thread.
        if (AudioThread* thread = AudioThread::Instance())
            thread->Post([side = std::move(side)]() mutable { side.reset(); });
    }
};

CDirectSoundOutput::CDirectSoundOutput() = default;

CDirectSoundOutput::~CDirectSoundOutput() = default;

// The volume is in hundredths of a decibel: -2000 gives 10^-1 = 0.1, and -600 gives about 0.5.
// Values at or past the ends give 0 and 1.
double CDirectSoundOutput::GainFromVolume(LONG volume)
{
    if (volume <= kVolumeSilent)
        return 0.0;
    if (volume >= kVolumeFull)
        return 1.0;
    return std::pow(10.0, static_cast<double>(volume) / 2000.0);
}

// CreateStream fails until this has been called.
bool CDirectSoundOutput::Create(bool)
{
    // The primary buffer has no counterpart: the sound server mixes.
    m_created = true;
    return true;
}

CDirectSoundOutput::Stream* CDirectSoundOutput::StreamAt(int slot) const
{
    return slot >= 0 && slot < kStreams ? m_streams[static_cast<std::size_t>(slot)].get() : nullptr;
}

// Accepts only 8-bit unsigned or 16-bit signed samples, mono or stereo, and returns the first free
// slot or -1. The ring holds at least one second of sound; for example, 22050 Hz 16-bit mono with
// size 8192 gets 44100 bytes.
int CDirectSoundOutput::CreateStream(int rate, int channels, int bits, DWORD size)
{
    if (!m_created || rate <= 0 || channels < 1 || channels > 2 || (bits != 8 && bits != 16))
        return -1;
    const auto free = std::find(m_streams.begin(), m_streams.end(), nullptr);
    if (free == m_streams.end())
        return -1;
    auto stream = std::make_unique<Stream>();
    AudioRing& ring = *stream->ring;
    ring.frameBytes = channels * bits / 8;
    ring.bytesPerSecond = rate * ring.frameBytes;
    ring.data.resize(std::max<std::size_t>(size, static_cast<std::size_t>(ring.bytesPerSecond)));
    stream->format.setSampleRate(rate);
    stream->format.setChannelCount(channels);
    stream->format.setSampleFormat(bits == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    *free = std::move(stream);
    return static_cast<int>(free - m_streams.begin());
}

// Drains by the clock first, so clock-mode playback frees room before the write. Copies only what
// fits, in up to two parts, and returns that count, which is 0 when the ring is full.
DWORD CDirectSoundOutput::Write(int slot, const BYTE* data, DWORD bytes)
{
    Stream* stream = StreamAt(slot);
    if (!stream || !data)
        return 0;
    AudioRing& ring = *stream->ring;
    std::lock_guard<std::mutex> lock(ring.mutex);
    ring.DrainByClockLocked();
    const std::size_t n = std::min<std::size_t>(bytes, ring.data.size() - ring.fill);
    const std::size_t tail = (ring.head + ring.fill) % ring.data.size();
    const std::size_t first = std::min(n, ring.data.size() - tail);
    std::memcpy(ring.data.data() + tail, data, first);
    std::memcpy(ring.data.data(), data + first, n - first);
    ring.fill += n;
    return static_cast<DWORD>(n);
}

// In device mode the bytes still inside the sink count as queued, so the total falls only as the
// sink plays them.
DWORD CDirectSoundOutput::QueuedBytes(int slot)
{
    Stream* stream = StreamAt(slot);
    if (!stream)
        return 0;
    AudioRing& ring = *stream->ring;
    std::lock_guard<std::mutex> lock(ring.mutex);
    ring.DrainByClockLocked();
    const std::uint64_t held = ring.mode == AudioRing::Mode::Device && ring.playing ? ring.sinkHeld.load() : 0;
    return static_cast<DWORD>(ring.fill + held);
}

// A second Play while playing returns at once. The clock start is set before the mode is known, so
// a stream that becomes clock-driven counts from this call.
bool CDirectSoundOutput::Play(int slot, bool)
{
    Stream* stream = StreamAt(slot);
    if (!stream)
        return false;
    std::shared_ptr<AudioRing> ring = stream->ring;
    {
        std::lock_guard<std::mutex> lock(ring->mutex);
        if (ring->playing)
            return true;
        ring->playing = true;
        ring->StartClockLocked();
    }
    AudioThread* thread = AudioThread::Instance();
    if (!thread) {
        std::lock_guard<std::mutex> lock(ring->mutex);
        ring->mode = AudioRing::Mode::Clock;
        return true;
    }
    // On first use the job creates the sink; when no default device takes the format it switches
    // to clock mode instead, and the told flag logs that only once per process.
    thread->Post([ring, side = stream->side, format = stream->format, gain = GainFromVolume(stream->volume)] {
        if (!side->sink) {
            const QAudioDevice device = QMediaDevices::defaultAudioOutput();
            if (device.isNull() || !device.isFormatSupported(format)) {
                std::lock_guard<std::mutex> lock(ring->mutex);
                if (ring->mode != AudioRing::Mode::Clock) {
                    static std::atomic<bool> told{false};
                    if (!told.exchange(true))
                        qCInfo(lcAudioOutput) << "no audio output device: sound is not played";
                    ring->mode = AudioRing::Mode::Clock;
                    ring->StartClockLocked();
                }
                return;
            }
            side->sink = new QAudioSink(device, format);
            side->sink->setBufferSize(format.bytesForDuration(kSinkBufferMs * 1000));
            side->device = new RingDevice(ring);
            side->device->SetSink(side->sink);
            side->device->open(QIODevice::ReadOnly);
            std::lock_guard<std::mutex> lock(ring->mutex);
            ring->mode = AudioRing::Mode::Device;
        }
        {
            std::lock_guard<std::mutex> lock(ring->mutex);
            // A Stop between Play and this job leaves playing false, so the sink is not started.
            if (!ring->playing)
                return;
        }
        side->sink->setVolume(gain);
        // A sink stopped by Stop is started again here, and its device's count is reset to match
        // the new run's processedUSecs.
        if (side->sink->state() == QAudio::StoppedState) {
            side->device->Restart();
            side->sink->start(side->device);
        }
    });
    return true;
}

// Everything queued is dropped at once, while the sink itself is stopped later on its own thread.
void CDirectSoundOutput::Stop(int slot)
{
    Stream* stream = StreamAt(slot);
    if (!stream)
        return;
    {
        std::lock_guard<std::mutex> lock(stream->ring->mutex);
        stream->ring->playing = false;
        stream->ring->head = 0;
        stream->ring->fill = 0;
        stream->ring->sinkHeld = 0;
    }
    if (AudioThread* thread = AudioThread::Instance()) {
        thread->Post([side = stream->side] {
            if (side->sink)
                side->sink->stop();
        });
    }
}

// Frees the slot for CreateStream; the Stream's destructor hands the sink to the audio thread.
void CDirectSoundOutput::ReleaseStream(int slot)
{
    if (StreamAt(slot))
        m_streams[static_cast<std::size_t>(slot)].reset();
}

void CDirectSoundOutput::SetCurrentPosition(int slot, DWORD)
{
    // Only a rewind to the start is asked for: nothing written stays queued.
    Stream* stream = StreamAt(slot);
    if (!stream)
        return;
    std::lock_guard<std::mutex> lock(stream->ring->mutex);
    stream->ring->head = 0;
    stream->ring->fill = 0;
}

// The clamped value reaches a running sink through a job; a sink created later takes the gain from
// Play.
void CDirectSoundOutput::SetVolume(int slot, LONG volume)
{
    Stream* stream = StreamAt(slot);
    if (!stream)
        return;
    stream->volume = std::clamp(volume, kVolumeSilent, kVolumeFull);
    if (AudioThread* thread = AudioThread::Instance()) {
        thread->Post([side = stream->side, gain = GainFromVolume(stream->volume)] {
            if (side->sink)
                side->sink->setVolume(gain);
        });
    }
}

// An empty or out-of-range slot reads as silent.
LONG CDirectSoundOutput::GetVolume(int slot)
{
    Stream* stream = StreamAt(slot);
    return stream ? stream->volume : kVolumeSilent;
}
