// Bringing database files of older versions up to the current tables, and the
// option row of a new main database. Each change is recorded in the operation
// log as "Update database file" with the changed table's name. Run once at
// start-up on the UI thread, before any window opens a table.
#pragma once

#include "db/CDbSession.h"

#include <QString>

// Bits of the mask UpgradeOptionTable returns.
constexpr int kAddedLiveUpdateColumn = 0x1;
constexpr int kAddedSaveAacColumn = 0x2;

// Empties OPTION_TABLE of KUVDVRDB.MDB and writes the one row of defaults
// (snapshot folder: the data folder followed by "Snapshot/").
void WriteDefaultOptions();

// Adds LIVEUPDATE (unless a 1-byte column of that name exists) and SAVE_AAC
// (unless a column of that name exists) to OPTION_TABLE on the session, and
// returns the mask of the columns it meant to add (0 for a current table).
int UpgradeOptionTable(CDbSession& session);
// Gives the columns of the mask their values in the option row (LIVEUPDATE 0,
// SAVE_AAC 1), leaving the other values; nothing without a row. Opens the
// main file itself: call it after closing the session of UpgradeOptionTable.
void FillAddedOptionColumns(int mask);

// Widens a 16-bit DEVICE_STATUS to 32 bits and adds a missing SENSOR_PORT to
// EVENT_LIST_TABLE on the session (KUVEVENT.MDB), logging each change that
// took place, and builds the table's missing indexes. True when a column
// was changed.
bool UpgradeEventListTable(CDbSession& session);

// Gives every user's USERDVR_<n> a DVR_ORDER and USERFAV_<n> a FAV_ORDER
// column where they lack one, numbered in the order of the DVR or favourite
// INDEX; an older ORDER column becomes the new column with its values.
void UpgradeOrderColumns();
// True when the table has its order column (DVR_ORDER, or FAV_ORDER for a
// table whose name holds "FAV"), after turning an older ORDER column into it.
bool HasOrderColumn(CDbSession& session, const QString& table);
// Numbers DVR_ORDER of USERDVR_<user> (mask bit 0) and FAV_ORDER of
// USERFAV_<user> (bit 1) 0, 1, 2, ... in the order of the rows' INDEX.
void FillOrderColumns(int userIndex, int mask);
