// The channels a set of video panes shows, per session: up to 25 distinct
// sessions, each with the mask of its channels in those panes.
#pragma once

#include "platform/WinTypes.h"

class CAppDvrSession;
struct FavoriteLayout;

struct PaneChannelSelection {
    static constexpr int kSessions = 25;

    int count = 0;
    CAppDvrSession* sessions[kSessions] = {};
    DWORD masks[kSessions] = {};
};

// The layout's distinct sessions, and for each pane of paneMask its channel
// in the mask of its session's entry; the count is left to the caller.
PaneChannelSelection LayoutPaneChannels(const FavoriteLayout& layout, DWORD paneMask);
