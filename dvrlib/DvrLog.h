// The log category of the DVR library. Nothing secret (passwords, the
// protocol key, enciphered payloads) is ever written to it.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcDvrLib)
