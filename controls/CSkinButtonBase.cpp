/*
 * Turns Qt mouse events into the state of a skinned button and into reports to its owner.
 * CreateButton loads the strip, decides push or toggle from its cell count and cuts the window
 * shape. The private On... steps then change the state, whose value is also the index of the cell
 * painted, so each change ends in update(). A report is sent or posted to the notify window, and
 * after one that may be sent, a QPointer checks the button still exists before its members are
 * touched. Hold and Release wrap Enable and SetCheck, whose requests are stored in m_heldEnabled
 * and m_heldChecked while m_held is set.
 */
#include "controls/CSkinButtonBase.h"

#include "controls/BitmapToRegion.h"
#include "controls/ControlDefs.h"
#include "controls/ControlWindows.h"
#include "controls/SkinResources.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

CSkinButtonBase::CSkinButtonBase(bool sendPressAndLeave) : m_sendPressAndLeave(sendPressAndLeave)
{
    setAttribute(Qt::WA_NoSystemBackground);
}

CSkinButtonBase::~CSkinButtonBase() = default;

void CSkinButtonBase::CreateButton(const QRect& rect, QWidget* parent, UINT id, UINT message, HWND notify)
{
    // A notify of 0 falls back to the parent's handle, and a message of 0 to the id, so the owner
    // hears the id as the message number.
    m_notify = notify ? notify : HwndOf(parent);
    m_id = id;
    m_message = message ? message : id;
    m_cellSize = rect.size();

    const QImage strip = LoadSkinBitmap(id);
    m_images.Create(strip, m_cellSize.width());
    // For example, a strip seven cells wide makes a toggle, while one of six cells (states 0 to 6
    // but no checked look) makes a push button.
    m_toggle = m_images.GetImageCount() > 6;
    // The shape is cut from the whole strip with the cell size, giving the outline of the first
    // cell.
    m_region = BitmapToRegion(strip, m_cellSize);

    setParent(parent);
    setGeometry(rect);
    SetDlgCtrlID(this, id);
    SetWindowRegion(this, m_region);
    setCursor(LoadSkinCursor(IDC_SKIN_HAND));
    setMouseTracking(true);
    show();
}

void CSkinButtonBase::Enable(bool enable)
{
    // While held only the request is stored; Release applies it later.
    if (m_held) {
        m_heldEnabled = enable;
        return;
    }
    // The check uses Qt's disabled attribute, not m_state, so it follows setEnabled.
    const bool enabled = !testAttribute(Qt::WA_Disabled);
    if (enabled == enable)
        return;
    // Disabling sets state 3, which drops the checked bit. Enabling clears the hover and pressed
    // bits, so 3 becomes 0 and 7 (checked while disabled) becomes 4. A state with neither bit
    // returns with no change.
    if (!enable) {
        m_state = kDisabled;
        setEnabled(false);
    } else if (m_state & (kHover | kPressed)) {
        m_state &= ~(kHover | kPressed);
        setEnabled(true);
    } else {
        return;
    }
    update();
}

int CSkinButtonBase::GetCheck() const
{
    if (m_held)
        return m_heldChecked ? 1 : 0;
    return (m_state & kChecked) ? 1 : 0;
}

void CSkinButtonBase::SetCheck(bool check)
{
    if (m_held) {
        m_heldChecked = check;
        return;
    }
    // There is no enabled test, so checking a disabled button turns 3 into 7, which paintEvent
    // still draws as cell 3.
    if (check)
        m_state |= kChecked;
    else
        m_state &= ~kChecked;
    update();
}

void CSkinButtonBase::Hold()
{
    if (m_held)
        return;
    // Both values are taken before Enable(false) runs, and m_held is set last so that this Enable
    // really disables instead of being stored.
    m_heldEnabled = isEnabled();
    m_heldChecked = GetCheck() != 0;
    Enable(false);
    m_held = true;
}

void CSkinButtonBase::Release(bool enableAll)
{
    if (!m_held)
        return;
    // m_held is cleared first so that the following Enable and SetCheck act instead of being
    // stored again. Enable runs before SetCheck because enabling rewrites the state while keeping
    // the checked bit.
    m_held = false;
    Enable(enableAll || m_heldEnabled);
    SetCheck(m_heldChecked);
}

LRESULT CSkinButtonBase::OnMessage(UINT, WPARAM, LPARAM)
{
    // The button handles no messages of its own and answers 0 to any.
    return 0;
}

void CSkinButtonBase::PaintCell(QPainter& painter, int cell)
{
    m_images.Draw(painter, cell, QPoint(0, 0));
}

void CSkinButtonBase::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A disabled button checked meanwhile has no cell of its own (7): it keeps
    // the disabled look until it is enabled.
    PaintCell(painter, (m_state & kDisabled) == kDisabled ? static_cast<int>(kDisabled) : static_cast<int>(m_state));
}

void CSkinButtonBase::mouseMoveEvent(QMouseEvent* event)
{
    // With mouse tracking on, moves also arrive with no button held; the test uses the shape, not
    // the rectangle.
    const bool inside = m_region.contains(event->position().toPoint());
    // While the left button is held the moves arrive from everywhere: leaving
    // the shape then is the leave notice.
    if (m_pointerInside && !inside && m_trackingLeave && (event->buttons() & Qt::LeftButton)) {
        m_pointerInside = false;
        OnMouseLeave();
        return;
    }
    // Moves inside the shape with no button lost only set the hover look.
    m_pointerInside = inside;
    if (inside)
        OnMouseMove();
}

void CSkinButtonBase::leaveEvent(QEvent*)
{
    // Whenever the widget is left, the pointer counts as outside the shape.
    m_pointerInside = false;
    // A button released inside after its leave notice was used up still
    // loses its hover look when the pointer goes.
    if (m_trackingLeave || (m_state != kDisabled && (m_state & kHover)))
        OnMouseLeave();
}

void CSkinButtonBase::mousePressEvent(QMouseEvent* event)
{
    // Only the left button drives the button; other buttons go to QWidget.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The press marks the pointer inside, so that dragging out of the shape gives the leave notice
    // in mouseMoveEvent.
    m_pointerInside = true;
    OnLButtonDown();
}

void CSkinButtonBase::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A fast second click is another press.
    mousePressEvent(event);
}

void CSkinButtonBase::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The release point is hit-tested against the shape to tell a click from a release outside.
    OnLButtonUp(event->position().toPoint());
}

void CSkinButtonBase::OnMouseMove()
{
    // Only the first move into the shape changes the state; a pressed button keeps its look while
    // the pointer is over it.
    if (m_state & (kHover | kPressed))
        return;
    m_trackingLeave = true;
    // The checked bit is kept, so 4 becomes 5 and 0 becomes 1.
    m_state = (m_state & kChecked) | kHover;
    update();
}

void CSkinButtonBase::OnMouseLeave()
{
    m_trackingLeave = false;
    // A disabled button only stops tracking; its state stays 3.
    if (m_state == kDisabled)
        return;
    m_state &= ~kHover;
    // A toggle reports no release without a click (unless asked to).
    if ((m_state & kPressed) && (!m_toggle || ReportsPressForToggle())) {
        // A sent report runs the receiver at once, and the receiver may destroy the button; the
        // QPointer becomes null if it does.
        QPointer<QWidget> alive(this);
        Report(kSkinButtonReleased, m_sendPressAndLeave);
        if (!alive)
            return;
    }
    update();
}

void CSkinButtonBase::OnLButtonDown()
{
    // A toggle that does not report presses still shows the pressed cell below; only the report is
    // skipped.
    if (!m_toggle || ReportsPressForToggle()) {
        QPointer<QWidget> alive(this);
        Report(kSkinButtonPressed, m_sendPressAndLeave);
        if (!alive)
            return;
    }
    // For example, checked and hover (5) becomes checked and pressed (6).
    m_state = (m_state & kChecked) | kPressed;
    update();
}

void CSkinButtonBase::OnLButtonUp(QPoint point)
{
    // The hook runs before the state is read, on every left release, pressed or not.
    BeforeRelease();
    if (m_state & kPressed) {
        // Only the checked bit survives, so 6 becomes 4 and 2 becomes 0.
        m_state &= kChecked;
        if (m_region.contains(point)) {
            // A click inside regains hover, and a toggle flips its checked bit. Traced for a
            // toggle: 6 becomes 4, then 5, then 1, so it ends unchecked with the hover look.
            // Clicks are always posted.
            m_state |= kHover;
            if (m_toggle)
                m_state ^= kChecked;
            Report(kSkinButtonClicked, false);
        } else if (!m_toggle || ReportsPressForToggle()) {
            Report(kSkinButtonReleased, false);
        }
    }
    update();
}

void CSkinButtonBase::Report(LPARAM event, bool send)
{
    // SendMessage waits until the receiver has handled the event; PostMessage queues it and
    // returns.
    if (send)
        ::SendMessage(m_notify, m_message, m_id, event);
    else
        ::PostMessage(m_notify, m_message, m_id, event);
}
