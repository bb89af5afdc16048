/*
 * Hands out one process-wide QPointer, created on first call, that empties itself when its widget
 * is destroyed.
 */
#include "live/OpenDialogGuard.h"

QPointer<QWidget>& OpenDialogGuard()
{
    static QPointer<QWidget> guard;
    return guard;
}
