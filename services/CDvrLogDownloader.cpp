/*
 * Two threads share this download. The worker reads the newest stored entry, posts the ready
 * notice, and from then on only counts waits for pages. The user-interface thread asks for pages,
 * checks each one with TakePage and writes its entries to the temporary file. m_pageEvent links
 * them: each handled page and each early end sets it. m_running is the shared stop flag, and
 * Finish clears it and posts the result, so after the first Finish nothing more is written or
 * asked for.
 */
#include "services/CDvrLogDownloader.h"

#include "services/DvrLogFile.h"

#include "dvrlib/CDvrSession.h"
#include "dvrlib/DvrLogPages.h"
#include "platform/AppFolder.h"
#include "platform/CMessageTarget.h"
#include "services/DatabasePreparation.h"
#include "services/ViewMessages.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cstring>

Q_LOGGING_CATEGORY(lcDvrLogDownload, "kuv.dvrlog")

namespace {

// Shared by every downloader and read before each wait, so SetPageWait takes effect at a worker's
// next wait.
std::atomic<unsigned> PageWaitMs{CDvrLogDownloader::kPageWaitMs};

}  // namespace

void CDvrLogDownloader::SetPageWait(unsigned ms)
{
    PageWaitMs = ms ? ms : kPageWaitMs;
}

CDvrLogDownloader::CDvrLogDownloader(CDvrSession* session, HWND notify, const QString& macText, int kind)
    : m_session(session), m_notify(notify), m_kind(kind), m_macText(macText), m_fileName(DvrLogTempFileName(macText, kind))
{
    m_file.setFileName(m_fileName);
    // Unbuffered: a write that fails is seen at that entry.
    m_fileReady = m_file.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered);
    if (m_fileReady) {
        const char header[kLogFileHeader] = {0, 0};
        // A short header write counts as a failure, so Start posts the failed result and never
        // starts the worker.
        m_fileReady = m_file.write(header, kLogFileHeader) == qint64(kLogFileHeader);
    }
    if (!m_fileReady)
        qCWarning(lcDvrLogDownload, "the log download file %s cannot be made: %s", qPrintable(m_fileName), qPrintable(m_file.errorString()));
}

CDvrLogDownloader::~CDvrLogDownloader()
{
    // m_running is cleared and the timeouts set to their limit before the event is set. A waiting
    // worker then wakes and returns at its m_running check instead of sleeping out the wait. The
    // file is closed only after Stop.
    m_running = false;
    m_timeouts = kMostTimeouts;
    m_pageEvent.Set();
    m_worker.Stop(5000);
    m_file.close();
}

void CDvrLogDownloader::Start()
{
    if (!m_fileReady) {
        ::PostMessage(m_notify, UM_LOG_DOWNLOAD_DONE, 0, LPARAM(m_kind));
        return;
    }
    // Set before the worker starts, so Watch does not end at its first m_running check.
    m_running = true;
    m_timeouts = 0;
    m_worker.Start([this](CWorkerThread::Control& control) { Watch(control); });
}

void CDvrLogDownloader::OnReady()
{
    if (!m_running)
        return;
    // The size first: the session then asks for the last page itself.
    m_asked = RequestPage(LPK_SIZE);
    if (!m_asked) {
        // Refused here (not logged in, or the login lacks the log right):
        // a failed download, which takes the DVR out of the queue; it is
        // queued again with the next day.
        qCInfo(lcDvrLogDownload, "the DVR log cannot be asked for (no log right or not logged in)");
        Finish(false);
        m_pageEvent.Set();
    }
}

bool CDvrLogDownloader::RequestPage(int kind)
{
    if (!m_session)
        return false;
    return (m_kind == kSystemLog ? m_session->RequestDvrLogPage(kind) : m_session->RequestDvrLogPageExt(kind)) != FALSE;
}

void CDvrLogDownloader::Watch(CWorkerThread::Control& control)
{
    // The database is read here, not on the user-interface thread: opening
    // it and sorting a large log takes its time.
    const QString database = DvrLogDatabaseName(m_macText);
    if (!FileExists(database) && !m_macText.isEmpty())
        EnsureDvrLogDatabase(m_macText);
    m_newest = ReadNewestStoredEntry(database, m_kind);
    // A stop, or a Finish from OnReady failing, during the database read ends the worker before
    // the ready notice goes out.
    if (control.StopRequested() || !m_running)
        return;
    ::PostMessage(m_notify, UM_LOG_DOWNLOAD_PAGE, kReadyNotice, LPARAM(m_notify));
    while (!control.StopRequested()) {
        // A set event means a page was handled or the download ended. The wait count starts over,
        // and the worker returns once m_running is false.
        if (m_pageEvent.Wait(PageWaitMs.load())) {
            m_timeouts = 0;
            if (!m_running)
                return;
            continue;
        }
        if (control.StopRequested())
            return;
        // Only timed-out waits in a row count. With the defaults, the 21st wait of 3000 ms, about
        // 63 s without a page, posts the end notice.
        if (++m_timeouts > kMostTimeouts || !m_running) {
            ::PostMessage(m_notify, UM_LOG_DOWNLOAD_PAGE, 0, 0);
            return;
        }
    }
}

void CDvrLogDownloader::SetPage(DWORD pageNumber, DWORD pageCount, const DvrLogPaging& paging)
{
    m_page.pageNumber = pageNumber;
    m_page.pageCount = pageCount;
    // The count is capped at kMostPageEntries and is 0 when records is null. A page claiming 300
    // entries copies 256, and a null records copies none.
    m_page.count = std::min<DWORD>(paging.count, paging.records ? DWORD(kMostPageEntries) : 0);
    m_page.position = paging.position;
    m_page.first = paging.first;
    m_page.last = paging.last;
    m_page.wrapped = paging.wrapped != 0;
    if (m_page.count)
        std::memcpy(m_page.entries, paging.records, m_page.count * sizeof(DvrLogEntry));
}

void CDvrLogDownloader::Finish(bool complete)
{
    m_running = false;
    ::PostMessage(m_notify, UM_LOG_DOWNLOAD_DONE, complete ? 1 : 0, LPARAM(m_kind));
}

bool CDvrLogDownloader::TakePage()
{
    const Page& page = m_page;
    if (!m_asked) {
        // Before the first request only: a late page of an earlier reader.
        qCInfo(lcDvrLogDownload, "a DVR log page that was not asked for is dropped");
        return false;
    }
    const char* fault = nullptr;
    if (m_lastPage == 0) {
        // The newest page: it tells how much the log holds.
        if (page.pageNumber == 0 || page.pageCount == 0 || page.pageNumber > page.pageCount + 1) {
            fault = "the first page lies outside the log";
        } else {
            const DWORD ring = LogRingRecords(m_kind != kSystemLog);
            m_pageCount = page.pageCount;
            // The ring size limits both budgets. A ring of 4096 allows at most 256 pages, and an
            // unwrapped log gives only last entries, capped at the ring.
            m_pagesLeft = std::min<DWORD>(page.pageCount, ring / 16);
            m_entriesLeft = page.wrapped ? ring : std::min(page.last, ring);
        }
    } else if (page.pageNumber == m_lastPage) {
        fault = "the same page came again";
    } else if (page.pageNumber + 1 != m_lastPage || page.pageCount != m_pageCount) {
        fault = "a page came out of order";
    } else if (m_pagesLeft == 0) {
        fault = "more pages came than the log holds";
    }
    if (fault) {
        qCWarning(lcDvrLogDownload, "the DVR log download of %s ends: %s (page %u of %u after page %u)", qPrintable(m_macText),
                  fault, unsigned(page.pageNumber), unsigned(page.pageCount), unsigned(m_lastPage));
        Finish(false);
        return false;
    }
    --m_pagesLeft;
    // Clearing m_asked drops a second delivery before the next request at the check above, without
    // failing the download.
    m_asked = false;
    m_lastPage = page.pageNumber;
    return true;
}

void CDvrLogDownloader::OnLogRecords()
{
    if (!m_running)
        return;
    if (!TakePage()) {
        if (!m_running)
            m_pageEvent.Set();
        return;
    }
    const bool haveStored = m_newest.code != 0;
    // Entries are walked from the highest index down. The walk ends at the first one equal to the
    // newest stored entry, which finishes the download as complete.
    for (DWORD n = m_page.count; n-- > 0 && m_running;) {
        const DvrLogEntry& entry = m_page.entries[n];
        if (haveStored && SameLogEntry(entry, m_newest)) {
            Finish(true);
            break;
        }
        if (m_entriesLeft == 0) {
            qCWarning(lcDvrLogDownload, "the DVR log download of %s ends: more entries came than the log holds", qPrintable(m_macText));
            Finish(false);
            break;
        }
        --m_entriesLeft;
        if (entry.year < 2000) {
            // A DVR whose clock was not set writes such entries; they are
            // left out, the rest of the log is still taken.
            ++m_skippedOld;
            continue;
        }
        BYTE bytes[kDvrLogEntrySize];
        PackLogEntry(entry, bytes);
        if (m_file.write(reinterpret_cast<const char*>(bytes), kDvrLogEntrySize) != qint64(kDvrLogEntrySize)) {
            qCWarning(lcDvrLogDownload, "writing %s failed: %s", qPrintable(m_fileName), qPrintable(m_file.errorString()));
            Finish(false);
            break;
        }
        ++m_written;
    }
    if (m_running) {
        // Page 1 ends the walk back through the ring, and so does a page numbered pageCount+1.
        // Otherwise the previous page is asked for, and a refused request fails the download.
        if (m_page.pageNumber <= 1 || m_page.pageNumber == m_page.pageCount + 1)
            Finish(true);
        else if (!(m_asked = RequestPage(LPK_PREVIOUS)))
            Finish(false);
    }
    if (m_skippedOld && !m_running)
        qCInfo(lcDvrLogDownload, "%d log entries dated before 2000 were left out", m_skippedOld);
    // Set on every path past the m_running check, so the worker's count of waits starts over.
    m_pageEvent.Set();
}
