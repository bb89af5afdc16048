// The road tests of the whole program: a data folder of its own (as in the
// login tests), the message boxes answered by a script, and the main window
// with its view started as the program starts them, next to a DVR
// simulator on loopback.
#pragma once

#include "AppSessionTestSupport.h"
#include "LoginTestSupport.h"

#include "app/CMainFrame.h"
#include "platform/CPrompt.h"
#include "platform/CScriptedPrompt.h"

#include <memory>

class MainFrameRoadTest : public LoginDbTest {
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

    // A simulator of 16 cameras registered as DVR 10 and assigned to the
    // user alice, who logs in by herself; the program started.
    void StartWithAutoLoginDvr()
    {
        simulator = std::make_unique<CDvrSimulator>(DvrSimConfig());
        ASSERT_TRUE(simulator->Start());
        AddUser(1, "alice", "a1", CKUVView::kUserLevelAutoLogin);
        AppSessionDbTest::AddDvr(10, simulator->Port());
        AssignDvrs(1, {{10, 0}});
        SetAutoLogon(kAutoLogonLoginBit);
        StartProgram();
        ASSERT_TRUE(WaitUntil([&] { return view->m_loginState == 1 && view->m_sessions.size() == 1; }));
    }

    // The main window and its view, started and shown.
    void StartProgram()
    {
        frame = std::make_unique<CMainFrame>();
        view = new CKUVView(frame.get());
        frame->SetView(view);
        view->OnInitialUpdate();
        frame->show();
    }

    std::shared_ptr<CScriptedPrompt> prompt;
    std::unique_ptr<CDvrSimulator> simulator;
    std::unique_ptr<CMainFrame> frame;
    CKUVView* view = nullptr;
};
