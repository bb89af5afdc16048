/*
 * Shows the time from a replaceable source in two centred lines, the date over the time, formatted
 * in the C locale. The timer started by Create reaches OnMessage once a second, and Tick reads the
 * source. Tick invalidates the date strip only on a new day and, every second, the changing part
 * of the time line, then stores the reading as m_shown, which paintEvent draws. Each new reading
 * is compared with m_shown, so m_shown must stay the time that is actually on screen.
 */
#include "controls/CClockStatic.h"

#include "controls/ControlDefs.h"
#include "controls/ControlWindows.h"
#include "controls/WinDrawText.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPainter>

#include <algorithm>

namespace {
// Both lines are 104 wide and 13 high, and the time line starts one pixel below the date line.
const QRect kDateLine(0, 0, 104, 13);
const QRect kTimeLine(0, 14, 104, 13);
constexpr UINT kLineFlags = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
}  // namespace

CClockStatic::CClockStatic() : m_source([] { return QDateTime::currentDateTime(); }) {}

CClockStatic::~CClockStatic() = default;

BOOL CClockStatic::Create(UINT id, QSize size, QPoint position, QWidget* parent)
{
    setParent(parent);
    setGeometry(QRect(position, size));
    SetDlgCtrlID(this, id);
    show();
    SetTimer(kTickTimer, kTickMs);
    m_shown = m_source();
    return TRUE;
}

void CClockStatic::SetTimeSource(std::function<QDateTime()> source)
{
    m_source = std::move(source);
    m_shown = m_source();
    update();
}

QString CClockStatic::FormatDate(const QDateTime& time)
{
    return QLocale::c().toString(time, QStringLiteral("yyyy-MM-dd"));
}

QString CClockStatic::FormatTime(const QDateTime& time)
{
    // The C locale keeps the AM/PM marker and the digits the same whatever the system locale is.
    return QLocale::c().toString(time, QStringLiteral("AP hh:mm:ss"));
}

LRESULT CClockStatic::OnMessage(UINT msg, WPARAM wParam, LPARAM)
{
    if (msg == WM_TIMER && wParam == kTickTimer)
        Tick();
    return 0;
}

void CClockStatic::Tick()
{
    const QDateTime now = m_source();
    const QFontMetrics metrics(font());
    // A new day repaints the date, (16, 2) to (87, 13), widened to the text
    // this font draws.
    if (now.date().day() != m_shown.date().day()) {
        const int width = metrics.horizontalAdvance(FormatDate(now));
        const int textLeft = kDateLine.left() + (kDateLine.width() - width) / 2;
        update(QRect(QPoint(std::min(16, textLeft - 1), 2), QPoint(std::max(86, textLeft + width + 1), 12)));
    }

    // The seconds (or, from a new minute on, the whole time) are repainted:
    // from x 76 or 11 to 91, y 16 to 27, widened to where this font actually
    // puts the changing digits.
    const bool sameMinute = now.time().minute() == m_shown.time().minute();
    const QString text = FormatTime(now);
    const int width = metrics.horizontalAdvance(text);
    const int textLeft = kTimeLine.left() + (kTimeLine.width() - width) / 2;
    // Within a minute only the last two characters, the seconds, count as changing; in a new
    // minute the whole text does. Example: for text 100 wide, textLeft is 2. If all but the last
    // two characters are 84 wide, changingLeft is 86, left is min(76, 85) = 76 and right is
    // max(90, 103) = 103.
    const int changingLeft = textLeft + metrics.horizontalAdvance(text.left(sameMinute ? text.size() - 2 : 0));
    const int left = std::min(sameMinute ? 76 : 11, changingLeft - 1);
    const int right = std::max(90, textLeft + width + 1);
    update(QRect(QPoint(left, 16), QPoint(right, 26)));
    m_shown = now;
}

void CClockStatic::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, 102, 32), QColor(51, 138, 137));
    painter.setPen(QColor(224, 224, 224));
    DrawWinText(painter, FormatDate(m_shown), kDateLine, kLineFlags);
    DrawWinText(painter, FormatTime(m_shown), kTimeLine, kLineFlags);
    painter.fillRect(QRect(0, 33, 102, 63), QColor(60, 162, 161));
}
