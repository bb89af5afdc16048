#include "dvrlib/CFrameThread.h"

#include "dvrlib/CDvrSession.h"
#include "dvrlib/CPlaybackIndex.h"
#include "dvrlib/DvrClock.h"
#include "dvrlib/DvrLog.h"
#include "dvrlib/DvrProtocol.h"
#include "dvrlib/FrameHeader.h"
#include "dvrlib/IAudioPlayer.h"
#include "dvrlib/IChannelDecoder.h"
#include "platform/CEvent.h"

#include <QThread>

#include <algorithm>
#include <cstring>

namespace {

// Header fields of the pacing.
constexpr std::size_t kDualRateFlags = 280;
constexpr std::size_t kRates = 312;
constexpr std::size_t kSecondRates = 384;

// The header of a block's frame record, when the record is whole in the
// block: header, its data words and nothing beyond the block.
const FrameHeader* WholeRecord(const RecordedDataBlock& block)
{
    if (!block.buffer || block.length < FrameHeader::kSize)
        return nullptr;
    const auto* header = reinterpret_cast<const FrameHeader*>(block.Data());
    if (FrameHeader::kSize + 4ull * header->WireWords() > block.length)
        return nullptr;
    return header;
}

}  // namespace

CFrameThread::Intervals CFrameThread::ComputeIntervals(const BYTE* header, int speed)
{
    speed = std::clamp(speed, kMinSpeed, kMaxSpeed);
    const DWORD base = static_cast<DWORD>(9 - speed) * 1000;
    Intervals intervals{};
    for (int channel = 0; channel < kChannels; ++channel) {
        const BYTE rate = header[kRates + channel];
        DWORD marked = rate ? base / rate : base;
        DWORD plain = marked;
        const auto second = static_cast<signed char>(header[kSecondRates + channel]);
        if (header[kDualRateFlags + channel] && second > 0)
            plain = base / static_cast<DWORD>(second);
        intervals.marked[channel] = marked;
        intervals.plain[channel] = plain;
    }
    return intervals;
}

CFrameThread::CFrameThread(CDvrSession* session, CEvent* arrival) : m_session(session), m_arrival(arrival)
{
    CPlaybackIndex* index = Index();
    if (!(m_session->GetStateFlags() & DSF_INDEX_READY) || !index || !m_arrival) {
        m_session->ReportError(SEC_NO_PLAYBACK_INDEX);
        return;
    }
    SetSpeed(m_session->m_speed);
    {
        CAutoLock lock(m_session->m_decoderLock);
        m_session->m_playMode = PM_PAUSE;
    }
    m_arrival->Reset();
    m_session->SetFlags(DSF_FRAME_THREAD);
    m_started = true;
    m_thread.Start([this](CWorkerThread::Control& control) { Run(control); });
}

CFrameThread::~CFrameThread()
{
    if (!m_started)
        return;
    m_session->ClearFlags(DSF_FRAME_THREAD);
    m_thread.RequestStop();
    // The wait for a frame ends at once; the pacing sleep ends on the stop.
    m_arrival->Set();
    if (m_threadId.load() == std::this_thread::get_id()) {
        qCCritical(lcDvrLib) << "session" << m_session->GetId() << ": playback frame thread deleted from itself";
        return;
    }
    for (int waited = 5; !m_thread.Join(5000); waited += 5) {
        if (!m_thread.IsRunning())
            break;
        qCWarning(lcDvrLib) << "session" << m_session->GetId() << ": playback frame thread still running after" << waited << "s";
    }
}

CPlaybackIndex* CFrameThread::Index() const
{
    return m_session->PlaybackIndex();
}

// ------------------------------------------------------------------ pacing

void CFrameThread::SetSpeed(int speed)
{
    const CPlaybackIndex* index = Index();
    if (!index)
        return;
    const Intervals intervals = ComputeIntervals(index->Header(), speed);
    CAutoLock lock(m_session->m_pacingLock);
    m_intervals = intervals;
    std::fill(std::begin(m_due), std::end(m_due), 0);
}

DWORD CFrameThread::MarkedInterval(int channel) const
{
    CAutoLock lock(m_session->m_pacingLock);
    return channel >= 0 && channel < kChannels ? m_intervals.marked[channel] : 0;
}

DWORD CFrameThread::PlainInterval(int channel) const
{
    CAutoLock lock(m_session->m_pacingLock);
    return channel >= 0 && channel < kChannels ? m_intervals.plain[channel] : 0;
}

void CFrameThread::ResetAudioTiming()
{
    CAutoLock lock(m_session->m_pacingLock);
    std::fill(std::begin(m_due), std::end(m_due), 0);
}

DWORD CFrameThread::Pace(int channel, DWORD interval, long frameSeconds, long audioEndMs)
{
    if (channel < 0 || channel >= kChannels)
        return 0;
    // The decoder lock comes before the pacing lock, never after it.
    DWORD queued = 0;
    if (audioEndMs >= 0) {
        CAutoLock decoders(m_session->m_decoderLock);
        if (m_session->m_audio)
            queued = m_session->m_audio->QueuedBytes();
    }
    CAutoLock lock(m_session->m_pacingLock);
    // The sound being heard: where the queued sound ends, less what is still
    // queued. Once all of it has played it stands at its end.
    const bool sound = audioEndMs >= 0;
    const long long heardMs = static_cast<long long>(audioEndMs) - queued / kAudioBytesPerMs;
    if (sound && interval < 100) {
        const long long difference = frameSeconds * 1000ll - heardMs;
        if (difference < -kAudioSlackMs)
            interval /= 3;  // the pictures catch up
        else if (difference > kAudioSlackMs)
            interval += 10;
    }
    const DWORD now = DvrTickCount();
    // How long the sound stood still since the channel's last step, or -1
    // when that is not known: no sound then or now, or a sound that jumped
    // further than it could have played (it started again elsewhere).
    long long stoodMs = -1;
    PaceStep& last = m_lastStep[channel];
    if (sound && last.sound) {
        const long long elapsed = static_cast<DWORD>(now - last.tick);
        const long long played = heardMs - last.heardMs;
        if (played <= elapsed + kAudioSlackMs)
            stoodMs = std::max(0ll, elapsed - played);
    }
    last = PaceStep{now, heardMs, sound};
    DWORD& due = m_due[channel];
    // 0: not due yet (pacing starts again).
    const int remaining = due ? static_cast<int>(due - now) : 0;
    if (remaining > 0) {
        due += interval;
        return std::min<DWORD>(static_cast<DWORD>(remaining), interval);
    }
    // Late. While the sound plays on, the pictures keep their beat and make
    // up the time they lost against it; the time the sound stood still
    // (it ran dry in a stall) is not made up, or the pictures would run
    // ahead of it. Pictures late against the sound by kCatchUpMs or more,
    // or without a sound to follow, start their beat again from now.
    if (due && stoodMs >= 0) {
        const long long late = -static_cast<long long>(remaining) - stoodMs;
        if (late > 0 && late < kCatchUpMs) {
            due += interval + static_cast<DWORD>(stoodMs);
            if (!due)
                due = 1;
            return 0;
        }
    }
    due = now + interval;
    if (!due)
        due = 1;
    return 0;
}

// --------------------------------------------------------------- the thread

void CFrameThread::Run(CWorkerThread::Control& control)
{
    m_threadId = std::this_thread::get_id();
    while (!control.StopRequested()) {
        if (m_queue.Size() == 0) {
            if (!m_arrival->Wait(kArrivalWaitMs))
                continue;
            if (control.StopRequested())
                break;
            m_arrival->Reset();
        }
        DWORD interval = 0;
        long frameSeconds = 0;
        long audioEndMs = -1;
        const int channel = HandleFrame(&interval, &frameSeconds, &audioEndMs);
        if (channel < 0)
            continue;
        const DWORD sleep = Pace(channel, interval, frameSeconds, audioEndMs);
        if (sleep)
            control.Sleep(sleep);
    }
}

int CFrameThread::HandleFrame(DWORD* interval, long* frameSeconds, long* audioEndMs)
{
    RecordedDataBlock block;
    if (!m_queue.Pop(&block))
        return -1;
    CAutoLock lock(m_session->m_decoderLock);
    if (m_session->m_pendingPlayback > 0)
        --m_session->m_pendingPlayback;
    CPlaybackIndex* index = Index();
    if (!index)
        return -1;
    const long current = index->m_current;
    *frameSeconds = current >= 0 && current < static_cast<long>(index->EntryCount()) ? index->Entry(current).seconds : 0;
    const auto* record = WholeRecord(block);
    const int channel = record ? record->channel : -1;
    if (channel >= 0 && channel < kChannels) {
        const bool marked = (record->type & (FRAME_TYPE_MOTION | FRAME_TYPE_SENSOR)) != 0;
        CAutoLock pacing(m_session->m_pacingLock);
        *interval = marked ? m_intervals.marked[channel] : m_intervals.plain[channel];
    }
    if (m_session->m_audioChannel[1] != -1)
        *audioEndMs = m_audioEndMs;
    // The next request goes out before this picture is decoded.
    Advance();
    IChannelDecoder* decoder = channel >= 0 && channel < kChannels ? m_session->m_decoders[1][channel] : nullptr;
    if (decoder) {
        auto* header = reinterpret_cast<FrameHeader*>(block.Data());
        decoder->DecodeVideo(header, block.Data() + FrameHeader::kSize, static_cast<int>(*frameSeconds));
    } else if (!record) {
        qCWarning(lcDvrLib) << "session" << m_session->GetId() << ": playback record at" << block.offset
                            << "does not fit its" << block.length << "bytes; dropped";
    }
    const int wanted = m_session->m_audio ? m_session->m_audio->AudioRequests() : 0;
    for (int n = 0; n < wanted; ++n)
        NextAudio();
    return decoder ? channel : -1;
}

void CFrameThread::QueueFrame(RecordedDataBlock block)
{
    m_queue.Push(std::move(block));
}

void CFrameThread::OnText(const RecordedDataBlock& block)
{
    CAutoLock lock(m_session->m_decoderLock);
    if (m_session->m_pendingPlayback > 0)
        --m_session->m_pendingPlayback;
    // A single step forward that landed on a text goes on to the next picture.
    if (m_session->m_playMode == PM_PAUSE)
        m_session->m_playMode = PM_STEP_FORWARD;
    Advance();
    const FrameHeader* record = WholeRecord(block);
    if (!record)
        return;
    // The decoders take the text's length in bytes, in host order.
    FrameHeader header;
    std::memcpy(&header, record, sizeof(header));
    header.length = static_cast<WORD>(std::min<DWORD>(4u * record->WireWords(), 0xFFFCu));
    const BYTE* text = block.Data() + FrameHeader::kSize;
    IChannelDecoder* const* decoders = m_session->m_decoders[1];
    if (header.IsTextForAll()) {
        for (int channel = 0; channel < kChannels; ++channel) {
            if (decoders[channel])
                decoders[channel]->SetTextRecord(&header, text);
        }
    } else if (header.channel < kChannels && decoders[header.channel]) {
        decoders[header.channel]->SetTextRecord(&header, text);
    }
}

long CFrameThread::TakeAskedAudio(DWORD offset)
{
    const CPlaybackIndex* index = Index();
    if (!index)
        return -1;
    const long count = static_cast<long>(index->EntryCount());
    const auto found = std::find_if(m_audioAsked.begin(), m_audioAsked.end(), [&](long entry) {
        return entry >= 0 && entry < count && index->Entry(static_cast<DWORD>(entry)).offset == offset;
    });
    if (found == m_audioAsked.end())
        return -1;
    const long entry = *found;
    m_audioAsked.erase(m_audioAsked.begin(), found + 1);
    return entry;
}

long CFrameThread::AudioEndMs() const
{
    CAutoLock lock(m_session->m_decoderLock);
    return m_audioEndMs;
}

void CFrameThread::OnAudio(const RecordedDataBlock& block)
{
    CAutoLock lock(m_session->m_decoderLock);
    const long entry = TakeAskedAudio(block.offset);
    const FrameHeader* record = WholeRecord(block);
    IAudioPlayer* audio = m_session->m_audio;
    if (!record || !audio || m_session->m_audioChannel[1] == -1)
        return;
    const DWORD queuedBefore = audio->QueuedBytes();
    const WORD words = record->WireWords();
    const int wanted = audio->Feed(words, block.Data() + FrameHeader::kSize);
    if (entry >= 0) {
        // The record's sound starts within its entry's second: right after
        // the sound queued before it, or at the second's start when nothing
        // was queued. Each data word is 8 samples, a millisecond.
        const long second = static_cast<long>(Index()->Entry(static_cast<DWORD>(entry)).seconds) * 1000;
        const long start = queuedBefore == 0 || m_audioEndMs < 0 ? second : std::clamp(m_audioEndMs, second, second + 999);
        m_audioEndMs = start + words;
    }
    for (int n = 0; n < wanted; ++n)
        NextAudio();
}

// ---------------------------------------------------------------- stepping

void CFrameThread::Advance()
{
    CAutoLock lock(m_session->m_decoderLock);
    CPlaybackIndex* index = Index();
    if (!index)
        return;
    int& mode = m_session->m_playMode;
    if (m_session->m_pendingPlayback != 0 || m_requestPosted || mode == PM_PAUSE) {
        if (mode == PM_PAUSE)
            SwitchAudioOff();
        return;
    }
    const WORD playable = m_session->m_streamMask[1];
    switch (mode) {
    case PM_FAST_BACKWARD:
        index->StepFastBackward(playable);
        break;
    case PM_BACKWARD:
    case PM_STEP_BACKWARD:
        index->StepBackward(playable);
        break;
    case PM_PLAY:
    case PM_STEP_FORWARD:
        index->StepForward(playable);
        break;
    case PM_FAST_FORWARD:
        index->StepFastForward(playable);
        break;
    case PM_RESTART:
        index->StepRestart(playable);
        break;
    default:
        // The current entry again (after a seek).
        mode &= 0xFFF;
        break;
    }
    if ((mode & 0xFF) > 15)
        mode = PM_PAUSE;
    const long current = index->m_current;
    if (current < 0 || current >= static_cast<long>(index->EntryCount())) {
        mode = PM_PAUSE;
        m_session->UserDefine(m_session->GetId(), SEV_PLAYBACK,
                              current < 0 ? SES_PLAYBACK_START_REACHED : SES_PLAYBACK_END_REACHED, 0, 0, 0);
        SwitchAudioOff();
        return;
    }
    m_requestPosted = true;
    Dispatch(UM_FRAME_REQUEST, static_cast<WPARAM>(current), 1);
}

bool CFrameThread::NextAudio()
{
    CAutoLock lock(m_session->m_decoderLock);
    CPlaybackIndex* index = Index();
    const int track = m_session->m_audioChannel[1];
    if (!index || track == -1)
        return false;
    const long count = static_cast<long>(index->EntryCount());
    if (count <= 0)
        return false;
    const long video = std::clamp<long>(index->m_current, 0, count - 1);
    IAudioPlayer* audio = m_session->m_audio;
    long& audioEntry = index->m_audioEntry;
    if (audioEntry < 0 || audioEntry >= count)
        audioEntry = video;
    const long lag = static_cast<long>(index->Entry(video).seconds) - index->Entry(audioEntry).seconds;
    if (lag < -5) {
        // The sound is far ahead: wait for the pictures.
        if (audio && audio->QueuedBytes() == 0) {
            audio->Reset();
            audioEntry = video;
        }
        return true;
    }
    if (lag > 2) {
        if (audio)
            audio->Reset();
        audioEntry = video;
    }
    // The first audio entry of the track after the audio entry. Entries are
    // in time order: none further on can be taken once they are past the
    // gap a running sound may bridge, or past the pictures for one that has
    // not started.
    const long previousSeconds = index->Entry(audioEntry).seconds;
    const long videoSeconds = index->Entry(video).seconds;
    const long last = index->m_audioRunning ? previousSeconds + 4 : videoSeconds;
    long found = -1;
    for (long e = audioEntry + 1; e < count; ++e) {
        const PlaybackIndexEntry& entry = index->Entry(e);
        if (entry.kind == track && entry.flags == 0x80) {
            found = e;
            break;
        }
        if (entry.seconds > last)
            break;
    }
    bool asked = false;
    if (found >= 0) {
        const long seconds = index->Entry(found).seconds;
        if (!index->m_audioRunning && videoSeconds < seconds) {
            audioEntry = video;
        } else if (!(index->m_audioRunning && seconds - previousSeconds > 4)) {
            audioEntry = found;
            index->m_audioRunning = true;
            m_audioAsked.push_back(found);
            // Answers that never came are not waited for.
            if (m_audioAsked.size() > kMaxAudioAsked)
                m_audioAsked.pop_front();
            Dispatch(UM_FRAME_REQUEST, static_cast<WPARAM>(found), 0);
            asked = true;
        }
    }
    if (!asked) {
        index->m_audioRunning = false;
        // The sound already queued belongs with the pictures: it plays out
        // (the output pads with silence after it) before the player stops.
        if (audio && audio->QueuedBytes() == 0)
            audio->Reset();
    }
    return asked;
}

void CFrameThread::SwitchAudioOff()
{
    // The pictures stop asking for sound at once; the selection itself (and
    // the DVR's audio command) runs on the session's thread.
    m_session->m_audioChannel[1] = -1;
    if (m_session->m_audio)
        m_session->m_audio->Reset();
    Dispatch(UM_FRAME_AUDIO_OFF, 0, 0);
}

// ------------------------------------------------------- the session thread

bool CFrameThread::OnSessionThread() const
{
    return QThread::currentThread() == OwnerThread();
}

void CFrameThread::Dispatch(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Requests reach the DVR in the order they were made: while one waits in
    // the session thread's queue, later ones from that thread queue behind
    // it too (the sound's records would otherwise arrive out of order).
    if (OnSessionThread() && m_queuedRequests.load() == 0) {
        Handle(msg, wParam, lParam);
        return;
    }
    ++m_queuedRequests;
    if (!PostMessage(msg, wParam, lParam))
        --m_queuedRequests;
}

LRESULT CFrameThread::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = Handle(msg, wParam, lParam);
    if (msg == UM_FRAME_REQUEST || msg == UM_FRAME_AUDIO_OFF)
        --m_queuedRequests;
    return result;
}

LRESULT CFrameThread::Handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == UM_FRAME_REQUEST) {
        CAutoLock lock(m_session->m_decoderLock);
        // Counted as outstanding by the session when it went out.
        m_session->RequestPlaybackFrame(static_cast<DWORD>(wParam));
        if (lParam)
            m_requestPosted = false;
        return 0;
    }
    if (msg == UM_FRAME_AUDIO_OFF) {
        m_session->SelectAudioChannel(-1, 0, -1);
        return 0;
    }
    return 0;
}
