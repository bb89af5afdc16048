// Shared parts of the monitor screen tests: the started view with DVRs of
// simulators on its DVR tree, the user's monitor and rotation settings,
// rotation points, and two monitors of the test's choosing in the monitor
// table (the monitor windows take their rectangles from there).
#pragma once

#include "AppSessionTestSupport.h"
#include "PaneGridSupport.h"
#include "UserRowSupport.h"

#include "live/CFullScreenBar.h"
#include "live/CMonitorWindow.h"
#include "panels/CDvrTreePane.h"
#include "panels/CTreePanel.h"
#include "services/CFavoriteLoader.h"
#include "services/MonitorTable.h"

// The user's row with its monitors and rotations (made when missing).
inline void StoreUserScreensOf(int user, int main, int ext1, int ext2, int rot0, int rot1, int rot2)
{
    CUserTable users;
    bool fresh = false;
    ASSERT_NO_FATAL_FAILURE(OpenUserRowOf(users, user, fresh));
    if (fresh) {
        users.m_Event = -1;
    }
    users.m_Main = main;
    users.m_Ext1 = ext1;
    users.m_Ext2 = ext2;
    users.m_Rot0 = rot0;
    users.m_Rot1 = rot1;
    users.m_Rot2 = rot2;
    ASSERT_EQ(fresh ? users.Insert() : users.SetData(), S_OK);
}

struct RotationPointRow {
    int type;  // 1 DVR, 2 favourite, 3 camera
    int dvrFav;
    int camera;
    int dwell;
};
// POINT_<rotation> with these rows in INDEX order.
inline void StoreRotationPoints(int rotation, const std::vector<RotationPointRow>& points)
{
    {
        CDbSession session;
        ASSERT_EQ(OpenDatabase(MainDatabasePath(false), DatabasePassword(), session), S_OK);
        ASSERT_TRUE(CreateRotationPointTable(session, rotation));
    }
    CRotationPointTable table;
    ASSERT_EQ(table.Open(rotation), S_OK);
    int index = 0;
    for (const RotationPointRow& p : points) {
        table.Rec() = RotationPointRecord{};
        table.m_Index = index++;
        table.m_Type = p.type;
        table.m_DvrFav = p.dvrFav;
        table.m_CamId = p.camera;
        table.m_Time = p.dwell;
        ASSERT_EQ(table.Insert(), S_OK);
    }
}

// The panes of a monitor window placed and shown now, by pane number.
inline std::vector<int> PlacedMonitorPanes(CMonitorWindow& window)
{
    std::vector<int> placed;
    for (int p = 0; p < CMonitorWindow::kPaneCount; ++p)
        if (!window.Pane(p).isHidden() && !window.Pane(p).GetPlacement().isNull())
            placed.push_back(p);
    return placed;
}

class MonitorScreenTest : public ViewSessionTest {
protected:
    static constexpr int kUser = 3;

    void SetUp() override
    {
        ViewSessionTest::SetUp();
        CMonitorWindow::UseManualClock(true);
        view->m_loginState = 1;
        view->m_userIndex = kUser;
    }
    void TearDown() override
    {
        view->DestroyMonitorWindows();
        PumpFor(20);
        CMonitorWindow::UseManualClock(false);
        MonitorTable.count = -1;
        ViewSessionTest::TearDown();
    }

    // Two monitors side by side, as the window system might list them.
    static void UseTwoMonitors(QSize second = QSize(1280, 720))
    {
        MonitorInfo left{QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 740), QStringLiteral("LEFT")};
        MonitorInfo right{QRect(QPoint(1024, 0), second), QRect(QPoint(1024, 0), second), QStringLiteral("RIGHT")};
        FillMonitorTable({left, right});
    }

    // A DVR of a simulator, logged in, with its node on the DVR tree.
    CAppDvrSession* DvrOnTree(int dvrIndex, DvrSimConfig config = DvrSimConfig())
    {
        config.mac[2] = BYTE(dvrIndex);
        CAppDvrSession* session = LoggedInSession(dvrIndex, config);
        view->m_treePanel->SendMessage(UM_TREE_ADD_DVR_NODE, WPARAM(dvrIndex), 0);
        view->m_treePanel->DvrPane()->SetConnectionState(dvrIndex, DVR_STATE_LOGGED_IN);
        return session;
    }

    static void StoreUserScreens(int main, int ext1, int ext2, int rot0, int rot1, int rot2)
    {
        StoreUserScreensOf(kUser, main, ext1, ext2, rot0, rot1, rot2);
    }
    using PointRow = RotationPointRow;
    static void StoreRotation(int rotation, const std::vector<PointRow>& points) { StoreRotationPoints(rotation, points); }

    // The simulator's picture fills the middle of a pane, where a pane
    // without video is flat (one colour): only there the colours are counted,
    // since the texts and borders along the edges of a large pane have many
    // shades too.
    static bool ShowsTestPictureInMiddle(const QImage& image)
    {
        constexpr int kPictureColours = 40;
        const QRect middle(image.width() / 4, image.height() / 4, image.width() / 2, image.height() / 2);
        return !image.isNull() && PictureColours(image.copy(middle)) >= kPictureColours;
    }

    static std::vector<int> PlacedPanes(CMonitorWindow& window) { return PlacedMonitorPanes(window); }
};
