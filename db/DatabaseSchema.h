// The tables the program keeps: file and table names, the creators that build
// each table with its columns in order, and the date/time halves of a stored
// moment.
#pragma once

#include "db/CDbSession.h"
#include "db/DbRecords.h"
#include "platform/COleDateTime.h"

#include <QString>

// GetAppFolder() followed by the file name.
QString DatabasePath(const QString& fileName);
// KUVDVRDB.MDB, or its work copy KUVDVRDBK.MDB.
QString MainDatabasePath(bool workCopy);

// True for exactly six hexadecimal digits.
bool IsMacText(const QString& macText);
// "CAMERA_<MAC>" with the MAC text in upper case; empty (no table) for a text
// that is not six hexadecimal digits.
QString CameraTableName(const QString& macText);
QString FavCameraTableName(int favoriteIndex);   // FAV_<n>
QString UserDvrTableName(int userIndex);         // USERDVR_<n>
QString UserFavTableName(int userIndex);         // USERFAV_<n>
QString UserRotTableName(int userIndex);         // USERROT_<n>
QString RotationPointTableName(int rotationIndex);  // POINT_<n>
// SYSTEM_LOG for kind 0, EVENT_LOG for kind 1, else empty.
QString DvrLogTableName(int kind);

// Creates the table with the layout's columns in order (CreateDbTable, then
// AddDbColumn per column). False at the first column that fails (the columns
// added so far stay); when the connection is not usable it is closed.
bool CreateLayoutTable(CDbSession& session, const QString& table, const DbLayout& layout);

// The creators: true when every column was added. Called for missing tables
// only; on an existing table they fail at the first column and change nothing.
bool CreateDvrTable(CDbSession& session);
bool CreateDvrEventTable(CDbSession& session);
bool CreateCameraTable(CDbSession& session, const QString& macText);
bool CreateFavoriteTable(CDbSession& session);
bool CreateFavCameraTable(CDbSession& session, int favoriteIndex);
bool CreateUserTable(CDbSession& session);
bool CreateUserDvrTable(CDbSession& session, int userIndex);
bool CreateUserFavTable(CDbSession& session, int userIndex);
bool CreateUserRotTable(CDbSession& session, int userIndex);
bool CreateRotationTable(CDbSession& session);
bool CreateRotationPointTable(CDbSession& session, int rotationIndex);
bool CreateDvrLogTable(CDbSession& session, int kind);
// The event list with its indexes (EnsureEventListIndexes).
bool CreateEventListTable(CDbSession& session);
// The event list's two indexes, built when missing: on INDEX (new rows are
// numbered on from the highest) and in the list's order (LOCAL_DATE,
// LOCAL_TIME, INDEX), so that neither reads the whole table. Building them
// on a full table reads it once. True when both exist.
bool EnsureEventListIndexes(CDbSession& session);
bool CreateOptionTable(CDbSession& session);
bool CreateClientLogTable(CDbSession& session);
bool CreateUserModeTable(CDbSession& session);

// Today's local date at 00:00:00.
COleDateTime GetTodayDate();
// The current local time of day (whole seconds) on 1899-12-30.
COleDateTime GetTimeOfDay();
