// The view's side of the event receiver: it lives from the opening of the
// event table to the view's end, and hears of setup changes and of the
// daily compaction. It is also the view's local player: a session without
// a DVR that plays clip files in the panes.
#include "live/CKUVView.h"

#include "live/CEventReceiver.h"
#include "services/LiveLog.h"
#include "services/ViewMessages.h"

#include "dvrlib/CEventListener.h"
#include "lang/LanguageFile.h"
#include "lang/OwnStrings.h"

#include <QMessageBox>
#include <QTimer>

namespace {
constexpr UINT kStrWarning = 30893;
}  // namespace

void CKUVView::StartEventReceiver()
{
    if (!m_eventReceiver)
        m_eventReceiver = new CEventReceiver(m_eventListTable, GetSafeHwnd());
    if (!m_eventReceiver->Start()) {
        qCWarning(lcLive, "the event listener cannot listen; events that DVRs push are not received");
        TellListenerUnavailable();
    }
}

void CKUVView::TellListenerUnavailable()
{
    if (m_listenerNoticeTold)
        return;
    m_listenerNoticeTold = true;
    const QString text = LoadLangString(OwnStrings::kListenerUnavailable).arg(CEventListener::GetSettings().port);
    auto* notice = new QMessageBox(QMessageBox::Warning, LoadLangString(kStrWarning), text, QMessageBox::Ok, this);
    notice->setAttribute(Qt::WA_DeleteOnClose);
    // A panel inside the main window, not a window of its own: it neither
    // blocks the program nor takes the keyboard from the operator's work.
    notice->setWindowFlags(Qt::Widget);
    notice->setAutoFillBackground(true);
    m_listenerNotice = notice;
    // Shown once the main window is up.
    QTimer::singleShot(0, notice, [this, notice] {
        notice->adjustSize();
        notice->move((width() - notice->width()) / 2, (height() - notice->height()) / 2);
        notice->show();
        notice->raise();
    });
}

void CKUVView::StopEventReceiver()
{
    if (!m_eventReceiver)
        return;
    // Nothing of the view may reach the player once it is gone.
    CAppDvrSession* player = m_eventReceiver;
    if (m_playbackSession == player) {
        player->StopPlayback();
        m_playbackSession = nullptr;
    }
    if (m_audioSession == player)
        m_audioSession = nullptr;
    for (CVideoPane& pane : m_panes)
        if (pane.GetSession() == player)
            pane.SetSource(nullptr, 0, CVideoPane::kLiveBank, false, pane.GetBackground());
    // What still waits is written before the table closes.
    delete m_eventReceiver;
    m_eventReceiver = nullptr;
}

CAppDvrSession* CKUVView::LocalPlayer()
{
    return m_eventReceiver;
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

void CKUVView::QueueEventRecord(int sessionId, const char* rawText)
{
    if (m_eventReceiver)
        m_eventReceiver->QueueEventRecord(sessionId, rawText);
}
