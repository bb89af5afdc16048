// A simulator switched off keeps its command and live ports, whether or not
// a client was connected and streaming: a client's connect is refused, no
// other server can take either port meanwhile, and the simulator comes back
// on the same ports and streams again.
#include "LiveTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// What a TCP socket on 127.0.0.1:port meets: 0 when it connected (or could
// bind), else the errno.
int Try(WORD port, bool connectTo)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    // As a server that lets its address be shared would bind.
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const int rc = connectTo ? ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address))
                             : ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    const int error = rc == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

}  // namespace

TEST(SimPortHoldTest, ASwitchedOffSimulatorKeepsItsPortsAndComesBackOnThem)
{
    struct Case {
        const char* what;
        bool streaming;
    };
    const Case cases[] = {{"no client", false}, {"a client connected and streaming", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDvrSimulator simulator;
        ASSERT_TRUE(simulator.Start());
        const WORD port = simulator.Port();
        ASSERT_EQ(simulator.Live().Port(), port + 1);
        auto viewer = std::make_unique<LiveSession>();
        if (c.streaming) {
            ASSERT_TRUE(LoginAndStartLive(*viewer, simulator));
            viewer->OpenLiveChannels(0x0001, 0x0001);
            ASSERT_TRUE(WaitUntil([&] { return viewer->log.Size() > 0; }));
        }

        ASSERT_TRUE(simulator.StopHoldingPorts());
        for (const WORD p : {port, WORD(port + 1)}) {
            SCOPED_TRACE(p);
            EXPECT_EQ(Try(p, true), ECONNREFUSED);
            EXPECT_EQ(Try(p, false), EADDRINUSE);
        }
        viewer.reset();

        // Switched on again: a client logs in and live pictures come.
        ASSERT_TRUE(simulator.Start(port));
        EXPECT_EQ(simulator.Live().Port(), port + 1);
        LiveSession again;
        ASSERT_TRUE(LoginAndStartLive(again, simulator));
        again.OpenLiveChannels(0x0001, 0x0001);
        EXPECT_TRUE(WaitUntil([&] { return again.log.Size() > 0; }));
    }
}

namespace {

sockaddr_in Loopback(WORD port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// A server that let its address be shared closed a connection first and
// stopped listening: the connection waits out its last minute on the port.
// The port, else 0.
WORD PortWithAClosedConnection()
{
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(server, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof(address);
    if (::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(server, 1) != 0 ||
        ::getsockname(server, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(server);
        return 0;
    }
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool connected = ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    const int accepted = connected ? ::accept(server, nullptr, nullptr) : -1;
    ::close(server);
    if (accepted >= 0)
        ::close(accepted);  // the server's end closes first
    char byte = 0;
    const bool ended = connected && ::recv(client, &byte, 1, 0) == 0;  // the end reached the client
    ::close(client);
    return accepted >= 0 && ended ? ntohs(address.sin_port) : 0;
}

}  // namespace

// A port of the system's choice has a neighbour that the live side takes;
// the simulator must be able to hold both when it is switched off. Where a
// closed connection of another server still lies on the neighbour, the
// live side must not take it as a fresh port: the hold would find it in
// use later. The same port taken again after the simulator's own hold may
// share it.
TEST(SimPortHoldTest, AFreshLivePortIsNotTakenWhereAClosedConnectionStillLies)
{
    const WORD port = PortWithAClosedConnection();
    ASSERT_NE(port, 0);
    CSimLiveServer fresh([] { return DvrSimConfig{}; });
    EXPECT_FALSE(fresh.Listen(port, true));
    fresh.Stop();

    CSimLiveServer again([] { return DvrSimConfig{}; });
    ASSERT_TRUE(again.Listen(port));
    again.Stop();
}

// A client's session ends on the command port while its live connection is
// still open: the simulator ends that live connection. Switched off soon
// after (within the minute a connection closed from the simulator's end
// would still lie on the port), it must still hold its live port.
TEST(SimPortHoldTest, ALiveConnectionEndedWithItsSessionLeavesTheLivePortFreeToHold)
{
    // A free port of the system's choice for the live side.
    WORD port = 0;
    {
        const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = Loopback(0);
        socklen_t length = sizeof(address);
        ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
        port = ntohs(address.sin_port);
        ::close(probe);
    }
    CSimLiveServer live([] { return DvrSimConfig{}; });
    ASSERT_TRUE(live.Listen(port, true));

    // The client announces its local port on its command connection
    // (control client 1) and connects from it.
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local = Loopback(0);
    socklen_t length = sizeof(local);
    ASSERT_EQ(::bind(client, reinterpret_cast<sockaddr*>(&local), sizeof(local)), 0);
    ASSERT_EQ(::getsockname(client, reinterpret_cast<sockaddr*>(&local), &length), 0);
    live.OnLivePort(1, ntohs(local.sin_port));
    const sockaddr_in server = Loopback(port);
    ASSERT_EQ(::connect(client, reinterpret_cast<const sockaddr*>(&server), sizeof(server)), 0);
    ASSERT_TRUE(WaitUntil([&] { return live.LiveClientCount() == 1 && live.ControlOf() == 1; }));

    // The session ends; the client has not closed its live end yet when the
    // simulator's end is gone.
    live.OnControlClosed(1);
    ASSERT_TRUE(WaitUntil([&] { return live.LiveClientClosed(); }));
    char byte = 0;
    const ssize_t got = ::recv(client, &byte, 1, 0);
    EXPECT_LE(got, 0) << "the live connection ended";

    EXPECT_TRUE(live.StopHoldingPort()) << "the live port is held";
    EXPECT_EQ(Try(port, false), EADDRINUSE);
    ::close(client);
    live.Stop();
}
