// One entry of the main view's session list: the session of one DVR of the
// logged-in user. The entry's id is its position in the list when the list
// was built, and the id its session was created with.
#pragma once

#include "services/CAppDvrSession.h"

#include <cstdint>
#include <memory>

struct SessionEntry {
    int id = 0;
    int dvrIndex = -1;  // INDEX of the DVR's DVR_TABLE row
    std::unique_ptr<CAppDvrSession> session;
    std::int64_t measuredBytes = 0;  // received within the last bit-rate measure
};
