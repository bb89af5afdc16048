// The keys a tab page leaves to its dialog: Enter (OK) and Escape (Cancel).
#pragma once

class QEvent;
class QWidget;

bool IsEnterKeyEvent(const QEvent* event);
// A key press of Enter or Escape is sent on to the dialog as a copy; true
// when it was (the page then drops the original).
bool PassKeyToDialog(const QEvent* event, QWidget* dialog);
