// Which session and channel each of the 25 panes shows for a favourite (or,
// for the DVR tree, a DVR), the pane table a screen lends it, and the
// distinct sessions the favourite uses with their channel masks.
#pragma once

#include "platform/WinTypes.h"

class CAppDvrSession;
class CDvrSession;
class CVideoPane;

struct FavoriteLayout {
    static constexpr int kPositions = 25;

    int index = -1;  // FAVORITE_TABLE INDEX (for a DVR layout: the DVR's INDEX)
    CAppDvrSession* sessions[kPositions] = {};  // shown in position 0-24, null for none
    int channels[kPositions] = {};              // 0-based channel of each position
    CVideoPane* panes[kPositions] = {};         // the pane of each position, lent by the screen that shows it
    int sessionCount = 0;
    CAppDvrSession* distinctSessions[kPositions] = {};  // in order of first use
    DWORD distinctMasks[kPositions] = {};                 // channels each distinct session shows

    // Position of a distinct session, -1 when the favourite does not use it.
    int DistinctIndexOf(const CAppDvrSession* session) const
    {
        for (int i = 0; i < sessionCount && i < kPositions; ++i)
            if (distinctSessions[i] == session)
                return i;
        return -1;
    }
    // The session is going: no position nor distinct session names it.
    void Forget(const CDvrSession* session);
};
