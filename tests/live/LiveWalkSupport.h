// Shared parts of the road tests of the main window with two DVRs: alice,
// a Manager who logs in by herself, has DVRs 10 and 11, each a simulator of
// 16 cameras on loopback; the program's event listener listens on a port of
// its own. What the view shows of each DVR, what each DVR is asked to
// stream, and the operator's and the DVRs' own actions on them.
#pragma once

#include "MainWindowTestSupport.h"
#include "MonitorScreenSupport.h"
#include "PaneGridSupport.h"
#include "PaneTestSupport.h"
#include "TreeClickSupport.h"

#include "dvrlib/DvrProtocol.h"
#include "live/CMonitorWindow.h"
#include "panels/CDvrTreePane.h"
#include "panels/CEMapViewPanel.h"
#include "panels/CTreePanel.h"
#include "setup/CSetupDialog.h"

#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <string>

class TwoDvrRoadTest : public ListenerRoadTest {
protected:
    void TearDown() override
    {
        CSetupDialog::SetScript(nullptr);
        ListenerRoadTest::TearDown();
    }

    // The two DVRs, and alice's stored view when storedNode is a DVR: that
    // function mode, and that DVR's cameras 5-8 on the 4-pane level.
    void StartDvrs(int storedNode, int storedMode = 0)
    {
        for (BYTE mac : {BYTE(0x2B), BYTE(0x2C)})
            StartSimulator(mac);
        AddUser(1, "alice", "a1", CKUVView::kUserLevelAutoLogin | CKUVView::kUserLevelManager);
        AppSessionDbTest::AddDvr(10, simulators[0]->Port());
        AppSessionDbTest::AddDvr(11, simulators[1]->Port());
        AssignDvrs(1, {{10, 0}, {11, 1}});
        SetAutoLogon(kAutoLogonLoginBit);
        if (storedNode >= 0)
            StoreUserView(1, storedMode, 2, storedNode, 0, 0xF0);
        OpenMainWindow();
        ASSERT_TRUE(WaitUntil([&] { return view->m_loginState == 1 && view->m_sessions.size() == 2; }));
        SetShortReconnect();
    }

    // A DVR that goes away is tried again after 0.3 s.
    void SetShortReconnect()
    {
        for (SessionEntry* entry : view->m_sessions)
            entry->session->SetReconnectPeriod(300);
    }

    CAppDvrSession* Session(int dvrIndex)
    {
        SessionEntry* entry = view->FindSession(dvrIndex);
        return entry ? entry->session.get() : nullptr;
    }
    CDvrSimulator& Simulator(int dvrIndex) { return *simulators[std::size_t(dvrIndex - 10)]; }

    // The DVR is the node chosen in the tree.
    bool Shows(int dvrIndex)
    {
        const TreeItemData* node = view->m_treePanel->SelectedNode();
        CDvrTreePane* tree = view->m_treePanel->DvrPane();
        return node && node->IsDvr() && int(node->index) == dvrIndex && tree->FindDvrNode(dvrIndex) &&
               tree->Tree().GetSelectedItem() == tree->FindDvrNode(dvrIndex);
    }

    // The DVR's node in the tree says it is logged in: what a login does to
    // the view has been done.
    bool NodeLoggedIn(int dvrIndex)
    {
        CDvrTreePane* tree = view->m_treePanel->DvrPane();
        HTREEITEM item = tree->FindDvrNode(dvrIndex);
        const auto* record = item ? reinterpret_cast<const TreeItemData*>(tree->Tree().GetItemData(item)) : nullptr;
        return record && (record->State() & DVR_STATE_LOGGED_IN);
    }

    bool PlacedPanesShowPicturesOf(int dvrIndex)
    {
        const std::vector<int> placed = PlacedPanes(*view);
        return !placed.empty() && std::all_of(placed.begin(), placed.end(), [&](int p) {
            return view->m_panes[p].GetSession() == Session(dvrIndex) && IsTestPicture(ShownPicture(view->m_panes[p]));
        });
    }

    // The cameras the client asks the DVR to stream, over all its open
    // connections.
    WORD AskedCameras(int dvrIndex)
    {
        CDvrSimulator& dvr = Simulator(dvrIndex);
        WORD mask = 0;
        for (int client = 0; client < dvr.ClientCount(); ++client)
            if (!dvr.ClientClosed(client))
                mask |= dvr.Live().StreamMask(client);
        return mask;
    }

    // The cameras of the DVR on screen now: in the view's placed panes
    // while Play is on, and on the rotation screens.
    WORD ShownCameras(int dvrIndex) { return ShownCameras(dvrIndex, view->m_btnPlayPause.GetCheck() != 0); }
    // The same, with Play on or off as given (a lock greys the button,
    // which then shows no check, while live video goes on).
    WORD ShownCameras(int dvrIndex, bool playing)
    {
        const CDvrSession* session = Session(dvrIndex);
        WORD mask = 0;
        if (!session)
            return mask;
        auto add = [&](const CVideoPane& pane) {
            if (pane.GetSession() == session && pane.GetChannel() >= 0 && pane.GetChannel() < CKUVView::kCameraCount)
                mask |= WORD(1u << pane.GetChannel());
        };
        if (playing)
            for (int p : PlacedPanes(*view))
                add(view->m_panes[p]);
        for (int screen = 0; screen < 3; ++screen)
            if (CMonitorWindow* window = view->RotationScreen(screen); window && window->isVisible())
                for (int p : PlacedMonitorPanes(*window))
                    add(window->Pane(p));
        if (CVideoPane* preview = MapPreview())
            add(*preview);
        return mask;
    }

    // The E-Map Screen's preview while it is on screen.
    CVideoPane* MapPreview()
    {
        auto* page = view->m_panelMode == 1 ? dynamic_cast<CEMapViewPanel*>(view->EMapPage()) : nullptr;
        return page && page->isVisible() ? &page->Preview() : nullptr;
    }

    // What the view shows, for a failure's message.
    std::string Described()
    {
        const TreeItemData* node = view->m_treePanel->SelectedNode();
        std::string text = "selected " + (node ? std::to_string(node->index) : std::string("none")) + ", mode " +
                           std::to_string(view->m_functionMode) + ", play " + std::to_string(view->m_btnPlayPause.GetCheck()) +
                           ", level " + std::to_string(view->m_splitLevelIndex) + ", panes";
        for (int p : PlacedPanes(*view)) {
            const CAppDvrSession* session = static_cast<const CAppDvrSession*>(view->m_panes[p].GetSession());
            text += " " + std::to_string(p) + ":" + (session ? std::to_string(session->GetDvrIndex()) : std::string("-")) + "/" +
                    std::to_string(view->m_panes[p].GetChannel()) +
                    (IsTestPicture(ShownPicture(view->m_panes[p])) ? "+" : "");
        }
        return text;
    }

    // The same with each DVR: logged in, the cameras it is asked for and
    // those on screen; the event view and the rotation screen.
    std::string DescribedInFull()
    {
        std::string text = Described();
        if (view->m_eventViewActive)
            text += ", event view";
        if (view->RotationScreen(0))
            text += ", rotation screen";
        char line[96];
        for (int dvr : {10, 11}) {
            std::snprintf(line, sizeof line, "; DVR %d %s, asked %04X, on screen %04X", dvr,
                          NodeLoggedIn(dvr) ? "logged in" : "logged out", unsigned(AskedCameras(dvr)), unsigned(ShownCameras(dvr)));
            text += line;
        }
        return text;
    }

    // The DVR is switched off (its ports kept) and the client sees it gone.
    void SwitchOff(int dvrIndex)
    {
        ASSERT_TRUE(Simulator(dvrIndex).StopHoldingPorts());
        ASSERT_TRUE(WaitUntil([&] { return !(Session(dvrIndex)->GetStateFlags() & DSF_LOGGED_IN); }, 8000));
    }

    // The same, and it is switched on again on the same ports.
    void SwitchOffAndOn(int dvrIndex)
    {
        const WORD port = Simulator(dvrIndex).Port();
        ASSERT_NO_FATAL_FAILURE(SwitchOff(dvrIndex));
        ASSERT_TRUE(Simulator(dvrIndex).Start(port));
    }

    // The DVR's node in the DVR tree, its tab shown first when the
    // favourites are; a tree filled again (a login, Setup OK) gets its nodes
    // from the loader's thread, so the operator waits for it to be listed.
    HTREEITEM ListedDvrNode(int dvrIndex)
    {
        CDvrTreePane* tree = view->m_treePanel->DvrPane();
        if (tree->isHidden())
            ClickSkinButton(view->m_treeTabs[0]);
        WaitUntil([&] { return tree->FindDvrNode(dvrIndex) != nullptr; });
        return tree->FindDvrNode(dvrIndex);
    }
    void DoubleClickDvr(int dvrIndex)
    {
        HTREEITEM node = ListedDvrNode(dvrIndex);
        ASSERT_NE(node, nullptr) << "DVR " << dvrIndex << " is listed in the tree";
        ClickTreeItem(view->m_treePanel->DvrPane()->Tree(), node, Qt::LeftButton, true);
    }

    // Every command sent to the DVR before this has reached it: the answer
    // to a status request sent now comes after them.
    void AllSentReached(int dvrIndex)
    {
        CDvrSimulator& dvr = Simulator(dvrIndex);
        const int before = dvr.CountReceived(CMD_STATUS_RECORD);
        if (!Session(dvrIndex) || !Session(dvrIndex)->RequestStatusRecord())
            return;  // not logged in: nothing can have been sent either
        ASSERT_TRUE(WaitUntil([&] { return dvr.CountReceived(CMD_STATUS_RECORD) > before; }));
    }

    void AcceptSetup()
    {
        int runs = 0;
        CSetupDialog::SetScript([&](CSetupDialog& dialog) {
            ++runs;
            dialog.OkButton()->click();
        });
        view->OnSetupButton();
        ASSERT_EQ(runs, 1);
    }
};
