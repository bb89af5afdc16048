/*
 * Paints a skin bitmap from its top-left corner, clipped to the widget's size. Create loads the
 * bitmap by control id and leaves the window hidden, and every message is ignored with a result of
 * 0.
 */
#include "controls/CBitmapStatic.h"

#include "controls/ControlWindows.h"
#include "controls/SkinResources.h"

#include <QPainter>

CBitmapStatic::CBitmapStatic()
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CBitmapStatic::~CBitmapStatic() = default;

BOOL CBitmapStatic::Create(const QRect& rect, QWidget* parent, UINT id)
{
    m_bitmap = LoadSkinBitmap(id);
    setParent(parent);
    setGeometry(rect);
    SetDlgCtrlID(this, id);
    hide();
    return TRUE;
}

LRESULT CBitmapStatic::OnMessage(UINT, WPARAM, LPARAM)
{
    return 0;
}

void CBitmapStatic::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_bitmap, QRect(QPoint(0, 0), size()));
}
