// The view's own timers: the clock with the daily work, the bit rate, the
// playback bar's held shift buttons, the joystick poll and the event live
// view's countdown.
#include "live/CKUVView.h"

#include "dvrlib/CDvrSession.h"
#include "platform/Tick.h"
#include "services/AppGlobals.h"
#include "services/SessionEntry.h"
#include "services/ViewTimerTexts.h"

#include <algorithm>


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
    const bool othersFlow = std::any_of(m_sessions.begin(), m_sessions.end(), [gone](SessionEntry* entry) {
        return entry->session.get() != gone && (entry->session->GetStateFlags() & DSF_LOGGED_IN);
    });
    const CDvrSession* selected = CurrentNodeSession();
    const DWORD total = othersFlow ? m_bitRates[0] : 0;
    m_bitRates[0] = m_bitRates[1] = 0;
    if (m_bitRateTick == 0 || (othersFlow && (!selected || selected != gone)))
        return;  // nothing shown yet, or the next measure tells what still flows
    m_bitRateLabel.SetText(BitRateText(total, selected ? 0 : -1));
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
