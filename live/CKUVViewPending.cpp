// The view's operations that later parts of the program provide. Each one
// says once in the log that it is not available yet and does nothing else;
// a part that provides one moves it from here into its own file.
#include "live/CKUVView.h"

#include "live/LiveLog.h"


void CKUVView::OnPtzControls(bool enable)
{
    (void)enable;
    LogNotAvailableYet("the PTZ controls");
}

void CKUVView::OnMaximize(LPARAM event)
{
    (void)event;
    LogNotAvailableYet("Maximize");
}

void CKUVView::OnRotationView(LPARAM event)
{
    (void)event;
    LogNotAvailableYet("Rotation View");
}

void CKUVView::OnPrint(LPARAM event)
{
    (void)event;
    LogNotAvailableYet("Print");
}

void CKUVView::OnSnapshot(LPARAM event)
{
    (void)event;
    LogNotAvailableYet("Snapshot");
}

void CKUVView::OnRemoteController(LPARAM event)
{
    (void)event;
    LogNotAvailableYet("Remote Controller");
}

void CKUVView::OnMessageButton(LPARAM event)
{
    (void)event;
    LogNotAvailableYet("Message");
}

void CKUVView::OnPtzFunction(UINT id, LPARAM event)
{
    (void)id, (void)event;
    LogNotAvailableYet("the PTZ function buttons");
}

void CKUVView::OnPtzPad(UINT id, LPARAM event)
{
    (void)id, (void)event;
    LogNotAvailableYet("the PTZ pad");
}

void CKUVView::OnSetupTab(UINT id)
{
    (void)id;
    LogNotAvailableYet("the remote-setup tabs");
}

void CKUVView::OnConfigLoadSave(LPARAM event)
{
    (void)event;
    LogNotAvailableYet("Configuration Load/Save");
}

void CKUVView::OnConfigApply(LPARAM event)
{
    (void)event;
    LogNotAvailableYet("Configuration Apply");
}

// ---- Called by the live target opening and the sessions.

void CKUVView::CreateEMapPage()
{
    LogNotAvailableYet("the E-Map Screen");
}

void CKUVView::DestroyEMapPage()
{
    delete m_emapPage;
    m_emapPage = nullptr;
}

void CKUVView::OpenFileDialog()
{
    LogNotAvailableYet("the Open File dialog");
}

void CKUVView::OnStatusPart(const DvrStatusRecord* status)
{
    (void)status;
    LogNotAvailableYet("the Control mode's status part");
}

void CKUVView::OnConfigBlock(const DvrConfigBlock* block)
{
    (void)block;
    LogNotAvailableYet("the Control mode's configuration");
}

void CKUVView::SetSignatureProgress(int percent)
{
    (void)percent;
    LogNotAvailableYet("the signature dialog");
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

void CKUVView::DestroyMonitorWindows()
{
    LogNotAvailableYet("the monitor windows");
}
