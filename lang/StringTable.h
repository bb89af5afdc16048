// The built-in string table: every text the program shows by string id, in
// English, read once from the res/strings/*.str files embedded in the
// program. A language file replaces texts by id (LoadLangString); this table
// is what stays when it has no entry. Thread-safe.
#pragma once

#include "platform/WinTypes.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

// The built-in text of the id, never translated; empty when there is none.
QString LoadResString(UINT id);
bool HasResString(UINT id);

// Every id of the built-in table.
QList<UINT> ResStringIds();

// What was wrong in the embedded files (a bad line, an id given twice), one
// text per fault; empty when all is well. The faults are also told once on
// stderr when the table is first read.
QStringList StringTableProblems();

// Reads one string file's text into table: lines of <id> "<text>" with the
// escapes \n \t \" \\, blank lines and # comments. A bad line or an id already
// in the table is added to problems (named by fileName and line) and skipped;
// the first text of an id stays.
void ParseStringTable(const QByteArray& data, const QString& fileName, QHash<UINT, QString>& table, QStringList& problems);
