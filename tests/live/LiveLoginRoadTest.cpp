// From the start of the main window to live pictures: a database with a
// DVR (a simulator with 16 cameras on loopback) assigned to a user who logs
// in automatically, the view started as the program starts it, the user's
// session created by the login and connected by the favourite loader, the
// DVR shown by itself in Live View and its cameras painted in the panes.
#include "MainFrameRoadTestSupport.h"
#include "PaneGridSupport.h"

namespace {

using LiveLoginRoadTest = MainFrameRoadTest;

TEST_F(LiveLoginRoadTest, AutomaticLoginConnectsTheUsersDvrAndShowsItsCameras)
{
    ASSERT_NO_FATAL_FAILURE(StartWithAutoLoginDvr());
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
