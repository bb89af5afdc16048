/*
 * Keeps the label text, and paints it only after SetFormat has fixed a drawing rectangle. The
 * rectangle is then filled with the background colour and the text drawn over it in the palette's
 * window-text colour.
 */
#include "controls/CTextStatic.h"

#include "controls/ControlWindows.h"
#include "controls/WinDrawText.h"

#include <QPainter>
#include <QPalette>

CTextStatic::CTextStatic() : m_background(RefFromColor(palette().color(QPalette::Base))) {}

CTextStatic::~CTextStatic() = default;

BOOL CTextStatic::Create(const QString& text, const QRect& rect, QWidget* parent, UINT id)
{
    m_text = text;
    setParent(parent);
    setGeometry(rect);
    SetDlgCtrlID(this, id);
    show();
    return TRUE;
}

void CTextStatic::SetText(const QString& text)
{
    m_text = text;
    update();
}

void CTextStatic::SetFormat(UINT flags, COLORREF background)
{
    // The rectangle is captured at this call, so a later resize does not change where the label
    // paints.
    m_drawRect = rect();
    m_flags = flags;
    if (background != 0)
        m_background = background;
    update();
}

LRESULT CTextStatic::OnMessage(UINT, WPARAM, LPARAM)
{
    return 0;
}

void CTextStatic::paintEvent(QPaintEvent*)
{
    // Nothing has been drawn before SetFormat, because the rectangle is still empty.
    if (m_drawRect.isEmpty())
        return;
    QPainter painter(this);
    painter.fillRect(m_drawRect, ColorFromRef(m_background));
    painter.setPen(palette().color(QPalette::WindowText));
    DrawWinText(painter, m_text, m_drawRect, m_flags);
}
