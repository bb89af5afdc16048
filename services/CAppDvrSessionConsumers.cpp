// The consumer table of a session: which pane shows each channel for each
// place that shows the DVR, which channels are open on the DVR and which are
// streamed. The consumer lock is held only while the table is read or
// changed: panes are bound and draw outside it, and the library's decoder
// lock (taken by SetOpenChannels and SetLiveStreamMask) is never taken
// while it is held.
#include "services/CAppDvrSession.h"

#include "services/MainViewState.h"
#include "services/FavoriteLayout.h"
#include "services/KUVViewLayout.h"
#include "services/LiveLog.h"
#include "services/ViewGlobals.h"

#include "controls/TreeItemData.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

namespace {

// The panes' background while they wait for a picture: the pane area's.
constexpr COLORREF kPaneBackground = view_layout::kPaneAreaColor;
// Byte of the image options: leave out cameras without a video signal.
constexpr int kSkipVideoLossOption = 2;

}  // namespace

DWORD CAppDvrSession::PermittedChannels(int k)
{
    const DvrInfoRecord* info = GetDvrInfo();
    if (!info)
        return 0xFFFF;
    DWORD permitted = DWORD(info->permittedMask & info->installedMask);
    if (ImageOptions[kSkipVideoLossOption] && k != kConsumerEventMonitor)
        permitted &= info->signalMask;
    return permitted;
}

DWORD CAppDvrSession::SetConsumerChannels(const TreeItemData* node, int k, FavoriteLayout* layout)
{
    if (k < 0 || k >= kConsumerCount)
        return 0;
    if (!node) {
        CAutoLock lock(m_lock);
        m_consumers[k].assignedMask = 0xFFFF;
        return 0xFFFF;
    }
    {
        CAutoLock lock(m_lock);
        m_consumers[k].Clear();
    }
    const DWORD permitted = PermittedChannels(k);

    // The panes to bind, bound once the lock is left.
    std::vector<std::pair<CVideoPane*, int>> bind;
    DWORD assigned = 0;
    {
        CAutoLock lock(m_lock);
        ChannelConsumer& consumer = m_consumers[k];
        if (node->IsDvr()) {
            for (int c = 0; c < ChannelConsumer::kChannels; ++c) {
                if (!(permitted & (1u << c)))
                    continue;
                CVideoPane* pane = layout ? layout->panes[c] : (GlobalViewState ? &GlobalViewState->Panes()[c] : nullptr);
                if (!pane)
                    continue;
                consumer.panes[c] = pane;
                if (k != kConsumerPlayback && k != kConsumerSetup)
                    bind.emplace_back(pane, c);
            }
        } else if (node->IsFavorite() && layout) {
            for (int p = 0; p < FavoriteLayout::kPositions; ++p) {
                if (layout->sessions[p] != this)
                    continue;
                const int c = layout->channels[p];
                if (c < 0 || c >= ChannelConsumer::kChannels || !layout->panes[p])
                    continue;
                consumer.panes[c] = layout->panes[p];
                bind.emplace_back(layout->panes[p], c);
            }
            consumer.Release(~permitted);
        } else {
            return 0;
        }
        consumer.assignedMask = consumer.PaneMask();
        consumer.wantedMask &= consumer.assignedMask;
        assigned = consumer.assignedMask;
    }
    // While the DVR refuses live video its new panes say so at once.
    const QString notice = m_liveRefused ? LiveRefusedNotice() : QString();
    for (const auto& [pane, channel] : bind) {
        pane->SetSource(this, channel, CVideoPane::kLiveBank, k == kConsumerView, kPaneBackground);
        if (!notice.isEmpty())
            pane->ShowNoVideo(notice);
    }
    PushChannelMasks(k);
    return assigned;
}

void CAppDvrSession::ClearConsumerChannels(int k, DWORD mask)
{
    if (k < 0 || k >= kConsumerCount)
        return;
    {
        CAutoLock lock(m_lock);
        m_consumers[k].Release(mask);
    }
    PushChannelMasks(k);
    if (k > 0)
        SetLiveStreamMask(WORD(ConsumerMaskUnion()));
}

BOOL CAppDvrSession::SetConsumerMask(int k, DWORD mask)
{
    if (k < 0 || k >= kConsumerCount)
        return 0;
    {
        CAutoLock lock(m_lock);
        m_consumers[k].wantedMask = mask & m_consumers[k].assignedMask;
    }
    PushChannelMasks(k);
    return SetLiveStreamMask(WORD(LiveWantedMask()));
}

void CAppDvrSession::PushChannelMasks(int k)
{
    if (k < 0 || k >= kConsumerCount)
        return;
    if (k == kConsumerPlayback) {
        DWORD assigned;
        {
            CAutoLock lock(m_lock);
            assigned = m_consumers[kConsumerPlayback].assignedMask;
        }
        SetOpenChannels(WORD(assigned), CVideoPane::kPlaybackBank);
        return;
    }
    if (!IsLoggedIn())
        return;
    const DWORD open = OpenLiveChannels();
    // Opened first: a new live connection starts with no channel open.
    if (open)
        OpenLiveWhenWanted();
    if (WORD(open) != WORD(GetChannelMasks(CVideoPane::kLiveBank) >> 16))
        SetOpenChannels(WORD(open), CVideoPane::kLiveBank);
}

void CAppDvrSession::OpenLiveWhenWanted()
{
    // A live connection closed short of a logout (for another DVR's
    // Control, or a retry that could not start it) opens again once
    // cameras are wanted, and so does one the DVR refused: the operator
    // shows the DVR again. A retry waiting for its pause keeps its pause;
    // after a refusal the DVR is asked at its end, also when it refuses an
    // ask that was under way.
    if (!IsOwnerView() || !IsLoggedIn())
        return;
    if ((GetStateFlags() & DSF_LIVE_STARTED) || m_liveRetryArmed.load()) {
        if (m_liveRefused)
            m_liveWantedAgain = true;
        return;
    }
    m_liveWantedAgain = false;
    if (m_liveRefused)
        qCInfo(lcLive, "session %d: cameras wanted after live video was refused; the DVR is asked again", GetId());
    else
        qCInfo(lcLive, "session %d: cameras wanted while live video is closed; opened again", GetId());
    StartLive(0);
}

void CAppDvrSession::AskAgainForRefusedLive()
{
    if (m_liveRunning.load() || !OpenLiveChannels())
        return;
    // The operator shows the DVR while it gives no live video. An ask
    // already under way may still come back refused, though the DVR gave
    // live video again since it was sent: this show counts as cameras
    // wanted after it, and the DVR is asked again at the end of the pause.
    if (GetStateFlags() & DSF_LIVE_STARTED) {
        m_liveWantedAgain = true;
        return;
    }
    OpenLiveWhenWanted();
}

DWORD CAppDvrSession::OpenLiveChannels()
{
    return LiveConsumersUnion(&ChannelConsumer::assignedMask);
}

DWORD CAppDvrSession::LiveConsumersUnion(DWORD ChannelConsumer::*mask)
{
    CAutoLock lock(m_lock);
    DWORD all = 0;
    for (int j = kConsumerView; j < kConsumerCount; ++j)
        all |= m_consumers[j].*mask;
    return all;
}

void CAppDvrSession::AskForWantedCameras()
{
    PushChannelMasks(kConsumerView);
    SetLiveStreamMask(WORD(LiveWantedMask()));
}

DWORD CAppDvrSession::LiveWantedMask()
{
    // Every live borrower's cameras; the playback bank streams apart.
    return LiveConsumersUnion(&ChannelConsumer::wantedMask);
}

DWORD CAppDvrSession::ConsumerMaskUnion()
{
    CAutoLock lock(m_lock);
    DWORD mask = 0;
    for (const ChannelConsumer& consumer : m_consumers)
        mask |= consumer.wantedMask;
    return mask;
}

DWORD CAppDvrSession::ShownLiveChannels()
{
    CAutoLock lock(m_lock);
    DWORD mask = 0;
    for (int k = kConsumerView; k < kConsumerCount; ++k)
        if (k != kConsumerSetup)
            mask |= m_consumers[k].assignedMask;
    return mask;
}

void CAppDvrSession::ResetChannelOrder(int slot)
{
    if (slot < 0)
        std::memset(m_channelOrder, 0xFF, sizeof m_channelOrder);
    else if (slot < kOrderSlots)
        std::memset(m_channelOrder[slot], 0xFF, sizeof m_channelOrder[slot]);
}

ChannelConsumer CAppDvrSession::GetConsumer(int k)
{
    CAutoLock lock(m_lock);
    return (k >= 0 && k < kConsumerCount) ? m_consumers[k] : ChannelConsumer{};
}

void CAppDvrSession::SetPlaybackPanes(CVideoPane* const* panes, int count)
{
    CAutoLock lock(m_lock);
    for (int c = 0; c < ChannelConsumer::kChannels; ++c)
        m_consumers[kConsumerPlayback].panes[c] = (panes && c < count) ? panes[c] : nullptr;
}

void CAppDvrSession::BindPlaybackPanes()
{
    CVideoPane* panes[ChannelConsumer::kChannels];
    {
        CAutoLock lock(m_lock);
        std::copy(std::begin(m_consumers[kConsumerPlayback].panes), std::end(m_consumers[kConsumerPlayback].panes), panes);
    }
    // Outside the consumer lock: the panes take the pane lock.
    for (int c = 0; c < ChannelConsumer::kChannels; ++c)
        if (panes[c])
            panes[c]->SetSource(this, c, CVideoPane::kPlaybackBank, true, kPaneBackground);
}

void CAppDvrSession::ClearAllConsumers()
{
    CAutoLock lock(m_lock);
    for (ChannelConsumer& consumer : m_consumers)
        consumer.Clear();
}

std::vector<CVideoPane*> CAppDvrSession::ConsumerPanes(bool withPlayback)
{
    std::vector<CVideoPane*> panes;
    CAutoLock lock(m_lock);
    for (int k = withPlayback ? kConsumerPlayback : kConsumerView; k < kConsumerCount; ++k)
        for (CVideoPane* pane : m_consumers[k].panes)
            if (pane)
                panes.push_back(pane);
    return panes;
}

void CAppDvrSession::ShowNoVideoInPanes(bool withPlayback, const QString& notice)
{
    // Outside the consumer lock: the panes take the pane lock.
    for (CVideoPane* pane : ConsumerPanes(withPlayback))
        pane->ShowNoVideo(notice);
}
