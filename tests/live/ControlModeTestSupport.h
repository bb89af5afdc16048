// Shared parts of the Control-mode tests: the real view shown at its size
// with a user logged in and a scripted prompt, and DVRs on simulators that
// become the current node.
#pragma once

#include "AppSessionTestSupport.h"

#include "platform/CPrompt.h"
#include "platform/CScriptedPrompt.h"

class ControlModeViewTest : public ViewSessionTest {
protected:
    void SetUp() override
    {
        ViewSessionTest::SetUp();
        prompt = std::make_shared<CScriptedPrompt>();
        CPrompt::SetHandler(prompt);
        view->resize(view_layout::kViewWidth, view_layout::kViewHeight);
        view->show();
        view->m_loginState = 1;
        view->EnableUserControls(true);
        view->m_functionMode = 0;
    }
    void TearDown() override
    {
        view->SetCurrentNode(nullptr, nullptr);
        CPrompt::SetHandler(nullptr);
        ViewSessionTest::TearDown();
    }
    // A logged-in DVR of that configuration as the current node; each DVR
    // gets a MAC address of its own.
    CAppDvrSession* SelectDvr(DvrSimConfig config)
    {
        config.mac[2] = BYTE(0x40 + simulators.size());
        CAppDvrSession* session = LoggedInSession(int(simulators.size()) + 60, config);
        nodes.push_back(std::make_unique<TreeItemData>(DvrNode(session)));
        view->SetCurrentNode(nodes.back().get(), nullptr);
        return session;
    }

    std::shared_ptr<CScriptedPrompt> prompt;
    std::vector<std::unique_ptr<TreeItemData>> nodes;
};
