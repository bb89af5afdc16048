// The operation log's HTML export: the rows of a search statement as one
// HTML table, written in one pass. Runs on a worker thread: it opens its own
// rowset on the log, reports progress by posting to a window handle and
// stops when the shared running flag is cleared.
#pragma once

#include "db/DbDefs.h"
#include "platform/WinTypes.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <atomic>

struct LogHtmlJob {
    QString path;          // the file to write (replaced)
    QString logPath;       // the log database
    QString statement;     // the search statement and its parameters
    DbParams params;
    QDate from;            // the searched range, for the title
    QDate to;
    QString userId;        // who exports
    QString userName;
    QDateTime now;         // when
    QString countText;     // "Log Count: n"
    HWND progress = 0;     // receives UM_LOG_PROGRESS (0 for none)
};

enum class LogHtmlResult { Written, Stopped, Failed };

// Writes the page. Rows stop being written when running is cleared (the
// closing tags still are); a failed write or row read clears running and
// gives Failed. The progress window gets the percentage after each row and
// 200 when every row was written, -1 otherwise.
LogHtmlResult ExportLogHtml(const LogHtmlJob& job, std::atomic<bool>& running);
