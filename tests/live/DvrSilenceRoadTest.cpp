// A DVR that goes silent while the operator works, seen on the real main
// window: a simulator on loopback, assigned to a user who logs in
// automatically, is shown by itself in Live View with its 16 cameras.
// - It stops answering without closing anything (as after a power cut or a
//   pulled cable): its node in the DVR tree turns to failed within the
//   answer time-out, the session's reconnects fail while it stays silent,
//   and once it answers again the session logs in by itself, the node shows
//   it connected and the DVR is shown again; with Play/Pause down live
//   pictures move in its panes.
// - It takes the connection but never answers the login: the node shows the
//   failed connection after the login time-out and the session retries,
//   until the DVR answers and its pictures come.
// The time-outs are shortened on the session as soon as the login has
// created it; their defaults are checked by the library's tests.
#include "MainWindowTestSupport.h"
#include "PaneGridSupport.h"

#include "controls/CDvrTreeCtrl.h"
#include "panels/CDvrTreePane.h"
#include "panels/CTreePanel.h"

#include <QElapsedTimer>

namespace {

constexpr int kDvr = 10;
constexpr UINT kAnswerTimeoutMs = 1000;
constexpr UINT kLoginTimeoutMs = 1000;

class DvrSilenceRoadTest : public MainWindowRoadTest {
protected:
    void SetUp() override
    {
        MainWindowRoadTest::SetUp();
        StartDvrOfAutoLoginUser(kDvr);
    }

    // Starts the main window as the program does; the automatic login
    // creates the DVR's session, whose time-outs are shortened at once.
    void StartProgram()
    {
        OpenMainWindow();
        ASSERT_TRUE(WaitUntil([&] {
            if (view->m_sessions.size() != 1)
                return false;
            session = view->m_sessions[0]->session.get();
            session->SetKeepAlivePeriod(100);
            session->SetAnswerTimeout(kAnswerTimeoutMs);
            session->SetLoginTimeout(kLoginTimeoutMs);
            session->SetReconnectPeriod(300);
            return true;
        }));
    }

    // The DVR's node state in the DVR tree (0 without the node).
    DWORD NodeState()
    {
        CDvrTreePane* pane = view->m_treePanel ? view->m_treePanel->DvrPane() : nullptr;
        HTREEITEM node = pane ? pane->FindDvrNode(kDvr) : nullptr;
        const TreeItemData* record = node ? pane->Tree().GetNodeRecord(node) : nullptr;
        return record ? record->State() : 0;
    }
    bool NodeShows(DWORD state) { return (NodeState() & (DVR_STATE_LOGGED_IN | DVR_STATE_FAILED)) == state; }

    // The DVR silent (no answers and no live pictures, nothing closes) or
    // answering again.
    void SetSilent(bool silent) { simulator->SetStall(silent); }

    // The DVR shown by itself in Live View, its cameras' pictures in the
    // panes and moving.
    bool ShowsLivePictures()
    {
        if (!WaitUntil([&] { return view->m_functionMode == 0 && view->m_splitSide == 4; }) ||
            !WaitUntil([&] { return PanesShowTestPictures(*view, 16); }, 8000))
            return false;
        const QImage before = ShownPicture(view->m_panes[0]);
        return WaitUntil([&] { return ShownPicture(view->m_panes[0]) != before; }, 3000);
    }

    CAppDvrSession* session = nullptr;
};

TEST_F(DvrSilenceRoadTest, DvrThatStopsAnsweringIsShownLostAndComesBackLive)
{
    StartProgram();
    ASSERT_TRUE(WaitUntil([&] { return session->IsLiveRunning() && NodeShows(DVR_STATE_LOGGED_IN); }));
    ASSERT_TRUE(ShowsLivePictures());
    ASSERT_TRUE(WaitUntil([&] { return simulator->CountReceived(0x0300) >= 2; }));

    const int clients = simulator->ClientCount();
    SetSilent(true);
    QElapsedTimer silent;
    silent.start();
    ASSERT_TRUE(WaitUntil([&] { return NodeShows(DVR_STATE_FAILED); }, 5000));
    EXPECT_GE(silent.elapsed(), qint64(kAnswerTimeoutMs) - 100);
    EXPECT_LT(silent.elapsed(), qint64(kAnswerTimeoutMs) + 2000);
    EXPECT_FALSE(session->GetStateFlags() & DSF_LOGGED_IN);
    EXPECT_EQ(session->GetStatusText(), QStringLiteral("System is disconnected"));
    // It keeps trying while the DVR stays silent; each try fails.
    ASSERT_TRUE(WaitUntil([&] { return simulator->ClientCount() >= clients + 2; }, 8000));
    EXPECT_TRUE(NodeShows(DVR_STATE_FAILED));
    EXPECT_EQ(session->GetStatusText(), QStringLiteral("Socket connection error"));

    SetSilent(false);
    ASSERT_TRUE(WaitUntil([&] { return session->IsLiveRunning() && NodeShows(DVR_STATE_LOGGED_IN); }, 8000));
    // The DVR is shown again by itself, its live pictures moving with no
    // press of Play/Pause.
    ASSERT_TRUE(WaitUntil([&] { return view->m_treePanel->SelectedNode() && view->m_treePanel->SelectedNode()->IsDvr(); }));
    EXPECT_TRUE(ShowsLivePictures());
    EXPECT_TRUE(view->m_btnPlayPause.GetCheck());
    EXPECT_EQ(CountLogRows(QStringLiteral("DVR login")), 2);
}

TEST_F(DvrSilenceRoadTest, LoginNeverAnsweredIsShownFailedAndRetriedUntilTheDvrAnswers)
{
    SetSilent(true);
    StartProgram();
    QElapsedTimer waited;
    waited.start();
    ASSERT_TRUE(WaitUntil([&] { return NodeShows(DVR_STATE_FAILED); }, 5000));
    EXPECT_GE(waited.elapsed(), qint64(kLoginTimeoutMs) - 100);
    EXPECT_EQ(simulator->CountReceived(0x0101), 1);
    EXPECT_EQ(session->GetStatusText(), QStringLiteral("Socket connection error"));
    EXPECT_FALSE(session->IsConnecting());
    EXPECT_TRUE(session->IsReconnectArmed());
    ASSERT_TRUE(WaitUntil([&] { return simulator->CountReceived(0x0101) >= 2; }, 5000));
    EXPECT_FALSE(session->GetStateFlags() & DSF_LOGGED_IN);

    SetSilent(false);
    ASSERT_TRUE(WaitUntil([&] { return session->IsLiveRunning() && NodeShows(DVR_STATE_LOGGED_IN); }, 8000));
    EXPECT_TRUE(ShowsLivePictures());
    EXPECT_EQ(CountLogRows(QStringLiteral("DVR login")), 1);
}

}  // namespace
