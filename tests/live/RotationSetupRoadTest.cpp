// A rotation made on the setup page runs on a rotation screen: a simulator
// logged in, the rotation built on the work copy by dropping the DVR onto
// it with a dwell time, the work copy committed as the setup dialog's OK
// does, and the Rotation View button opening the user's screen with the
// point listed on its bar and the simulator's pictures in its panes.
#include "MonitorScreenSupport.h"

#include "db/DatabaseLayer.h"
#include "live/CKUVView.h"
#include "services/DatabasePreparation.h"
#include "setup/CRotationPage.h"

namespace {

using RotationSetupRoadTest = MonitorScreenTest;

TEST_F(RotationSetupRoadTest, ARotationBuiltOnTheSetupPageRunsOnTheRotationScreen)
{
    UseTwoMonitors();
    CAppDvrSession* dvr = DvrOnTree(31);
    {
        CDbSession s;
        ASSERT_EQ(OpenDatabase(MainDatabasePath(false), DatabasePassword(), s), S_OK);
        ASSERT_EQ(s.Execute(QStringLiteral("UPDATE DVR_TABLE SET DVR_GROUP = 'Site' WHERE INDEX = 31")), S_OK);
    }
    DvrRowsWritten();
    ASSERT_TRUE(MakeWorkCopy());
    int rotation = -1;
    {
        QWidget dialog;
        CRotationPage page(&dialog);
        page.Assignments()->Tree().Expand(page.RotationRoot(), TVE_EXPAND);
        HTREEITEM node = page.AddRotation();
        ASSERT_NE(node, nullptr);
        page.Assignments()->Tree().EndEditLabelNow(TRUE);
        rotation = page.Assignments()->Data(node)->index;
        CSetupTreePane* source = page.Source();
        HTREEITEM root = source->Tree().GetRootItem();
        source->Tree().Expand(root, TVE_EXPAND);
        HTREEITEM group = source->FindItemByName(QStringLiteral("Site"), root, 0);
        ASSERT_NE(group, nullptr);
        source->Tree().Expand(group, TVE_EXPAND);
        HTREEITEM dvrNode = source->FindItemByName(QStringLiteral("DVR 31"), group, 0);
        ASSERT_NE(dvrNode, nullptr);
        ASSERT_NE(page.DropWithSeconds(dvrNode, node, 5), nullptr);
    }
    ASSERT_TRUE(CommitWorkCopy());
    StoreUserScreens(1, -1, -1, rotation, -1, -1);

    view->OnRotationView(kSkinButtonClicked);
    CMonitorWindow* screen = view->RotationScreen(0);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->geometry(), QRect(1024, 0, 1280, 720));
    CFullScreenBar* bar = screen->Bar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->PointCount(), 1);
    EXPECT_EQ(bar->PointText(0), QStringLiteral("DVR 31"));
    EXPECT_EQ(bar->SecondsLeft(), 5);
    EXPECT_EQ(screen->ShownMask(), 0xFFFFu);
    EXPECT_EQ(dvr->GetConsumer(kConsumerRotation).wantedMask, 0xFFFFu);
    EXPECT_TRUE(WaitUntil([&] { return ShowsTestPictureInMiddle(ShownPicture(screen->Pane(5))); }, 8000));
}

}  // namespace
