/*
 * Paints its text over a solid background in two stored colours, aligned by the static style given
 * to Create and drawn in the optional font. SetText and SetTextFont repaint at once, while
 * SetColors only stores the colours until the next repaint.
 */
#include "controls/CColorStatic.h"

#include "controls/ControlDefs.h"
#include "controls/ControlWindows.h"
#include "controls/WinDrawText.h"

#include <QPainter>

CColorStatic::CColorStatic() : m_textColor(RGB(255, 255, 255)), m_background(RGB(0, 0, 0))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CColorStatic::~CColorStatic() = default;

BOOL CColorStatic::Create(const QString& text, UINT style, const QRect& rect, QWidget* parent, UINT id)
{
    m_text = text;
    m_style = style;
    setParent(parent);
    setGeometry(rect);
    SetDlgCtrlID(this, id);
    show();
    return TRUE;
}

void CColorStatic::SetColors(COLORREF text, COLORREF background)
{
    m_textColor = text;
    m_background = background;
}

void CColorStatic::SetText(const QString& text)
{
    m_text = text;
    update();
}

void CColorStatic::SetTextFont(const QString& face, int height)
{
    // Any earlier font is dropped first, so invalid arguments bring the label back to the default
    // font.
    m_font.reset();
    if (!face.isEmpty() && height > 0) {
        QFont font(face);
        font.setPixelSize(height);
        font.setStyleStrategy(QFont::PreferAntialias);
        m_font = font;
    }
    update();
}

QFont CColorStatic::GetTextFont() const
{
    return m_font ? *m_font : QFont();
}

LRESULT CColorStatic::OnMessage(UINT, WPARAM, LPARAM)
{
    return 0;
}

void CColorStatic::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ColorFromRef(m_background));
    // SS_CENTER wins when both SS_CENTER and SS_RIGHT are set; when neither is set, the text is
    // left-aligned.
    const UINT align = (m_style & SS_CENTER) ? DT_CENTER : (m_style & SS_RIGHT) ? DT_RIGHT : DT_LEFT;
    painter.setPen(ColorFromRef(m_textColor));
    painter.setFont(GetTextFont());
    DrawWinText(painter, m_text, rect(), align);
}
