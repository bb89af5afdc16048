// The closed face of an owner-drawn combo box: the style's frame and arrow
// without text, for the combo to draw its own face into.
#pragma once

#include <QRect>

class QStyleOptionComboBox;
class QStylePainter;
class QWidget;

// Draws the frame of option (the combo's own, from initStyleOption) with
// neither text nor icon and returns the rectangle of the text field.
QRect DrawComboFrame(const QWidget& combo, QStylePainter& painter, QStyleOptionComboBox& option);
