// The behaviour shared by the skinned push and toggle buttons: a child window
// that shows one cell of a horizontal bitmap strip, has the shape of the
// strip's first cell (red RGB(255, 0, 0) is outside) and reports presses and
// clicks to its owner as a message whose number is by default its id
// (wParam the id, lParam a SkinButtonEvent).
//
// State: bit 0 hover, bit 1 pressed, bit 2 checked; the value 3 means
// disabled. The state is the index of the cell shown: 0 normal, 1 hover,
// 2 pressed, 3 disabled, 4 checked, 5 checked and hover, 6 checked and
// pressed. A strip of more than 6 cells makes a toggle button, which flips
// its checked bit at every click and reports only its clicks (unless it is
// asked to report presses as well).
#pragma once

#include "platform/CImageList.h"
#include "platform/CMessageTarget.h"

#include <QRegion>
#include <QWidget>

class CSkinButtonBase : public QWidget, public CMessageTarget {
public:
    static constexpr UINT kHover = 1;
    static constexpr UINT kPressed = 2;
    static constexpr UINT kChecked = 4;
    static constexpr UINT kDisabled = 3;

    ~CSkinButtonBase() override;

    // Disabling shows cell 3 and loses the checked bit; enabling shows the
    // normal cell. Nothing happens when the button already is as asked.
    // While the button is held it stays disabled: the request is kept as
    // what the button shows when the hold ends.
    void Enable(bool enable);
    // 0 or 1: state bit 2; while held, the check the button will show when
    // the hold ends.
    int GetCheck() const;
    void SetCheck(bool check);

    // Hold: the button is disabled and stays so whatever it is asked until
    // Release, which gives it the enable and check states last asked of it
    // (those it had at the hold when nothing asked meanwhile), or with
    // enableAll enables it in any case.
    void Hold();
    void Release(bool enableAll);
    bool IsHeld() const { return m_held; }
    // Whether the button is to be enabled when the hold ends (enabled now
    // when it is not held).
    bool EnabledAfterHold() const { return m_held ? m_heldEnabled : isEnabled(); }

    UINT GetState() const { return m_state; }
    UINT GetID() const { return m_id; }
    UINT GetNotifyMessage() const { return m_message; }
    HWND GetNotifyWindow() const { return m_notify; }
    bool IsToggle() const { return m_toggle; }
    int GetImageCount() const { return m_images.GetImageCount(); }
    // The shape, in client pixels.
    const QRegion& GetRegion() const { return m_region; }

protected:
    // sendPressAndLeave: the press (event 0) and the leave while pressed
    // (event 2) are sent; otherwise every event is posted.
    explicit CSkinButtonBase(bool sendPressAndLeave);

    // Places the window at rect in the parent, cuts strip bitmap id into
    // cells of the rectangle's size and takes the shape of the first cell.
    // message 0 means the id; notify 0 means the parent.
    void CreateButton(const QRect& rect, QWidget* parent, UINT id, UINT message, HWND notify);

    // A toggle reports presses and releases without a click as well.
    virtual bool ReportsPressForToggle() const { return false; }
    // Called first on every left button release.
    virtual void BeforeRelease() {}
    // Draws the cell of the state; a derived button may draw over it.
    virtual void PaintCell(QPainter& painter, int cell);

    const CImageList& Images() const { return m_images; }
    QSize CellSize() const { return m_cellSize; }

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void OnMouseMove();
    void OnMouseLeave();
    void OnLButtonDown();
    void OnLButtonUp(QPoint point);
    void Report(LPARAM event, bool send);

    const bool m_sendPressAndLeave;
    HWND m_notify = 0;
    UINT m_id = 0;
    UINT m_message = 0;
    QSize m_cellSize;
    bool m_toggle = false;
    CImageList m_images;
    QRegion m_region;
    UINT m_state = 0;
    bool m_trackingLeave = false;  // a leave notice was asked for
    bool m_pointerInside = false;  // the pointer was inside the shape at the last move
    bool m_held = false;
    bool m_heldEnabled = false;
    bool m_heldChecked = false;
};
