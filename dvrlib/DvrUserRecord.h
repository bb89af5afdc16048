// One of the 15 user accounts of a DVR in the system part of its
// configuration (24 bytes, host order once received).
#pragma once

#include "dvrlib/DvrUserRights.h"

#include <cstddef>

struct __attribute__((may_alias)) DvrUserRecord {
    static constexpr std::size_t kNameChars = 8;
    static constexpr std::size_t kPasswordChars = 8;

    DWORD rights;                  // DvrUserRights bits
    char name[kNameChars];         // NUL-padded; no terminator when full; empty = free record
    char password[kPasswordChars]; // digits, NUL-padded
    WORD viewCameras;              // bit n: camera n + 1 may be watched (with kNetView)
    WORD searchCameras;            // bit n: camera n + 1 may be searched (with kNetSearch)

    bool IsFree() const { return name[0] == 0; }
};

static_assert(sizeof(DvrUserRecord) == 24);
static_assert(offsetof(DvrUserRecord, name) == 4);
static_assert(offsetof(DvrUserRecord, password) == 12);
static_assert(offsetof(DvrUserRecord, viewCameras) == 20);
static_assert(offsetof(DvrUserRecord, searchCameras) == 22);
