/*
 * Plays one session's audio records. Feed is the entry point: the first record after a reset
 * starts a stream, which takes the coding, sizes the buffers, gets an output and primes the
 * decoder. Each record is then decoded into m_pcm, compared against the queue thresholds, possibly
 * retimed, and written out. A short write or an overfull queue rewinds the stream, and sound
 * starts once two records are written. Feed's result and AudioRequests tell playback how many
 * audio entries to fetch. m_lock guards the stream state, and Reset drops the output so the next
 * Feed starts over.
 */
#include "dvrlib/CAudioPlayer.h"

#include "dvrlib/CDvrSession.h"
#include "dvrlib/CPlaybackIndex.h"
#include "dvrlib/DvrClock.h"
#include "dvrlib/DvrLog.h"
#include "dvrlib/SampleRateConverter.h"
#include "platform/CDirectSoundOutput.h"

#include <cmath>
#include <cstring>
#include <mutex>

namespace {

std::mutex g_factoryMutex;
CAudioPlayer::OutputFactory g_factory;

// The factory runs while its mutex is held; an empty factory falls back to the DirectSound output.
std::unique_ptr<IAudioOutput> MakeOutput()
{
    {
        std::lock_guard<std::mutex> lock(g_factoryMutex);
        if (g_factory)
            return g_factory();
    }
    return std::make_unique<CDirectSoundOutput>();
}

// The DVR's own ADPCM starts from this state: these codes decoded after a
// reset, their samples discarded.
const BYTE kOwnPrimer[8] = {0xE0, 0x0E, 0xE0, 0x0E, 0xE0, 0x0E, 0xE0, 0x0E};

}  // namespace

CAudioPlayer::CAudioPlayer(CDvrSession* session) : m_session(session)
{
    TakeCoding();
}

CAudioPlayer::~CAudioPlayer()
{
    Reset();
}

// Example: 50 percent gives 3000 * log10(0.5), about -903, and 10 percent gives -3000; anything
// below 1 is silent.
LONG CAudioPlayer::VolumeFromPercent(int percent)
{
    if (percent < 1)
        return IAudioOutput::kVolumeSilent;
    if (percent >= 100)
        return IAudioOutput::kVolumeFull;
    return static_cast<LONG>(3000.0 * std::log10(percent / 100.0));
}

// Example with 4096-byte blocks: 0 queued asks for 3 entries and 5,000 for 2. Anything from 12,288
// to 20,480 bytes asks for 1, and more than that asks for none. A zero block size asks for none.
int CAudioPlayer::RequestsFor(DWORD queuedBytes, DWORD blockBytes)
{
    if (blockBytes == 0)
        return 0;
    if (queuedBytes < kRequestBelowBlocks * blockBytes)
        return static_cast<int>(kRequestBelowBlocks - queuedBytes / blockBytes);
    return queuedBytes <= kSlowBlocks * blockBytes ? 1 : 0;
}

// 8,000 Hz 16-bit mono is 16,000 bytes a second, so dividing bytes by 16 gives milliseconds.
// Example: video 100, audio 101 and 32,000 queued gives heard = 99,000 ms and a drift of 1. The
// division truncates, so anything under a second reports 0.
long CAudioPlayer::PlaybackDrift(long videoSeconds, long audioSeconds, DWORD queuedBytes)
{
    const long long heardMs = (static_cast<long long>(audioSeconds) * 16000 - static_cast<long long>(queuedBytes)) / 16;
    return static_cast<long>((static_cast<long long>(videoSeconds) * 1000 - heardMs) / 1000);
}

// Each data word is 4 bytes, which is eight 4-bit codes and so eight samples. The capacity in
// samples is four blocks of shorts, 8,192 for the DVR's coding and 4,096 for IMA. The loop counts
// up until the 8,100 Hz conversion of one more word would overflow it.
DWORD CAudioPlayer::MaxRecordWords(DWORD blockBytes)
{
    const std::size_t capacity = kDecodeBlocks * blockBytes / sizeof(short);
    DWORD words = 0;
    while (ConvertedSampleCount(8u * (words + 1), kRate, kFillRate) <= capacity)
        ++words;
    return words;
}

void CAudioPlayer::SetOutputFactory(OutputFactory factory)
{
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    g_factory = std::move(factory);
}

bool CAudioPlayer::InPlayback() const
{
    // The frame thread feeds sound only while a playback track is chosen.
    return m_session && m_session->GetAudioChannel(1) != -1 && m_session->GetRecordedIndex();
}

// During playback the recording's info supplies the coding: bytes 0-1 are the model word in host
// order and byte 2 is the coding. Live, the DVR info word supplies it, with the coding in bits 4-7
// and the model from bit 8 up. Models below 8 count as old. With neither source present the flags
// keep their previous values.
void CAudioPlayer::TakeCoding()
{
    if (!m_session)
        return;
    if (InPlayback()) {
        // A session plays back from its own recorded-data index.
        const BYTE* info = static_cast<const CPlaybackIndex*>(m_session->GetRecordedIndex())->Info().bytes;
        WORD model;
        std::memcpy(&model, info, sizeof(model));
        m_ima = info[2] == kAudioCodingIma;
        m_oldModel = model < 8;
    } else if (const DvrInfoRecord* info = m_session->GetDvrInfo()) {
        m_ima = ((info->modelWord >> 4) & 0x0F) == kAudioCodingIma;
        m_oldModel = (info->modelWord >> 8) < 8;
    }
}

// A failed output disables audio for this player: m_enabled goes false, Feed returns at once from
// then on, and nothing in this file sets it true again. An existing output is reused, so only the
// first stream, or the first after Reset, calls the factory.
bool CAudioPlayer::StartStream()
{
    TakeCoding();
    const DWORD block = BlockBytes();
    m_pcm.assign(kDecodeBlocks * block / sizeof(short), 0);
    m_retimed.assign(m_pcm.size(), 0);
    if (!m_output) {
        m_output = MakeOutput();
        if (!m_output || !m_output->Create(true)) {
            qCWarning(lcDvrLib) << "session" << (m_session ? m_session->GetId() : -1) << ": no sound output; audio is off";
            m_output.reset();
            m_pcm.clear();
            m_retimed.clear();
            m_enabled = false;
            return false;
        }
    }
    if (m_ima) {
        // Each stream restarts its decoder state, so a stream never continues the predictor of the
        // previous one.
        ImaAdpcmInit(m_imaState, kImaStartIndex);
    } else {
        OkiAdpcmDec(m_ownState, OKI_RESET, 1, OKI_TYPE_DVR, nullptr, 0, nullptr);
        // Two samples come out per primer byte.
        short discarded[2 * sizeof(kOwnPrimer)];
        OkiAdpcmDec(m_ownState, OKI_DECODE_BUFFER, 1, OKI_TYPE_DVR, kOwnPrimer, sizeof(kOwnPrimer), discarded);
    }
    // The stream's buffer holds 40 blocks, which is the scale against which kRestartBlocks (36)
    // and the other thresholds are measured.
    m_stream = m_output->CreateStream(kRate, 1, 16, kStreamBlocks * block);
    if (m_stream >= 0)
        m_output->SetVolume(m_stream, m_volume);
    m_position = 0;
    m_records = 0;
    m_playing = false;
    return true;
}

// Every word yields eight samples (two per byte). The IMA path reports that count outright, while
// the DVR path returns whatever OkiAdpcmDec reports.
std::size_t CAudioPlayer::Decode(WORD words, const BYTE* data)
{
    const std::size_t bytes = 4u * words;
    m_reordered.resize(bytes);
    if (m_ima) {
        const BYTE* source = data;
        if (m_oldModel) {
            // Older models send each 4-byte group byte-reversed.
            for (std::size_t n = 0; n < bytes; n += 4) {
                m_reordered[n] = data[n + 3];
                m_reordered[n + 1] = data[n + 2];
                m_reordered[n + 2] = data[n + 1];
                m_reordered[n + 3] = data[n];
            }
            source = m_reordered.data();
        }
        ImaAdpcmDecode(m_imaState, source, m_pcm.data(), static_cast<int>(2 * bytes));
        return 2 * bytes;
    }
    // The DVR swaps the 16-bit halves of each 4-byte group.
    for (std::size_t n = 0; n < bytes; n += 4) {
        m_reordered[n] = data[n + 2];
        m_reordered[n + 1] = data[n + 3];
        m_reordered[n + 2] = data[n];
        m_reordered[n + 3] = data[n + 1];
    }
    return static_cast<std::size_t>(
        OkiAdpcmDec(m_ownState, OKI_DECODE_BUFFER, 1, OKI_TYPE_DVR, m_reordered.data(), static_cast<DWORD>(bytes), m_pcm.data()));
}

// m_records returns to 0, so Feed resumes play only after two more records are written.
void CAudioPlayer::RestartStream()
{
    m_output->Stop(m_stream);
    m_output->SetCurrentPosition(m_stream, 0);
    m_position = 0;
    m_records = 0;
    m_playing = false;
}

// The caller must hold m_lock. The result is 0 while there is no output, no stream, or no decode
// buffer.
DWORD CAudioPlayer::QueuedLocked() const
{
    return m_output && m_stream >= 0 && !m_pcm.empty() ? m_output->QueuedBytes(m_stream) : 0;
}

// Returns the number of audio entries playback should fetch next; every path that drops the record
// returns 1. m_enabled is checked before the lock so a disabled player costs nothing, and the tick
// is stamped even for records that are then dropped.
int CAudioPlayer::Feed(WORD words, const BYTE* data)
{
    if (!m_enabled)
        return 1;
    CAutoLock lock(m_lock);
    m_lastTick = DvrTickCount();
    if (m_position < 0 && !StartStream())
        return 1;
    const DWORD block = BlockBytes();
    if (words == 0 || !data)
        return 1;
    // An oversized record is dropped whole, and only the first one per player is logged.
    if (words > MaxRecordWords(block)) {
        // Its sound would not fit the decode buffer.
        if (!m_oversizeLogged) {
            qCWarning(lcDvrLib) << "session" << (m_session ? m_session->GetId() : -1) << ": audio record of" << words
                                << "words dropped (at most" << MaxRecordWords(block) << "fit); further ones are dropped unlogged";
            m_oversizeLogged = true;
        }
        return 1;
    }
    const std::size_t samples = Decode(words, data);
    const DWORD queued = QueuedLocked();
    const bool playback = InPlayback();
    long drift = 0;
    if (playback) {
        const auto* index = static_cast<const CPlaybackIndex*>(m_session->GetRecordedIndex());
        const long count = static_cast<long>(index->EntryCount());
        const long video = index->m_current;
        const long audio = index->m_audioEntry;
        // Drift stays 0 unless both entry positions are non-negative and no greater than the entry
        // count.
        if (video >= 0 && video <= count && audio >= 0 && audio <= count)
            drift = PlaybackDrift(index->Entry(static_cast<DWORD>(video)).seconds, index->Entry(static_cast<DWORD>(audio)).seconds, queued);
    }

    int result = 1;
    const short* out = m_pcm.data();
    std::size_t count = samples;
    // Once playing, a queue below 5 blocks, above 15 blocks, or a drift triggers the adjustment. A
    // low queue asks for 8 - queued/block entries, for example 8,192 queued in 4,096-byte blocks
    // gives 6; otherwise it asks for none. Only live sound with no drift is retimed, at 8,100 Hz
    // to fill or 7,900 Hz to drain; playback changes only its request count.
    if (m_playing && (queued < kSlowBlocks * block || queued > kFastBlocks * block || drift != 0)) {
        result = queued < kSlowBlocks * block ? static_cast<int>(8 - queued / block) : 0;
        if (!playback && drift == 0) {
            const int rate = queued < kSlowBlocks * block ? kFillRate : kDrainRate;
            count = ConvertSampleRate(m_pcm.data(), samples, kRate, rate, m_retimed.data(), m_retimed.size());
            out = m_retimed.data();
        }
    }

    const DWORD bytes = static_cast<DWORD>(count * sizeof(short));
    const DWORD written = m_output->Write(m_stream, reinterpret_cast<const BYTE*>(out), bytes);
    // A partial write or a queue past 36 blocks rewinds the stream and drops what it holds rather
    // than letting it run late.
    if (written < bytes || queued > kRestartBlocks * block)
        RestartStream();
    else
        ++m_records;
    m_position = 0;
    // Waiting for two records keeps some sound queued before the device starts reading.
    if (!m_playing && m_records > 1) {
        m_output->Play(m_stream, true);
        m_playing = true;
    }
    return result;
}

// Releasing the output makes the next stream fetch a new one from the factory; m_position = -1
// makes the next Feed start that stream.
void CAudioPlayer::Reset()
{
    CAutoLock lock(m_lock);
    if (m_output) {
        m_output->Stop(m_stream);
        m_output.reset();
    }
    m_pcm.clear();
    m_retimed.clear();
    m_position = -1;
    m_playing = false;
    m_records = 0;
    m_stream = -1;
}

// The volume is kept for streams started later, and an open stream takes it at once.
void CAudioPlayer::SetVolume(int percent)
{
    CAutoLock lock(m_lock);
    m_volume = VolumeFromPercent(percent);
    if (m_output && m_stream >= 0)
        m_output->SetVolume(m_stream, m_volume);
}

DWORD CAudioPlayer::QueuedBytes() const
{
    CAutoLock lock(m_lock);
    return QueuedLocked();
}

// Uses the current coding's block size, so the answer follows whatever TakeCoding last chose.
int CAudioPlayer::AudioRequests()
{
    CAutoLock lock(m_lock);
    return RequestsFor(QueuedLocked(), BlockBytes());
}
