// Saves a whole DVR log (system or event log) as a text file: a header and a
// dash line, one line per entry oldest first ("N    2026/03/10  14:25:10
// <text>"), and the dash line again once the DVR's last entry is written.
// The session hands every page it receives to OnLogRecords (UI thread),
// which writes it and asks for the next 256 entries; the worker thread
// only waits for the pages and posts UM_LOG_PROGRESS to the notify window:
// 0-100 percent, 200 finished, -1 failed (file not made or not written,
// request refused, 21 waits of 3 seconds without a page). While it runs
// the session's log transfer is marked, so no background download of the
// DVR starts.
#pragma once

#include "dvrlib/DvrRecords.h"
#include "platform/WinTypes.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

class CAppDvrSession;
class CWorkerThread;

class CDvrLogTextSaver {
public:
    static constexpr int kMostRecords = 256;
    static constexpr int kMostTimeouts = 20;

    // kind 0 system log, 1 event log; notify receives UM_LOG_PROGRESS.
    CDvrLogTextSaver(CAppDvrSession* session, int kind, const QString& path, HWND notify);
    ~CDvrLogTextSaver();
    CDvrLogTextSaver(const CDvrLogTextSaver&) = delete;
    CDvrLogTextSaver& operator=(const CDvrLogTextSaver&) = delete;

    // One page from the session (UI thread): at most 256 entries, in order.
    void OnLogRecords(int pageNumber, int pageCount, const DvrLogPaging& page);

    bool IsRunning() const;
    int Kind() const { return m_kind; }
    CAppDvrSession* Session() const { return m_session; }

    // The file's lines.
    static QByteArray HeaderLines();
    static QByteArray DashLine();
    static QByteArray EntryLine(const DvrLogEntry& entry, int kind);

    // Tests wait less than 3 seconds for a page; 0 restores the wait.
    static void SetPageWaitForTest(unsigned ms);

private:
    struct State;
    // Writes the bytes; a failed write ends the save as failed.
    bool Write(const QByteArray& bytes);
    void Fail();
    bool Request(int type);

    CAppDvrSession* m_session;
    HWND m_sessionWindow;
    int m_kind;
    QString m_path;
    QFile m_file;
    std::shared_ptr<State> m_state;
    std::unique_ptr<CWorkerThread> m_worker;
};
