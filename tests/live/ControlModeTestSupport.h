// The real view in Control mode against simulators on loopback: a shown,
// logged-in view with scripted prompts, logged-in DVRs as the current node,
// and the remote-setup page that is open.
#pragma once

#include "AppSessionTestSupport.h"

#include "platform/CPrompt.h"
#include "platform/CScriptedPrompt.h"

#include <memory>
#include <vector>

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
    // A logged-in DVR of that version and rights as the current node.
    CAppDvrSession* SelectDvr(BYTE version, WORD rights)
    {
        DvrSimConfig config;
        config.name = "Lobby";
        config.version = version;
        config.mac[2] = BYTE(0x40 + simulators.size());  // each DVR its own
        config.users = {DvrSimUser{"admin", "1234", rights, 0xFFFF}};
        CAppDvrSession* session = LoggedInSession(int(simulators.size()) + 60, config);
        nodes.push_back(std::make_unique<TreeItemData>(DvrNode(session)));
        view->SetCurrentNode(nodes.back().get(), nullptr);
        return session;
    }
    template <class Page>
    Page* OpenPage()
    {
        return dynamic_cast<Page*>(view->m_openPage.data());
    }

    std::shared_ptr<CScriptedPrompt> prompt;
    std::vector<std::unique_ptr<TreeItemData>> nodes;
};
