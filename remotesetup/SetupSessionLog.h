// Operation-log rows of the remote setup: the DVR of the view's setup session
// and the view's function mode go with every row.
#pragma once

#include "platform/WinTypes.h"

#include <QString>

// A row of type (severity, origin, function mode, 0, 0, file, 0, 0, 0) with
// the description text id and the remark.
void WriteSetupSessionLog(int severity, int origin, int file, UINT description, const QString& remark);
