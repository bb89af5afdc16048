// The view's background DVR log download scheduler: made at each login after
// the user's sessions, deleted at logout, fed with the logged-in sessions at
// each date change.
#include "live/CKUVView.h"

#include "remotesetup/CLogDownloadScheduler.h"

void CKUVView::CreateLogScheduler()
{
    DeleteLogScheduler();
    m_logScheduler = new CLogDownloadScheduler(this);
}

void CKUVView::DeleteLogScheduler()
{
    delete m_logScheduler;
    m_logScheduler = nullptr;
}

void CKUVView::QueueLogDownload(int sessionId)
{
    if (m_logScheduler)
        m_logScheduler->SendMessage(UM_LOG_QUEUE_ADD, 0, LPARAM(sessionId));
}

ILogDownloadQueue* CKUVView::LogDownloadQueue()
{
    return m_logScheduler;
}
