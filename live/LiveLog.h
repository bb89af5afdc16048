// The log category of the live view, and the note a control leaves when what
// it starts is not part of this build yet.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcLive)

// Logs "<what>: not available yet" once per process for each text.
void LogNotAvailableYet(const char* what);
