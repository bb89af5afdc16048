#include "SimPortHold.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace SimPortHold {

int Hold(WORD port)
{
    // No SO_REUSEADDR: a socket that lets its address be shared would let
    // another one bind (and listen on) the port beside it.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
        return fd;
    // EADDRINUSE: a server still serves there, or a connection that was
    // closed without a reset still lies on the port.
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    std::fprintf(stderr, "kuv-dvrsim: port %u cannot be held: %s\n", unsigned(port), std::strerror(error));
    return -1;
}

void Release(int* fd)
{
    if (*fd >= 0)
        ::close(*fd);
    *fd = -1;
}

void ResetOnClose(int fd)
{
    const linger abort{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof(abort));
}

}  // namespace SimPortHold
