// What the open-file dialog's pages share: control ids on their controls
// (the language file translates by them) and the keys a page leaves to its
// dialog, Enter (OK) and Escape (Cancel).
#pragma once

class QEvent;
class QWidget;

bool IsEnterKeyEvent(const QEvent* event);
// A key press of Enter or Escape is sent on to the dialog as a copy; true
// when it was (the page then drops the original).
bool PassKeyToDialog(const QEvent* event, QWidget* dialog);

// Gives a control its id, as the language file and the tests find it.
void NameControl(QWidget* control, int id);
