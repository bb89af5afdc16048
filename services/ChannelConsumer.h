// A consumer of a session's channels: one place that shows the DVR's
// cameras (the main view's panes, the setup pages, the event monitor, the
// E-Map preview, the rotation screens, or playback in the view's panes). It
// says which pane shows each channel and which of those channels it wants
// streamed now. A session keeps eight of them, guarded by its consumer lock.
#pragma once

#include "platform/WinTypes.h"

class CVideoPane;

enum ConsumerIndex : int {
    kConsumerPlayback = 0,      // playback bank of the session, in the view's panes
    kConsumerView = 1,          // the main view's live panes (also while full screen borrows them)
    kConsumerSetup = 2,         // the setup pages
    kConsumerEventMonitor = 3,  // the event monitor window
    kConsumerEMap = 4,          // the E-Map preview pane
    kConsumerRotation = 5,      // 5, 6, 7: the rotation screens of monitors 0, 1, 2
    kConsumerCount = 8,
};

struct ChannelConsumer {
    static constexpr int kChannels = 16;

    CVideoPane* panes[kChannels] = {};  // the pane that shows channel n, or null
    DWORD wantedMask = 0;               // channels wanted streamed now, always within assignedMask
    DWORD assignedMask = 0;             // channels that have a pane

    // Forgets every pane and both masks.
    void Clear();
    // The channels that have a pane.
    DWORD PaneMask() const;
    // Takes the channels of mask away; assignedMask and wantedMask follow.
    void Release(DWORD mask);
    // The pane of a channel when the consumer wants it streamed (live
    // frames), or whatever pane it has (wantedOnly false: playback frames);
    // null for a channel outside 0-15.
    CVideoPane* PaneFor(int channel, bool wantedOnly) const;
};
