/*
 * One function-local static guard, created on first call and shared by every caller.
 */
#include "services/OpenDialogGuard.h"

QPointer<QWidget>& OpenDialogGuard()
{
    static QPointer<QWidget> guard;
    return guard;
}
