// The DVR log download against the DVR simulator on loopback, through the
// application session that routes the pages: a first download of every page,
// nothing new, only the new entries, an entry dated before 2000, a stop in
// the middle, a write error, a DVR that stops answering and a login without
// the log right; then the import of what was fetched. DVRs that send pages
// nobody asked for, the same page again, pages out of order or more than
// their log holds end the download as failed.
#include "AppSessionTestSupport.h"
#include "SimDvrLog.h"

#include "services/CDvrLogDownloader.h"
#include "services/CDvrLogImporter.h"
#include "services/DvrLogFile.h"

#include <QFile>

#include <csignal>
#include <sys/resource.h>

namespace {

// A session that keeps what its downloads report; unless passResults the
// results stop here, so the temporary file stays as the download left it.
class LogTestSession : public CAppDvrSession {
public:
    LogTestSession(int id, int dvrIndex, HWND owner) : CAppDvrSession(id, dvrIndex, owner) {}
    using CAppDvrSession::IsLoggedIn;

    bool passResults = false;
    std::vector<std::pair<WPARAM, LPARAM>> results;
    std::vector<WPARAM> imports;
    int endNotices = 0;

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == UM_LOG_DOWNLOAD_DONE) {
            results.emplace_back(wParam, lParam);
            if (!passResults)
                return 0;
        }
        if (msg == UM_LOG_DOWNLOAD_PAGE && lParam == 0)
            ++endNotices;
        if (msg == UM_LOG_IMPORT_DONE)
            imports.push_back(wParam);
        return CAppDvrSession::OnMessage(msg, wParam, lParam);
    }
};

class DvrLogDownloadTest : public AppSessionDbTest {
protected:
    void TearDown() override
    {
        session.reset();
        simulator.reset();
        CDvrLogDownloader::SetPageWait(0);
        AppSessionDbTest::TearDown();
    }

    // A simulator with that many event-log entries and a session logged in to it.
    void Login(DWORD entries, DvrSimConfig config = DvrSimConfig())
    {
        config.mac[0] = 0x00;
        config.mac[1] = 0x4C;
        config.mac[2] = 0x0A;
        config.eventLogCount = entries;
        simulator = std::make_unique<CDvrSimulator>(config);
        ASSERT_TRUE(simulator->Start());
        AddDvr(30, simulator->Port());
        session = std::make_unique<LogTestSession>(0, 30, owner.GetSafeHwnd());
        session->PostMessage(UM_SESSION_CONNECT, 0, 0);
        ASSERT_TRUE(WaitUntil([&] { return session->IsLoggedIn() && !session->GetMacText().isEmpty(); }));
    }

    // Starts an event-log download and waits for its result.
    std::pair<WPARAM, LPARAM> Download()
    {
        session->results.clear();
        session->StartLogDownload(kEventLog);
        EXPECT_TRUE(WaitUntil([&] { return !session->results.empty(); }, 15000));
        return session->results.empty() ? std::pair<WPARAM, LPARAM>{99, 99} : session->results.front();
    }

    // The entries in the temporary file, in file order, each as its
    // milliseconds (the simulator's record number, below 1,000; the top bit
    // marks a wrapped log).
    std::vector<int> FileRecordNumbers() const
    {
        QFile file(DvrLogTempFileName(mac, kEventLog));
        std::vector<int> values;
        if (!file.open(QIODevice::ReadOnly))
            return values;
        const QByteArray bytes = file.readAll();
        EXPECT_EQ((bytes.size() - 2) % 64, 0);
        EXPECT_EQ(bytes.left(2), QByteArray(2, '\0'));
        for (qsizetype at = 2; at + 64 <= bytes.size(); at += 64)
            values.push_back(UnpackLogEntry(reinterpret_cast<const BYTE*>(bytes.constData() + at)).milliseconds & 0x7FFF);
        return values;
    }

    // Lets the finished download's result through: the import runs.
    void Import()
    {
        session->passResults = true;
        session->imports.clear();
        const auto result = session->results.front();
        session->PostMessage(UM_LOG_DOWNLOAD_DONE, result.first, result.second);
        ASSERT_TRUE(WaitUntil([&] { return !session->imports.empty(); }, 15000));
        session->passResults = false;
    }

    int StoredRows() const
    {
        CDvrLogTable table;
        if (FAILED(table.Open(DvrLogDatabaseName(mac), QStringLiteral("EVENT_LOG"))))
            return -1;
        return int(table.RowCount());
    }

    static std::vector<int> Descending(int from, int to)
    {
        std::vector<int> values;
        for (int v = from; v >= to; --v)
            values.push_back(v);
        return values;
    }

    const QString mac = QStringLiteral("004C0A");
    RecordingTarget owner;
    std::unique_ptr<CDvrSimulator> simulator;
    std::unique_ptr<LogTestSession> session;
};

TEST_F(DvrLogDownloadTest, FirstDownloadTakesEveryPageNewestFirstThenOnlyWhatIsNew)
{
    Login(100);
    // No database yet: the download makes it and fetches down to page 1.
    EXPECT_EQ(Download(), (std::pair<WPARAM, LPARAM>{1, kEventLog}));
    EXPECT_EQ(FileRecordNumbers(), Descending(99, 0));
    // Seven pages of 16: the size, then every page from the last.
    EXPECT_EQ(simulator->CountReceived(0x0B01), 8);
    Import();
    EXPECT_EQ(session->imports, std::vector<WPARAM>{CDvrLogImporter::kImportDone});
    EXPECT_EQ(StoredRows(), 100);
    EXPECT_FALSE(QFile::exists(DvrLogTempFileName(mac, kEventLog)));

    // Nothing new: the newest page's last entry is the stored one.
    simulator->ClearReceived();
    EXPECT_EQ(Download(), (std::pair<WPARAM, LPARAM>{1, kEventLog}));
    EXPECT_TRUE(FileRecordNumbers().empty());
    EXPECT_EQ(simulator->CountReceived(0x0B01), 2);
    Import();
    EXPECT_EQ(session->imports, std::vector<WPARAM>{CDvrLogImporter::kImportEmpty});
    EXPECT_EQ(StoredRows(), 100);

    // 30 more: only they are fetched, from two pages.
    DvrSimConfig config = simulator->Config();
    config.eventLogCount = 130;
    simulator->SetConfig(config);
    EXPECT_EQ(Download(), (std::pair<WPARAM, LPARAM>{1, kEventLog}));
    EXPECT_EQ(FileRecordNumbers(), Descending(129, 100));
    Import();
    EXPECT_EQ(StoredRows(), 130);
    EXPECT_FALSE(session->IsLogDownloadActive());
    EXPECT_EQ(session->GetLogDownloader(), nullptr);
}

TEST_F(DvrLogDownloadTest, EntryDatedBefore2000IsLeftOutAndTheRestIsTaken)
{
    DvrSimConfig config;
    config.logOldRecord = 40;
    Login(60, config);
    EXPECT_EQ(Download(), (std::pair<WPARAM, LPARAM>{1, kEventLog}));
    ASSERT_NE(session->GetLogDownloader(), nullptr);
    EXPECT_EQ(session->GetLogDownloader()->SkippedOld(), 1);
    std::vector<int> expected = Descending(59, 0);
    expected.erase(expected.begin() + (59 - 40));
    EXPECT_EQ(FileRecordNumbers(), expected);
    // Also with a stored entry to stop at.
    Import();
    EXPECT_EQ(StoredRows(), 59);
    config = simulator->Config();
    config.eventLogCount = 90;
    config.logOldRecord = 70;
    simulator->SetConfig(config);
    EXPECT_EQ(Download(), (std::pair<WPARAM, LPARAM>{1, kEventLog}));
    expected = Descending(89, 60);
    expected.erase(expected.begin() + (89 - 70));
    EXPECT_EQ(FileRecordNumbers(), expected);
}

TEST_F(DvrLogDownloadTest, StopInTheMiddleReportsNothingAndTheNextDownloadStartsAfresh)
{
    Login(200);
    // Each reply arrives in slow pieces.
    simulator->SetSplit({300, 300, 300}, 40);
    session->StartLogDownload(kEventLog);
    ASSERT_TRUE(WaitUntil([&] { return session->GetLogDownloader() && session->GetLogDownloader()->Written() >= 16; }, 15000));
    // The Log Viewer needs the DVR: the download stops, still queued.
    session->StopLogDownload(false, true);
    EXPECT_FALSE(session->IsLogDownloadActive());
    PumpFor(600);
    EXPECT_TRUE(session->results.empty());
    EXPECT_EQ(session->endNotices, 0);
    const std::vector<int> partial = FileRecordNumbers();
    ASSERT_GE(partial.size(), 16u);
    EXPECT_EQ(partial, Descending(199, 200 - int(partial.size())));

    simulator->SetSplit({});
    EXPECT_EQ(Download(), (std::pair<WPARAM, LPARAM>{1, kEventLog}));
    EXPECT_EQ(FileRecordNumbers(), Descending(199, 0));
}

TEST_F(DvrLogDownloadTest, WriteErrorFailsTheDownload)
{
    Login(100);
    // The database is there already: nothing but the file grows meanwhile.
    ASSERT_TRUE(EnsureDvrLogDatabase(mac));
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    session->results.clear();
    session->StartLogDownload(kEventLog);
    // The file was made; it may grow by ten entries only.
    rlimit limited = saved;
    limited.rlim_cur = 2 + 64 * 10;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool ended = WaitUntil([&] { return !session->results.empty(); }, 15000);
    setrlimit(RLIMIT_FSIZE, &saved);
    ASSERT_TRUE(ended);
    EXPECT_EQ(session->results.front(), (std::pair<WPARAM, LPARAM>{0, kEventLog}));
    EXPECT_EQ(session->GetLogDownloader()->Written(), 10);
    EXPECT_EQ(FileRecordNumbers(), Descending(99, 90));
}

TEST_F(DvrLogDownloadTest, DvrThatStopsAnsweringEndsTheDownloadWithoutAResult)
{
    Login(100);
    CDvrLogDownloader::SetPageWait(20);
    simulator->SetStall(true);
    session->StartLogDownload(kEventLog);
    EXPECT_TRUE(session->IsLogDownloadActive());
    ASSERT_TRUE(WaitUntil([&] { return session->endNotices > 0; }, 5000));
    PumpFor(100);
    EXPECT_EQ(session->endNotices, 1);
    EXPECT_TRUE(session->results.empty());
    EXPECT_FALSE(session->IsLogDownloadActive());
    EXPECT_EQ(session->GetLogDownloader(), nullptr);
}

// A DVR that answers every request with the same page: the second copy
// ends the download as failed (before, it was asked for again and again,
// and the file grew without end).
TEST_F(DvrLogDownloadTest, ADvrThatRepeatsItsPageFailsTheDownload)
{
    Login(100);
    // The newest page (records 96-99) whatever is asked.
    simulator->SetReply(0x0B01, 0, SimDvrLog::PageReply(true, 12, 2, 100, false));
    EXPECT_EQ(Download(), (std::pair<WPARAM, LPARAM>{0, kEventLog}));
    EXPECT_EQ(FileRecordNumbers(), Descending(99, 96));
    PumpFor(50);
    EXPECT_EQ(simulator->CountReceived(0x0B01), 2);
    // A failed download leaves the queue: the session downloads no more.
    session->passResults = true;
    session->PostMessage(UM_LOG_DOWNLOAD_DONE, 0, kEventLog);
    EXPECT_TRUE(WaitUntil([&] { return !session->IsLogDownloadActive() && !session->GetLogDownloader(); }));
    EXPECT_TRUE(session->imports.empty());
}

// Pages delivered as the session delivers them, to a download whose DVR
// answers nothing itself: only the page asked for is taken, each after the
// one before it, and never more than the log holds.
TEST_F(DvrLogDownloadTest, OnlyThePageAskedForIsTakenAndNeverMoreThanTheLogHolds)
{
    struct Page {
        DWORD number, count, entries, last;
    };
    const struct {
        const char* what;
        std::vector<Page> pages;
        int written;
        bool failed;  // else still running
    } cases[] = {
        {"back through the log", {{7, 7, 4, 100}, {6, 7, 16, 100}, {5, 7, 16, 100}}, 36, false},
        {"the same page again", {{7, 7, 4, 100}, {7, 7, 4, 100}}, 4, true},
        {"a page skipped", {{7, 7, 4, 100}, {5, 7, 16, 100}}, 4, true},
        {"a page forward", {{6, 7, 16, 100}, {7, 7, 4, 100}}, 16, true},
        {"another page count", {{7, 7, 4, 100}, {6, 8, 16, 100}}, 4, true},
        {"a first page outside the log", {{9, 7, 4, 100}}, 0, true},
        {"more entries than the log holds", {{2, 2, 16, 20}, {1, 2, 16, 20}}, 20, true},
    };
    Login(100);
    ASSERT_TRUE(EnsureDvrLogDatabase(mac));
    simulator->SetStall(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        session->results.clear();
        const int asked = simulator->CountReceived(0x0B01);
        session->StartLogDownload(kEventLog);
        // The first request went out: pages are awaited.
        ASSERT_TRUE(WaitUntil([&] { return simulator->CountReceived(0x0B01) > asked; }));
        CDvrLogDownloader* downloader = session->GetLogDownloader();
        ASSERT_NE(downloader, nullptr);
        int value = 0;
        for (const Page& page : c.pages) {
            std::vector<DvrLogEntry> entries(page.entries);
            for (DvrLogEntry& entry : entries) {
                entry.code = 5120;
                entry.year = 2024;
                entry.month[1] = entry.day[1] = 1;
                entry.value = WORD(value++);
            }
            DvrLogPaging paging;
            paging.count = page.entries;
            paging.position = (page.number - 1) * 16;
            paging.last = page.last;
            paging.records = entries.data();
            downloader->SetPage(page.number, page.count, paging);
            downloader->OnLogRecords();
        }
        EXPECT_EQ(downloader->Written(), c.written);
        EXPECT_EQ(downloader->IsRunning(), !c.failed);
        PumpFor(20);
        using Results = std::vector<std::pair<WPARAM, LPARAM>>;
        const Results expected = c.failed ? Results{{0, kEventLog}} : Results{};
        EXPECT_EQ(session->results, expected);
        EXPECT_EQ(qint64(FileRecordNumbers().size()), c.written);
        session->StopLogDownload(false, true);
    }
}

TEST_F(DvrLogDownloadTest, LoginWithoutTheLogRightFailsAtOnceWithoutAsking)
{
    DvrSimConfig config;
    config.users = {DvrSimUser{"admin", "1234", WORD(0x00E5 & ~DVR_RIGHT_LOGS), 0xFFFF}};
    Login(100, config);
    EXPECT_EQ(Download(), (std::pair<WPARAM, LPARAM>{0, kEventLog}));
    EXPECT_EQ(simulator->CountReceived(0x0B01), 0);
    EXPECT_EQ(session->endNotices, 0);
}

}  // namespace
