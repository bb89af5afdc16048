// The motion area on the picture: where it lies per resolution, how drags
// snap and change cells and counts, and how the picture shows it.
#include "remotesetup/MotionArea.h"

#include "dvrlib/DvrCameraConfig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Every row-mask bit is set and setCells holds the full count: 396 for PAL (22 × 18 cells of 16
// pixels) and 330 for NTSC (22 × 15).
MotionAreaRecord FullArea(bool ntsc)
{
    MotionAreaRecord record{};
    std::memset(record.rowMasks, 0xFF, sizeof(record.rowMasks));
    record.setCells = WORD(FullMotionCellCount(ntsc));
    record.areaMode = 1;
    return record;
}

TEST(MotionAreaTest, TheAreaDependsOnResolutionAndStandard)
{
    const struct {
        BYTE resolution;
        QRect area;
    } cases[] = {
        {0x02, QRect(0, 0, 352, 288)},    // CIF PAL
        {0x12, QRect(0, 24, 352, 240)},   // CIF NTSC
        {0x0A, QRect(16, 24, 320, 240)},  // QVGA
        {0x1A, QRect(16, 24, 320, 240)},  // QVGA NTSC
        {0x04, QRect(0, 0, 352, 288)},    // D1 PAL
    };
    for (const auto& c : cases)
        EXPECT_EQ(MotionArea::AreaRect(c.resolution), c.area) << int(c.resolution);
    const QRect qvga = MotionArea::AreaRect(0x0A);
    // Both divisions fix kCell at 16: 320 / 20 = 240 / 15 = 16.
    EXPECT_EQ(qvga.width() / MotionArea::kCell, 20);
    EXPECT_EQ(qvga.height() / MotionArea::kCell, 15);
}

TEST(MotionAreaTest, DragsSnapToTheCellGridAndStayInTheArea)
{
    const QRect area = MotionArea::AreaRect(0x0A);  // (16, 24) 320 x 240
    // Cells count from the area's origin: (40 - 16) / 16 = 1 and (50 - 24) / 16 = 1, so the point
    // lies in the cell at (32, 40).
    EXPECT_EQ(MotionArea::CellAt(QPoint(40, 50), area), QRect(32, 40, 16, 16));
    // The corners may come in either order; cells (1, 1) and (0, 0) join into a 2 × 2 block at the
    // area's corner.
    EXPECT_EQ(MotionArea::SnapRect(QPoint(40, 50), QPoint(20, 30), area), QRect(16, 24, 32, 32));
    // Far outside: up to the area's last column and row.
    const QPoint clamped = MotionArea::ClampToArea(QPoint(900, -50), area);
    // x stops at 16 + 320 = 336, one past the area's right edge, and y stops at the area's top.
    EXPECT_EQ(clamped, QPoint(336, 24));
    // Snapping from such a point still ends on the last cell, at x 335 and y 24 + 240 - 1 = 263.
    EXPECT_EQ(MotionArea::SnapRect(QPoint(100, 100), MotionArea::ClampToArea(QPoint(900, 900), area), area).bottomRight(),
              QRect(QPoint(96, 88), QPoint(335, 263)).bottomRight());
}

TEST(MotionAreaTest, AddingAndRemovingCellsKeepsTheCount)
{
    const QRect area = MotionArea::AreaRect(0x02);
    MotionAreaRecord record = FullArea(false);
    // Adding cells that are in the area already changes nothing.
    EXPECT_EQ(MotionArea::ApplyRect(record, QRect(0, 0, 64, 32), area, true), 0);
    EXPECT_EQ(record.setCells, 396);
    // Removing them lowers the count by their number.
    EXPECT_EQ(MotionArea::ApplyRect(record, QRect(0, 0, 64, 32), area, false), 8);
    // The 64 × 32 rectangle covers columns 0 to 3 of rows 0 and 1, which is 8 cells, so 396 - 8 =
    // 388.
    EXPECT_EQ(record.setCells, 388);
    EXPECT_EQ(record.rowMasks[0] & 0xF, 0u);
    // Column n is bit n of its row's mask: bits 0 to 3 are cleared and column 4 (0x10) is kept.
    EXPECT_EQ(record.rowMasks[1] & 0x1F, 0x10u);
    EXPECT_EQ(MotionArea::CountCells(record, false), 388);
    // Half of them back.
    EXPECT_EQ(MotionArea::ApplyRect(record, QRect(32, 0, 32, 32), area, true), 4);
    EXPECT_EQ(record.setCells, 392);
}

TEST(MotionAreaTest, NtscRowsBelowTheAreaAreNeitherShownNorChanged)
{
    const QRect area = MotionArea::AreaRect(0x12);
    MotionAreaRecord record = FullArea(true);
    // The whole area removed: rows 0 to 14, all 22 columns.
    const QRect all = MotionArea::SnapRect(area.topLeft(), MotionArea::ClampToArea(QPoint(999, 999), area), area);
    // At 240 pixels high, the NTSC area spans only rows 0 to 14: 22 × 15 = 330.
    EXPECT_EQ(MotionArea::ApplyRect(record, all, area, false), 330);
    EXPECT_EQ(record.setCells, 0);
    for (int row = 15; row < 18; ++row)
        EXPECT_EQ(record.rowMasks[row], 0xFFFFFFFFu) << row;
    EXPECT_EQ(MotionArea::CountCells(record, true), 0);
    // Counting all 18 rows finds the three untouched ones, 3 × 22 = 66, so bits above column 21
    // are not counted.
    EXPECT_EQ(MotionArea::CountCells(record, false), 66);
}

TEST(MotionAreaTest, CellsOutsideTheAreaAreTintedAndTheGridInverted)
{
    EXPECT_EQ(MotionArea::Tint(0x00FF8040), 0x007F4040u) << "red and green halved, blue kept";
    const QRect area = MotionArea::AreaRect(0x12);
    MotionAreaRecord record = FullArea(true);
    record.rowMasks[2] &= ~(1u << 3);  // cell (column 3, row 2) outside
    std::vector<DWORD> pixels(std::size_t(MotionArea::kPictureWidth) * MotionArea::kPictureHeight, 0x00C0C0C0);
    MotionArea::DrawArea(pixels.data(), record, area);
    const auto at = [&](int x, int y) { return pixels[std::size_t(y) * MotionArea::kPictureWidth + x]; };
    // The sample lies 5 pixels inside cell (3, 2), clear of its grid lines.
    EXPECT_EQ(at(5 + 3 * 16, 24 + 5 + 2 * 16), MotionArea::Tint(0x00C0C0C0));
    EXPECT_EQ(at(5 + 4 * 16, 24 + 5 + 2 * 16), 0x00C0C0C0u);
    // x = 16 is a column boundary; inverting the grey turns each 0xC0 channel into 0x3F.
    EXPECT_EQ(at(16, 30), 0x003F3F3Fu) << "a grid line";
    EXPECT_EQ(at(5, 24 + 16), 0x003F3F3Fu);
    EXPECT_EQ(at(5, 10), 0x00C0C0C0u) << "above the NTSC area nothing is drawn";
    EXPECT_EQ(at(5, 24 + 240 + 5), 0x00C0C0C0u) << "nor below it";
    // Both side edges at y = 40 take the colour; a pixel inside the outline does not.
    MotionArea::DrawFrame(pixels.data(), QRect(0, 24, 32, 32), 0x00FFFF00);
    EXPECT_EQ(at(0, 40), 0x00FFFF00u);
    EXPECT_EQ(at(31, 40), 0x00FFFF00u);
    EXPECT_EQ(at(10, 41), 0x00C0C0C0u);
}

}  // namespace
