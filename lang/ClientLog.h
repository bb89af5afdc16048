// The operation log: what the users and the program do, one row at a time in
// KUV_LOG_TABLE of KUVLOG.MDB (data folder).
#pragma once

#include "lang/ClientLogEntry.h"

#include <QString>

#include <cstdint>
#include <vector>

// The nine-letter type of a row: one letter per position, "_" where the
// position's value has no letter.
//   1 severity   0 N, 1 W, 2 E, 3 C
//   2 origin     1 L (local), 2 R (DVR), 3 D (the program)
//   3 mode       value % 4 with the sign of the value: -1 Y, 0 V, 1 P, 2 O, 3 T
//                (the program's own rows pass 4, which gives V)
//   4 program    1 S (start), 2 X (exit)
//   5 user       1 I (login), 2 U (logout), 3 K (lock)
//   6 file       1 M (saved), 2 B (deleted), 3 F (opened)
//   7 database   1 G (created), 3 A (updated)
//   8 config     1 J
//   9 item       1 Q (selected), 2 Z (deselected)
using ClientLogTypeCode = QString;
ClientLogTypeCode MakeClientLogType(std::int32_t severity, std::int32_t origin, std::int32_t functionMode, std::int32_t program,
                                    std::int32_t user, std::int32_t file, std::int32_t databaseFile, std::int32_t configuration,
                                    std::int32_t item);

// Appends one row: today's date, the time of day, the tick count (orders rows
// of one second), the entry's type and texts, and the logged-in or locked
// user. Texts longer than their column are cut to its width. Any thread; every
// call opens and closes its own connection. A row that cannot be written is
// lost; the first loss of each kind (the file cannot be opened, the row cannot
// be added) is told on stderr, and again after a row was written meanwhile.
void WriteClientLog(ClientLogEntry entry);
// Appends the rows in the given order over one connection, in one
// transaction: all of them are written or none (each lost row is counted).
void WriteClientLogs(const std::vector<ClientLogEntry>& entries);

// The user whose ID and name every row carries: set at login (and kept while
// the user is locked), cleared at logout and before the exit row. Any thread.
void SetClientLogUser(const QString& userId, const QString& userName);
void ClearClientLogUser();

// Rows lost since the program started (for diagnostics).
std::uint64_t ClientLogLostRows();
