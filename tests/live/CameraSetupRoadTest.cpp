// The Camera Setup page of the real view against a DVR simulator on
// loopback: the Camera Setup tab shows the page over the panes, choosing a
// camera's row shows that camera's live picture in the page's pane (checked
// in the view's own pixels) and its settings in words, edits in the grid
// reach the simulator with Configuration Apply, and leaving the page gives
// the channels back.
#include "ControlModeTestSupport.h"
#include "PaneGridSupport.h"

#include "dvrlib/DvrCameraConfig.h"
#include "remotesetup/CCameraSettingsGrid.h"
#include "remotesetup/CCameraSetupPage.h"
#include "remotesetup/CCellCombo.h"
#include "remotesetup/CCellEdit.h"
#include "remotesetup/CDisplaySetupPage.h"
#include "remotesetup/CSystemInfoPage.h"
#include "remotesetup/RemoteSetupMessages.h"
#include "remotesetup/UniformSettingsFlags.h"
#include "services/ChannelConsumer.h"

#include <QGroupBox>
#include <QPointer>
#include <QTest>

namespace {

constexpr UINT kControlTab = 3073;
constexpr UINT kCameraSetupTab = 3312;
constexpr UINT kDisplaySetupTab = 3314;

class CameraSetupRoadTest : public ControlModeViewTest {
protected:
    // A DVR selected and set up in Control mode: its block read, the
    // System Information page shown.
    CAppDvrSession* SetUpDvr()
    {
        CAppDvrSession* session = SelectDvr(0x20, 0x00E5);
        // (The read at login is through: only this test's reads reach the page.)
        EXPECT_TRUE(WaitUntil([&] { return session->m_configValid != 0; }));
        view->RunButtonHandler(kControlTab);
        EXPECT_TRUE(WaitUntil([&] { return OpenPage<CSystemInfoPage>() != nullptr; }));
        return session;
    }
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
    CAppDvrSession* session = SetUpDvr();
    ASSERT_NE(OpenPage<CSystemInfoPage>(), nullptr);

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

TEST_F(CameraSetupRoadTest, OpeningTakesTheCamerasThatSendSoundAndANewBlockKeepsTheRowChosen)
{
    CAppDvrSession* session = SetUpDvr();
    ASSERT_NE(OpenPage<CSystemInfoPage>(), nullptr);
    // Camera 1 records input #1 and is sent; camera 2 records input #2 but
    // is not sent; camera 3 records none; camera 4 records #3 and is sent.
    DvrCameraConfig& config = CameraConfig(view->m_configBlock);
    for (int n = 0; n < DvrCameraConfig::kCameras; ++n)
        config.record[n].audioInput = 255;
    config.record[0].audioInput = 0;
    config.record[1].audioInput = 1;
    config.record[3].audioInput = 2;
    config.networkTransfer = 0xFFFF & ~0x0002;
    view->m_secondChannelMask = 0;

    view->RunButtonHandler(kCameraSetupTab);
    auto* page = OpenPage<CCameraSetupPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(view->m_secondChannelMask, 0x0009u);

    // The sound follows the chosen camera only where there is sound.
    CCameraSettingsGrid* grid = page->Grid();
    grid->ClickCell(1, 0);
    EXPECT_EQ(page->SelectedCamera(), 1);
    EXPECT_EQ(view->m_audioSession, nullptr);
    grid->ClickCell(3, 0);
    EXPECT_EQ(view->m_audioSession, session);
    EXPECT_EQ(view->m_audioChannel, 3);

    // A new block (camera 4 no longer sent) keeps camera 4's row chosen, as
    // drawn, and takes its sound away at the next choice.
    DvrConfigBlock fresh = view->m_configBlock;
    CameraConfig(fresh).networkTransfer &= ~0x0008;
    view->OnConfigBlock(&fresh);
    ASSERT_TRUE(WaitUntil([&] { return view->m_secondChannelMask == 0x0001u; }));
    EXPECT_EQ(grid->SelectedRow(), 3);
    EXPECT_EQ(page->SelectedCamera(), 3);
    const QImage shot = grid->viewport()->grab().toImage();
    const QRect row = grid->visualItemRect(grid->item(3, 1));
    const QRect other = grid->visualItemRect(grid->item(2, 1));
    EXPECT_NE(shot.pixel(row.center().x(), row.top() + 2), shot.pixel(other.center().x(), other.top() + 2))
        << "the chosen row is drawn as chosen";
    grid->ClickCell(0, 0);
    EXPECT_EQ(view->m_audioSession, session);
    EXPECT_EQ(view->m_audioChannel, 0);
    grid->ClickCell(3, 0);
    EXPECT_EQ(view->m_audioSession, nullptr);
    EXPECT_EQ(prompt->UnexpectedCount(), 0);
}

TEST_F(CameraSetupRoadTest, ADvrDeletedWhileThePageShowsItsCameraLeavesNoPointerBehind)
{
    CAppDvrSession* session = SetUpDvr();
    ASSERT_NE(OpenPage<CSystemInfoPage>(), nullptr);
    view->RunButtonHandler(kCameraSetupTab);
    QPointer<CCameraSetupPage> page = OpenPage<CCameraSetupPage>();
    ASSERT_NE(page, nullptr);
    page->Grid()->ClickCell(2, 0);
    ASSERT_TRUE(WaitUntil([&] { return IsTestPicture(ShownPanePicture(page)); }, 8000));

    // The session list lets the DVR go: its page closes while the session
    // still exists, and no pane keeps it.
    ASSERT_EQ(view->m_setupSession, session);
    ASSERT_NE(view->FindSession(session->GetDvrIndex()), nullptr);
    view->DeleteSessions(session->GetDvrIndex());
    view->SetCurrentNode(nullptr, nullptr);
    EXPECT_EQ(view->m_setupSession, nullptr);
    EXPECT_EQ(view->m_openPage, nullptr);
    EXPECT_EQ(view->m_openPageIndex, -1);
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page->Pane().GetSession(), nullptr);
    // Drawing the page and the view touches no session.
    EXPECT_FALSE(IsTestPicture(RedrawnPicture(page->Pane())));
    view->grab();
    ASSERT_TRUE(WaitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return page.isNull();
    }));
    EXPECT_EQ(view->m_selectedPane, -1);
    EXPECT_EQ(prompt->UnexpectedCount(), 0);
}

}  // namespace
