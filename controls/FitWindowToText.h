// Resizes a window to the width of its own text.
#pragma once

class QFont;
class QWidget;

// Measures the window's current text (a button's or label's text, else its
// title) in font and makes the window that wide, keeping its position and
// height.
void FitWindowToText(QWidget* window, const QFont& font);

// How many pixels wider the window must be to show its whole text in its
// own font: a label's text, a push button's, check box's or radio button's
// text inside what its style draws around it, a group box's title, the
// widest item of a combo box beside its arrow (a check combo's summary is
// not measured). 0 when the text fits, for a
// word-wrapped or rich-text label and for any other window.
int TextShortfall(const QWidget* window);

// Widens the window by what TextShortfall says it lacks, keeping its
// position and height; a window whose text fits keeps its size.
void GrowWindowToText(QWidget* window);
