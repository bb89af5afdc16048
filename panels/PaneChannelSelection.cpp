/*
 * Groups the panes of a favourite layout by session, giving a channel mask for each session.
 */
#include "panels/PaneChannelSelection.h"

#include "services/FavoriteLayout.h"

#include <algorithm>
#include <iterator>

PaneChannelSelection LayoutPaneChannels(const FavoriteLayout& layout, DWORD paneMask)
{
    constexpr int kMaxChannels = 16;
    PaneChannelSelection result;
    std::copy(std::begin(layout.distinctSessions), std::end(layout.distinctSessions), result.sessions);
    // For example, pane 3 in paneMask showing channel 5 of the session at distinct index 1 sets
    // bit 0x20 in masks[1]; a pane whose session is not a distinct one, or whose channel is
    // outside 0-15, adds nothing.
    for (int k = 0; k < FavoriteLayout::kPositions; ++k) {
        if (!(paneMask & (DWORD(1) << k)))
            continue;
        const int at = layout.DistinctIndexOf(layout.sessions[k]);
        const int channel = layout.channels[k];
        if (at >= 0 && channel >= 0 && channel < kMaxChannels)
            result.masks[at] |= DWORD(1) << channel;
    }
    return result;
}
