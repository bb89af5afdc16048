#include "live/CMonitorWindow.h"

#include "live/CKUVView.h"

CMonitorWindow::CMonitorWindow(CKUVView* view, int monitorIndex, bool eventWindow, int rotationIndex,
                               int screen, bool noStart)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      m_view(view),
      m_monitorIndex(monitorIndex),
      m_eventWindow(eventWindow),
      m_rotationIndex(rotationIndex),
      m_kind(eventWindow ? kEventKind : 5 + (screen < 0 ? 0 : screen)),
      m_noStart(noStart)
{
}

CMonitorWindow::~CMonitorWindow() = default;

void CMonitorWindow::Create() {}
void CMonitorWindow::ShowEvent(SessionEntry*, const char*, int) {}
void CMonitorWindow::StartEventTimer() {}
void CMonitorWindow::SetRotation(int rotationIndex) { m_rotationIndex = rotationIndex; }
void CMonitorWindow::StopRotation() {}
void CMonitorWindow::ShowFavouriteCameras(int, DWORD) {}
void CMonitorWindow::LayoutPanes() {}
void CMonitorWindow::ReleasePanes(bool) {}
