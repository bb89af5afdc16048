// Linked into every test program that can start the client's event
// listener: it listens on loopback on a port the system picks, so test
// programs running side by side never take one another's port (a view that
// cannot listen tells the operator so on screen, which would change the
// pictures a test compares). A test that needs a fixed port sets its own.
#include "dvrlib/CEventListener.h"

namespace {

const bool kListenerOnAFreePort = [] {
    CEventListener::Settings settings;
    settings.address = INADDR_LOOPBACK_HOST;
    settings.port = 0;
    CEventListener::SetSettings(settings);
    return true;
}();

}  // namespace
