// The view's own timers: the clock with the daily work, the bit rate, the
// playback bar's held shift buttons, the joystick poll and the event live
// view's countdown.
#include "live/CKUVView.h"

#include "dvrlib/CDvrSession.h"
#include "platform/Tick.h"
#include "services/AppGlobals.h"
#include "services/SessionEntry.h"
#include "services/ViewTimerTexts.h"

#include <cstdint>


void CKUVView::OnTimer(UINT id)
{
    switch (id) {
    case kClockTimer:
        OnClockTick(QDateTime::currentDateTime());
        break;
    case kBitRateTimer:
        OnBitRateTick(GetTickCount());
        break;
    case kBackwardShiftTimer:
    case kShiftTimer:
        OnShiftTimer(id);
        break;
    case kJoystickTimer:
        PollJoystick();
        break;
    case kEventViewTimer:
        OnEventViewTimer();
        break;
    default:
        break;
    }
}

void CKUVView::OnClockTick(const QDateTime& now)
{
    if (now.date() != m_clockDate.date()) {
        OnDateChange();
        QueueLogDownloads();
    }
    m_clockDate = now;
    m_clockLabel.SetText(FormatClockText(now, GlobalOptions.m_DateFmt, GlobalOptions.m_TimeFmt));
}

void CKUVView::OnBitRateTick(DWORD now)
{
    std::int64_t total = 0;
    std::int64_t current = -1;
    if (m_bitRateTick != 0)
        total = CollectReceivedBytes(&current);
    m_bitRateLabel.SetText(NextBitRateText(m_bitRateTick, m_bitRates, now, total, current));
}

void CKUVView::ShowBitRateWithout(CDvrSession* gone)
{
    if (gone)
        gone->TakeReceivedBytes();
    // The last measure's rates, less the share of the sessions whose
    // pictures no longer flow.
    const CDvrSession* selected = CurrentNodeSession();
    std::int64_t measured = 0;
    std::int64_t flowing = 0;
    std::int64_t selectedRate = -1;
    for (SessionEntry* entry : m_sessions) {
        CAppDvrSession* session = entry->session.get();
        measured += entry->measuredBytes;
        const bool flows = session != gone && (session->GetStateFlags() & DSF_LOGGED_IN);
        if (!flows)
            entry->measuredBytes = 0;
        flowing += entry->measuredBytes;
        if (session == selected)
            selectedRate = flows ? m_bitRates[1] : 0;
    }
    m_bitRates[0] = measured > 0 ? DWORD(std::uint64_t(m_bitRates[0]) * std::uint64_t(flowing) / std::uint64_t(measured)) : 0;
    m_bitRates[1] = selectedRate > 0 ? DWORD(selectedRate) : 0;
    if (m_bitRateTick != 0)  // nothing is shown before the first measure
        m_bitRateLabel.SetText(BitRateText(m_bitRates[0], selectedRate));
}

void CKUVView::OnSessionLoggedOut(int sessionId)
{
    SessionEntry* entry = FindSessionById(sessionId);
    CDvrSession* gone = entry ? entry->session.get() : nullptr;
    if (!gone)
        return;
    ShowBitRateWithout(gone);
    // The camera the PTZ bar steers was the DVR's (or there is none left).
    const CDvrSession* target = PtzTarget(nullptr);
    if (!target || target == gone)
        OnPtzControls(false);
}

void CKUVView::OnEventViewTimer()
{
    if (--m_eventViewSecondsLeft > 0)
        return;
    {
        CAutoLock lock(m_eventLock);
        m_eventViewActive = false;
        KillTimer(kEventViewTimer);
        m_eventObject.reset();
    }
    ReleaseConsumer(1);
    HideAllPanes();
    ShowFullScreenTargetAgain();
}
