// The program's tooltip: a borderless top-most balloon (a rounded rectangle
// with a stem pointing at the mouse pointer, slightly transparent) with a
// text of one or more lines and an optional icon or bitmap at its left.
//
// The owner creates one tip and registers its controls. The tip watches the
// mouse over the owner's window (and over further windows the owner names):
// 500 ms after the pointer stops over a registered control the tip shows,
// placed below or above the pointer and to its right or left so that it stays
// on the monitor; moving the pointer or pressing a button hides it. Before a
// tip is shown the notify window may fill in a fresh text and bitmap through
// UMN_BALLOON_TEXT.
#pragma once

#include "controls/ControlDefs.h"

#include "platform/CMessageTarget.h"

#include <QEvent>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QPolygon>
#include <QRegion>
#include <QString>
#include <QWidget>

// One registered control.
struct BalloonToolInfo {
    UINT stringId = 0;                // string id of the text, 0 for a fixed text
    QPointer<QWidget> control;        // the registered control
    UINT controlId = 0;               // its control id
    QString text;                     // re-read at every hover when stringId is not 0
    QPixmap icon;                     // drawn at the left
    QImage bitmap;                    // drawn at the left, red RGB(255, 0, 0) transparent
};

// WM_NOTIFY code sent to the notify window before a tip shows: wParam the
// control id, lParam a pointer to a BalloonTextRequest whose tool record the
// receiver may change (text, bitmap, icon).
constexpr UINT UMN_BALLOON_TEXT = 1124;
struct BalloonTextRequest {
    NotifyHeader header;              // sender the tip, id the control id, code UMN_BALLOON_TEXT
    QWidget* control = nullptr;
    const QPoint* pointer = nullptr;  // screen coordinates
    BalloonToolInfo* tool = nullptr;
};

// Where and in which shape a balloon shows.
struct BalloonLayout {
    QSize body;          // W x H of the rounded rectangle
    QSize window;        // W x (H + 15)
    bool below = false;  // hangs below the anchor, stem on top
    int placement = 0;   // 0 stem near the left end, 2 near the right end
    QPolygon stem;       // three points, balloon coordinates
    QRegion region;      // rounded rectangle and stem
    QPoint position;     // top-left corner, screen coordinates
};

class CBalloonTip : public QWidget, public CMessageTarget {
public:
    static constexpr UINT kShowTimer = 100;
    static constexpr UINT kPollTimer = 101;
    static constexpr UINT kShowDelayMs = 500;
    static constexpr UINT kPollMs = 500;
    static constexpr int kTransparencyDivisor = 5;

    CBalloonTip();
    ~CBalloonTip() override;

    // Creates the (hidden) pop-up owned by owner and starts watching the
    // mouse over the owner's window.
    BOOL Create(QWidget* owner);
    // Also watches the mouse over another window (a pop-up of the owner).
    void AddRelayWindow(QWidget* window);

    // Registers (or registers again) a control: its text is the string of
    // stringId when that is not 0, else text.
    void AddTool(QWidget* control, const QString& text, UINT stringId = 0, const QPixmap& icon = QPixmap(),
                 const QImage& bitmap = QImage());
    bool HasTool(QWidget* control) const { return m_tools.contains(control); }

    void SetNotifyWindow(HWND notify) { m_notify = notify; }
    void SetTipFont(const QFont& font);

    // Feeds the tip a mouse message: button presses hide it, moves start it.
    void RelayEvent(QEvent::Type type);

    // Shows text 500 ms from now at point (the pointer when null); when the
    // tip is showing it is hidden instead.
    void ShowTip(const QString& text, const QPoint* point = nullptr);
    void ShowTipWithImage(const QString& text, const QPixmap& icon, const QImage& bitmap);

    // Replaces the text of the tip that shows now (a value that changes
    // under the pointer); nothing while no tip shows.
    void SetShownText(const QString& text);

    bool IsShowing() const { return isVisible(); }
    bool IsShowPending() const { return m_timer == kShowTimer; }
    QString GetText() const { return m_text; }
    QPoint GetAnchor() const { return m_anchor; }
    const BalloonToolInfo& GetCurrentTool() const { return m_current; }
    const BalloonLayout& GetLayout() const { return m_layout; }

    // The balloon for text of textSize pixels (as drawn, without margins),
    // an icon and a bitmap of the given sizes (empty for none), the anchor
    // and the monitor rectangle, all in screen pixels.
    static BalloonLayout ComputeLayout(QPoint anchor, QSize textSize, QSize iconSize, QSize bitmapSize,
                                       const QRect& monitor);

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void SetImages(const QPixmap& icon, const QImage& bitmap);
    void HideTip();
    void StopTimer();
    void StartTimer(UINT id, UINT ms);
    void ShowNow();
    QRect MonitorOf(const QWidget* control) const;

    BalloonToolInfo m_current;
    QPoint m_anchor{-1, -1};
    QString m_text;
    UINT m_timer = 0;
    QPixmap m_icon;
    QImage m_bitmap;
    HWND m_notify = 0;
    QFont m_font;
    QHash<QWidget*, BalloonToolInfo> m_tools;
    QList<QPointer<QWidget>> m_relayWindows;
    BalloonLayout m_layout;
};
