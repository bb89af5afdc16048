/*
 * These tests drive CAsyncSocket over loopback TCP. Each socket posts its events as UM_TEST_SOCKET
 * messages to a SocketEvents target, which logs them and can answer FD_READ with a Receive.
 * Listener and Pair build a listening socket and a connected client and server. Each test then
 * pumps messages through WaitUntil or PumpFor and counts the logged events. PrivateLoopback places
 * a connection in a separate network namespace whose loopback can be taken down, so a peer
 * vanishes without closing.
 */
#include "platform/CAsyncSocket.h"
#include "platform/CMessageTarget.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr UINT UM_TEST_SOCKET = WM_USER + 50;

// Records socket events; optionally receives a few bytes on each FD_READ.
class SocketEvents : public CMessageTarget {
public:
    // id is the message's WPARAM, which is compared with the socket's Id(). event and error are
    // the low and high words of LPARAM.
    struct Event { WPARAM id; long event; int error; };
    std::vector<Event> events;
    CAsyncSocket* reader = nullptr;
    // The number of bytes received on each FD_READ. Zero, or a null reader, leaves the data
    // unread.
    int readChunk = 0;
    std::string received;

    int Count(long event) const
    {
        int n = 0;
        for (const auto& e : events)
            n += e.event == event;
        return n;
    }

protected:
    // Receiving inside the handler is what lets a further FD_READ arrive, and the read tests count
    // on exactly that.
    LRESULT OnMessage(UINT msg, WPARAM w, LPARAM l) override
    {
        if (msg != UM_TEST_SOCKET)
            return 0;
        events.push_back({w, LOWORD(l), HIWORD(l)});
        if (LOWORD(l) == FD_READ && reader && readChunk > 0) {
            std::string buf(static_cast<size_t>(readChunk), '\0');
            const int n = reader->Receive(buf.data(), readChunk);
            if (n > 0)
                received.append(buf.data(), static_cast<size_t>(n));
        }
        return 0;
    }
};

// A listening socket on 127.0.0.1 with an ephemeral port.
struct Listener {
    CAsyncSocket socket;
    SocketEvents events;
    std::uint16_t port = 0;

    Listener()
    {
        EXPECT_TRUE(socket.Create());
        EXPECT_TRUE(socket.Bind(INADDR_LOOPBACK_HOST, 0));
        EXPECT_TRUE(socket.Listen(1));
        // Binding to port 0 lets the system choose a port. GetSockName reads it back so clients
        // know where to connect.
        EXPECT_TRUE(socket.GetSockName(nullptr, &port));
        socket.SelectEvents(events.GetSafeHwnd(), UM_TEST_SOCKET, FD_ACCEPT);
    }
};

// A connected pair: client (ours, evented) and server side (accepted).
struct Pair {
    Listener listener;
    CAsyncSocket client;
    SocketEvents clientEvents;
    CAsyncSocket server;

    // segmentLimit > 0: the client caps the segments the server sends.
    explicit Pair(int segmentLimit = 0)
    {
        EXPECT_TRUE(client.Create());
        if (segmentLimit > 0) {
            // Applied before Connect, while the socket is still unconnected.
            EXPECT_TRUE(client.LimitSegmentSize(segmentLimit));
        }
        // Events are selected before Connect so the FD_CONNECT can't be missed.
        client.SelectEvents(clientEvents.GetSafeHwnd(), UM_TEST_SOCKET, FD_CONNECT | FD_READ | FD_CLOSE);
        EXPECT_TRUE(client.Connect(INADDR_LOOPBACK_HOST, listener.port));
        // Both the client's FD_CONNECT and the listener's FD_ACCEPT must arrive before Accept has
        // a pending connection to take.
        EXPECT_TRUE(WaitUntil([&] { return listener.events.Count(FD_ACCEPT) == 1 && clientEvents.Count(FD_CONNECT) == 1; }));
        EXPECT_TRUE(listener.socket.Accept(&server));
        // An error of zero on the first event means the connect succeeded.
        EXPECT_EQ(clientEvents.events[0].error, 0);
    }
};

// A network of its own with only a loopback device: sockets made while it
// is entered live in it, and taking its loopback down cuts every connection
// in it without a close, as a pulled cable or a power cut does.
class PrivateLoopback {
public:
    PrivateLoopback()
    {
        // Keeps a handle on the thread's current network namespace so Leave can return to it with
        // setns. unshare usually needs privilege, and a failure here is only recorded in m_error
        // for the test to assert on.
        m_home = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        if (m_home < 0 || ::unshare(CLONE_NEWNET) != 0) {
            m_error = std::string("no network of its own: ") + std::strerror(errno);
            return;
        }
        m_entered = true;
        // This datagram socket serves only as a handle for the interface ioctls. It is made inside
        // the new namespace, so it keeps acting on that namespace's loopback even after Leave.
        m_control = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        // The loopback of a new network namespace starts down, so it must be brought up before any
        // connection can be made.
        if (!SetUp(true))
            m_error = std::string("loopback not up: ") + std::strerror(errno);
    }
    ~PrivateLoopback()
    {
        Leave();
        if (m_control >= 0)
            ::close(m_control);
        if (m_home >= 0)
            ::close(m_home);
    }
    const std::string& Error() const { return m_error; }
    // Back to the test's own network; sockets made meanwhile stay here.
    void Leave()
    {
        // If setns fails, m_entered stays true and the destructor tries again.
        if (m_entered && ::setns(m_home, CLONE_NEWNET) == 0)
            m_entered = false;
    }
    bool SetUp(bool up)
    {
        ifreq request{};
        std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
        if (m_control < 0 || ::ioctl(m_control, SIOCGIFFLAGS, &request) != 0)
            return false;
        // The flags are read first and then written back, so only IFF_UP changes.
        request.ifr_flags = static_cast<short>(up ? (request.ifr_flags | IFF_UP) : (request.ifr_flags & ~IFF_UP));
        return ::ioctl(m_control, SIOCSIFFLAGS, &request) == 0;
    }

private:
    int m_home = -1;
    int m_control = -1;
    bool m_entered = false;
    std::string m_error;
};

}  // namespace

TEST(CAsyncSocket, VanishedPeerIsReportedClosedAfterTheDeadPeerTimeOut)
{
    // One connection that has sent data the peer never acknowledges, and
    // one that only waits for data (its keep-alive probes go unanswered).
    struct Case {
        const char* what;
        bool sends;
    };
    const Case cases[] = {{"sending", true}, {"idle", false}};
    constexpr unsigned kTimeoutMs = 1500;
    // The timeout is static, so it persists across both cases. It is reset to 0 after the loop,
    // and the final check confirms that 0 means kDefaultDeadPeerTimeoutMs.
    CAsyncSocket::SetDeadPeerTimeout(kTimeoutMs);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrivateLoopback network;
        ASSERT_TRUE(network.Error().empty()) << network.Error();
        // The pair is built while the namespace is entered, so all three sockets live there and
        // are cut off together when its loopback goes down.
        auto pair = std::make_unique<Pair>();
        network.Leave();
        // With the loopback down, packets are dropped silently, so neither side receives a close
        // or a reset. Only the dead-peer timeout can end the connection.
        ASSERT_TRUE(network.SetUp(false));
        QElapsedTimer cut;
        cut.start();
        if (c.sends) {
            EXPECT_EQ(pair->client.Send("ping", 4), 4);
        }
        // The system on its own would wait for a quarter of an hour.
        ASSERT_TRUE(WaitUntil([&] { return pair->clientEvents.Count(FD_CLOSE) == 1; }, 10000));
        // The close must not come before the timeout, allowing 100 ms of slack. With kTimeoutMs at
        // 1500, that means no earlier than 1400 ms after the cut.
        EXPECT_GE(cut.elapsed(), qint64(kTimeoutMs) - 100);
        EXPECT_NE(pair->clientEvents.events.back().error, 0);
        pair.reset();
    }
    CAsyncSocket::SetDeadPeerTimeout(0);
    EXPECT_EQ(CAsyncSocket::DeadPeerTimeout(), CAsyncSocket::kDefaultDeadPeerTimeoutMs);
}

TEST(CAsyncSocket, RefusedConnectIsReportedAsConnectEventWithError)
{
    std::uint16_t closedPort;
    {
        // The Listener closes at the end of this block, so a connect to its port should be
        // refused.
        Listener l;  // take a free port, then close it
        closedPort = l.port;
    }
    CAsyncSocket s;
    SocketEvents ev;
    ASSERT_TRUE(s.Create());
    s.SelectEvents(ev.GetSafeHwnd(), UM_TEST_SOCKET, FD_CONNECT | FD_READ | FD_CLOSE);
    ASSERT_TRUE(s.Connect(INADDR_LOOPBACK_HOST, closedPort));
    ASSERT_TRUE(WaitUntil([&] { return ev.Count(FD_CONNECT) == 1; }));
    EXPECT_NE(ev.events[0].error, 0);
    EXPECT_EQ(ev.events[0].id, s.Id());
    // A failed connect must not be followed by a stray FD_READ.
    PumpFor(30);
    EXPECT_EQ(ev.Count(FD_READ), 0);
}

TEST(CAsyncSocket, DataInPiecesGivesOneReadPerReceiveWhileDataRemains)
{
    Pair p;
    p.clientEvents.reader = &p.client;
    p.clientEvents.readChunk = 3;
    ASSERT_EQ(p.server.Send("abcdefghij", 10), 10);
    ASSERT_TRUE(WaitUntil([&] { return p.clientEvents.received.size() == 10; }));
    EXPECT_EQ(p.clientEvents.received, "abcdefghij");
    PumpFor(30);
    // 3 + 3 + 3 + 1: exactly one notification per receive that found data.
    EXPECT_EQ(p.clientEvents.Count(FD_READ), 4);

    // New data after the buffer was drained brings exactly one more notification, which makes
    // five.
    ASSERT_EQ(p.server.Send("xy", 2), 2);
    ASSERT_TRUE(WaitUntil([&] { return p.clientEvents.received.size() == 12; }));
    EXPECT_EQ(p.clientEvents.Count(FD_READ), 5);
}

TEST(CAsyncSocket, NoFurtherReadUntilReceiveIsCalled)
{
    Pair p;  // no reader: the FD_READ is never answered with a receive
    ASSERT_EQ(p.server.Send("1234", 4), 4);
    ASSERT_TRUE(WaitUntil([&] { return p.clientEvents.Count(FD_READ) == 1; }));
    ASSERT_EQ(p.server.Send("5678", 4), 4);
    // The first FD_READ is still unanswered, so this data must not trigger another one.
    PumpFor(50);
    EXPECT_EQ(p.clientEvents.Count(FD_READ), 1);

    char buf[3];
    EXPECT_EQ(p.client.Receive(buf, 3), 3);  // data remains: one more
    ASSERT_TRUE(WaitUntil([&] { return p.clientEvents.Count(FD_READ) == 2; }));
}

TEST(CAsyncSocket, MaskChangesSuppressAndReenableReads)
{
    Pair p;
    // Reselecting with only FD_CLOSE drops FD_READ, so "hello" arrives unreported.
    p.client.SelectEvents(p.clientEvents.GetSafeHwnd(), UM_TEST_SOCKET, FD_CLOSE);
    ASSERT_EQ(p.server.Send("hello", 5), 5);
    PumpFor(50);
    EXPECT_EQ(p.clientEvents.Count(FD_READ), 0);

    p.clientEvents.reader = &p.client;
    p.clientEvents.readChunk = 16;
    // Turning FD_READ back on with data already waiting gives a notification at once. The 16-byte
    // chunk takes all 5 bytes in one receive, so there is a single FD_READ.
    p.client.SelectEvents(p.clientEvents.GetSafeHwnd(), UM_TEST_SOCKET, FD_READ | FD_CLOSE);
    EXPECT_EQ(p.client.SelectedEvents(), FD_READ | FD_CLOSE);
    ASSERT_TRUE(WaitUntil([&] { return p.clientEvents.received == "hello"; }));
    EXPECT_EQ(p.clientEvents.Count(FD_READ), 1);
}

TEST(CAsyncSocket, PeerCloseAfterDataGivesReadsThenOneClose)
{
    Pair p;
    p.clientEvents.reader = &p.client;
    p.clientEvents.readChunk = 64;
    ASSERT_EQ(p.server.Send("bye", 3), 3);
    // The close follows the send immediately. The client must still see "bye" delivered before its
    // single FD_CLOSE.
    p.server.Close();
    ASSERT_TRUE(WaitUntil([&] { return p.clientEvents.Count(FD_CLOSE) == 1; }));
    EXPECT_EQ(p.clientEvents.received, "bye");
    PumpFor(30);
    EXPECT_EQ(p.clientEvents.Count(FD_CLOSE), 1);
    // The read came before the close.
    EXPECT_EQ(p.clientEvents.events.back().event, FD_CLOSE);
}

TEST(CAsyncSocket, ListenerAcceptsSeveralAndBindBeforeConnectKeepsPort)
{
    Listener l;
    CAsyncSocket a, b;
    SocketEvents ev;
    ASSERT_TRUE(a.Create());
    // Binding a before it connects fixes its local port, so one of the accepted sockets must
    // report that port as its peer.
    ASSERT_TRUE(a.Bind(INADDR_LOOPBACK_HOST, 0));
    std::uint16_t localPort = 0;
    ASSERT_TRUE(a.GetSockName(nullptr, &localPort));
    ASSERT_TRUE(b.Create());
    a.SelectEvents(ev.GetSafeHwnd(), UM_TEST_SOCKET, FD_CONNECT);
    b.SelectEvents(ev.GetSafeHwnd(), UM_TEST_SOCKET, FD_CONNECT);
    ASSERT_TRUE(a.Connect(INADDR_LOOPBACK_HOST, l.port));
    ASSERT_TRUE(b.Connect(INADDR_LOOPBACK_HOST, l.port));
    // At least one FD_ACCEPT is waited for here. The second is awaited only after the first
    // Accept.
    ASSERT_TRUE(WaitUntil([&] { return ev.Count(FD_CONNECT) == 2 && l.events.Count(FD_ACCEPT) >= 1; }));

    CAsyncSocket s1, s2;
    std::uint32_t peer = 0;
    std::uint16_t peerPort = 0;
    ASSERT_TRUE(l.socket.Accept(&s1, &peer, &peerPort));
    EXPECT_EQ(peer, INADDR_LOOPBACK_HOST);
    ASSERT_TRUE(WaitUntil([&] { return l.events.Count(FD_ACCEPT) == 2; }));
    std::uint16_t peerPort2 = 0;
    ASSERT_TRUE(l.socket.Accept(&s2, nullptr, &peerPort2));
    // The order of accepts is not fixed, so either accepted socket may be a's.
    EXPECT_TRUE(peerPort == localPort || peerPort2 == localPort);
    // s2 is already open, so Accept must refuse it.
    EXPECT_FALSE(l.socket.Accept(&s2));  // already open: refused
}

TEST(CAsyncSocket, LimitedSegmentSizeBoundsWhatThePeerSendsAndABurstArrivesWhole)
{
    constexpr int kLimit = 16384;
    Pair p(kLimit);
    tcp_info info{};
    socklen_t length = sizeof(info);
    // TCP_INFO on the server side reads its send segment size, which must be positive and no
    // larger than the client's limit of 16384.
    ASSERT_EQ(::getsockopt(p.server.Descriptor(), IPPROTO_TCP, TCP_INFO, &info, &length), 0);
    EXPECT_GT(info.tcpi_snd_mss, 0u);
    EXPECT_LE(info.tcpi_snd_mss, unsigned(kLimit));

    // Many segments' worth, read in pieces as they come.
    std::string burst(512 * 1024, '\0');
    // A repeating 23-letter pattern means lost, doubled or reordered bytes show up in the final
    // comparison.
    for (std::size_t n = 0; n < burst.size(); ++n)
        burst[n] = static_cast<char>('a' + n % 23);
    p.clientEvents.reader = &p.client;
    p.clientEvents.readChunk = 40000;
    std::size_t sent = 0;
    // The predicate also sends. On each pass it offers up to 64 KiB and advances sent by whatever
    // Send accepts, so sending interleaves with message pumping until all 512 KiB has been
    // received or 20 s pass.
    ASSERT_TRUE(WaitUntil(
        [&] {
            if (sent < burst.size()) {
                const int n = p.server.Send(burst.data() + sent, int(std::min<std::size_t>(65536, burst.size() - sent)));
                if (n > 0)
                    sent += std::size_t(n);
            }
            return p.clientEvents.received.size() == burst.size();
        },
        20000));
    EXPECT_TRUE(p.clientEvents.received == burst);
}

TEST(CAsyncSocket, ParseIPv4)
{
    std::uint32_t a = 0;
    EXPECT_TRUE(CAsyncSocket::ParseIPv4("192.168.1.20", &a));
    // Parsed in host order with the first octet most significant: 192 is C0, 168 is A8, 1 is 01
    // and 20 is 14, giving 0xC0A80114.
    EXPECT_EQ(a, 0xC0A80114u);
    // An octet above 255 is rejected, and so is a host name.
    EXPECT_FALSE(CAsyncSocket::ParseIPv4("300.1.1.1", &a));
    EXPECT_FALSE(CAsyncSocket::ParseIPv4("dvr.example", &a));
}
