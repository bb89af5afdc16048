// The playback frame thread of a session: one recording (a DVR file or a
// local clip) is played one index entry at a time. The play mode picks the
// next entry, its bytes are asked for, and the answer comes back as a frame
// record: video is queued here and decoded by the thread with the channel's
// playback decoder, text and audio are handled at once on the thread that
// received them. After each picture the thread sleeps so that each channel
// follows its recording rate at the chosen speed, nudged to keep the
// pictures with the sound.
//
// The thread never touches a socket: the requests it makes (the entry's
// data, switching the DVR's audio off) are posted to the thread that owns
// the session, which sends them. Only one request for a picture or text is
// outstanding at a time.
#pragma once

#include "dvrlib/CDataBlockQueue.h"
#include "platform/CMessageTarget.h"
#include "platform/CWorkerThread.h"
#include "platform/WinTypes.h"

#include <atomic>
#include <deque>
#include <thread>

class CDvrSession;
class CEvent;
class CPlaybackIndex;

// Play modes (the session's play mode).
enum PlayMode : int {
    PM_FAST_BACKWARD = 1,
    PM_BACKWARD = 2,
    PM_PLAY = 4,
    PM_FAST_FORWARD = 8,
    PM_STEP_BACKWARD = 16,
    PM_STEP_FORWARD = 32,
    PM_PAUSE = 64,
    PM_RESTART = 128,
    // On top of a mode: ask for the current entry again without stepping
    // (after a seek); the next step removes it.
    PM_REPEAT = 0x1000,
};

class CFrameThread : public CMessageTarget {
public:
    static constexpr int kChannels = 16;
    static constexpr int kMinSpeed = 1;
    static constexpr int kMaxSpeed = 8;
    static constexpr int kNormalSpeed = 5;
    static constexpr unsigned kArrivalWaitMs = 100;
    // Pictures and sound further apart than this are brought together.
    static constexpr long kAudioSlackMs = 400;
    // While sound plays, pictures late against it by less than this make
    // up the time.
    static constexpr int kCatchUpMs = 2000;
    // Decoded sound of 8,000 Hz 16-bit mono: bytes a millisecond.
    static constexpr DWORD kAudioBytesPerMs = 16;
    // Audio entries asked for whose answers are still awaited, at most.
    static constexpr std::size_t kMaxAudioAsked = 64;
    // Messages to the thread that owns the session.
    static constexpr UINT UM_FRAME_REQUEST = WM_USER + 109;    // wParam entry, lParam 1 for a picture or text
    static constexpr UINT UM_FRAME_AUDIO_OFF = WM_USER + 110;

    // The pacing intervals (milliseconds) of the recording's channels at a
    // speed (1-8): marked pictures (motion or sensor) and plain ones.
    struct Intervals {
        DWORD marked[kChannels];
        DWORD plain[kChannels];
    };
    static Intervals ComputeIntervals(const BYTE* header, int speed);

    // Plays the session's recorded-data index, waiting on arrival for its
    // frames. Needs the index-ready flag: without it the error is reported
    // (ReportError 5) and no thread starts. Call on the session's thread.
    CFrameThread(CDvrSession* session, CEvent* arrival);
    // Stops the thread and waits for it; its sleeps and waits end at once.
    ~CFrameThread() override;

    bool IsRunning() const { return m_started && m_thread.IsRunning(); }

    // New speed (1-8): new intervals, due times start again.
    void SetSpeed(int speed);
    DWORD MarkedInterval(int channel) const;
    DWORD PlainInterval(int channel) const;

    // Data from the receivers. A video record now belongs to the thread
    // (the receiver sets the arrival event); text and audio are handled at
    // once.
    void QueueFrame(RecordedDataBlock block);
    void OnText(const RecordedDataBlock& block);
    void OnAudio(const RecordedDataBlock& block);

    // Steps by play mode and asks for the entry, unless a request is still
    // outstanding. Takes the session's decoder lock.
    void Advance();
    // Asks for the next audio entry of the chosen track; true when one was
    // asked for (or when the sound is far enough ahead to wait for the
    // pictures). Takes the session's decoder lock.
    bool NextAudio();
    // Pictures are due again from now on (the audio selection changed, or
    // a seek).
    void ResetAudioTiming();

    // One pacing step after a picture of the channel: the audio/video
    // correction and the next due time. audioEndMs is the recording time
    // (milliseconds within the hour) at which the queued sound ends, < 0
    // when no sound is chosen or none has come yet. A late picture makes
    // up only as much time as the sound played on meanwhile. Returns how
    // long to sleep. Takes the session's pacing lock.
    DWORD Pace(int channel, DWORD interval, long frameSeconds, long audioEndMs);
    // The recording time (milliseconds) at which the sound queued in the
    // player ends, -1 while unknown. Takes the session's decoder lock.
    long AudioEndMs() const;

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void Run(CWorkerThread::Control& control);
    // Takes one queued picture, asks for the next entry and decodes it.
    // Returns the channel (-1 when nothing was decoded) and its interval.
    int HandleFrame(DWORD* interval, long* frameSeconds, long* audioEndMs);
    // The entry of an audio record that arrived: the oldest asked-for audio
    // entry at that offset (the ones asked before it are dropped), or -1.
    long TakeAskedAudio(DWORD offset);
    // Playback audio off (pause, the ends).
    void SwitchAudioOff();
    // Runs a request on the session's thread: directly when this is it and
    // none is queued there, else posted.
    void Dispatch(UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);
    bool OnSessionThread() const;
    CPlaybackIndex* Index() const;

    CDvrSession* m_session;
    CEvent* m_arrival;
    CDataBlockQueue m_queue;
    // A picture or text request posted and not yet sent.
    bool m_requestPosted = false;
    // Requests posted to the session's thread and not yet handled there.
    std::atomic<int> m_queuedRequests{0};
    // Under the session's decoder lock: the audio entries asked for and not
    // yet received, in order, and where in the recording the sound queued
    // in the player ends. An entry's seconds say in which second its sound
    // starts, so the end follows the records' lengths within those seconds.
    std::deque<long> m_audioAsked;
    long m_audioEndMs = -1;
    bool m_started = false;
    std::atomic<std::thread::id> m_threadId{};
    // Under the session's pacing lock: the intervals, each channel's next
    // due tick, and its last pacing step with the sound heard then.
    struct PaceStep {
        DWORD tick = 0;
        long long heardMs = 0;
        bool sound = false;
    };
    Intervals m_intervals{};
    DWORD m_due[kChannels] = {};
    PaceStep m_lastStep[kChannels] = {};
    CWorkerThread m_thread{"playback frames"};
};
