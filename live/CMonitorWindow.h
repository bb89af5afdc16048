// A borderless window with 25 video panes that covers one whole monitor.
// As the event window (kind 3) it shows the live cameras of DVR events on the
// monitor chosen for events, several events taking turns; as a rotation
// screen (kinds 5, 6, 7 for screens 0, 1, 2) it carries the rotation bar or
// shows cameras the E-Map page sends to it. The kind is also the channel
// consumer through which the window borrows the DVRs' channels. The view
// creates, keeps and destroys these windows. UI thread only.
#pragma once

#include "platform/WinTypes.h"

#include <QWidget>

class CKUVView;
struct SessionEntry;

class CMonitorWindow : public QWidget {
public:
    static constexpr int kTemplateId = 5441;
    static constexpr int kEventKind = 3;

    // screen: 0-2 for a rotation screen, -1 for the event window. The
    // monitor table is filled first when it is still empty.
    CMonitorWindow(CKUVView* view, int monitorIndex, bool eventWindow, int rotationIndex, int screen,
                   bool noStart);
    ~CMonitorWindow() override;

    // Creates the panes (and the bar of a rotation screen) and moves the
    // window onto its monitor; the view calls it once after construction.
    void Create();

    int Kind() const { return m_kind; }
    int MonitorIndex() const { return m_monitorIndex; }
    int RotationIndex() const { return m_rotationIndex; }

    // Event window only.
    void ShowEvent(SessionEntry* entry, const char* eventText, int seconds);
    void StartEventTimer();

    // Rotation screens.
    void SetRotation(int rotationIndex);
    void StopRotation();
    void ShowFavouriteCameras(int favoriteIndex, DWORD paneMask);

    void LayoutPanes();
    void ReleasePanes(bool keepPlaces);

protected:
    CKUVView* m_view = nullptr;
    int m_monitorIndex = -1;
    bool m_eventWindow = false;
    int m_rotationIndex = -1;
    int m_kind = kEventKind;
    bool m_noStart = false;
};
