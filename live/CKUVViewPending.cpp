// The view's operations that later parts of the program provide. Each one
// says once in the log that it is not available yet and does nothing else;
// a part that provides one moves it from here into its own file.
#include "live/CKUVView.h"

#include "live/LiveLog.h"


// ---- Called by the live target opening and the sessions.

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
