// The view's panel modes and the event live view: which of the three panel
// buttons are enabled and pressed for each function mode, panel mode and
// tree node, and where a DVR event's live view goes for each event monitor
// of a monitor table made up for the test.
#include "AppSessionTestSupport.h"

#include "live/CMonitorWindow.h"
#include "panels/CDvrTreePane.h"
#include "panels/CEventInfoPanel.h"
#include "panels/CTreePanel.h"
#include "services/MonitorTable.h"
#include "services/SessionEntry.h"

namespace {

// The fixture enables the view's user controls before each test. After each test it clears the
// tree and the current node, and refills the monitor table.
class PanelModeTest : public ViewSessionTest {
protected:
    void SetUp() override
    {
        ViewSessionTest::SetUp();
        view->m_loginState = 1;
        view->EnableUserControls(true);
        view->m_remembered.nodeIndex = 99;
    }
    void TearDown() override
    {
        if (view->m_treePanel)
            view->m_treePanel->DvrPane()->ClearTree();
        // The node pointer is dropped here because in the tests it points at locals of the test
        // body that has just ended.
        view->SetCurrentNode(nullptr, nullptr);
        // Called without a list, after any FakeMonitors call the test made.
        FillMonitorTable();
        ViewSessionTest::TearDown();
    }
    // The table of the machine's monitors, then made-up ones after them.
    static void FakeMonitors(int extra)
    {
        // The machine's own monitors come first, so index 0 stays the one the view lies on. Each
        // fake sits at x 5000 + 2000n with a 1920 by 1080 screen and a 1920 by 1040 work area, so
        // no two fakes overlap.
        QList<MonitorInfo> monitors = GetSystemMonitors();
        for (int n = 0; n < extra; ++n)
            monitors.append(MonitorInfo{QRect(5000 + 2000 * n, 0, 1920, 1080), QRect(5000 + 2000 * n, 0, 1920, 1040),
                                        QStringLiteral("FAKE%1").arg(n)});
        FillMonitorTable(monitors);
    }
};

TEST_F(PanelModeTest, PanelButtonsFollowTheFunctionModePanelModeAndNode)
{
    FakeMonitors(1);
    const int own = MonitorIndexFromWindow(view.get());
    // The cases read event monitor 0 as the view's own monitor and 1 as another one.
    ASSERT_EQ(own, 0);
    TreeItemData dvr;
    dvr.kind = NODE_DVR;
    TreeItemData favorite;
    favorite.kind = NODE_FAVORITE;
    favorite.favIndex = 1;
    enum Node { kNone, kDvr, kFavorite };
    struct Case {
        int functionMode;
        int panel;
        Node node;
        int eventMonitor;
        bool enabled[3];
        int pressed;  // -1 none
    };
    // In mode 0, the second button is enabled only for a favourite. In mode 2 nothing is enabled.
    // In mode 3 the third button is always enabled, and the first only when the event monitor is
    // 0. Panel mode 2 in mode 0 still sets m_panelMode to 2 and opens the event page, but presses
    // no button.
    const Case cases[] = {
        {0, 0, kNone, -1, {true, false, false}, 0},
        {0, 0, kDvr, -1, {true, false, false}, 0},
        {0, 0, kFavorite, -1, {true, true, false}, 0},
        {0, 1, kFavorite, -1, {true, true, false}, 1},
        {0, 2, kFavorite, -1, {true, true, false}, -1},  // Event Information only in Event mode
        {1, 0, kDvr, -1, {true, false, false}, 0},
        {1, 0, kFavorite, -1, {true, false, false}, 0},
        {2, 0, kDvr, -1, {false, false, false}, -1},
        {3, 2, kDvr, -1, {false, false, true}, 2},
        {3, 2, kDvr, 1, {false, false, true}, 2},        // events go to another monitor
        {3, 2, kDvr, 0, {true, false, true}, 2},         // the view lies on the event monitor
        {3, 0, kDvr, 0, {true, false, true}, 0},
        {3, 0, kFavorite, 1, {false, false, true}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.functionMode << " panel " << c.panel << " node " << c.node << " event monitor "
                                        << c.eventMonitor);
        view->m_functionMode = c.functionMode;
        view->m_eventMonitor = c.eventMonitor;
        view->SetCurrentNode(c.node == kDvr ? &dvr : c.node == kFavorite ? &favorite : nullptr, nullptr);
        view->SetPanelMode(c.panel);
        EXPECT_EQ(view->m_panelMode, c.panel);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(view->m_panelTabs[k].isEnabled(), c.enabled[k]) << "button " << k;
            EXPECT_EQ(view->m_panelTabs[k].GetCheck() != 0, k == c.pressed) << "button " << k;
        }
        // A page only in the panel modes that have one.
        EXPECT_EQ(dynamic_cast<CEventInfoPanel*>(view->m_openPage.data()) != nullptr, c.panel == 2);
        // PTZ pad buttons must be disabled in every panel mode above 0; panel 0 is not checked.
        for (CSkinButton& button : view->m_ptzPad) {
            if (c.panel > 0) {
                EXPECT_FALSE(button.isEnabled());
            }
        }
        // Each case ends back at panel 0, with events pumped, so the next case starts from the
        // same panel.
        view->SetPanelMode(0);
        PumpFor(5);
    }
}

TEST_F(PanelModeTest, TheEventButtonBlinksUntilTheEventInformationPageOpens)
{
    view->m_functionMode = 3;
    view->SetPanelMode(0);
    // A two-by-two grid is no reason to stay silent.
    view->m_splitSide = 2;
    CAppDvrSession* session = view->AddTestSession(10);
    QByteArray raw("!\x02" "Motion");
    // A DVR message goes in through UserDefine with the raw text's address as LPARAM. With panel 0
    // shown, it makes the third panel button blink.
    session->UserDefine(session->GetId(), SEV_DVR_MESSAGE, '!', 0, 0, reinterpret_cast<LPARAM>(raw.constData()));
    EXPECT_TRUE(view->m_panelTabs[2].IsBlinking());
    // Opening the page stops the blink and switches the panel mode to 2.
    view->OnEventInformation();
    EXPECT_FALSE(view->m_panelTabs[2].IsBlinking());
    EXPECT_EQ(view->m_panelMode, 2);
    // While the page is shown a new event does not blink.
    session->UserDefine(session->GetId(), SEV_DVR_MESSAGE, '!', 0, 0, reinterpret_cast<LPARAM>(raw.constData()));
    EXPECT_FALSE(view->m_panelTabs[2].IsBlinking());
}

TEST_F(PanelModeTest, AnEventsLiveViewGoesWhereTheUsersEventMonitorIs)
{
    DvrSimConfig config;
    CAppDvrSession* session = LoggedInSession(10, config);
    SessionEntry* entry = view->m_sessions[0];
    view->m_treePanel->DvrPane()->AddDvrNode(10);
    const DWORD usable = DWORD(session->GetDvrInfo()->installedMask & session->GetDvrInfo()->permittedMask);
    // The cases that show the live view on the view itself expect shownMask 0x4, so camera 3 must
    // be installed and permitted.
    ASSERT_TRUE(usable & 0x4);
    const QByteArray cameraTwo("!\x02\x18\x01\x01\x02\x03\x04", 8);

    struct Case {
        const char* what;
        int extraMonitors;
        int eventMonitor;
        int functionMode;
        QByteArray text;
        bool shown;
        bool onView;
    };
    // An event monitor past the table is treated like the view's own monitor: the live view shows
    // in the view. Recording playback and remote setup on the view's own monitor block it, but a
    // second monitor still gets a window.
    const Case cases[] = {
        {"no event monitor", 0, -1, 0, cameraTwo, false, false},
        {"a camera the DVR cannot have", 0, 0, 0, QByteArray("!\x14", 2), false, false},
        {"the view is on the event monitor but plays a recording", 0, 0, 1, cameraTwo, false, false},
        {"the view is on the event monitor but shows a remote-setup page", 0, 0, 2, cameraTwo, false, false},
        {"a second monitor while a remote-setup page is shown", 1, 1, 2, cameraTwo, true, false},
        {"an event monitor past the table", 0, 1, 0, cameraTwo, true, true},
        {"the view's own monitor", 1, 0, 0, cameraTwo, true, true},
        {"a second monitor", 1, 1, 0, cameraTwo, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeMonitors(c.extraMonitors);
        view->m_eventMonitor = c.eventMonitor;
        view->SwitchFunctionMode(c.functionMode);
        // The last argument sets how long the event view lasts; the view reports it back in
        // m_eventViewSecondsLeft.
        const bool shown = view->RouteEventLiveView(entry, c.text.constData(), 5);
        EXPECT_EQ(shown, c.shown);
        // Window slot 3 holds a window only when the live view went to another monitor.
        CMonitorWindow* eventWindow = view->m_monitorWindows[3];
        EXPECT_EQ(eventWindow != nullptr, c.shown && !c.onView);
        // On the view, the event switches to mode 3 and makes the DVR session the current node. It
        // shows camera 3 alone at split level index 1, with panel 0.
        if (c.shown && c.onView) {
            EXPECT_EQ(view->m_functionMode, 3);
            EXPECT_TRUE(view->m_eventViewActive);
            EXPECT_EQ(view->m_currentNode ? view->m_currentNode->object : nullptr, session);
            ASSERT_NE(view->m_eventObject, nullptr);
            EXPECT_EQ(*view->m_eventObject, cameraTwo);
            EXPECT_EQ(view->m_splitLevelIndex, 1);
            EXPECT_EQ(view->m_shownMask, 0x4u);
            EXPECT_EQ(view->m_eventViewSecondsLeft, 5);
            EXPECT_EQ(view->m_panelMode, 0);
        } else if (!c.shown) {
            EXPECT_FALSE(view->m_eventViewActive);
        }
        if (eventWindow) {
            EXPECT_EQ(eventWindow->MonitorIndex(), 1);
            // The test deletes the window and clears the slot so the next case starts without one.
            delete eventWindow;
            view->m_monitorWindows[3] = nullptr;
        }
        // Each case returns to Live View so the next SwitchFunctionMode starts from mode 0.
        view->SwitchFunctionMode(0);
    }
}

}  // namespace
