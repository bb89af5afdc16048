// Shared parts of the road tests of the main window: a data folder with the
// program's databases and users (LoginDbTest), prompts answered by a script,
// DVR simulators on loopback and the main window with its view, opened as
// the program opens it at its start.
#pragma once

#include "AppSessionTestSupport.h"
#include "LoginTestSupport.h"
#include "PaneGridSupport.h"

#include "app/CMainFrame.h"
#include "controls/CSkinButtonBase.h"
#include "platform/CPrompt.h"
#include "platform/CScriptedPrompt.h"

#include <QTest>

#include <memory>
#include <vector>

class MainWindowRoadTest : public LoginDbTest {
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
        frame.reset();
        view = nullptr;
        CPrompt::SetHandler(nullptr);
        simulators.clear();
        LoginDbTest::TearDown();
    }

    // A simulator on loopback whose MAC address ends in macLow.
    CDvrSimulator& StartSimulator(BYTE macLow = 0x2B)
    {
        DvrSimConfig config;
        config.mac[2] = macLow;
        simulators.push_back(std::make_unique<CDvrSimulator>(config));
        EXPECT_TRUE(simulators.back()->Start());
        return *simulators.back();
    }
    void OpenMainWindow()
    {
        frame = std::make_unique<CMainFrame>();
        view = new CKUVView(frame.get());
        frame->SetView(view);
        view->OnInitialUpdate();
        frame->show();
        PumpFor(20);
    }
    // A real click of the mouse in the middle of a skin button (a greyed
    // button takes no click).
    static void ClickSkinButton(CSkinButtonBase& button)
    {
        QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
        PumpFor(20);
    }

    std::shared_ptr<CScriptedPrompt> prompt;
    std::vector<std::unique_ptr<CDvrSimulator>> simulators;
    std::unique_ptr<CMainFrame> frame;
    CKUVView* view = nullptr;
};
