// The live decode thread of a session: takes each record the live data
// connection has assembled and hands it on under the session's decoder
// lock: video to the channel's decoder when the channel's stream bit is
// set, text to one or every decoder of the live bank, audio to the audio
// player. Between records it watches the live sound: when none has come
// for 3 seconds the audio channel is selected again.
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

    // Takes the session's live data connection and starts; without one the
    // object stays idle.
    explicit CLiveDataThread(CDvrSession* session);
    // Stops the thread and waits for it (the wait is logged while it lasts).
    virtual ~CLiveDataThread();

    bool IsRunning() const { return m_thread.IsRunning(); }

private:
    void Run(CWorkerThread::Control& control);
    void HandleRecord();
    void WatchAudio();

    CDvrSession* m_session;
    CLiveDataConnection* m_connection;
    std::atomic<std::thread::id> m_threadId{};
    CWorkerThread m_thread{"live decode"};
};
