// The administrator account every installation starts with.
#pragma once

// DefaultAdminPassword and the administrator row itself.
#include "setup/UserPassword.h"

// Makes sure USER_TABLE of the main database holds a user: with none, the
// administrator ("admin", Manager) is added with both monitors on the primary
// display; otherwise the first user in INDEX order follows the current
// primary display. False when the table cannot be opened.
bool EnsureAdministrator(int primaryDisplay);
