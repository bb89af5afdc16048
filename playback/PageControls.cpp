/*
 * Helpers shared by the open-file pages: detecting Enter and Escape and forwarding them to the
 * dialog, and naming a control by its numeric id.
 */
#include "playback/PageControls.h"

#include "lang/ControlIds.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

bool IsEnterKeyEvent(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    // Both the main Return key and the keypad Enter count.
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool PassKeyToDialog(const QEvent* event, QWidget* dialog)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (!IsEnterKeyEvent(event) && key->key() != Qt::Key_Escape)
        return false;
    // sendEvent delivers synchronously, so a copy on the stack is enough; the original stays with
    // the page.
    QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text());
    QCoreApplication::sendEvent(dialog, &copy);
    return true;
}

void NameControl(QWidget* control, int id)
{
    control->setObjectName(QString::number(id));
    SetControlId(control, id);
}
