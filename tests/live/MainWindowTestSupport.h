// The real main window on a data folder of its own (the login tests' users
// and DVRs), with scripted prompts and room for a DVR simulator: started as
// the program starts it, so a posted automatic login runs as at start-up.
#pragma once

#include "AppSessionTestSupport.h"
#include "LoginTestSupport.h"

#include "app/CMainFrame.h"
#include "platform/CPrompt.h"
#include "platform/CScriptedPrompt.h"

class MainWindowTest : public LoginDbTest {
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

    // A simulator with 16 cameras on loopback as DVR row dvrIndex, assigned
    // to the user alice, who logs in automatically.
    void StartDvrOfAutoLoginUser(int dvrIndex)
    {
        simulator = std::make_unique<CDvrSimulator>(DvrSimConfig());
        ASSERT_TRUE(simulator->Start());
        AddUser(1, "alice", "a1", CKUVView::kUserLevelAutoLogin);
        AppSessionDbTest::AddDvr(dvrIndex, simulator->Port());
        AssignDvrs(1, {{dvrIndex, 0}});
        SetAutoLogon(kAutoLogonLoginBit);
    }

    void StartMainWindow()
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
