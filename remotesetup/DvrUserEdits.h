// The edits of the DVR user grid on the system part of a configuration:
// names, passwords, rights and the time-limit and camera masks of the 15
// user records, and the icon masks of the rights drop-downs.
#pragma once

#include "dvrlib/DvrSystemConfig.h"

#include <QString>

class QWidget;

// The network rights (bits 16-18 and 20-23; bit 19 is not used) as the 7
// icons of the network drop-down: icons 0-2 = bits 16-18, 3-6 = bits 20-23.
DWORD NetworkIconsFromRights(DWORD rights);
// The rights word with bits 16-23 taken from the icons (bit 19 clear); the
// other bits kept.
DWORD RightsWithNetworkIcons(DWORD rights, DWORD icons);
// The rights word with bits 0-15 taken from the local icons.
DWORD RightsWithLocalIcons(DWORD rights, DWORD icons);

// A text into a fixed-width field of a DVR record: at most width characters
// in the DVR code page, NUL-padded, without a terminator when it fills it.
void StoreDvrText(char* field, std::size_t width, const QString& text);

// The user's name or password as a text, at most 8 characters.
QString UserName(const DvrUserRecord& user);
QString UserPassword(const DvrUserRecord& user);

// Row 1-14 (row 0, the DVR's first account, keeps its name): stores the
// name (at most 8 characters, NUL-padded). A name given to a user without
// a password (a new user) brings the time limit of all hours and every
// camera of the model for search and view; the password stays empty until
// one is given. An empty name frees the whole record; its time limit stays.
// False when nothing may change.
bool ApplyUserName(DvrSystemConfig& system, int row, const QString& name, WORD cameraMask);
// Stores a non-empty password of up to 8 digits for a named user; an empty
// text, or one with anything but digits, changes nothing. False when nothing
// changed.
bool ApplyUserPassword(DvrSystemConfig& system, int row, const QString& password);

// The first named user without a password, -1 when there is none.
int FirstUserWithoutPassword(const DvrSystemConfig& system);

// Before the block goes to the DVR (Config Apply, or Save into one of its
// slots): a named user without a password is never sent. The system part
// goes only when the DVR takes it (not locked), so only then can such a
// user stop the write. Shows the warning naming the user and returns false
// when one is found; true when the block may be sent.
bool CheckUsersBeforeWrite(QWidget* parent, const DvrConfigBlock& block, const DvrInfoRecord* info);
