#include "app/CMainFrame.h"
#include "services/AppGlobals.h"

#include <gtest/gtest.h>

namespace {

struct FakeView : IMainFrameView {
    bool loggedIn = false;
    bool answer = false;
    // A stop request comes while the password is asked.
    bool stopWhileAsked = false;
    int asked = 0, loggedOut = 0, modeClosed = 0, monitorsClosed = 0, repainted = 0;
    bool passwordGiven = false;

    bool IsLoggedInOrLocked() const override { return loggedIn; }
    bool ConfirmExitWithPassword(QWidget* frame) override
    {
        ++asked;
        if (stopWhileAsked)
            static_cast<CMainFrame*>(frame)->CloseForStop();
        return answer;
    }
    void LogoutForExit(bool given) override
    {
        ++loggedOut;
        passwordGiven = given;
    }
    void CloseUserModeTable() override { ++modeClosed; }
    void CloseMonitorWindows() override { ++monitorsClosed; }
    void RepaintExitButton() override { ++repainted; }
};

}  // namespace

TEST(CMainFrame, IsAFixedFramelessWindowOf1024By768)
{
    CMainFrame frame;
    EXPECT_EQ(frame.size(), QSize(1024, 768));
    EXPECT_EQ(frame.minimumSize(), frame.maximumSize());
    EXPECT_TRUE(frame.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(frame.windowTitle(), "ZELMO");
}

TEST(CMainFrame, CloseRules)
{
    struct Case {
        unsigned char autologon;
        bool loggedIn;
        bool answer;
        bool closes;
        int asked;
        bool stopWhileAsked = false;
    };
    const Case cases[] = {
        {0, false, false, true, 0},                  // nobody logged in: no question
        {0, true, true, true, 1},                    // password given
        {0, true, false, false, 1},                  // cancelled: keeps running
        {kAutoLogonExitBit, true, false, true, 0},   // automatic exit: never asks
        {kAutoLogonLoginBit | kAutoLogonAbnormalBit, true, false, false, 1},
        {0, true, false, true, 1, true},             // a stop request while asked ends it all the same
    };
    const OptionRecord saved = GlobalOptions;
    for (const Case& c : cases) {
        GlobalOptions.m_AutoLogon = c.autologon;
        FakeView view;
        view.loggedIn = c.loggedIn;
        view.answer = c.answer;
        view.stopWhileAsked = c.stopWhileAsked;
        CMainFrame frame;
        frame.SetView(&view);
        frame.show();
        const bool closed = frame.close();
        EXPECT_EQ(closed, c.closes) << int(c.autologon) << c.loggedIn << c.answer;
        EXPECT_EQ(view.asked, c.asked);
        EXPECT_EQ(view.loggedOut, c.closes ? 1 : 0);
        // The view is told whether the end was confirmed with the password
        // (a locked console stays locked otherwise).
        EXPECT_EQ(view.passwordGiven, c.closes && c.asked && c.answer);
        EXPECT_EQ(view.modeClosed, c.closes ? 1 : 0);
        // The rotation screens and the event window go with the frame.
        EXPECT_EQ(view.monitorsClosed, c.closes ? 1 : 0);
        EXPECT_EQ(view.repainted, c.closes ? 0 : 1);
        EXPECT_EQ(frame.IsClosed(), c.closes);
        // Closed once: a later stop request logs nobody out again.
        frame.CloseForStop();
        EXPECT_EQ(view.loggedOut, 1);
    }
    GlobalOptions = saved;
}

TEST(CMainFrame, PostedCloseClosesTheWindow)
{
    CMainFrame frame;
    frame.show();
    ASSERT_TRUE(frame.isVisible());
    frame.SendMessage(WM_CLOSE);
    EXPECT_FALSE(frame.isVisible());
}
