// Downloads one DVR log (system or event) into the temporary file
// "<MAC>LOG_<kind>.TMP" of the program folder, newest entry first, down to
// the newest entry already stored in the DVR's log database.
//
// The download moves back through the DVR's ring one page at a time and
// takes at most what the log holds: a page that was not asked for (a
// repeated one, one out of order, or more pages or entries than the log
// has) is dropped and ends the download as failed.
//
// Pages are asked for and written on the user-interface thread: the session
// copies each delivered page in (SetPage) and calls OnLogRecords. The
// worker thread first reads the newest stored entry from the DVR's log
// database (making the database when it is missing) and then tells the
// session's window it is ready (UM_LOG_DOWNLOAD_PAGE kReadyNotice, the
// window), on which the session calls OnReady; from then on it only watches
// for pages that do not come and posts the end notice (UM_LOG_DOWNLOAD_PAGE
// 0, 0) after too many waits in a row. Results go to the same window: UM_LOG_DOWNLOAD_DONE with
// wParam 1 (complete, to be imported) or 0 (failed) and lParam the kind.
#pragma once

#include "dvrlib/DvrRecords.h"
#include "platform/CEvent.h"
#include "platform/CWorkerThread.h"

#include <QFile>
#include <QString>

#include <atomic>

class CDvrSession;

class CDvrLogDownloader {
public:
    static constexpr unsigned kPageWaitMs = 3000;
    // Waits in a row without a page after which the download ends.
    static constexpr int kMostTimeouts = 20;
    static constexpr std::size_t kMostPageEntries = 256;
    // wParam of UM_LOG_DOWNLOAD_PAGE: the worker has read the database.
    static constexpr WPARAM kReadyNotice = 201;

    // A page as the session delivered it.
    struct Page {
        DWORD pageNumber = 0;
        DWORD pageCount = 0;
        DWORD count = 0;
        DWORD position = 0;
        DWORD first = 0;
        DWORD last = 0;
        bool wrapped = false;
        DvrLogEntry entries[kMostPageEntries]{};
    };

    // Creates the temporary file (truncating an old one). Nothing is asked
    // of the DVR until Start.
    CDvrLogDownloader(CDvrSession* session, HWND notify, const QString& macText, int kind);
    // Stops the worker and closes the file; posts nothing.
    ~CDvrLogDownloader();
    CDvrLogDownloader(const CDvrLogDownloader&) = delete;
    CDvrLogDownloader& operator=(const CDvrLogDownloader&) = delete;

    // Starts the worker; when the file could not be made the download
    // fails at once (UM_LOG_DOWNLOAD_DONE 0).
    void Start();
    // The database was read: asks for the newest page. When the DVR cannot
    // be asked (not logged in, no log right) the download fails
    // (UM_LOG_DOWNLOAD_DONE 0).
    void OnReady();

    // Copies a delivered page in (entries beyond kMostPageEntries are
    // dropped); then OnLogRecords handles it.
    void SetPage(DWORD pageNumber, DWORD pageCount, const DvrLogPaging& paging);
    void OnLogRecords();

    int Kind() const { return m_kind; }
    bool IsRunning() const { return m_running.load(); }
    const QString& FileName() const { return m_fileName; }
    // Entries written to the file so far, and entries dated before 2000
    // that were left out.
    int Written() const { return m_written; }
    int SkippedOld() const { return m_skippedOld; }

    // The wait for a page (tests shorten it); 0 restores kPageWaitMs.
    static void SetPageWait(unsigned ms);

private:
    void Finish(bool complete);
    bool RequestPage(int kind);
    // The delivered page is the one asked for; false (the page dropped, and
    // the download failed unless nothing was asked yet) otherwise.
    bool TakePage();
    void Watch(CWorkerThread::Control& control);

    CDvrSession* m_session;
    HWND m_notify;
    int m_kind;
    QString m_macText;
    QString m_fileName;
    QFile m_file;
    bool m_fileReady = false;
    DvrLogEntry m_newest{};
    std::atomic<bool> m_running{false};
    std::atomic<int> m_timeouts{0};
    CEvent m_pageEvent{false, false};
    Page m_page;
    int m_written = 0;
    int m_skippedOld = 0;
    // A page was asked for and has not come yet.
    bool m_asked = false;
    // The page number and count of the last page taken (0: none yet).
    DWORD m_lastPage = 0;
    DWORD m_pageCount = 0;
    // Pages and entries the log can still give.
    DWORD m_pagesLeft = 0;
    DWORD m_entriesLeft = 0;
    CWorkerThread m_worker{"log download"};
};
