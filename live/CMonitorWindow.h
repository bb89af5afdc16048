// A borderless window with 25 video panes that covers one whole monitor.
// As the event window (kind 3) it shows the live cameras of DVR events on the
// monitor chosen for events, several events taking turns; as a rotation
// screen (kinds 5, 6, 7 for screens 0, 1, 2) it carries the rotation bar or
// shows cameras the E-Map page sends to it. The kind is also the channel
// consumer through which the window borrows the DVRs' channels. The view
// creates, keeps and destroys these windows. UI thread only.
#pragma once

#include "live/EventSlotScheduler.h"
#include "live/MonitorGrid.h"
#include "services/CVideoPane.h"
#include "services/FavoriteLayout.h"

#include "platform/CMessageTarget.h"
#include "platform/WinTypes.h"

#include <QRect>
#include <QWidget>

class CDvrSession;
class CFullScreenBar;
class CKUVView;
struct SessionEntry;
struct TreeItemData;

class CMonitorWindow : public QWidget, public CMessageTarget {
public:
    static constexpr int kTemplateId = 5441;
    static constexpr int kEventKind = 3;
    static constexpr int kPaneCount = 25;
    // The event window's one-second timer.
    static constexpr UINT kEventTimer = 1000;
    static constexpr UINT kEventTimerMs = 1000;
    // The background of the window and of released panes.
    static constexpr COLORREF kBackground = 0x8E7154;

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

    // ---- Further operations
    // Timer 1000: one second of the event turns.
    void OnEventTimer();
    // Timers are not started; a test drives OnEventTimer (and the bar's
    // timers) itself as its clock.
    void SetManualClock(bool manual) { m_manualClock = manual; }
    // The same for every window made from now on (and its bar).
    static void UseManualClock(bool manual) { s_manualClockForNew = manual; }
    bool ManualClock() const { return m_manualClock; }
    bool IsEventTimerRunning() const { return m_eventTimerRunning; }
    // Releases everything of the window before the view deletes it: the
    // panes (keeping their places) and the bar.
    void DestroyWindow();
    // The session is going away: no pane and no event slot keeps it.
    void ForgetSession(const CDvrSession* session);
    // The DVR has logged in again, its loss having cleared what the window
    // asked of it: the rotation point, the event on screen or the cameras
    // the E-Map page sent that show it are asked for again.
    void ShowReturnedDvr(int dvrIndex);

    // The monitor's rectangle in desktop coordinates (the window's place).
    QRect MonitorRect() const { return m_monitorRect; }
    CVideoPane& Pane(int i) { return m_panes[i]; }
    CFullScreenBar* Bar() const { return m_bar; }
    const MonitorGrid& Grid() const { return m_grid; }
    int GridSize() const { return m_gridSize; }
    int ShownCount() const { return m_shownCount; }
    DWORD ShownMask() const { return m_shownMask; }
    const BITMAPINFOHEADER& PictureHeader() const { return m_header; }
    const EventSlotScheduler& Slots() const { return m_slots; }
    // Shown mask and count; the grid size follows the count.
    void SetShown(DWORD mask, int count);
    CKUVView* View() const { return m_view; }
    // The DVR's cameras a screen may show: installed and permitted, and
    // with video when skipVideoLoss and the option Skip Video-Loss are on;
    // none without the DVR's information.
    static DWORD ShowableCameras(CDvrSession* session, bool skipVideoLoss);
    // The number of channels of the session's DVR (at most 16).
    static int ChannelCount(CDvrSession* session);
    // The record of the DVR's node in the DVR tree, null for none.
    TreeItemData* DvrNode(int dvrIndex) const;
    // Enter, Alt and Escape do nothing on the screens and their bar.
    static bool SwallowsKey(int qtKey);

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    CKUVView* m_view = nullptr;
    int m_monitorIndex = -1;
    bool m_eventWindow = false;
    int m_rotationIndex = -1;
    int m_kind = kEventKind;
    bool m_noStart = false;

private:
    // Shows slot i: true when at least one of its cameras shows.
    bool ShowSlot(int i);
    void PostClose();

    CFullScreenBar* m_bar = nullptr;
    QRect m_monitorRect;
    BITMAPINFOHEADER m_header;
    CVideoPane m_panes[kPaneCount];
    MonitorGrid m_grid;
    int m_gridSize = 0;
    int m_shownCount = 0;
    DWORD m_shownMask = 0;
    EventSlotScheduler m_slots;
    // The cameras the E-Map page sent, as a layout of this window's panes.
    FavoriteLayout m_favoriteLayout;
    bool m_created = false;
    bool m_manualClock = false;
    bool m_eventTimerRunning = false;
    static inline bool s_manualClockForNew = false;
};
