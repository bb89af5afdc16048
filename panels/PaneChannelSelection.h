// The channels a set of video panes shows, per session: up to 25 distinct
// sessions, each with the mask of its channels in those panes.
#pragma once

#include "platform/WinTypes.h"

class CAppDvrSession;

struct PaneChannelSelection {
    static constexpr int kSessions = 25;

    int count = 0;
    CAppDvrSession* sessions[kSessions] = {};
    DWORD masks[kSessions] = {};
};
