/*
 * Writes a whole DVR log to a text file, page by page. The constructor opens the file, writes the
 * header and asks the session for the first page. Each OnLogRecords call appends that page's lines
 * and asks for the next, until the last entry is written. Progress, completion and failure go to
 * the notify window as UM_LOG_PROGRESS with the log kind. A worker thread, sharing State through a
 * shared pointer, wakes on each page and ends the save as failed after too many waits without one.
 */
#include "remotesetup/CDvrLogTextSaver.h"

#include "remotesetup/RemoteSetupMessages.h"

#include "dvrlib/DvrLogPages.h"
#include "platform/CEvent.h"
#include "platform/CMessageTarget.h"
#include "platform/CWorkerThread.h"
#include "services/CAppDvrSession.h"

#include <atomic>
#include <cstring>

namespace {

// Each worker wait lasts 3 s unless SetPageWaitForTest changes it. The value is atomic because the
// worker reads it.
constexpr unsigned kPageWaitMs = 3000;
std::atomic<unsigned> g_pageWaitMs{kPageWaitMs};

// The letter of a system entry's level: index (code / 4096) mod 5.
constexpr char kLevelLetters[5] = {'E', 'N', 'W', 'C', 'E'};

}  // namespace

// What the worker shares with the saver; it outlives a saver whose worker
// would not end in time.
struct CDvrLogTextSaver::State {
    CEvent pageArrived{false, false};
    std::atomic<bool> running{true};
    std::atomic<int> timeouts{0};
    HWND notify = 0;
    int kind = 0;
};

CDvrLogTextSaver::CDvrLogTextSaver(CAppDvrSession* session, int kind, const QString& path, HWND notify)
    : m_session(session), m_sessionWindow(session ? session->GetSafeHwnd() : 0), m_kind(kind), m_path(path),
      m_state(std::make_shared<State>())
{
    m_state->notify = notify;
    m_state->kind = kind;
    m_file.setFileName(path);
    // made is false when the file fails to open or the header cannot be written; the worker then
    // reports failure at once.
    const bool made = m_file.open(QIODevice::WriteOnly | QIODevice::Truncate) && Write(HeaderLines() + DashLine());
    if (m_session)
        m_session->SetLogTransferMark(true);

    std::shared_ptr<State> state = m_state;
    m_worker = std::make_unique<CWorkerThread>("log text saver");
    // The lambda holds its own copy of the shared State.
    m_worker->Start([state, made](CWorkerThread::Control&) {
        if (!made) {
            ::PostMessage(state->notify, UM_LOG_PROGRESS, WPARAM(-1), LPARAM(state->kind));
            return;
        }
        for (;;) {
            // Any signalled page resets the count of consecutive timeouts.
            if (state->pageArrived.Wait(g_pageWaitMs.load())) {
                state->timeouts = 0;
                if (!state->running)
                    return;
                continue;
            }
            if (!state->running)
                return;
            // After more than kMostTimeouts consecutive waits without a page, the save is marked
            // stopped and failure (-1) is posted.
            if (++state->timeouts > kMostTimeouts) {
                state->running = false;
                ::PostMessage(state->notify, UM_LOG_PROGRESS, WPARAM(-1), LPARAM(state->kind));
                return;
            }
        }
    });
    // When the file failed, no page is requested.
    if (!made) {
        m_state->running = false;
        m_file.close();
        return;
    }
    // The oldest page first.
    if (!Request(LPK_FIRST))
        Fail();
}

CDvrLogTextSaver::~CDvrLogTextSaver()
{
    // Maxing the count and signalling wakes the worker, which sees running false and returns; Stop
    // then waits up to 5000 ms.
    m_state->running = false;
    m_state->timeouts = kMostTimeouts;
    m_state->pageArrived.Set();
    m_worker->Stop(5000);
    m_file.close();
    // The session is touched only while its window still exists.
    if (m_session && IsWindow(m_sessionWindow))
        m_session->SetLogTransferMark(false);
}

bool CDvrLogTextSaver::IsRunning() const
{
    return m_state->running;
}

void CDvrLogTextSaver::SetPageWaitForTest(unsigned ms)
{
    // Passing 0 restores the default wait.
    g_pageWaitMs = ms ? ms : kPageWaitMs;
}

QByteArray CDvrLogTextSaver::HeaderLines()
{
    return QByteArrayLiteral("Type      Date / Time         Log\r\n");
}

QByteArray CDvrLogTextSaver::DashLine()
{
    return QByteArray(93, '-') + "\r\n";
}

QByteArray CDvrLogTextSaver::EntryLine(const DvrLogEntry& entry, int kind)
{
    // Event-log lines are always marked 'E'. For a system entry, code 12288 gives 12288 / 4096 =
    // 3, which is 'C'.
    const char letter = kind == 0 ? kLevelLetters[(entry.code / 4096) % 5] : 'E';
    // The text field need not be terminated: never read past its 46 bytes.
    const QByteArray text(entry.text, qsizetype(strnlen(entry.text, sizeof entry.text)));
    char head[64];
    std::snprintf(head, sizeof head, "%c    %04d/%02d/%02d  %02d:%02d:%02d     ", letter, int(entry.year), entry.Month(), entry.Day(),
                  entry.Hour(), entry.Minute(), entry.Second());
    return QByteArray(head) + text + "\r\n";
}

bool CDvrLogTextSaver::Write(const QByteArray& bytes)
{
    return m_file.write(bytes) == bytes.size();
}

bool CDvrLogTextSaver::Request(int type)
{
    if (!m_session || !IsWindow(m_sessionWindow))
        return false;
    return (m_kind == 0 ? m_session->RequestDvrLogPage(type) : m_session->RequestDvrLogPageExt(type)) != FALSE;
}

void CDvrLogTextSaver::Fail()
{
    // Closes the file, stops the save, posts failure (-1) and wakes the worker so it exits.
    m_file.close();
    m_state->running = false;
    ::PostMessage(m_state->notify, UM_LOG_PROGRESS, WPARAM(-1), LPARAM(m_kind));
    m_state->pageArrived.Set();
}

void CDvrLogTextSaver::OnLogRecords(int pageNumber, int pageCount, const DvrLogPaging& page)
{
    // Pages arriving after completion or failure are ignored.
    if (!m_state->running || !m_file.isOpen())
        return;
    // A null records pointer writes no lines; at most kMostRecords lines are written.
    const DWORD count = std::min<DWORD>(page.count, page.records ? DWORD(kMostRecords) : 0);
    QByteArray lines;
    for (DWORD i = 0; i < count; ++i)
        lines += EntryLine(page.records[i], m_kind);
    if (!Write(lines)) {
        Fail();
        return;
    }
    // The log is complete when this page's position plus its count reaches last.
    if (page.position + count == page.last) {
        if (!Write(DashLine()) || !m_file.flush()) {
            Fail();
            return;
        }
        m_file.close();
        m_state->running = false;
        ::PostMessage(m_state->notify, UM_LOG_PROGRESS, kLogProgressFinished, LPARAM(m_kind));
    } else {
        // For example, page 3 of 8 gives 300 / 8 = 37 percent; a count of 0 reports 0.
        const int percent = pageCount > 0 ? std::clamp(pageNumber * 100 / pageCount, 0, 100) : 0;
        ::PostMessage(m_state->notify, UM_LOG_PROGRESS, WPARAM(percent), LPARAM(m_kind));
        if (!Request(LPK_CONTINUE)) {
            Fail();
            return;
        }
    }
    // Wakes the worker, which resets its timeout count.
    m_state->pageArrived.Set();
}
