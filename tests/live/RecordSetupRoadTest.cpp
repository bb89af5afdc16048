// The Record Setup page of the real view against a simulator on loopback:
// choosing a camera row shows it live in the motion-area editor, the grid's
// edits and a motion area dragged in the editor reach the view's
// configuration block, and Config Apply stores them on the DVR.
#include "ControlModeTestSupport.h"
#include "../remotesetup/SetupGridTestSupport.h"

#include "controls/ControlDefs.h"
#include "dvrlib/DvrCameraConfig.h"
#include "remotesetup/CMotionAreaEditor.h"
#include "remotesetup/CRecordSettingsGrid.h"
#include "remotesetup/CRecordSetupPage.h"
#include "remotesetup/RemoteSetupMessages.h"

#include <QtTest/QTest>

namespace {

class RecordSetupRoadTest : public ControlModeViewTest {
protected:
    // The Record Setup page of a logged-in DVR with every right.
    CRecordSetupPage* OpenRecordPage()
    {
        session = SelectDvr(0x20, 0x00E5);
        view->RunButtonHandler(3073);
        if (!WaitUntil([&] { return view->m_openPage && view->m_openPageIndex == 0; }))
            return nullptr;
        view->RunButtonHandler(3311);
        return OpenPage<CRecordSetupPage>();
    }
    static void Choose(CRecordSettingsGrid* grid, int row, int column, DWORD data)
    {
        ASSERT_TRUE(ChooseCellData(*grid, row, column, data)) << row << "," << column << ": " << data;
    }

    CAppDvrSession* session = nullptr;
};

TEST_F(RecordSetupRoadTest, EditsAndTheMotionAreaReachTheDvrOnApply)
{
    CRecordSetupPage* page = OpenRecordPage();
    ASSERT_NE(page, nullptr);
    CRecordSettingsGrid* grid = page->Grid();
    CMotionAreaEditor* editor = page->Editor();
    ASSERT_TRUE(WaitUntil([&] { return grid->rowCount() == 17 && !grid->CellDisplayText(0, 1).isEmpty(); }));
    EXPECT_EQ(page->SelectedCamera(), -1);
    EXPECT_TRUE(page->PanelText(4004).isEmpty());

    // Camera 3's row: the editor shows it live, the panel its settings.
    Choose(grid, 2, 4, 7);
    EXPECT_EQ(page->SelectedCamera(), 2);
    EXPECT_EQ(view->m_selectedPane, 2);
    EXPECT_EQ(CameraConfig(view->m_configBlock).record[2].quality, 7);
    EXPECT_EQ(page->PanelText(4010), QStringLiteral("8"));
    EXPECT_EQ(page->PanelText(4002), QStringLiteral("Camera Information: #3 "));
    // Filled again (a language change): one camera number, not two.
    page->SendMessage(UM_PAGE_FILL, 0, 0);
    EXPECT_EQ(page->PanelText(4002), QStringLiteral("Camera Information: #3 "));
    EXPECT_TRUE(page->PanelText(4012).endsWith(QStringLiteral(" ips"))) << "the panel speaks in long texts";
    EXPECT_TRUE(WaitUntil([&] { return !editor->Frame().isNull(); }, 10000)) << "live pictures of camera 3";
    EXPECT_EQ(editor->GetSession(), session);
    EXPECT_EQ(editor->GetChannel(), 2);

    // A new resolution resets the area to the whole picture; motion
    // recording with a partial area; a left drag removes 2 x 2 cells.
    const bool ntsc = reinterpret_cast<const BYTE*>(&view->m_configBlock.status)[10] != 0;
    const int full = FullMotionCellCount(ntsc);
    DvrCameraConfig& cam = CameraConfig(view->m_configBlock);
    Choose(grid, 2, 3, ntsc ? 0x11 : 0x01);
    Choose(grid, 2, 3, ntsc ? 0x12 : 0x02);
    EXPECT_EQ(cam.motion[2].setCells, full);
    Choose(grid, 2, 2, 1);
    EXPECT_EQ(cam.motion[2].areaMode, 0);
    Choose(grid, 2, 9, 1);
    ASSERT_EQ(cam.motion[2].areaMode, 1);
    ASSERT_EQ(cam.motion[2].setCells, full);
    // The editor places the area for the new resolution.
    ASSERT_TRUE(WaitUntil([&] { return editor->Area().height() == (ntsc ? 240 : 288); }));
    const QRect area = editor->Area().translated(CVideoPane::kFrame, CVideoPane::kFrame);
    const QPoint origin = area.topLeft();
    // The brightest red or green of the picture as the page paints it.
    const auto brightest = [&] {
        const QImage shot = editor->grab().toImage();
        int most = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                most = std::max({most, c.red(), c.green()});
            }
        }
        return most;
    };
    EXPECT_GT(brightest(), 0x7F) << "the test picture has bright parts";
    // All cells out: the whole picture is tinted.
    QTest::mousePress(editor, Qt::LeftButton, {}, origin + QPoint(3, 3));
    QTest::mouseMove(editor, origin + QPoint(900, 900));
    EXPECT_TRUE(editor->IsDragging());
    QTest::mouseRelease(editor, Qt::LeftButton, {}, origin + QPoint(900, 900));
    EXPECT_EQ(cam.motion[2].setCells, 0);
    EXPECT_LE(brightest(), 0x7F);
    // All back in with the right button, then 3 x 2 cells out.
    QTest::mousePress(editor, Qt::RightButton, {}, origin + QPoint(3, 3));
    QTest::mouseMove(editor, origin + QPoint(900, 900));
    QTest::mouseRelease(editor, Qt::RightButton, {}, origin + QPoint(900, 900));
    EXPECT_EQ(cam.motion[2].setCells, full);
    EXPECT_GT(brightest(), 0x7F);
    QTest::mousePress(editor, Qt::LeftButton, {}, origin + QPoint(20, 20));
    QTest::mouseMove(editor, origin + QPoint(60, 40));
    QTest::mouseRelease(editor, Qt::LeftButton, {}, origin + QPoint(60, 40));
    EXPECT_EQ(cam.motion[2].setCells, full - 6);
    EXPECT_EQ(cam.motion[2].rowMasks[1] & 0xF, 0x1u);
    EXPECT_EQ(cam.motion[2].rowMasks[2] & 0xF, 0x1u);
    EXPECT_EQ(cam.motion[2].rowMasks[3] & 0xF, 0xFu);

    // Apply: the DVR keeps the edits.
    const DvrConfigBlock expected = view->m_configBlock;
    prompt->AnswerMessageBox(IDYES);
    view->OnConfigApply(0);
    ASSERT_TRUE(WaitUntil([&] { return simulators.back()->Commands().CameraWrites() == 1; }, 10000));
    const DvrConfigBlock stored = simulators.back()->Commands().StoredConfig();
    const DvrCameraConfig& kept = CameraConfig(stored);
    EXPECT_EQ(kept.record[2].quality, 7);
    EXPECT_EQ(kept.eventRecording[2], 1);
    EXPECT_EQ(kept.record[2].motionDetection, 1);
    EXPECT_EQ(kept.motion[2].setCells, full - 6);
    EXPECT_EQ(std::memcmp(kept.motion[2].rowMasks, CameraConfig(expected).motion[2].rowMasks, sizeof(kept.motion[2].rowMasks)), 0);
    if (qEnvironmentVariableIsSet("KUV_TEST_SHOTS"))
        view->grab().save(qEnvironmentVariable("KUV_TEST_SHOTS") + QStringLiteral("/record-setup-road.png"));
}

}  // namespace
