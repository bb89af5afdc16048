// Road tests of the Open File dialog in the real view: the automatic-login
// user's DVR, a simulator that records a number of files, logged in and
// in playback mode; what the DVR was asked to open.
#pragma once

#include "MainWindowTestSupport.h"

#include "dvrlib/DvrProtocol.h"
#include "panels/CTreePanel.h"
#include "playback/COpenFileDialog.h"

#include <cstring>
#include <string>
#include <vector>

class DvrFilesRoadTest : public MainWindowRoadTest {
protected:
    void TearDown() override
    {
        COpenFileDialog::SetScript(nullptr);
        COpenFileDialog::SetClock(nullptr);
        MainWindowRoadTest::TearDown();
    }
    // dvrConfig: the DVR's CONFIG bits (CAppDvrSession::kConfig...).
    void StartDvrWithFiles(DWORD files, int dvrConfig = 0)
    {
        DvrSimConfig config;
        config.fileCount = files;
        simulator = std::make_unique<CDvrSimulator>(config);
        ASSERT_TRUE(simulator->Start());
        AddUser(1, "alice", "a1", CKUVView::kUserLevelAutoLogin);
        AppSessionDbTest::AddDvr(10, simulator->Port(), dvrConfig);
        AssignDvrs(1, {{10, 0}});
        SetAutoLogon(kAutoLogonLoginBit);
        OpenMainWindow();
        ASSERT_TRUE(WaitUntil([&] { return view->m_loginState == 1 && view->m_sessions.size() == 1; }));
        session = view->m_sessions[0]->session.get();
        ASSERT_TRUE(WaitUntil([&] { return view->m_treePanel->SelectedNode() && session->IsLiveRunning(); }));
        view->SwitchFunctionMode(1);
    }
    // The names the DVR was asked to open, in order.
    std::vector<std::string> OpenedNames() const
    {
        std::vector<std::string> names;
        for (const CDvrSimulator::Packet& packet : simulator->Received())
            if (packet.command == CMD_OPEN_FILE && packet.payload.size() >= 16)
                names.emplace_back(reinterpret_cast<const char*>(packet.payload.data()),
                                   strnlen(reinterpret_cast<const char*>(packet.payload.data()), 16));
        return names;
    }

    CAppDvrSession* session = nullptr;
};
