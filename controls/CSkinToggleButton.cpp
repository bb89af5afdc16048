/*
 * Implements a two-image on/off button. Create cuts the id's strip into cells of the control's
 * width, keeps only the off and on cells and takes the window shape from the strip. A left press
 * arms the button; a left release inside the shape flips m_state, repaints and sends a click to
 * the parent's handle. It has no hover or disabled look, and SetCheck reports nothing.
 */
#include "controls/CSkinToggleButton.h"

#include "controls/BitmapToRegion.h"
#include "controls/ControlDefs.h"
#include "controls/ControlWindows.h"
#include "controls/SkinResources.h"

#include "platform/CImageList.h"

#include <QMouseEvent>
#include <QPainter>

CSkinToggleButton::CSkinToggleButton()
{
    setAttribute(Qt::WA_NoSystemBackground);
}

CSkinToggleButton::~CSkinToggleButton() = default;

BOOL CSkinToggleButton::Create(const QRect& rect, QWidget* parent, UINT id, UINT message, int offCell, int onCell)
{
    m_parent = HwndOf(parent);
    m_id = id;
    // A message of 0 falls back to the id.
    m_message = message ? message : id;

    const QImage strip = LoadSkinBitmap(id);
    CImageList cells;
    cells.Create(strip, rect.width());
    m_images[0] = cells.GetCell(offCell);
    m_images[1] = cells.GetCell(onCell);
    m_region = BitmapToRegion(strip, rect.size());

    setParent(parent);
    setGeometry(rect);
    SetDlgCtrlID(this, id);
    SetWindowRegion(this, m_region);
    setCursor(LoadSkinCursor(IDC_SKIN_HAND));
    show();
    return TRUE;
}

void CSkinToggleButton::SetCheck(bool on)
{
    m_state = on ? 1 : 0;
    update();
}

LRESULT CSkinToggleButton::OnMessage(UINT, WPARAM, LPARAM)
{
    return 0;
}

void CSkinToggleButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A null cell image leaves the control unpainted.
    if (!m_images[m_state].isNull())
        painter.drawImage(QPoint(0, 0), m_images[m_state]);
}

void CSkinToggleButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
}

void CSkinToggleButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}

void CSkinToggleButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // A release outside the shape, or one not preceded by a press, only disarms the button.
    const bool click = m_pressed && m_region.contains(event->position().toPoint());
    m_pressed = false;
    if (click) {
        // The flip happens before the send, so a receiver that reads GetCheck sees the new state.
        m_state ^= 1;
        update();
        ::SendMessage(m_parent, m_message, m_id, kSkinButtonClicked);
    }
}
