// The record grid: its texts and greyed cells, what each commit writes into
// the camera part (with the budget's clamps), the "ALL" defaults and copy,
// and a motion area drawn in the editor.
#include "remotesetup/CCellCombo.h"
#include "remotesetup/CCellOwnerDrawCombo.h"
#include "remotesetup/CMotionAreaEditor.h"
#include "remotesetup/CRecordSettingsGrid.h"
#include "remotesetup/RemoteSetupMessages.h"
#include "remotesetup/UniformSettingsFlags.h"

#include "controls/CModeMaskCombo.h"
#include "controls/CellEditorMessages.h"

#include "SetupGridTestSupport.h"

#include <QtTest/QTest>


#include <gtest/gtest.h>

namespace {

// Each test calls Open first. It fills all 16 camera records with CIF at speed 8, quality 4, audio
// 255, mode 1 and a full motion area, then builds, initialises and shows the grid on m_page.
class RecordGridTest : public ::testing::Test {
protected:
    void Open(int model, bool ntsc = false, int variant = 0)
    {
        m_dvr = std::make_unique<GridDvr>(model, ntsc, true, variant);
        DvrCameraConfig& cam = m_dvr->Camera();
        for (int n = 0; n < 16; ++n) {
            cam.record[n].resolution = BYTE(2 | (ntsc ? 0x10 : 0));
            cam.record[n].recordSpeed = 8;
            cam.record[n].quality = 4;
            cam.record[n].audioInput = 255;
            cam.recordMode[n] = 1;
            cam.motion[n].setCells = WORD(FullMotionCellCount(ntsc));
            std::memset(cam.motion[n].rowMasks, 0xFF, sizeof(cam.motion[n].rowMasks));
        }
        // The audio module flag keeps the audio column editable; RowsTextsAndGreyedCells clears it
        // to grey that column.
        m_dvr->block->status.deviceStatus = CRecordSettingsGrid::kAudioModuleFlag;
        m_grid = new CRecordSettingsGrid(&m_page);
        m_grid->SetContext({m_dvr->block.get(), &m_dvr->uniformFlags, &m_dvr->info});
        m_grid->setGeometry(0, 0, 640, 320);
        m_grid->Init();
        m_grid->Retranslate();
        m_page.show();
    }
    DvrCameraConfig& Cam() { return m_dvr->Camera(); }
    QString Text(int row, int column) const { return m_grid->CellDisplayText(row, column); }
    // A failed ASSERT here only returns from Choose, so the calling test goes on after reporting
    // it.
    void Choose(int row, int column, DWORD data)
    {
        ASSERT_TRUE(ChooseCellData(*m_grid, row, column, data)) << row << "," << column << ": " << data;
    }

    // Members are destroyed in reverse order, so m_page, the grid's parent, goes before m_dvr,
    // whose block the grid's context points into.
    std::unique_ptr<GridDvr> m_dvr;
    GridRecorder m_page;
    CRecordSettingsGrid* m_grid = nullptr;
};

TEST_F(RecordGridTest, RowsTextsAndGreyedCells)
{
    Open(8, true);
    ASSERT_EQ(m_grid->ItemRows(), 16);
    EXPECT_EQ(Text(0, 1), QStringLiteral("Man."));
    EXPECT_EQ(Text(0, 3), QStringLiteral("CIF"));
    Cam().record[1].resolution = 0x1C;
    Cam().eventRecording[1] = 1;
    Cam().record[1].motionDetection = 1;
    Cam().preRecordRate[1] = 255;
    // networkTransfer holds one bit per camera: 0x2 is camera 1, so row 1 shows On and row 0 shows
    // Off.
    Cam().networkTransfer = 0x2;
    m_grid->RefreshRows();
    EXPECT_EQ(Text(1, 2), QStringLiteral("MD"));
    EXPECT_EQ(Text(1, 3), QStringLiteral("D1")) << "unknown codes show D1";
    // Speeds are kept in quarter images per second: the stored 8 reads "2", or "2 ips" with the
    // long labels.
    EXPECT_EQ(Text(1, 5), QStringLiteral("2"));
    EXPECT_EQ(Text(1, 6), QStringLiteral("Off"));
    EXPECT_EQ(Text(1, 7), QStringLiteral("On"));
    EXPECT_EQ(Text(0, 7), QStringLiteral("Off"));
    EXPECT_EQ(Text(1, 10), QStringLiteral("Buf"));
    // Motion cells grey without motion detection, pre-record without event
    // recording, audio without the audio module.
    EXPECT_EQ(m_grid->CellInkOf(0, 8).back, GreyedCellInk().back);
    EXPECT_EQ(m_grid->CellInkOf(1, 8).back, NormalCellInk().back);
    EXPECT_EQ(m_grid->CellInkOf(0, 10).back, GreyedCellInk().back);
    EXPECT_EQ(m_grid->CellInkOf(1, 10).back, NormalCellInk().back);
    EXPECT_EQ(m_grid->CellInkOf(0, 6).back, NormalCellInk().back);
    EXPECT_EQ(m_grid->ClickCell(0, 8), nullptr);
    EXPECT_EQ(m_grid->ClickCell(0, 10), nullptr);
    // No RefreshRows is needed; the audio cell greys as soon as the status word loses the module
    // flag.
    m_dvr->block->status.deviceStatus = 0;
    EXPECT_EQ(m_grid->CellInkOf(2, 6).back, GreyedCellInk().back);
    EXPECT_EQ(m_grid->ClickCell(2, 6), nullptr);

    m_grid->ToggleLabels(3);
    EXPECT_EQ(Text(1, 2), QStringLiteral("Motion"));
    EXPECT_EQ(Text(1, 5), QStringLiteral("2 ips"));
    EXPECT_EQ(Text(1, 10), QStringLiteral("Buffer"));
}

TEST_F(RecordGridTest, ModelsWithoutCamerasShowNoRows)
{
    Open(1);
    EXPECT_EQ(m_grid->ItemRows(), 0);
    EXPECT_EQ(m_grid->rowCount(), 1) << "the ALL row alone";
    // The ALL row alone opens no editor here, and SetUniform writes nothing into the cameras.
    EXPECT_EQ(m_grid->ClickCell(0, 4), nullptr);
    m_grid->SetUniform(true);
    EXPECT_EQ(Cam().record[0].quality, 4) << "nothing reset";
    EXPECT_EQ(m_grid->ClickCell(0, 4), nullptr);
}

TEST_F(RecordGridTest, CommitsWriteTheirFields)
{
    Open(4);
    auto* mode = dynamic_cast<CModeMaskCombo*>(m_grid->ClickCell(2, 1));
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->GetChoice(), 1);
    ::SendMessage(m_grid->GetSafeHwnd(), UM_CELL_COMMIT, 2, 0x00F0000F);
    EXPECT_EQ(Cam().recordMode[2], 2);
    EXPECT_EQ(Cam().scheduleHours[2], 0x00F0000Fu);

    // Motion recording on a camera with a partial area marks the area Partial.
    Cam().motion[2].setCells = 100;
    Choose(2, 2, 1);
    EXPECT_EQ(Cam().eventRecording[2], 1);
    EXPECT_EQ(Cam().record[2].motionDetection, 1);
    EXPECT_EQ(Cam().motion[2].areaMode, 1);
    Choose(2, 2, 2);
    EXPECT_EQ(Cam().record[2].motionDetection, 0);
    EXPECT_EQ(Cam().motion[2].areaMode, 0);

    Choose(2, 7, 0);
    EXPECT_EQ(Cam().networkTransfer & 0x4, 0);
    Choose(2, 7, 1);
    EXPECT_EQ(Cam().networkTransfer & 0x4, 0x4);
    Choose(2, 6, 1);
    EXPECT_EQ(Cam().record[2].audioInput, 1);
    Choose(2, 6, 255);
    EXPECT_EQ(Cam().record[2].audioInput, 255);

    // Choosing Part with all 18 rows set counts 396 cells.
    Choose(3, 2, 1);
    // Camera 3's area is full, so motion recording leaves its mode at 0.
    EXPECT_EQ(Cam().motion[3].areaMode, 0);
    Choose(3, 9, 1);
    EXPECT_EQ(Cam().motion[3].areaMode, 1);
    EXPECT_EQ(Cam().motion[3].setCells, 396);
    EXPECT_EQ(Text(3, 9), QStringLiteral("Part"));
    // Leaving the row with a full count makes it Full again.
    m_grid->ClickCell(1, 0);
    EXPECT_EQ(Cam().motion[3].areaMode, 0);
    EXPECT_EQ(Text(3, 9), QStringLiteral("Full"));
}

TEST_F(RecordGridTest, TheBudgetLimitsSpeedAndPreRecord)
{
    // Model 4 PAL: camera 0 CIF at 100, camera 1 QCIF at 100: camera 2 may
    // record 12 images per second at most.
    Open(4);
    Cam().record[0].recordSpeed = 100;
    Cam().record[1].recordSpeed = 100;
    // Camera 0 takes 100 × 300 = 30,000 and this QCIF camera takes 100 × 150 = 15,000 of the
    // 60,000 budget. That leaves 15,000 / 300 = 50 at CIF, and the list entry below it is 48.
    Cam().record[1].resolution = 1;
    // Speed 2 costs nothing, so cameras 3 to 15 leave the budget untouched.
    for (int n = 3; n < 16; ++n)
        Cam().record[n].recordSpeed = 2;
    auto* speed = dynamic_cast<CCellOwnerDrawCombo*>(m_grid->ClickCell(2, 5));
    ASSERT_EQ(speed, m_grid->SpeedEditor());
    // GetLimit is an index into the speed list: entry 12 holds 48, which is 12 images per second.
    EXPECT_EQ(speed->GetLimit(), 12);
    speed->ChooseItem(15);
    EXPECT_EQ(Cam().record[2].recordSpeed, 48) << "a speed above the limit chooses the limit";

    // The pre-record rate never exceeds the speed.
    Cam().eventRecording[2] = 2;
    Cam().preRecordRate[2] = 40;
    // Lowering the speed to 8 brings the stored pre-record rate of 40 down to 8 as well, and the
    // pre-record editor's limit index follows the new speed.
    Choose(2, 5, 8);
    EXPECT_EQ(Cam().preRecordRate[2], 8);
    auto* pre = dynamic_cast<CCellOwnerDrawCombo*>(m_grid->ClickCell(2, 10));
    ASSERT_NE(pre, nullptr);
    EXPECT_EQ(pre->GetLimit(), 5);
}

TEST_F(RecordGridTest, HigherResolutionLowersSpeedAndResetsTheArea)
{
    Open(8);
    // The page stands in as the area editor's window, so it records the area-changed message that
    // the resolution change sends.
    m_grid->SetAreaEditor(m_page.GetSafeHwnd());
    // Model 8 shares the budget within groups of four, so cameras 0 to 3 at 100 press on camera 1
    // once it goes to D1.
    for (int n = 0; n < 4; ++n)
        Cam().record[n].recordSpeed = 100;
    Cam().eventRecording[1] = 1;
    Cam().preRecordRate[1] = 40;
    Cam().motion[1].setCells = 10;
    Cam().motion[1].rowMasks[4] = 0;
    Choose(1, 3, 4);
    EXPECT_EQ(Cam().record[1].resolution, 4);
    EXPECT_LT(Cam().record[1].recordSpeed, 100);
    EXPECT_LE(Cam().preRecordRate[1], Cam().record[1].recordSpeed);
    EXPECT_EQ(Cam().motion[1].setCells, 396);
    EXPECT_EQ(Cam().motion[1].rowMasks[4], 0xFFFFFFFFu);
    // WaitUntil polls because the message may reach the page after Choose returns.
    EXPECT_TRUE(WaitUntil([&] { return !m_page.Of(UM_MOTION_AREA_CHANGED).empty(); }));
}

TEST_F(RecordGridTest, AllResetsEveryCameraAndCopiesButNotTheArea)
{
    Open(3, true, 1);  // second variant: 8 cameras
    ASSERT_EQ(m_grid->ItemRows(), 8);
    // Camera 9 lies past the 8 rows this variant shows.
    Cam().record[9].quality = 7;
    Cam().motion[5].rowMasks[0] = 0;
    Cam().motion[5].setCells = 308;
    // Only the shown cameras are rewritten. Every row mask is refilled, even rows 15 to 17, which
    // the NTSC count of 22 × 15 = 330 leaves out.
    m_grid->SetUniform(true);
    EXPECT_EQ(m_dvr->uniformFlags, UniformSettingsFlags::kRecordGrid);
    for (int n = 0; n < 8; ++n) {
        EXPECT_EQ(Cam().record[n].resolution, 0x12) << n;
        EXPECT_EQ(Cam().motion[n].setCells, 330) << n;
        EXPECT_EQ(Cam().motion[n].rowMasks[17], 0xFFFFFFFFu) << n;
        EXPECT_EQ(Cam().record[n].recordSpeed, 16) << n;
    }
    EXPECT_EQ(Cam().networkTransfer, 0xFF);
    EXPECT_EQ(Cam().record[9].quality, 7) << "cameras 8 to 15 are kept";

    // Edits on the ALL row reach every camera.
    Choose(8, 4, 0);
    for (int n = 0; n < 8; ++n)
        EXPECT_EQ(Cam().record[n].quality, 0) << n;
    Choose(8, 2, 1);
    Cam().motion[0].setCells = 5;
    EXPECT_EQ(m_grid->ClickCell(8, 9), nullptr) << "the area mode is never edited for all";
    Choose(8, 7, 0);
    EXPECT_EQ(Cam().networkTransfer, 0);
    // The speed offered is the equal share of camera 0's CIF: 960 / 8 = 120.
    auto* speed = dynamic_cast<CCellOwnerDrawCombo*>(m_grid->ClickCell(8, 5));
    ASSERT_NE(speed, nullptr);
    // The limit is a list index; in the NTSC list, entry 15 holds the 120 share.
    EXPECT_EQ(speed->GetLimit(), 15);
}

TEST(MotionAreaEditorTest, DragsChangeThePartialAreaOnly)
{
    // Camera 2 starts as PAL CIF with motion detection on and every cell set.
    GridDvr dvr(3);
    DvrCameraConfig& cam = dvr.Camera();
    cam.record[2].resolution = 0x02;
    cam.record[2].motionDetection = 1;
    cam.motion[2].setCells = 396;
    std::memset(cam.motion[2].rowMasks, 0xFF, sizeof(cam.motion[2].rowMasks));
    GridRecorder page;
    CMotionAreaEditor* editor = ShowAreaEditor(dvr, page, 2);
    EXPECT_EQ(editor->Area(), QRect(0, 0, 352, 288));

    // Full: drags are ignored.
    QTest::mousePress(editor, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(editor->IsDragging());
    QTest::mouseRelease(editor, Qt::LeftButton, {}, QPoint(10, 10));

    // Partial: a left drag from cell (0, 0) to cell (2, 1) removes six cells.
    cam.motion[2].areaMode = 1;
    // Editor coordinates are the picture's coordinates shifted by 2, so (7, 7) is picture point
    // (5, 5) in cell (0, 0); a left press starts a removing drag.
    QTest::mousePress(editor, Qt::LeftButton, {}, QPoint(2 + 5, 2 + 5));
    ASSERT_TRUE(editor->IsDragging());
    EXPECT_FALSE(editor->IsAdding());
    EXPECT_EQ(editor->DragRect(), QRect(0, 0, 16, 16));
    // Picture point (40, 20) is in column 2, row 1, so the drag grows to 3 × 2 cells, or 48 × 32
    // pixels.
    QTest::mouseMove(editor, QPoint(2 + 40, 2 + 20));
    EXPECT_EQ(editor->DragRect(), QRect(0, 0, 48, 32));
    QTest::mouseRelease(editor, Qt::LeftButton, {}, QPoint(2 + 40, 2 + 20));
    EXPECT_FALSE(editor->IsDragging());
    // The release applies the rectangle, 396 - 6 = 390, and asks the page once to restore focus.
    EXPECT_EQ(cam.motion[2].setCells, 390);
    EXPECT_EQ(cam.motion[2].rowMasks[0] & 0x7, 0u);
    EXPECT_EQ(cam.motion[2].rowMasks[1] & 0x7, 0u);
    EXPECT_EQ(page.Of(UM_RESTORE_FOCUS).size(), 1u);

    // A right drag over them adds them back; over set cells it changes nothing.
    QTest::mousePress(editor, Qt::RightButton, {}, QPoint(2 + 5, 2 + 5));
    EXPECT_TRUE(editor->IsAdding());
    QTest::mouseRelease(editor, Qt::RightButton, {}, QPoint(2 + 5, 2 + 5));
    EXPECT_EQ(cam.motion[2].setCells, 391);
    // Widget point (102, 102) is picture point (100, 100), cell (6, 6), which is still set, so
    // adding changes nothing.
    QTest::mousePress(editor, Qt::RightButton, {}, QPoint(2 + 100, 2 + 100));
    QTest::mouseRelease(editor, Qt::RightButton, {}, QPoint(2 + 100, 2 + 100));
    EXPECT_EQ(cam.motion[2].setCells, 391);

    // Without the setup right nothing changes.
    dvr.info.rights = 0;
    QTest::mousePress(editor, Qt::LeftButton, {}, QPoint(2 + 100, 2 + 100));
    EXPECT_FALSE(editor->IsDragging());
    QTest::mouseRelease(editor, Qt::LeftButton, {}, QPoint(2 + 100, 2 + 100));
    EXPECT_EQ(cam.motion[2].setCells, 391);

    // No picture without a session: the background and the outline.
    EXPECT_EQ(editor->DrawFrame(), FALSE);
    EXPECT_TRUE(editor->Frame().isNull());
}

}  // namespace
