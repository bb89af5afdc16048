// The view's part of the live update and the About button.
#include "live/CKUVView.h"

#include "update/CAboutDialog.h"
#include "update/CUpdateDialog.h"
#include "update/LiveUpdate.h"

#include <QThread>

#include <atomic>
#include <memory>

namespace {
// A check told to give up ends within a wait slice; this is the limit.
constexpr unsigned long kUpdateCheckJoinMs = 20000;
}  // namespace

void CKUVView::RunAboutDialog()
{
    // The check button is offered to a manager logged in to the view.
    const bool manager = m_loginState == 1 && (m_userRights & kUserLevelManager);
    CAboutDialog dialog(this, manager);
    dialog.DoModal();
}

void CKUVView::StartUpdateCheck()
{
    if (m_updateThread)
        return;
    auto found = std::make_shared<std::atomic<UINT>>(0);
    m_updateThread = QThread::create([found] { *found = CheckForUpdate(nullptr); });
    QThread* thread = m_updateThread;
    // Nothing found: the handle is cleared, so a later login checks again.
    // A found update keeps it, and no further automatic check runs.
    QObject::connect(thread, &QThread::finished, this, [this, thread, found] {
        if (*found == 0 && m_updateThread == thread) {
            m_updateThread = nullptr;
            thread->deleteLater();
        }
    });
    thread->start();
}

void CKUVView::OnUpdateAvailable()
{
    CUpdateDialog dialog(nullptr);
    dialog.DoModal();
}

void CKUVView::StopUpdateCheck()
{
    SetUpdateTarget(0);
    if (!m_updateThread)
        return;
    AbortUpdateChecks(true);
    if (m_updateThread->wait(kUpdateCheckJoinMs))
        delete m_updateThread;
    else
        qWarning("The update check did not end in time; it is left behind");
    m_updateThread = nullptr;
    AbortUpdateChecks(false);
}
