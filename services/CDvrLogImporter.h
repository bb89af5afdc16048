// Moves the entries a complete log download left in the temporary file into
// the DVR's log database (SYSTEM_LOG or EVENT_LOG), oldest first, in one
// transaction on a worker thread with a connection of its own, then deletes
// the file. The result goes to the session's window as UM_LOG_IMPORT_DONE:
// wParam kImportDone, kImportEmpty (the file held no entry or could not be
// read; deleted) or kImportFailed (the database could not take the entries;
// the file is kept for the next try), lParam the kind.
#pragma once

#include "platform/CWorkerThread.h"
#include "platform/WinTypes.h"

#include <QString>

#include <atomic>

class CDvrLogImporter {
public:
    static constexpr WPARAM kImportDone = 0;
    static constexpr WPARAM kImportEmpty = 1;
    static constexpr WPARAM kImportFailed = 2;

    // Makes the database when it is missing and starts the worker.
    CDvrLogImporter(HWND notify, const QString& macText, int kind);
    // Stops the worker (an unfinished import is rolled back) and waits.
    ~CDvrLogImporter();
    CDvrLogImporter(const CDvrLogImporter&) = delete;
    CDvrLogImporter& operator=(const CDvrLogImporter&) = delete;

    int Kind() const { return m_kind; }
    bool IsRunning() const { return m_running.load(); }
    // Waits up to ms for the worker to end (tests and benchmarks).
    bool Wait(unsigned ms);

    // The import itself, on the calling thread: what the worker runs.
    // Returns the result code; stored and skipped are set when given.
    static WPARAM Import(const QString& fileName, const QString& database, int kind, const std::atomic<bool>* running = nullptr,
                         int* stored = nullptr, int* skipped = nullptr);

private:
    HWND m_notify;
    int m_kind;
    QString m_fileName;
    QString m_database;
    std::atomic<bool> m_running{true};
    CWorkerThread m_worker{"log import"};
};
