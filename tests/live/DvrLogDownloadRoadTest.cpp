// From the login to a DVR's event log on the client: the user's DVR logs in
// at the start of the program, the log scheduler starts the download of its
// event log by itself, the DVR's node in the tree shows the download while
// it runs, and the entries land in the DVR's own log database, oldest
// first. A DVR whose login lacks the log right is refused once and leaves
// the queue without holding up the others.
#include "MainWindowTestSupport.h"

#include "controls/CDvrTreeCtrl.h"
#include "panels/CDvrTreePane.h"
#include "panels/CTreePanel.h"
#include "remotesetup/CLogDownloadScheduler.h"
#include "services/CDvrLogDownloader.h"
#include "services/DvrLogFile.h"

#include <QImage>

namespace {

class DvrLogDownloadRoadTest : public MainWindowRoadTest {
protected:
    void SetUp() override
    {
        MainWindowRoadTest::SetUp();
        CLogDownloadScheduler::SetPassPeriod(100);
    }
    void TearDown() override
    {
        MainWindowRoadTest::TearDown();
        CLogDownloadScheduler::SetPassPeriod(0);
    }

    CDvrTreePane* Pane() const { return view->m_treePanel->DvrPane(); }
    DWORD NodeState(int dvrIndex) const
    {
        const TreeItemData* record = Pane()->Tree().GetNodeRecord(Pane()->FindDvrNode(dvrIndex));
        return record ? record->State() : 0;
    }
    // The node's icon as the tree draws it.
    QImage NodeIcon(int dvrIndex) const
    {
        CDvrTreeCtrl& tree = Pane()->Tree();
        QRect text;
        EXPECT_TRUE(tree.GetItemRect(Pane()->FindDvrNode(dvrIndex), &text, TRUE));
        const QImage shot = tree.viewport()->grab().toImage();
        return shot.copy(QRect(text.left() - 18, text.top(), 16, text.height()));
    }

    // Two DVRs on simulators (DVR indexes first and first + 1, in this order
    // for the automatic login's user), the main window opened.
    void OpenWithTwoDvrs(const DvrSimConfig& a, const DvrSimConfig& b, int first, int dvrConfig)
    {
        for (const DvrSimConfig& config : {a, b}) {
            simulators.push_back(std::make_unique<CDvrSimulator>(config));
            ASSERT_TRUE(simulators.back()->Start());
        }
        AddUser(1, "alice", "a1", CKUVView::kUserLevelAutoLogin);
        AppSessionDbTest::AddDvr(first, simulators[0]->Port(), dvrConfig);
        AppSessionDbTest::AddDvr(first + 1, simulators[1]->Port(), dvrConfig);
        AssignDvrs(1, {{first, 0}, {first + 1, 1}});
        SetAutoLogon(kAutoLogonLoginBit);
        OpenMainWindow();
    }

    // The DVR's stored event-log entries in storing order, each as its
    // milliseconds (the simulator's record number, below 1,000).
    static std::vector<int> StoredRecordNumbers(const QString& mac)
    {
        std::vector<int> values;
        CDvrLogTable table;
        if (FAILED(table.Open(DvrLogDatabaseName(mac), QStringLiteral("EVENT_LOG"), QStringLiteral("SELECT * FROM EVENT_LOG ORDER BY rowid"))))
            return values;
        for (HRESULT hr = table.MoveFirst(); hr == S_OK; hr = table.MoveNext())
            values.push_back(table.m_Msec);
        return values;
    }
};

TEST_F(DvrLogDownloadRoadTest, LoginDownloadsTheEventLogIntoTheDvrsLogDatabase)
{
    StartDvrOfAutoLoginUser(10);
    // Pages that come slowly: the download can be seen while it runs.
    simulator->SetSplit({400, 400}, 30);
    OpenMainWindow();
    ASSERT_TRUE(WaitUntil([&] { return view->m_loginState == 1 && view->m_sessions.size() == 1; }));
    ASSERT_NE(view->m_logScheduler, nullptr);
    EXPECT_EQ(view->m_logScheduler->parentWidget(), view);
    EXPECT_EQ(view->m_logScheduler->windowTitle(), QStringLiteral("BACKUPWND"));
    EXPECT_FALSE(view->m_logScheduler->isVisible());
    CAppDvrSession* session = view->m_sessions[0]->session.get();

    ASSERT_TRUE(WaitUntil([&] { return session->IsLogDownloadActive(); }, 15000));
    EXPECT_TRUE(NodeState(10) & DVR_STATE_LOG_DOWNLOAD);
    EXPECT_EQ(view->m_logScheduler->CurrentSession(), session->GetId());
    const QImage busy = NodeIcon(10);

    const QString mac = QStringLiteral("001A2B");
    ASSERT_TRUE(WaitUntil([&] { return StoredRecordNumbers(mac).size() == 100; }, 20000));
    ASSERT_TRUE(WaitUntil([&] { return !session->IsLogDownloadActive() && !session->IsLogImportActive(kEventLog); }));
    std::vector<int> expected(100);
    for (int v = 0; v < 100; ++v)
        expected[std::size_t(v)] = v;
    EXPECT_EQ(StoredRecordNumbers(mac), expected);
    EXPECT_FALSE(QFile::exists(DvrLogTempFileName(mac, kEventLog)));

    // Done: the node shows the DVR as before and the queue is empty.
    EXPECT_FALSE(NodeState(10) & DVR_STATE_LOG_DOWNLOAD);
    EXPECT_NE(NodeIcon(10), busy);
    EXPECT_TRUE(view->m_logScheduler->Queue().empty());
    EXPECT_FALSE(view->m_logScheduler->IsBusy());

    // The next day's queueing finds nothing new.
    simulator->ClearReceived();
    EXPECT_EQ(view->QueueLogDownloads(), 1);
    ASSERT_TRUE(WaitUntil([&] { return simulator->CountReceived(0x0B01) == 2 && view->m_logScheduler->Queue().empty(); }, 15000));
    PumpFor(300);
    EXPECT_EQ(StoredRecordNumbers(mac).size(), 100u);
}

TEST_F(DvrLogDownloadRoadTest, DvrWithoutTheLogRightLeavesTheQueueAndTheOtherIsDownloaded)
{
    DvrSimConfig refused;
    refused.mac[2] = 0x51;
    refused.users = {DvrSimUser{"admin", "1234", WORD(0x00E5 & ~DVR_RIGHT_LOGS), 0xFFFF}};
    DvrSimConfig allowed;
    allowed.mac[2] = 0x52;
    allowed.eventLogCount = 40;
    // The refused DVR comes first in the user's order, and so in the queue.
    ASSERT_NO_FATAL_FAILURE(OpenWithTwoDvrs(refused, allowed, 11, 0));
    ASSERT_TRUE(WaitUntil([&] { return view->m_loginState == 1 && view->m_sessions.size() == 2; }));

    ASSERT_TRUE(WaitUntil([&] { return StoredRecordNumbers(QStringLiteral("001A52")).size() == 40; }, 20000));
    ASSERT_TRUE(WaitUntil([&] { return view->m_logScheduler->Queue().empty(); }));
    // Several passes later the refused DVR has not come back.
    PumpFor(500);
    EXPECT_TRUE(view->m_logScheduler->Queue().empty());
    EXPECT_EQ(simulators[0]->CountReceived(0x0B01), 0);
    EXPECT_TRUE(StoredRecordNumbers(QStringLiteral("001A51")).empty());
    EXPECT_FALSE(NodeState(11) & DVR_STATE_LOG_DOWNLOAD);
}

TEST_F(DvrLogDownloadRoadTest, ADvrThatNeverAnswersLogPagesDoesNotHoldUpTheDvrsBehindIt)
{
    CDvrLogDownloader::SetPageWait(30);
    DvrSimConfig silent;
    silent.mac[2] = 0x61;
    DvrSimConfig answering;
    answering.mac[2] = 0x62;
    answering.eventLogCount = 40;
    // Nothing is queued at the login: the test queues both once the first
    // DVR has gone quiet.
    ASSERT_NO_FATAL_FAILURE(OpenWithTwoDvrs(silent, answering, 13, CAppDvrSession::kConfigManualLogBackup));
    ASSERT_TRUE(WaitUntil([&] {
        return view->m_loginState == 1 && view->m_sessions.size() == 2 && view->m_sessions[0]->session->GetDvrInfo() &&
               view->m_sessions[1]->session->GetDvrInfo();
    }, 10000));
    ASSERT_TRUE(view->m_logScheduler->Queue().empty());
    simulators[0]->SetStall(true);
    EXPECT_EQ(view->QueueLogDownloads(), 2);

    // The first DVR's download runs out of waits and goes to the back; the
    // second one's log arrives long before the first would be dropped for
    // its silence.
    const bool stored = WaitUntil([&] { return StoredRecordNumbers(QStringLiteral("001A62")).size() == 40; }, 8000);
    CDvrLogDownloader::SetPageWait(0);
    EXPECT_TRUE(stored);
    EXPECT_GE(simulators[0]->CountReceived(0x0B01), 1);
    EXPECT_TRUE(StoredRecordNumbers(QStringLiteral("001A61")).empty());
    simulators[0]->SetStall(false);
}

}  // namespace
