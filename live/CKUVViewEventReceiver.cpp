// The view's side of the event receiver: it lives from the opening of the
// event table to the view's end, and hears of setup changes and of the
// daily compaction.
#include "live/CKUVView.h"

#include "live/CEventReceiver.h"
#include "live/LiveLog.h"
#include "live/ViewMessages.h"

void CKUVView::StartEventReceiver()
{
    if (!m_eventReceiver)
        m_eventReceiver = new CEventReceiver(m_eventListTable, GetSafeHwnd());
    if (!m_eventReceiver->Start())
        qCWarning(lcLive, "the event listener cannot listen; events that DVRs push are not received");
}

void CKUVView::StopEventReceiver()
{
    // What still waits is written before the table closes.
    delete m_eventReceiver;
    m_eventReceiver = nullptr;
}

void CKUVView::ReloadEventReceiverMacs()
{
    if (m_eventReceiver)
        m_eventReceiver->LoadRegisteredMacs();
}

void CKUVView::FlushEventReceiver(bool compact)
{
    if (m_eventReceiver)
        m_eventReceiver->PostMessage(UM_FLUSH_EVENTS, compact ? 1 : 0, 0);
}
