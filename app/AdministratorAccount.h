// The administrator account every installation starts with.
#pragma once

#include <QString>

// The password the administrator account is created with: a setting,
// "73158264" unless changed (the environment's KUV_ADMIN_PASSWORD at start).
QString DefaultAdminPassword();
void SetDefaultAdminPassword(const QString& password);

// Makes sure USER_TABLE of the main database holds a user: with none, the
// administrator ("admin", Manager) is added with both monitors on the primary
// display; otherwise the first user in INDEX order follows the current
// primary display. False when the table cannot be opened.
bool EnsureAdministrator(int primaryDisplay);
