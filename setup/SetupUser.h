// The logged-in user as the setup dialog needs it: the rights that choose
// the pages, and the ID and name its operation-log rows carry.
#pragma once

#include <QString>

struct SetupUser {
    int level = 0;          // USER_LEVEL bits; bit 0 Manager
    QString id;             // USER_ID
    QString name;           // USER_NAME
    bool loggedIn = false;  // logged in or locked: the rows carry ID and name

    bool IsManager() const { return (level & 1) != 0; }
};
