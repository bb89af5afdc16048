// The event side of a CAsyncSocket: QSocketNotifiers on the socket's owner
// thread that turn readiness into posted messages, with the arming rules
// told in CAsyncSocket.h.
#pragma once

#include "platform/WinTypes.h"

#include <QObject>

#include <mutex>

class QSocketNotifier;

class CAsyncSocketNotifier : public QObject {
    Q_OBJECT
public:
    enum class State { Open, Connecting, Connected, Listening, Closed };

    CAsyncSocketNotifier(WPARAM socketId, int fd);
    ~CAsyncSocketNotifier() override;

    void Select(HWND target, UINT message, long mask);
    long Mask() const;
    void SetState(State state);
    // The connect ended at once (error 0 = connected): reported as FD_CONNECT.
    void ConnectFinished(int error);
    // A Receive() or Accept() took what was announced: notify again if more waits.
    void Rearm();

private:
    void Update();        // owner thread only
    void UpdateLater();   // any thread
    void OnReadable();
    void OnWritable();
    void Post(long event, int error);

    WPARAM m_socketId;
    int m_fd;
    QSocketNotifier* m_read;
    QSocketNotifier* m_write;

    mutable std::mutex m_mutex;
    HWND m_target = 0;
    UINT m_message = 0;
    long m_mask = 0;
    State m_state = State::Open;
    bool m_waitingForReceive = false;  // FD_READ/FD_ACCEPT posted, not taken yet
    bool m_closeReported = false;
    bool m_connectPending = false;     // FD_CONNECT outcome not posted yet
    int m_connectError = 0;
};
