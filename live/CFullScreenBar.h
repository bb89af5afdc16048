// The rotation bar of a rotation screen: a small skinned bar that slides in
// from the top edge of the monitor. It lists the points of the screen's
// rotation (DVRs, favourites, cameras, each with a dwell time), shows one
// point after another with a minutes:seconds countdown, and offers Keep
// Visible, Move Previous, Start/Stop Timer, Move Next and Close. Showing a
// point lends the point's cameras to the screen's panes through the
// screen's consumer. A child of its CMonitorWindow; UI thread only.
#pragma once

#include "controls/CBalloonTip.h"
#include "controls/CSkinButton.h"
#include "platform/CMessageTarget.h"
#include "platform/WinTypes.h"
#include "services/FavoriteLayout.h"

#include <QString>
#include <QWidget>

#include <vector>

class CDvrSession;
class CMonitorWindow;
class QComboBox;

// One point of the list, in the shape of a tree node's record.
struct RotationPoint {
    int dvrIndex = -1;
    int favIndex = -1;
    int camera = -1;   // 1-based
    int dwell = 0;     // seconds
    DWORD kind = 0;    // NODE_DVR, NODE_FAVORITE or NODE_CAMERA
};

class CFullScreenBar : public QWidget, public CMessageTarget {
public:
    static constexpr UINT kTemplateId = 5442;
    static constexpr int kWidth = 501;
    static constexpr int kHeight = 29;
    static constexpr UINT kListId = 4001;
    static constexpr UINT kBackgroundBitmap = 3720;
    // Buttons.
    static constexpr UINT kKeepVisible = 3721;
    static constexpr UINT kMovePrevious = 3722;
    static constexpr UINT kStartStop = 3723;
    static constexpr UINT kMoveNext = 3724;
    static constexpr UINT kClose = 3725;
    // Timers: slide in, slide out (one pixel each), countdown, idle.
    static constexpr UINT kSlideInTimer = 1;
    static constexpr UINT kSlideOutTimer = 2;
    static constexpr UINT kSlideMs = 20;
    static constexpr UINT kCountdownTimer = 100;
    static constexpr UINT kIdleTimer = 200;
    static constexpr UINT kSecondMs = 1000;

    explicit CFullScreenBar(CMonitorWindow* screen);
    ~CFullScreenBar() override;

    // Buttons, list and region; placed just above the top edge of the screen.
    void Create();

    void LoadRotationPoints(int rotationIndex, bool noStart);
    void Slide(bool in);
    void ShowSelectedPoint();
    void ShowPoint(int index);
    // The DVR has logged in again: the point on screen that shows it (or a
    // favourite, which may) is shown anew, its countdown going on, so that
    // its cameras are asked for again.
    void ShowPointAgainFor(int dvrIndex);
    void MoveNext();
    void MovePrevious();
    // The screen shows other cameras: no point selected, countdown idle.
    void StopCountdown();
    // A timer's tick (the timers call it; a test may as its clock).
    void OnTimer(UINT id);
    // The session is going away: nothing of it is kept.
    void ForgetSession(const CDvrSession* session);

    // ---- State
    int PointCount() const { return int(m_points.size()); }
    const RotationPoint& Point(int i) const { return m_points[size_t(i)]; }
    QString PointText(int i) const;
    int Selection() const;
    void SetSelection(int index);
    int SecondsLeft() const { return m_secondsLeft; }
    const QString& CountdownText() const { return m_countdownText; }
    bool IsPaused() const { return m_paused; }
    bool AutoHide() const { return m_autoHide; }
    bool IsCountdownRunning() const { return m_countdownRunning; }
    bool IsIdleRunning() const { return m_idleRunning; }
    bool IsSliding() const { return m_slideSteps != 0; }
    bool IsListDropped() const;
    QComboBox* List() const { return m_list; }
    CSkinButton& Button(UINT id) { return m_buttons[id - kKeepVisible]; }
    // The rows of the bar the screen shows (0 to its height).
    int VisibleRows() const;

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void StartTimer(UINT id, UINT ms);
    void StopTimer(UINT id);
    void OnSlideTimer(UINT id);
    void HoverCheck();
    void PostClose();
    // The point's channels for the screen's panes; true when any shows.
    bool ShowDvrPoint(const RotationPoint& point);
    bool ShowFavoritePoint(const RotationPoint& point);
    bool ShowCameraPoint(const RotationPoint& point);

    CMonitorWindow* m_screen;
    QComboBox* m_list = nullptr;
    CSkinButton m_buttons[5];
    CBalloonTip m_tip;
    QString m_countdownText;
    std::vector<RotationPoint> m_points;
    // The layout a point lends the screen's panes with.
    FavoriteLayout m_layout;
    int m_secondsLeft = 0;
    bool m_paused = false;
    bool m_wantedShown = false;
    bool m_autoHide = true;
    int m_slideSteps = 0;
    bool m_shown = false;
    bool m_countdownRunning = false;
    bool m_idleRunning = false;
    UINT m_slideTimer = 0;
};
