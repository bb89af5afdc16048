// The view's monitor screens: the rotation screens of the Rotation View
// button, the close requests of the monitor windows, the change of the
// desktop's monitors, and full screen (Maximize).
#include "live/CKUVView.h"

#include "live/CFullScreenBar.h"
#include "live/CFullScreenDialog.h"
#include "live/CMonitorWindow.h"
#include "services/ChannelConsumer.h"
#include "services/LiveLog.h"
#include "services/MonitorTable.h"
#include "services/ViewMessages.h"

#include "controls/ControlDefs.h"
#include "db/DbTables.h"
#include "lang/LanguageFile.h"
#include "lang/OwnStrings.h"
#include "panels/CEMapViewPanel.h"
#include "platform/CPrompt.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace {

// m_monitorWindows: the rotation screens 0-2, then the event window.
constexpr int kEventWindowSlot = 3;
constexpr UINT kStrInformation = 30891;

}  // namespace

CMonitorWindow* CKUVView::RotationScreen(int screen) const
{
    return (screen >= 0 && screen < 3) ? m_monitorWindows[screen] : nullptr;
}

CMonitorWindow* CKUVView::EventWindow() const
{
    return m_monitorWindows[kEventWindowSlot];
}

CMonitorWindow* CKUVView::NewMonitorWindow(int monitor, bool eventWindow, int rotation, int screen, bool noStart)
{
    auto* window = new CMonitorWindow(this, monitor, eventWindow, rotation, screen, noStart);
    window->Create();
    return window;
}

void CKUVView::DestroyMonitorWindow(int slot)
{
    if (slot < 0 || slot > kEventWindowSlot || !m_monitorWindows[slot])
        return;
    CMonitorWindow* window = m_monitorWindows[slot];
    m_monitorWindows[slot] = nullptr;
    window->DestroyWindow();
    // The window may be on the call stack (a message box it runs): it goes
    // once the event loop has it back.
    window->deleteLater();
}

void CKUVView::DestroyMonitorWindows()
{
    for (int slot = 0; slot <= kEventWindowSlot; ++slot)
        DestroyMonitorWindow(slot);
}

void CKUVView::ForgetSessionInMonitorWindows(const CDvrSession* session)
{
    for (CMonitorWindow* window : m_monitorWindows)
        if (window)
            window->ForgetSession(session);
}

void CKUVView::ShowReturnedDvrOnScreens(int dvrIndex)
{
    for (CMonitorWindow* window : m_monitorWindows)
        if (window)
            window->ShowReturnedDvr(dvrIndex);
    if (auto* page = dynamic_cast<CEMapViewPanel*>(m_emapPage))
        page->ShowPointAgainFor(dvrIndex);
}

bool CKUVView::ReadUserScreens(int monitors[3], int rotations[3]) const
{
    CUserTable users;
    LONG rows = 0;
    if (FAILED(users.Open(QStringLiteral("SELECT * FROM USER_TABLE WHERE INDEX = ?"), false, DbParams{m_userIndex})) ||
        FAILED(users.CountSelected(rows)) || rows == 0)
        return false;
    const int main[3] = {users.m_Main, users.m_Ext1, users.m_Ext2};
    const int rotation[3] = {users.m_Rot0, users.m_Rot1, users.m_Rot2};
    for (int screen = 0; screen < 3; ++screen) {
        monitors[screen] = main[screen];
        rotations[screen] = rotation[screen];
    }
    return true;
}

void CKUVView::OnRotationView(LPARAM event)
{
    m_btnRotationView.SetCheck(false);
    if (event == kSkinButtonPressed)
        return;
    if (MonitorTable.count <= 0)
        FillMonitorTable();
    int monitors[3], rotations[3];
    if (!ReadUserScreens(monitors, rotations)) {
        qCWarning(lcLive, "the monitors of user %d cannot be read: no rotation screen", m_userIndex);
        SayWhyNoRotation();
        return;
    }

    for (int screen = 0; screen < 3; ++screen) {
        const int monitor = monitors[screen];
        const int rotation = rotations[screen];
        // The main monitor's screen needs a rotation only; the others also
        // a monitor that exists now.
        const bool wanted = screen == 0 ? rotation >= 0 : (monitor >= 0 && rotation >= 0 && monitor < MonitorTable.count);
        if (!wanted) {
            if (screen > 0)
                DestroyMonitorWindow(screen);
            continue;
        }
        CMonitorWindow*& window = m_monitorWindows[screen];
        if (!window)
            window = NewMonitorWindow(monitor, false, rotation, screen, false);
        else if (window->RotationIndex() != rotation)
            window->SetRotation(rotation);
        if (window) {
            // Over every other window of its monitor (the main window too,
            // when it lies there), whether a window manager stacks them or
            // not.
            window->show();
            window->raise();
            window->activateWindow();
        }
    }
    if (!m_monitorWindows[0] && !m_monitorWindows[1] && !m_monitorWindows[2])
        SayWhyNoRotation();
    PostMessage(UM_SAVE_USER_MODE, 0, 2);
}

void CKUVView::SayWhyNoRotation()
{
    // The button would light up and nothing would follow: the operator is
    // told which setting is missing.
    qCInfo(lcLive, "Rotation View: user %d has no rotation on a monitor of this computer", m_userIndex);
    CPrompt::MessageBox(this, LoadLangString(OwnStrings::kNoRotationScreen), LoadLangString(kStrInformation),
                        MB_OK | MB_ICONINFORMATION);
}

void CKUVView::OnMonitorClosed(int kind)
{
    if (kind == CMonitorWindow::kEventKind) {
        DestroyMonitorWindow(kEventWindowSlot);
    } else if (kind >= kConsumerRotation && kind < kConsumerRotation + 3) {
        DestroyMonitorWindow(kind - kConsumerRotation);
        PostMessage(UM_SAVE_USER_MODE, 0, 2);
    }
}

void CKUVView::OnDisplayChange()
{
    FillMonitorTable();
    const bool rotating = m_monitorWindows[0] || m_monitorWindows[1] || m_monitorWindows[2];
    DestroyMonitorWindows();
    if (rotating)
        OnRotationView(kSkinButtonClicked);
}

void CKUVView::WatchDisplayChanges()
{
    // The screens report a change in several signals at once: one display
    // change follows them.
    auto* pending = new QTimer(this);
    pending->setSingleShot(true);
    pending->setInterval(0);
    QObject::connect(pending, &QTimer::timeout, this, [this] { PostMessage(WM_DISPLAYCHANGE, 0, 0); });
    auto watch = [this, pending](QScreen* screen) {
        QObject::connect(screen, &QScreen::geometryChanged, pending, qOverload<>(&QTimer::start));
    };
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    QObject::connect(qApp, &QGuiApplication::screenAdded, pending, [pending, watch](QScreen* screen) {
        watch(screen);
        pending->start();
    });
    QObject::connect(qApp, &QGuiApplication::screenRemoved, pending, qOverload<>(&QTimer::start));
}

void CKUVView::OnMaximize(LPARAM event)
{
    if (event == kSkinButtonPressed || m_fullScreen)
        return;
    CFullScreenDialog dialog(this);
    m_fullScreen = &dialog;
    dialog.RunModal();
    m_fullScreen = nullptr;
    m_btnMaximize.SetCheck(false);
}
