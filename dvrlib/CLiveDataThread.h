// The live decode thread of a session: reads the live data connection's
// socket once the connection has handed it over, and hands each record on
// as soon as it is whole, under the session's decoder lock: video to the
// channel's decoder when the channel's stream bit is set, text to one or
// every decoder of the live bank, audio to the audio player. Nothing on the
// way waits for the thread that owns the session. Between reads it watches
// the live sound: when none has come for 3 seconds the audio channel is
// selected again.
#pragma once

#include "platform/CWorkerThread.h"
#include "platform/WinTypes.h"

#include <atomic>
#include <thread>

class CDvrSession;
class CLiveDataConnection;

class CLiveDataThread {
public:
    static constexpr unsigned kWaitMs = 300;
    static constexpr DWORD kAudioQuietMs = 3000;
    // Records handed on in one go before the stop request and the sound
    // are looked at again.
    static constexpr int kRecordsPerPass = 64;

    // Takes the session's live data connection and starts; without one the
    // object stays idle.
    explicit CLiveDataThread(CDvrSession* session);
    // Stops the thread and waits for it (the wait is logged while it lasts).
    virtual ~CLiveDataThread();

    bool IsRunning() const { return m_thread.IsRunning(); }
    // The connection handed its socket over or took it back: the thread
    // looks again at once. Any thread.
    void Wake();

private:
    void Run(CWorkerThread::Control& control);
    void ReadRecords(CWorkerThread::Control& control);
    void HandleRecord();
    void WatchAudio();

    CDvrSession* m_session;
    CLiveDataConnection* m_connection;
    int m_wakeFd = -1;
    std::atomic<std::thread::id> m_threadId{};
    CWorkerThread m_thread{"live decode"};
};
