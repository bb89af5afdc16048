/*
 * Defines the live view's logging category under the name kuv.live.
 */
#include "services/LiveLog.h"

Q_LOGGING_CATEGORY(lcLive, "kuv.live")
