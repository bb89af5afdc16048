// Key handling shared by the text cell editors of the setup grids.
#pragma once

class QEvent;
class QFocusEvent;
class QWidget;

// Qt::Key_Escape or Qt::Key_Return when event is a key press (or the
// shortcut check before it) of Escape or Enter, which ends an edit; the
// event is accepted then. 0 for any other event.
int CellEditorEndKey(QEvent* event);
// Gives the editor's parent the focus when it takes it, else clears the
// editor's focus, so that the editor's focus-out runs.
void MoveFocusToOwner(QWidget* editor);
// The end of an edit when the editor lost the focus (not to its own popup):
// the editor is hidden, and true is returned unless the edit ended with
// Escape, so that the caller commits its value.
bool CellEditEndsWithValue(QWidget* editor, const QFocusEvent* event, int lastKey);
