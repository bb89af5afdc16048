// The view's operations that later parts of the program provide. Each one
// says once in the log that it is not available yet and does nothing else;
// a part that provides one moves it from here into its own file.
#include "live/CKUVView.h"

#include "live/LiveLog.h"


void CKUVView::OnMinimize(LPARAM event)
{
    (void)event;
    LogNotAvailableYet("Minimize");
}

void CKUVView::OnViewScreen()
{
    LogNotAvailableYet("View Screen");
}

void CKUVView::OnEMapScreen()
{
    LogNotAvailableYet("E-Map Screen");
}

void CKUVView::OnEventInformation()
{
    LogNotAvailableYet("Event Information");
}

// ---- Called by the live target opening and the sessions.

void CKUVView::SetPanelMode(int mode)
{
    // Only the View Screen exists so far.
    if (mode > 0 && mode != m_panelMode)
        LogNotAvailableYet("the panel modes");
}

void CKUVView::RouteEventLiveView(SessionEntry* entry, const char* text, int seconds)
{
    (void)entry, (void)text, (void)seconds;
    LogNotAvailableYet("the event live view");
}

void CKUVView::CreateLogScheduler()
{
    LogNotAvailableYet("the log download scheduler");
}

void CKUVView::DeleteLogScheduler()
{
    LogNotAvailableYet("deleting the log download scheduler");
}

void CKUVView::QueueLogDownload(int sessionId)
{
    (void)sessionId;
    LogNotAvailableYet("queueing a log download");
}
