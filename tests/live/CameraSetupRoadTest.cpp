// The Camera Setup page of the real view against a DVR simulator on
// loopback: the Camera Setup tab shows the page over the panes, choosing a
// camera's row shows that camera's live picture in the page's pane (checked
// in the view's own pixels) and its settings in words, edits in the grid
// reach the simulator with Configuration Apply, and leaving the page gives
// the channels back.
#include "ControlModeTestSupport.h"
#include "PaneGridSupport.h"

#include "dvrlib/DvrCameraConfig.h"
#include "live/ChannelConsumer.h"
#include "remotesetup/CCameraSettingsGrid.h"
#include "remotesetup/CCameraSetupPage.h"
#include "remotesetup/CCellCombo.h"
#include "remotesetup/CCellEdit.h"
#include "remotesetup/CDisplaySetupPage.h"
#include "remotesetup/CSystemInfoPage.h"
#include "remotesetup/RemoteSetupMessages.h"
#include "remotesetup/UniformSettingsFlags.h"

#include <QGroupBox>
#include <QTest>

namespace {

constexpr UINT kControlTab = 3073;
constexpr UINT kCameraSetupTab = 3312;
constexpr UINT kDisplaySetupTab = 3314;

class CameraSetupRoadTest : public ControlModeViewTest {
protected:
    // The view's own pixels where the page's pane shows its picture.
    QImage ShownPanePicture(CCameraSetupPage* page)
    {
        const QRect pane = page->Pane().geometry().translated(page->mapTo(view.get(), QPoint(0, 0)));
        return view->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(
            pane.adjusted(CVideoPane::kFrame, CVideoPane::kFrame, -CVideoPane::kFrame, -CVideoPane::kFrame));
    }
};

TEST_F(CameraSetupRoadTest, TheChosenCamerasPictureShowsAndAnEditReachesTheDvr)
{
    CAppDvrSession* session = SelectDvr(0x20, 0x00E5);
    // (The read at login is through: only this test's reads reach the page.)
    ASSERT_TRUE(WaitUntil([&] { return session->m_configValid != 0; }));
    view->RunButtonHandler(kControlTab);
    ASSERT_TRUE(WaitUntil([&] { return OpenPage<CSystemInfoPage>() != nullptr; }));

    view->RunButtonHandler(kCameraSetupTab);
    auto* page = OpenPage<CCameraSetupPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(view->m_controlButtons[2].GetCheck());
    CCameraSettingsGrid* grid = page->Grid();
    // Filled: the grid has its captions.
    ASSERT_TRUE(WaitUntil([&] { return grid->horizontalHeaderItem(1) && grid->horizontalHeaderItem(1)->text() == "Bright"; }));
    EXPECT_EQ(page->InfoGroup()->title(), "Camera Information");
    EXPECT_EQ(grid->ItemRows(), 16);
    EXPECT_EQ(page->SelectedCamera(), -1);
    EXPECT_EQ(session->GetConsumer(kConsumerSetup).assignedMask, 0xFFFFu);
    EXPECT_EQ(session->GetConsumer(kConsumerSetup).wantedMask, 0u);
    EXPECT_FALSE(IsTestPicture(ShownPanePicture(page)));

    // Camera 3's row: its picture, in the view as the operator sees it.
    grid->ClickCell(2, 0);
    EXPECT_EQ(page->SelectedCamera(), 2);
    EXPECT_EQ(view->m_selectedPane, 2);
    EXPECT_EQ(page->Pane().GetChannel(), 2);
    EXPECT_EQ(session->GetConsumer(kConsumerSetup).wantedMask, 0x4u);
    EXPECT_TRUE(WaitUntil([&] { return IsTestPicture(ShownPanePicture(page)); }, 8000));
    EXPECT_EQ(page->InfoGroup()->title(), "Camera Information: #3 ");
    const DvrCameraConfig& camera = CameraConfig(view->m_configBlock);
    EXPECT_EQ(page->InfoValue(7), QString::fromLatin1(camera.label[2], int(strnlen(camera.label[2], 16))));

    // The "ALL" row selects no camera.
    grid->ClickCell(grid->AllRow(), 0);
    EXPECT_EQ(page->SelectedCamera(), 2);

    // Brightness 30% and a new label for camera 3.
    auto* brightness = dynamic_cast<CCellCombo*>(grid->ClickCell(2, CCameraSettingsGrid::kBrightnessColumn));
    ASSERT_NE(brightness, nullptr);
    brightness->ChooseItem(brightness->findText("30%"));
    brightness->hidePopup();
    EXPECT_EQ(camera.image[2].brightness, 77);
    EXPECT_EQ(page->InfoValue(0), "30%");
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    auto* label = dynamic_cast<CCellEdit*>(grid->ClickCell(2, CCameraSettingsGrid::kLabelColumn));
    ASSERT_NE(label, nullptr);
    label->selectAll();
    QTest::keyClicks(label, "Back yard");
    QTest::keyClick(label, Qt::Key_Return);
    EXPECT_TRUE(WaitUntil([&] { return page->InfoValue(7) == "Back yard"; }));

    // Configuration Apply sends the block; the simulator keeps the edit.
    const int reloads = page->ReloadCount();
    prompt->AnswerMessageBox(IDYES);
    view->m_controlButtons[CKUVView::kConfigApply].SetCheck(true);
    view->OnConfigApply(0);
    ASSERT_TRUE(WaitUntil([&] { return simulators.back()->Commands().CameraWrites() == 1; }, 10000));
    const DvrCameraConfig stored = CameraConfig(simulators.back()->Commands().StoredConfig());
    EXPECT_EQ(stored.image[2].brightness, 77);
    EXPECT_STREQ(stored.label[2], "Back yard");
    EXPECT_EQ(stored.image[3].brightness, camera.image[3].brightness);
    if (qEnvironmentVariableIsSet("KUV_TEST_SHOTS"))
        view->grab().save(qEnvironmentVariable("KUV_TEST_SHOTS") + QStringLiteral("/camera-setup-road.png"));

    // (The configuration read back after the write reloads the page.)
    ASSERT_TRUE(WaitUntil([&] { return page->ReloadCount() > reloads; }, 10000));
    EXPECT_EQ(grid->CellDisplayText(2, CCameraSettingsGrid::kLabelColumn), "Back yard");

    // A new block while "ALL" is on: the button goes up, the rows and the
    // panel show the new values, the camera stays chosen.
    grid->SetUniform(true);
    EXPECT_EQ(view->m_uniformSettingsFlags, UniformSettingsFlags::kCameraGrid);
    DvrConfigBlock fresh = view->m_configBlock;
    CameraConfig(fresh).image[2].brightness = 255;
    view->OnConfigBlock(&fresh);
    EXPECT_TRUE(WaitUntil([&] { return grid->CellDisplayText(2, CCameraSettingsGrid::kBrightnessColumn) == "100%"; }));
    EXPECT_FALSE(grid->AllButton()->isChecked());
    EXPECT_EQ(page->InfoValue(0), "100%");
    EXPECT_EQ(view->m_selectedPane, 2);
    EXPECT_EQ(page->SelectedCamera(), 2);

    // Another page: the channels go back and the view forgets the camera.
    view->RunButtonHandler(kDisplaySetupTab);
    ASSERT_NE(OpenPage<CDisplaySetupPage>(), nullptr);
    EXPECT_EQ(session->GetConsumer(kConsumerSetup).assignedMask, 0u);
    EXPECT_EQ(session->GetConsumer(kConsumerSetup).wantedMask, 0u);
    EXPECT_EQ(view->m_selectedPane, -1);
    EXPECT_EQ(prompt->UnexpectedCount(), 0);
}

}  // namespace
