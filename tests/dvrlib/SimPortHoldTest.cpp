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
