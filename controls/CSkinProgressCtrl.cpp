/*
 * Paints a flat bar and writes its percentage over it twice. Each pass is clipped to one part, the
 * bar or the background, and drawn in the other part's colour, so the text changes colour exactly
 * where the bar ends. SetPercent and SetActive only store values and ask for a repaint.
 */
#include "controls/CSkinProgressCtrl.h"

#include "controls/ControlDefs.h"
#include "controls/ControlWindows.h"
#include "controls/WinDrawText.h"

#include <QPainter>

#include <algorithm>

namespace {
constexpr COLORREF kActiveBar = RGB(0, 0, 255);
constexpr COLORREF kActiveBack = RGB(255, 255, 255);
constexpr COLORREF kIdleBar = RGB(128, 128, 128);
constexpr COLORREF kIdleBack = RGB(192, 192, 192);
}  // namespace

// The control starts with the idle colours until SetActive(true).
CSkinProgressCtrl::CSkinProgressCtrl() : m_bar(kIdleBar), m_back(kIdleBack)
{
    // Every pixel of the client is filled on each paint, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CSkinProgressCtrl::~CSkinProgressCtrl() = default;

BOOL CSkinProgressCtrl::Create(const QRect& rect, QWidget* parent, UINT id)
{
    setParent(parent);
    setGeometry(rect);
    SetDlgCtrlID(this, id);
    show();
    return TRUE;
}

void CSkinProgressCtrl::SetPercent(int percent)
{
    if (percent == m_percent)
        return;
    m_percent = percent;
    m_text = QStringLiteral("%1%").arg(percent);
    update();
}

void CSkinProgressCtrl::SetActive(bool active)
{
    m_bar = active ? kActiveBar : kIdleBar;
    m_back = active ? kActiveBack : kIdleBack;
    update();
}

LRESULT CSkinProgressCtrl::OnMessage(UINT, WPARAM, LPARAM)
{
    return 0;
}

void CSkinProgressCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect client = rect();
    // Bar width is width × percent / 100 in long long, clamped to 0..width. For example, a width
    // of 200 at 37 gives 74, while -5 gives 0 and 150 gives 200.
    const int barWidth = std::clamp(static_cast<int>(static_cast<long long>(client.width()) * m_percent / 100), 0,
                                    client.width());
    const QRect bar(0, 0, barWidth, client.height());
    const QRect back(barWidth, 0, client.width() - barWidth, client.height());
    painter.fillRect(bar, ColorFromRef(m_bar));
    painter.fillRect(back, ColorFromRef(m_back));

    QFont font = painter.font();
    // Anti-aliased edges would blend the two colours where the clip cuts a glyph.
    font.setStyleStrategy(QFont::NoAntialias);  // two clean colours either side of the edge
    painter.setFont(font);
    constexpr UINT flags = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    // The same centred text is drawn twice across the whole client, and only the clip decides
    // which pixels each pass colours.
    painter.setClipRect(bar);
    painter.setPen(ColorFromRef(m_back));
    DrawWinText(painter, m_text, client, flags);
    painter.setClipRect(back);
    painter.setPen(ColorFromRef(m_bar));
    DrawWinText(painter, m_text, client, flags);
}
