// A port kept while nothing serves on it, as a DVR that is switched off
// keeps its address: a TCP socket bound to 127.0.0.1:port that never
// listens. A client's connect to it is refused at once, and since the
// socket does not let its address be shared, no other socket on this
// computer can bind the port meanwhile (and the system hands it to no
// outgoing connection), so a client that tries again never reaches
// another program's server there.
#pragma once

#include "platform/WinTypes.h"

namespace SimPortHold {

// The holding socket, or -1 when the port cannot be bound.
int Hold(WORD port);
// Closes a holding socket (-1: nothing) and sets it to -1.
void Release(int* fd);

}  // namespace SimPortHold
