// The real view shown at its size with a user logged in, in Live mode,
// whose message boxes and choosers a script answers: where the Control
// mode road tests start.
#pragma once

#include "AppSessionTestSupport.h"

#include "platform/CPrompt.h"
#include "platform/CScriptedPrompt.h"

#include <memory>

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

    std::shared_ptr<CScriptedPrompt> prompt;
};
