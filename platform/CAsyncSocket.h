// A non-blocking IPv4 TCP socket whose events arrive as messages.
//
// SelectEvents(target, msg, mask) asks for the chosen events to be posted to
// the target as msg with wParam = the socket's id and lParam =
// MAKELPARAM(event, error). Read notifications are level-triggered the way
// the receive state machines expect: after an FD_READ is posted no further
// FD_READ comes until Receive() has been called; when data is still waiting
// after that call, the next FD_READ follows. A mask without FD_READ
// suppresses read notifications; selecting FD_READ again while data waits
// posts one at once. FD_CLOSE is posted once when the peer closes or the
// connection breaks (error code in the high word).
//
// The socket belongs to the thread that created it, which must run a Qt
// event loop. Receive() may be called from another thread: the re-arming of
// read notifications is then carried to the owner thread as a message.
#pragma once

#include "platform/WinTypes.h"

#include <cstdint>
#include <memory>
#include <string>

constexpr long FD_READ = 0x01;
constexpr long FD_WRITE = 0x02;
constexpr long FD_ACCEPT = 0x08;
constexpr long FD_CONNECT = 0x10;
constexpr long FD_CLOSE = 0x20;

// IPv4 addresses are held in host order (127.0.0.1 = 0x7F000001).
constexpr std::uint32_t INADDR_LOOPBACK_HOST = 0x7F000001u;
constexpr std::uint32_t INADDR_ANY_HOST = 0u;

class CAsyncSocketNotifier;

class CAsyncSocket {
public:
    CAsyncSocket();
    ~CAsyncSocket();
    CAsyncSocket(const CAsyncSocket&) = delete;
    CAsyncSocket& operator=(const CAsyncSocket&) = delete;

    // How long a peer may leave data or keep-alive probes unacknowledged
    // before the connection is given up.
    static constexpr unsigned kDefaultDeadPeerTimeoutMs = 20000;
    // For the sockets created or accepted from now on (tests shorten it);
    // 0 restores the default.
    static void SetDeadPeerTimeout(unsigned ms);
    static unsigned DeadPeerTimeout();

    // Creates the TCP socket (non-blocking, close-on-exec, dead-peer
    // detection on). False on failure.
    bool Create();
    bool IsOpen() const { return m_fd >= 0; }
    // A process-unique id, passed as wParam of every event message.
    WPARAM Id() const { return m_id; }
    int Descriptor() const { return m_fd; }

    // Caps the segments the peer may send on this connection: the segment
    // size this end announces when it connects (before Connect). False when
    // the system refuses the size.
    bool LimitSegmentSize(int bytes);

    bool Bind(std::uint32_t address, std::uint16_t port);  // port 0 = any
    bool Listen(int backlog);
    // Starts a connect; FD_CONNECT reports its outcome (error 0 = connected).
    // Returns false only when the connect could not even be started.
    bool Connect(std::uint32_t address, std::uint16_t port);
    // Takes one waiting connection into *accepted (which must not be open);
    // it inherits no event selection. Re-arms FD_ACCEPT.
    bool Accept(CAsyncSocket* accepted, std::uint32_t* peerAddress = nullptr, std::uint16_t* peerPort = nullptr);

    // Takes a connected, non-blocking descriptor that another thread
    // accepted as this socket's, its events for this thread (which must not
    // be open). False when it cannot.
    bool Adopt(int fd);

    // Sends what the kernel takes now; returns the bytes sent or -1.
    int Send(const void* data, int length);
    // Receives up to length bytes; returns the count, 0 at end of stream or
    // -1 (no data or an error: LastError() tells). Re-arms FD_READ.
    int Receive(void* buffer, int length);
    int LastError() const { return m_lastError; }
    // Bytes received by the system and not read yet (0 on an error).
    int BytesWaiting() const;

    // Chooses which events are posted (mask 0 = none) and where.
    bool SelectEvents(HWND target, UINT message, long mask);
    long SelectedEvents() const;

    // The bound local address and port (host order); false when unbound.
    bool GetSockName(std::uint32_t* address, std::uint16_t* port) const;

    void Close();

    // "a.b.c.d" to a host-order address; false for anything else.
    static bool ParseIPv4(const std::string& text, std::uint32_t* address);

private:
    friend class CAsyncSocketNotifier;
    int m_fd = -1;
    WPARAM m_id;
    int m_lastError = 0;
    std::unique_ptr<CAsyncSocketNotifier> m_notifier;
};
