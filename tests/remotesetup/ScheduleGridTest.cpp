// The week schedule grid with the real mouse and keys: heading, corner and
// band selection, digits, and what reaches the page.
#include "remotesetup/CScheduleGrid.h"

#include "platform/CMessageTarget.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// The grid's parent: keeps what the grid reports.
class SchedulePage : public QWidget, public CMessageTarget {
public:
    std::vector<std::array<BYTE, CScheduleGrid::kValues>> reports;

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM) override
    {
        if (msg == UM_SETTING_CHANGED) {
            std::array<BYTE, CScheduleGrid::kValues> copy;
            std::memcpy(copy.data(), reinterpret_cast<const BYTE*>(wParam), copy.size());
            reports.push_back(copy);
        }
        return 0;
    }
};

class ScheduleGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        page.resize(700, 600);
        grid = new CScheduleGrid(&page);
        grid->SetDayHeadings([](int day) { return QStringLiteral("D%1").arg(day); });
        grid->Create(QRect(QPoint(37, 50), QPoint(676, 549)), page.font());
        page.show();
        std::array<BYTE, CScheduleGrid::kValues> values{};
        for (int i = 0; i < CScheduleGrid::kValues; ++i)
            values[size_t(i)] = BYTE(i % 3);
        grid->LoadValues(values.data());
    }
    void Click(int column, int row) { QTest::mouseClick(grid, Qt::LeftButton, {}, grid->CellCentre(column, row)); }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(grid, key, mods); }

    SchedulePage page;
    CScheduleGrid* grid = nullptr;
};

TEST_F(ScheduleGridTest, CellsAreWholeAndPlaced)
{
    EXPECT_EQ(grid->geometry(), QRect(37, 50, 640, 500));
    EXPECT_EQ(grid->CellWidth(), 80);
    EXPECT_EQ(grid->CellHeight(), 20);
}

TEST_F(ScheduleGridTest, DayHeadingSelectsTheDayAndADigitSetsIt)
{
    Click(1, 0);  // Sunday
    EXPECT_EQ(grid->CellState(1, 0), CScheduleGrid::kPressedHeading);
    EXPECT_EQ(grid->SelectedDayCells(), 24);
    Key(Qt::Key_3);
    for (int hour = 0; hour < 24; ++hour)
        EXPECT_EQ(grid->Value(0, hour), 3) << hour;
    EXPECT_EQ(grid->Value(1, 0), BYTE(24 % 3));  // Monday untouched
    ASSERT_EQ(page.reports.size(), 1u);
    EXPECT_EQ(page.reports[0][23], 3);
    EXPECT_EQ(page.reports[0][24], BYTE(24 % 3));
    // The pressed heading again only clears the selection.
    Click(1, 0);
    EXPECT_EQ(grid->SelectedDayCells(), 0);
    EXPECT_EQ(grid->CellState(1, 0), 0);
    Key(Qt::Key_7);
    EXPECT_EQ(grid->Value(0, 5), 3);
    // Digits with nothing selected still report the (unchanged) values.
    ASSERT_EQ(page.reports.size(), 2u);
    EXPECT_EQ(page.reports[1], page.reports[0]);
}

TEST_F(ScheduleGridTest, CornerAndSpaceClearTheWeek)
{
    Click(0, 0);
    EXPECT_EQ(grid->SelectedDayCells(), 7 * 24);
    Key(Qt::Key_Space);
    for (int i = 0; i < CScheduleGrid::kValues; ++i)
        ASSERT_EQ(grid->Values()[i], 0) << i;
}

TEST_F(ScheduleGridTest, HourHeadingSelectsThatHourOfEveryDay)
{
    Click(0, 13);  // hour 12
    EXPECT_EQ(grid->SelectedDayCells(), 7);
    Key(Qt::Key_9, Qt::KeypadModifier);
    for (int day = 0; day < 7; ++day) {
        EXPECT_EQ(grid->Value(day, 12), 9);
        EXPECT_NE(grid->Value(day, 11), 9);
    }
}

TEST_F(ScheduleGridTest, DragSelectsABandAndEscapeClears)
{
    // Monday 08 to Friday 17: columns 2-6, rows 9-18.
    QTest::mousePress(grid, Qt::LeftButton, {}, grid->CellCentre(2, 9));
    QTest::mouseMove(grid, grid->CellCentre(4, 12));
    QTest::mouseMove(grid, grid->CellCentre(6, 18));
    QTest::mouseRelease(grid, Qt::LeftButton, {}, grid->CellCentre(6, 18));
    EXPECT_EQ(grid->SelectedDayCells(), 50);
    Key(Qt::Key_5);
    int fives = 0;
    for (int day = 0; day < 7; ++day)
        for (int hour = 0; hour < 24; ++hour)
            if (grid->Value(day, hour) == 5) {
                ++fives;
                EXPECT_TRUE(day >= 1 && day <= 5 && hour >= 8 && hour <= 17) << day << " " << hour;
            }
    EXPECT_EQ(fives, 50);
    Key(Qt::Key_Escape);
    EXPECT_EQ(grid->SelectedDayCells(), 0);
    // A click on a selected cell deselects it; on another selects just it.
    Click(3, 3);
    EXPECT_EQ(grid->SelectedDayCells(), 1);
    Click(3, 3);
    EXPECT_EQ(grid->SelectedDayCells(), 0);
    // A letter changes nothing and reports nothing.
    const size_t reports = page.reports.size();
    Click(3, 3);
    Key(Qt::Key_A);
    EXPECT_EQ(page.reports.size(), reports);
    // The right button clears.
    QTest::mouseClick(grid, Qt::RightButton, {}, grid->CellCentre(3, 3));
    EXPECT_EQ(grid->SelectedDayCells(), 0);
}

TEST_F(ScheduleGridTest, ValueColoursAndDrawing)
{
    EXPECT_EQ(CScheduleGrid::ValueColor(1), QColor(255, 191, 191));
    EXPECT_EQ(CScheduleGrid::ValueColor(9), QColor(231, 191, 255));
    EXPECT_FALSE(CScheduleGrid::ValueColor(0).isValid());
    EXPECT_TRUE(CScheduleGrid::ValueColor(12).isValid());
    // Value 1 at Sunday 01 is drawn in its colour; a selected cell in the
    // selection colour; the disabled grid draws no value colours.
    const QImage shot = grid->grab().toImage();
    EXPECT_EQ(shot.pixelColor(grid->CellCentre(1, 2) + QPoint(-30, -5)), QColor(255, 191, 191));
    Click(1, 2);
    EXPECT_EQ(grid->grab().toImage().pixelColor(grid->CellCentre(1, 2) + QPoint(-30, -5)), QColor(157, 185, 235));
    grid->setEnabled(false);
    EXPECT_NE(grid->grab().toImage().pixelColor(grid->CellCentre(1, 5) + QPoint(-30, -5)), QColor(255, 191, 191));
}

}  // namespace
