// The main view's open-dialog guard: while a dialog holds it (the Log
// Viewer's Log Save dialog), the view's Open File does nothing. It lets go
// by itself when the dialog goes. UI thread.
#pragma once

#include <QPointer>
#include <QWidget>

QPointer<QWidget>& OpenDialogGuard();
