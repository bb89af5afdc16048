// Shared parts of the Control-mode tests: the real view shown at its size
// with a user logged in and Live View running, prompts answered by a script,
// and the remote-setup page the view shows.
#pragma once

#include "AppSessionTestSupport.h"

#include "live/KUVViewLayout.h"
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
    // The page the view shows now, when it is of that class.
    template <class Page>
    Page* OpenPage()
    {
        return dynamic_cast<Page*>(view->m_openPage.data());
    }

    std::shared_ptr<CScriptedPrompt> prompt;
};
