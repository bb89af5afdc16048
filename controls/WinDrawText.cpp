/*
 * Maps DT_ flags onto Qt alignment flags and draws or measures the text through QPainter and
 * QFontMetrics, after turning each "\r\n" into one line feed.
 */
#include "controls/WinDrawText.h"

#include "controls/ControlDefs.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

QString NormaliseLines(const QString& text, bool singleLine)
{
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (singleLine)
        lines.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return lines;
}

int QtFlags(UINT flags)
{
    // DT_CENTER wins over DT_RIGHT; vertical alignment applies only to single-line text, and
    // multi-line text always starts at the top.
    int qt = (flags & DT_CENTER) ? Qt::AlignHCenter : (flags & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    if (flags & DT_SINGLELINE)
        qt |= (flags & DT_VCENTER) ? Qt::AlignVCenter : (flags & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
    else
        qt |= Qt::AlignTop;
    if (flags & DT_WORDBREAK)
        qt |= Qt::TextWordWrap;
    // Without DT_NOPREFIX an '&' underlines the next character as a mnemonic and is not drawn
    // itself.
    if (!(flags & DT_NOPREFIX))
        qt |= Qt::TextShowMnemonic;
    return qt;
}

}  // namespace

void DrawWinText(QPainter& painter, const QString& text, const QRect& rect, UINT flags)
{
    painter.drawText(rect, QtFlags(flags), NormaliseLines(text, flags & DT_SINGLELINE));
}

QSize MeasureWinText(const QFontMetrics& metrics, const QString& text)
{
    if (text.isEmpty())
        return QSize(0, 0);
    return metrics.boundingRect(QRect(0, 0, 0, 0), QtFlags(0), NormaliseLines(text, false)).size();
}
