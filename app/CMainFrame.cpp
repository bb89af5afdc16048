#include "app/CMainFrame.h"

#include "services/AppGlobals.h"

#include <QCloseEvent>

CMainFrame::CMainFrame(CKUVDoc* document)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_document(document)
{
    setObjectName("CMainFrame");
    setWindowTitle(QString::fromLatin1(kAppTitle));
    setFixedSize(kWidth, kHeight);
    move(100, 100);
}

CMainFrame::~CMainFrame() = default;

bool CMainFrame::OnClose()
{
    // Closed once: the user is logged out once, however often it is asked.
    if (m_closed)
        return true;
    if (m_view) {
        const bool autoExit = (GlobalOptions.m_AutoLogon & kAutoLogonExitBit) != 0;
        bool passwordGiven = false;
        if (!autoExit && !m_stopping && m_view->IsLoggedInOrLocked()) {
            // A stop request that comes while the password is asked ends the
            // program all the same.
            passwordGiven = m_view->ConfirmExitWithPassword(this);
            if (!passwordGiven && !m_stopping) {
                m_view->RepaintExitButton();
                return false;
            }
        }
        m_view->LogoutForExit(passwordGiven);
        m_view->CloseUserModeTable();
        // The rotation screens and the event window go before the frame.
        m_view->CloseMonitorWindows();
    }
    m_closed = true;
    return true;
}

void CMainFrame::CloseForStop()
{
    m_stopping = true;
    close();
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (OnClose()) {
        event->accept();
        emit Closed();
    } else {
        event->ignore();
    }
}

LRESULT CMainFrame::OnMessage(UINT msg, WPARAM, LPARAM)
{
    if (msg == WM_CLOSE)
        close();
    return 0;
}
