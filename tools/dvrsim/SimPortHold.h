// A port kept while nothing serves on it, as a DVR that is switched off
// keeps its address: a TCP socket bound to 127.0.0.1:port that never
// listens. A client's connect to it is refused at once, and since the
// socket does not let its address be shared, no other socket on this
// computer can bind the port meanwhile (and the system hands it to no
// outgoing connection), so a client that tries again never reaches
// another program's server there.
//
// Such a socket cannot be bound while anything of an earlier connection
// still lies on the port, as a connection this side closed first does for
// a minute (TIME_WAIT): a server that is to hold its port ends its
// connections with a reset (ResetOnClose), as a DVR whose power goes says
// no goodbye.
#pragma once

#include "platform/WinTypes.h"

namespace SimPortHold {

// The holding socket, or -1 when the port cannot be bound (said on stderr).
int Hold(WORD port);
// Closes a holding socket (-1: nothing) and sets it to -1.
void Release(int* fd);
// The connection's close (fd: its socket) sends a reset and leaves nothing
// on the port.
void ResetOnClose(int fd);

}  // namespace SimPortHold
