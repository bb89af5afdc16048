// How the passwords of the client's own users are kept in USER_TABLE: never
// as typed, but as a salted PBKDF2-HMAC-SHA256 hash in the text form
//   pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>
// which fits USER_PWD. A typed password is checked by hashing it again with
// the stored salt and iteration count and comparing in constant time.
#pragma once

#include "db/DbTables.h"

#include <QString>

// Iterations of a new hash.
constexpr int kUserPasswordIterations = 100000;
// Width of USER_PWD in characters, enough for every hash this file makes.
constexpr int kUserPasswordColumnWidth = 128;

// A new hash of the password with a fresh random salt; empty when the system
// gives no random bytes (nothing is stored then).
QString HashUserPassword(const QString& password);
// True when stored is a hash of this form and typed hashes to it. Anything
// else in the column (an old clear password, a damaged value) never matches.
bool VerifyUserPassword(const QString& stored, const QString& typed);
// Whether the text has the form of a hash made by HashUserPassword.
bool IsUserPasswordHash(const QString& stored);

// Brings USER_TABLE of the main database to hashed passwords: widens USER_PWD
// of an older file to kUserPasswordColumnWidth and replaces every password
// still kept as typed by its hash, all in one transaction. Returns the number
// of rows rehashed, or -1 when the table could not be brought up to date (it
// is then left as it was).
int UpgradeUserPasswords();

// The password the built-in administrator is created with: a setting,
// "73158264" unless changed (the environment's KUV_ADMIN_PASSWORD at start).
QString DefaultAdminPassword();
void SetDefaultAdminPassword(const QString& password);

// Appends the built-in administrator to the open USER_TABLE: INDEX 0,
// "KUV Administrator", ID "admin", the hash of the default password, Manager
// only, both monitors on display, no extra monitors and no rotations.
HRESULT InsertAdministrator(CUserTable& users, int display);
