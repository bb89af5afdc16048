// Resizes a window to the width of its own text.
#pragma once

class QFont;
class QWidget;

// Measures the window's current text (a button's or label's text, else its
// title) in font and makes the window that wide, keeping its position and
// height.
void FitWindowToText(QWidget* window, const QFont& font);
