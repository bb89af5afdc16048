/*
 * Implements a bitmap slider that maps its value range onto the pixels the thumb can travel, which
 * are the control width minus the thumb width. ValueFromPixel, MarkFromValue and GetThumbX convert
 * between values and pixels in long long. A press starts a drag, moves feed SetPos as pointer
 * updates, and the release sends the slider's id to one view window shared by every slider. SetPos
 * takes pointer updates only while the pointer hovers and program updates only while it does not.
 * Hold and Release hold back Enable requests the same way the skin buttons do.
 */
#include "controls/CSkinSliderCtrl.h"

#include "controls/ControlDefs.h"
#include "controls/ControlWindows.h"
#include "controls/SkinResources.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {
// One handle shared by all sliders; it stays 0 until SetViewWindow.
HWND g_viewWindow = 0;
}  // namespace

CSkinSliderCtrl::CSkinSliderCtrl()
{
    setAttribute(Qt::WA_NoSystemBackground);
}

CSkinSliderCtrl::~CSkinSliderCtrl() = default;

void CSkinSliderCtrl::SetViewWindow(HWND view)
{
    g_viewWindow = view;
}

HWND CSkinSliderCtrl::GetViewWindow()
{
    return g_viewWindow;
}

BOOL CSkinSliderCtrl::Create(UINT id, QSize size, QPoint position, QWidget* parent, int showCommand)
{
    m_id = id;
    m_track = LoadSkinBitmap(id);
    // The volume slider uses its own thumb strip and size; every other id shares the 17 × 20
    // thumb.
    const bool volume = id == kVolumeId;
    m_thumb = LoadSkinBitmap(volume ? kVolumeThumb : kThumb);
    m_thumbSize = volume ? QSize(15, 14) : QSize(17, 20);
    // Both selection marks start at pixel 0 until SetSelection.
    m_startMark = m_endMark = 0;
    // For example, a width of 100 with a 17-pixel thumb gives 83; a control narrower than its
    // thumb gives 0.
    m_travel = std::max(0, size.width() - m_thumbSize.width());

    setParent(parent);
    setGeometry(QRect(position, size));
    SetDlgCtrlID(this, id);
    setCursor(LoadSkinCursor(IDC_SKIN_HAND));
    setMouseTracking(true);
    setVisible(showCommand != SW_HIDE);
    return TRUE;
}

void CSkinSliderCtrl::SetRange(int a, int b)
{
    // SetRange(5, 5) gives 5..6 with a range of 1, so the range is never 0 after a call.
    if (a == b) {
        m_min = a;
        m_max = a + 1;
    } else {
        m_min = std::min(a, b);
        m_max = std::max(a, b);
    }
    m_range = m_max - m_min;
    // A bound, not a move: the position stays inside whoever holds the
    // pointer and whether the slider is enabled.
    m_position = m_position < m_min ? m_min : m_position > m_max ? m_max : m_position;
    update();
}

int CSkinSliderCtrl::MarkFromValue(int value) const
{
    // MarkFromValue example: range 0..100, travel 83, value 50 gives 50·83/100 = 41, plus 17/2 =
    // 8, plus 1, so 50.
    const long long offset = m_range > 0 ? (static_cast<long long>(value) - m_min) * m_travel / m_range : 0;
    return static_cast<int>(offset) + m_thumbSize.width() / 2 + 1;
}

int CSkinSliderCtrl::ValueFromPixel(int x) const
{
    if (m_travel <= 0)
        return m_min;
    // For example, x 41 with range 100 and travel 83 gives 0 + 41·100/83 = 49.
    return m_min + static_cast<int>(static_cast<long long>(x) * m_range / m_travel);
}

int CSkinSliderCtrl::GetThumbX() const
{
    if (m_range <= 0)
        return 0;
    // Position 50 of 0..100 with travel 83 gives 83·50/100 = 41.
    return static_cast<int>(static_cast<long long>(m_travel) * (static_cast<long long>(m_position) - m_min) / m_range);
}

void CSkinSliderCtrl::SetSelection(int start, int end)
{
    // Once a selection is set, SetPos clamps to it from then on; no call here turns this off.
    m_clampToSelection = true;
    m_selStart = start;
    m_selEnd = end;
    m_startMark = MarkFromValue(start);
    m_endMark = MarkFromValue(end);
    // Bounds, as the range: they hold even while the pointer rests on the
    // slider or it is disabled.
    if (m_position < start)
        m_position = start;
    else if (m_position > end)
        m_position = end;
    update();
}

void CSkinSliderCtrl::SetPos(int value, bool program)
{
    // Pointer calls pass false and so need m_hover set; program calls pass true and need it clear.
    if (value == m_position || !m_enabled || program == m_hover)
        return;
    const int low = m_clampToSelection ? m_selStart : m_min;
    const int high = m_clampToSelection ? m_selEnd : m_max;
    m_position = value < low ? low : value > high ? high : value;
    update();
}

void CSkinSliderCtrl::Enable(bool enable)
{
    if (m_held) {
        m_heldEnabled = enable;
        return;
    }
    m_enabled = enable;
    setEnabled(enable);
    update();
}

void CSkinSliderCtrl::Hold()
{
    if (m_held)
        return;
    // The enable state is taken before Enable(false), and m_held is set afterwards so that this
    // call really disables.
    m_heldEnabled = m_enabled;
    Enable(false);
    m_held = true;
}

void CSkinSliderCtrl::Release(bool enableAll)
{
    if (!m_held)
        return;
    // m_held is cleared first so that Enable applies the request.
    m_held = false;
    Enable(enableAll || m_heldEnabled);
}

bool CSkinSliderCtrl::HitTestThumb(int x) const
{
    const int thumbX = GetThumbX();
    // Both thumb edges count as a hit, unlike mousePressEvent's grab test, which leaves them out.
    return x >= thumbX && x <= thumbX + m_thumbSize.width();
}

LRESULT CSkinSliderCtrl::OnMessage(UINT, WPARAM, LPARAM)
{
    return 0;
}

void CSkinSliderCtrl::UpdateThumb()
{
    // Only the column under the thumb is repainted.
    update(QRect(GetThumbX(), 0, m_thumbSize.width(), height()));
}

void CSkinSliderCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int h = height();
    const int w = width();
    const int thumbX = GetThumbX();
    const int thumbEnd = thumbX + m_thumbSize.width();
    const int s = m_startMark;
    const int e = m_endMark;
    // Each span copies the same x range from the chosen row of the track bitmap, so the pieces
    // line up.
    auto track = [&](int row, int from, int to) {  // [from, to)
        if (to > from)
            painter.drawImage(QRect(from, 0, to - from, h), m_track, QRect(from, row * h, to - from, h));
    };
    // Layout example with s 20, thumbX 41, thumbEnd 58, e 70 and w 100: row 0 covers 0..20, row 1
    // covers 20..41, the thumb 41..58, row 2 covers 58..71 and row 0 covers 71..100.
    track(0, 0, std::min(thumbX, s));
    track(0, thumbEnd < e ? e + 1 : thumbEnd, w);
    if (thumbEnd < e)
        track(2, thumbEnd, e + 1);
    if (s < thumbX)
        track(1, s, thumbX);
    // Disabled wins over dragging, and dragging wins over hover.
    const int cell = !m_enabled ? 0 : m_dragging ? 3 : m_hover ? 2 : 1;
    painter.drawImage(QPoint(thumbX, 0), m_thumb,
                      QRect(cell * m_thumbSize.width(), 0, m_thumbSize.width(), m_thumbSize.height()));
}

void CSkinSliderCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The start position is stored even on a repeated press while dragging, so the release
    // compares against it.
    m_positionAtPress = m_position;
    if (m_dragging)
        return;
    m_dragging = true;
    // The thumb is repainted so the dragging cell shows at once.
    UpdateThumb();
    int x = event->position().toPoint().x();
    const int thumbX = GetThumbX();
    // Only a press strictly inside the thumb grabs it; its edge pixels count as track.
    if (x > thumbX && x < thumbX + m_thumbSize.width()) {
        m_grabOffset = x - thumbX;
    } else {
        // A click on the track: the thumb jumps there (centred under the
        // pointer, but for the speed slider with its left edge).
        if (m_id != kSpeedId)
            x -= m_thumbSize.width() / 2;
        SetPos(ValueFromPixel(x), false);
    }
}

void CSkinSliderCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const int x = event->position().toPoint().x();
    if (m_dragging) {
        // d below 0 pins the slider to the minimum and d beyond travel to the maximum. For
        // example, with grab offset 5, x 3 gives d = -2, which means the minimum. Between these
        // limits the value is taken from the pointer less half a thumb, as for a track click.
        const int d = x - m_grabOffset;
        const int value = d < 0 ? m_min : d > m_travel ? m_max : ValueFromPixel(x - m_thumbSize.width() / 2);
        // The old thumb area is repainted before the move and the new one after it.
        UpdateThumb();
        SetPos(value, false);
        UpdateThumb();
        return;
    }
    if (!m_hover) {
        m_hover = true;
        UpdateThumb();
    }
}

void CSkinSliderCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    // A release with no drag under way, or of another button, goes to QWidget.
    if (event->button() != Qt::LeftButton || !m_dragging) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_dragging = false;
    UpdateThumb();
    // The drag or click is over: tell the view when it moved the slider.
    if (m_position != m_positionAtPress)
        ::SendMessage(g_viewWindow, m_id, 0, 0);
    // The stored start matches the current position until the next press.
    m_positionAtPress = m_position;
}

void CSkinSliderCtrl::enterEvent(QEnterEvent*)
{
    if (!m_hover) {
        m_hover = true;
        UpdateThumb();
    }
}

void CSkinSliderCtrl::leaveEvent(QEvent*)
{
    // Clearing hover lets program updates through SetPos again.
    m_hover = false;
    UpdateThumb();
}
