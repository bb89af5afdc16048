// The road of a live picture through the view: a DVR simulator with 4 and
// with 16 cameras on loopback, its DVR row in the database, the session of
// the view connecting it, the DVR chosen as the live target, and the
// simulator's decoded test pictures painted in the view's panes; the DVR
// closing, the session reconnecting and the pictures coming back; a wrong
// password reported as the login failure.
//
// The target is opened, the panes laid out and the shown channels asked for
// here directly, without the trees, the split buttons and Play/Pause.
#include "AppSessionTestSupport.h"
#include "PaneGridSupport.h"


namespace {

class LiveEndToEndTest : public ViewSessionTest {
protected:
    void SetUp() override
    {
        ViewSessionTest::SetUp();
        view->resize(view_layout::kViewWidth, view_layout::kViewHeight);
        view->show();
        view->m_loginState = 1;
        view->EnableUserControls(true);
        view->m_functionMode = 0;
    }
    void TearDown() override
    {
        view->SetCurrentNode(nullptr, nullptr);
        ViewSessionTest::TearDown();
    }

    QImage Shown(int pane) { return ShownPicture(view->m_panes[pane]); }
    bool AllShowPictures(int panes) { return PanesShowTestPictures(*view, panes); }

    void RunRoad(BYTE model, WORD installed, int side)
    {
        DvrSimConfig config;
        config.modelCode = model;
        config.installedMask = installed;
        CAppDvrSession* session = LoggedInSession(70, config);
        CDvrSimulator& simulator = *simulators.back();
        session->SetReconnectPeriod(300);
        const int cameras = side * side;

        TreeItemData node = DvrNode(session);
        view->SetCurrentNode(&node, nullptr);
        view->OpenLiveTarget(&node, 16, true);
        ASSERT_EQ(view->m_availableMask, DWORD(installed));
        ASSERT_EQ(session->GetConsumer(kConsumerView).assignedMask, DWORD(installed));
        LayOutPaneGrid(*view, side);
        // Channels open but not streamed: fill colour and titles only.
        PumpFor(50);
        EXPECT_FALSE(IsTestPicture(Shown(0))) << PictureColours(Shown(0));
        // The Play/Pause request for the shown panes.
        session->SetConsumerMask(kConsumerView, installed);
        ASSERT_TRUE(WaitUntil([&] { return AllShowPictures(cameras); }, 8000));
        if (qEnvironmentVariableIsSet("KUV_TEST_SHOTS"))
            view->grab().save(qEnvironmentVariable("KUV_TEST_SHOTS") + QStringLiteral("/live-%1.png").arg(cameras));
        // Every camera's video came from the simulator, over whichever of
        // its live connections carried it (a busy machine may have had the
        // first one tried again).
        for (int c = 0; c < cameras; ++c) {
            std::uint64_t sent = 0;
            for (int client = 0; client < simulator.Live().LiveClientCount(); ++client)
                sent += simulator.Live().SentCounts(client).videoPerChannel[c];
            EXPECT_GT(sent, 0u) << c;
        }

        // The DVR goes away and comes back: the session reconnects by itself.
        const QImage before = Shown(0);
        view->messages.clear();
        simulator.CloseClients();
        ASSERT_TRUE(WaitUntil([&] { return view->Count(UM_SESSION_RESULT) > 0; }));
        EXPECT_EQ(view->Last(UM_SESSION_RESULT)->lParam, SR_DISCONNECTED);
        ASSERT_TRUE(WaitUntil([&] { return session->IsLiveRunning() && view->Count(UM_SESSION_RESULT) > 1; }, 5000));
        EXPECT_EQ(view->Last(UM_SESSION_RESULT)->wParam, WPARAM(session->GetId()) | CAppDvrSession::kResultLoggedIn);
        session->SetConsumerMask(kConsumerView, installed);
        ASSERT_TRUE(WaitUntil([&] { return AllShowPictures(cameras) && Shown(0) != before; }, 8000));
    }
};

TEST_F(LiveEndToEndTest, FourCamerasShowLiveAndComeBackAfterTheDvrCloses)
{
    RunRoad(7, 0x000F, 2);
}

TEST_F(LiveEndToEndTest, SixteenCamerasShowLiveAndComeBackAfterTheDvrCloses)
{
    RunRoad(3, 0xFFFF, 4);
}

TEST_F(LiveEndToEndTest, WrongPasswordGivesTheLoginFailure)
{
    DvrSimConfig config;
    simulators.push_back(std::make_unique<CDvrSimulator>(config));
    ASSERT_TRUE(simulators.back()->Start());
    AddDvr(71, simulators.back()->Port(), 0, QStringLiteral("admin"), QStringLiteral("nope"));
    CAppDvrSession* session = view->AddTestSession(71);
    session->PostMessage(UM_SESSION_CONNECT, 0, CAppDvrSession::kLoginTrigger);
    ASSERT_TRUE(WaitUntil([&] { return view->Count(UM_SESSION_RESULT) > 0; }));
    EXPECT_EQ(view->Last(UM_SESSION_RESULT)->wParam, WPARAM(session->GetId()));
    EXPECT_EQ(view->Last(UM_SESSION_RESULT)->lParam, SR_BAD_LOGIN);
    EXPECT_EQ(session->GetStatusText(), QStringLiteral("Confirm the user ID or password"));
    EXPECT_EQ(session->GetDvrInfo(), nullptr);
}

}  // namespace
