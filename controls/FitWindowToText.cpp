#include "controls/FitWindowToText.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

void FitWindowToText(QWidget* window, const QFont& font)
{
    if (!window)
        return;
    QString text;
    if (const auto* button = qobject_cast<const QAbstractButton*>(window))
        text = button->text();
    else if (const auto* label = qobject_cast<const QLabel*>(window))
        text = label->text();
    else
        text = window->windowTitle();
    // The font is only measured with; the window keeps its own.
    const int width = QFontMetrics(font).horizontalAdvance(text);
    window->resize(width, window->height());
}
