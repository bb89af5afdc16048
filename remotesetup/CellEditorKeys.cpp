/*
 * Helpers that the text cell editors call from their event handlers to spot the keys that end an
 * edit and to end the edit when the focus leaves.
 */
#include "remotesetup/CellEditorKeys.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QWidget>

int CellEditorEndKey(QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return 0;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Escape && key != Qt::Key_Return && key != Qt::Key_Enter)
        return 0;
    // Accepting the shortcut check keeps Escape and Enter from firing a shortcut, so the key
    // reaches the editor. Enter is reported as Return so that callers test a single value.
    event->accept();
    return key == Qt::Key_Escape ? Qt::Key_Escape : Qt::Key_Return;
}

void MoveFocusToOwner(QWidget* editor)
{
    if (!editor->hasFocus())
        return;
    QWidget* owner = editor->parentWidget();
    if (owner && owner->focusPolicy() != Qt::NoFocus)
        owner->setFocus(Qt::OtherFocusReason);
    else
        editor->clearFocus();
}

bool CellEditEndsWithValue(QWidget* editor, const QFocusEvent* event, int lastKey)
{
    // Focus lost to the editor's own popup keeps the edit open and the editor shown.
    if (event->reason() == Qt::PopupFocusReason)
        return false;
    if (editor->isVisible())
        editor->hide();
    return lastKey != Qt::Key_Escape;
}
