/*
 * Defines the lcDvrLib category under the name kuv.dvrlib.
 */
#include "dvrlib/DvrLog.h"

Q_LOGGING_CATEGORY(lcDvrLib, "kuv.dvrlib")
