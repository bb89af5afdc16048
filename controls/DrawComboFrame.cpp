/*
 * Paints an owner-drawn combo's closed frame and arrow by clearing text and icon in the caller's
 * option, which stays cleared, then returns the edit field.
 */
#include "controls/DrawComboFrame.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QWidget>

QRect DrawComboFrame(const QWidget& combo, QStylePainter& painter, QStyleOptionComboBox& option)
{
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    return combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo);
}
