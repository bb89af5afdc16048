// A simulator switched off keeps its command and live ports: a client's
// connect is refused, no other server can take either port meanwhile, and
// the simulator comes back on the same ports.
#include "DvrTestSupport.h"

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
    CDvrSimulator simulator;
    ASSERT_TRUE(simulator.Start());
    const WORD port = simulator.Port();
    ASSERT_EQ(simulator.Live().Port(), port + 1);

    simulator.StopHoldingPorts();
    for (const WORD p : {port, WORD(port + 1)}) {
        SCOPED_TRACE(p);
        EXPECT_EQ(Try(p, true), ECONNREFUSED);
        EXPECT_EQ(Try(p, false), EADDRINUSE);
    }

    ASSERT_TRUE(simulator.Start(port));
    EXPECT_EQ(simulator.Live().Port(), port + 1);
    RecordingSession session;
    EXPECT_TRUE(ConnectAndLogin(session, simulator));
    session.Disconnect();
}
