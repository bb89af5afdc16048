// The bitmap slider of the main window (volume, playback time and speed).
// The track bitmap (id = the slider's id) holds three rows of the control's
// height: 0 normal, 1 selection before the thumb, 2 selection after it. The
// thumb strip has four cells: 0 disabled, 1 normal, 2 hover, 3 dragging.
//
// When a click or drag ends with a position other than at its start, the
// slider sends its id as message (wParam 0, lParam 0) to the view window.
// While the pointer is over the slider only the pointer moves it; while it is
// not, only the program does.
#pragma once

#include "platform/CMessageTarget.h"

#include <QImage>
#include <QWidget>

class CSkinSliderCtrl : public QWidget, public CMessageTarget {
public:
    static constexpr UINT kVolumeId = 3082;
    static constexpr UINT kVolumeThumb = 3081;  // 15 x 14
    static constexpr UINT kSpeedId = 3202;
    static constexpr UINT kThumb = 3203;        // 17 x 20

    CSkinSliderCtrl();
    ~CSkinSliderCtrl() override;

    // The receiver of every slider's end-of-drag message (the main view).
    static void SetViewWindow(HWND view);
    static HWND GetViewWindow();

    // showCommand: SW_SHOW or SW_HIDE.
    BOOL Create(UINT id, QSize size, QPoint position, QWidget* parent, int showCommand);

    // Equal values give the range a to a + 1; otherwise the smaller is the
    // minimum.
    void SetRange(int a, int b);
    // The selection (kept as given) also bounds the position from now on.
    void SetSelection(int start, int end);
    // program: true for an update by the program, false for one by the
    // pointer. Ignored when unchanged, when disabled, and when program equals
    // the hover flag.
    void SetPos(int value, bool program);
    int GetPos() const { return m_position; }
    // While the slider is held it stays disabled: the request is kept as
    // what it shows when the hold ends.
    void Enable(bool enable);
    // Hold: disabled whatever it is asked until Release, which enables it
    // as last asked (as at the hold when nothing asked meanwhile), or with
    // enableAll in any case.
    void Hold();
    void Release(bool enableAll);
    bool IsHeld() const { return m_held; }
    bool EnabledAfterHold() const { return m_held ? m_heldEnabled : m_enabled; }
    // Whether x (client pixels) lies on the thumb, both ends included.
    bool HitTestThumb(int x) const;

    int GetMin() const { return m_min; }
    int GetMax() const { return m_max; }
    int GetRange() const { return m_range; }
    int GetTravel() const { return m_travel; }
    int GetThumbWidth() const { return m_thumbSize.width(); }
    // Thumb x for the current position.
    int GetThumbX() const;
    // The pixel marks of the selection start and end.
    int GetSelectionStartMark() const { return m_startMark; }
    int GetSelectionEndMark() const { return m_endMark; }
    bool IsHovering() const { return m_hover; }
    bool IsDragging() const { return m_dragging; }
    UINT GetID() const { return m_id; }

    // The value for a thumb at pixel x (x times range over travel, from the
    // minimum); the minimum when the thumb cannot travel.
    int ValueFromPixel(int x) const;
    // The pixel mark of a selection value.
    int MarkFromValue(int value) const;

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void UpdateThumb();

    UINT m_id = 0;
    int m_travel = 0;
    QImage m_track;
    QImage m_thumb;
    QSize m_thumbSize;
    int m_min = 0;
    int m_max = 0;
    int m_range = 1;
    int m_position = 0;
    int m_selStart = 0;
    int m_selEnd = 0;
    int m_startMark = 0;
    int m_endMark = 0;
    bool m_clampToSelection = false;
    int m_grabOffset = 0;
    int m_positionAtPress = 0;
    bool m_enabled = true;
    bool m_held = false;
    bool m_heldEnabled = false;
    bool m_hover = false;
    bool m_dragging = false;
};
