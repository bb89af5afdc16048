/*
 * Keeps, for 16 channels, the pane showing each one, plus two bit masks where bit c stands for
 * channel c. Release rebuilds assignedMask from the panes and trims wantedMask so it stays within
 * assignedMask.
 */
#include "services/ChannelConsumer.h"

void ChannelConsumer::Clear()
{
    for (CVideoPane*& pane : panes)
        pane = nullptr;
    wantedMask = 0;
    assignedMask = 0;
}

DWORD ChannelConsumer::PaneMask() const
{
    DWORD mask = 0;
    for (int c = 0; c < kChannels; ++c)
        if (panes[c])
            mask |= 1u << c;
    return mask;
}

void ChannelConsumer::Release(DWORD mask)
{
    for (int c = 0; c < kChannels; ++c)
        if (mask & (1u << c))
            panes[c] = nullptr;
    // For example, panes on channels 0 and 2 with wanted 0b101: Release(0b1) leaves assigned 0b100
    // and wanted 0b100.
    assignedMask = PaneMask();
    wantedMask &= assignedMask;
}

CVideoPane* ChannelConsumer::PaneFor(int channel, bool wantedOnly) const
{
    if (channel < 0 || channel >= kChannels)
        return nullptr;
    if (wantedOnly && !(wantedMask & (1u << channel)))
        return nullptr;
    return panes[channel];
}
