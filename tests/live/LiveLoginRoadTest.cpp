// From the start of the main window to live pictures: a database with a
// DVR (a simulator with 16 cameras on loopback) assigned to a user who logs
// in automatically, the view started as the program starts it, the user's
// session created by the login and connected by the favourite loader, the
// DVR shown by itself in Live View and its cameras painted in the panes.
#include "AppSessionTestSupport.h"
#include "LoginTestSupport.h"
#include "PaneGridSupport.h"

#include "app/CMainFrame.h"
#include "platform/CPrompt.h"
#include "platform/CScriptedPrompt.h"

namespace {

class LiveLoginRoadTest : public LoginDbTest {
protected:
    void SetUp() override
    {
        LoginDbTest::SetUp();
        QApplication::setQuitOnLastWindowClosed(false);
        prompt = std::make_shared<CScriptedPrompt>();
        CPrompt::SetHandler(prompt);
    }
    void TearDown() override
    {
        if (view)
            view->SetCurrentNode(nullptr, nullptr);
        frame.reset();
        view = nullptr;
        CPrompt::SetHandler(nullptr);
        simulator.reset();
        LoginDbTest::TearDown();
    }

    std::shared_ptr<CScriptedPrompt> prompt;
    std::unique_ptr<CDvrSimulator> simulator;
    std::unique_ptr<CMainFrame> frame;
    CKUVView* view = nullptr;
};

TEST_F(LiveLoginRoadTest, AutomaticLoginConnectsTheUsersDvrAndShowsItsCameras)
{
    simulator = std::make_unique<CDvrSimulator>(DvrSimConfig());
    ASSERT_TRUE(simulator->Start());
    AddUser(1, "alice", "a1", CKUVView::kUserLevelAutoLogin);
    AppSessionDbTest::AddDvr(10, simulator->Port());
    AssignDvrs(1, {{10, 0}});
    SetAutoLogon(kAutoLogonLoginBit);

    frame = std::make_unique<CMainFrame>();
    view = new CKUVView(frame.get());
    frame->SetView(view);
    view->OnInitialUpdate();
    frame->show();
    ASSERT_TRUE(WaitUntil([&] { return view->m_loginState == 1 && view->m_sessions.size() == 1; }));
    CAppDvrSession* session = view->m_sessions[0]->session.get();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->GetDvrIndex(), 10);
    EXPECT_EQ(session->GetOwner(), view->GetSafeHwnd());

    ASSERT_TRUE(WaitUntil([&] { return session->IsLiveRunning(); }));
    EXPECT_EQ(session->GetMacText(), QStringLiteral("001A2B"));
    EXPECT_EQ(CountLogRows(QStringLiteral("DVR login")), 1);

    // Nothing was remembered: the DVR is shown in Live View, all 16 cameras.
    ASSERT_TRUE(WaitUntil([&] { return view->m_functionMode == 0 && view->m_splitSide == 4; }));
    EXPECT_EQ(view->m_availableMask, 0xFFFFu);
    EXPECT_TRUE(WaitUntil([&] { return PanesShowTestPictures(*view, 16); }, 8000));
}

}  // namespace
