// The grid of the monitor screens and full screen, and the event window's
// turns driven by a clock of the test's own.
#include "live/EventSlotScheduler.h"
#include "live/MonitorGrid.h"

#include <gtest/gtest.h>

namespace {

CAppDvrSession* FakeSession(int n)
{
    // Only compared, never used.
    return reinterpret_cast<CAppDvrSession*>(std::uintptr_t(0x1000 * n));
}

TEST(MonitorGridTest, CountsGiveTheGridSize)
{
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 2}, {4, 2}, {5, 3}, {9, 3}, {10, 4}, {16, 4}, {17, 5}, {25, 5}, {40, 5}};
    for (const auto& [count, size] : cases)
        EXPECT_EQ(MonitorGrid::SizeForCount(count), size) << count;
}

TEST(MonitorGridTest, NineCellsOnAFullHdMonitor)
{
    const MonitorGrid grid = MonitorGrid::Compute(QSize(1920, 1080), 3);
    EXPECT_EQ(grid.cellWidth, 636);
    EXPECT_EQ(grid.cellHeight, 356);
    // Margins 2 and 2; panes 4 pixels larger than their picture.
    EXPECT_EQ(grid.cells[0].topLeft(), QPoint(2, 2));
    EXPECT_EQ(grid.cells[4].topLeft(), QPoint(640, 360));
    EXPECT_EQ(grid.cells[4].bottomRight(), QPoint(1280, 720));
    EXPECT_EQ(grid.cells[8].bottomRight(), QPoint(1918, 1078));
    EXPECT_TRUE(grid.cells[9].isNull());
}

TEST(MonitorGridTest, CellSizesAreEvenAndNoGridHasNoCells)
{
    const MonitorGrid one = MonitorGrid::Compute(QSize(1024, 768), 1);
    EXPECT_EQ(one.cellWidth, 1020);
    EXPECT_EQ(one.cellHeight, 764);
    EXPECT_EQ(one.cells[0], QRect(QPoint(0, 0), QPoint(1024, 768)));
    const MonitorGrid five = MonitorGrid::Compute(QSize(1281, 721), 5);
    EXPECT_EQ(five.cellWidth % 2, 0);
    EXPECT_EQ(five.cellHeight % 2, 0);
    EXPECT_LE(five.cells[24].right(), 1281);
    const MonitorGrid none = MonitorGrid::Compute(QSize(1920, 1080), 0);
    EXPECT_EQ(none.cellWidth, 0);
    EXPECT_TRUE(none.cells[0].isNull());
}

class EventSlotSchedulerTest : public ::testing::Test {
protected:
    // A live event in slot i, as the window takes it.
    void Take(int session, DWORD mask, int seconds)
    {
        int slot = turns.FindLive(FakeSession(session), mask);
        if (slot < 0)
            slot = turns.ChooseSlot();
        EventSlot& s = turns.Slot(slot);
        s.session = FakeSession(session);
        s.mask = mask;
        s.seconds = seconds;
        turns.SetCurrent(slot);
        turns.ResetTickCount();
    }
    // Seconds of the clock; the turns shown, one entry per second.
    std::vector<int> Run(int seconds)
    {
        std::vector<int> shown;
        for (int t = 0; t < seconds; ++t) {
            const EventSlotScheduler::Tick tick = turns.OnSecond();
            if (tick.action == EventSlotScheduler::Tick::kShow)
                turns.SetCurrent(tick.slot);
            closes += tick.action == EventSlotScheduler::Tick::kClose;
            releases += tick.releasePanes;
            shown.push_back(tick.action == EventSlotScheduler::Tick::kClose ? -1 : turns.Current());
        }
        return shown;
    }

    EventSlotScheduler turns;
    int closes = 0;
    int releases = 0;
};

TEST_F(EventSlotSchedulerTest, ThreeEventsTakeTurnsOfSixSecondsAndEachEndsAfterItsOwnTime)
{
    Take(1, 0x1, 8);
    Take(2, 0x2, 20);
    Take(3, 0x4, 20);
    ASSERT_EQ(turns.Current(), 2);
    // The newest shows first; after 6 seconds the next one round (slot 0).
    std::vector<int> shown = Run(18);
    EXPECT_EQ(shown, (std::vector<int>{2, 2, 2, 2, 2, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2}));
    // Only the shown event counted down.
    EXPECT_EQ(turns.Slot(0).seconds, 2);
    EXPECT_EQ(turns.Slot(1).seconds, 14);
    EXPECT_EQ(turns.Slot(2).seconds, 14);
    // Slot 0's 2 seconds left: two seconds at its next turn, and at the
    // second below 0 it is cleared and its panes go.
    shown = Run(12 + 3);
    EXPECT_EQ(shown, (std::vector<int>{2, 2, 2, 2, 2, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2}));
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(turns.Slot(0).session, nullptr);
    EXPECT_EQ(closes, 0);
}

TEST_F(EventSlotSchedulerTest, TheSameCamerasAgainRestartTheirSlot)
{
    Take(1, 0x8, 10);
    Take(2, 0x8, 10);
    Run(3);
    ASSERT_EQ(turns.Slot(1).seconds, 7);
    Take(2, 0x8, 10);
    EXPECT_EQ(turns.Current(), 1);
    EXPECT_EQ(turns.Slot(1).seconds, 10);
    EXPECT_EQ(turns.Slot(2).session, nullptr);
    // Other cameras of the same DVR are another event.
    Take(2, 0x10, 10);
    EXPECT_EQ(turns.Current(), 2);
}

TEST_F(EventSlotSchedulerTest, TheSeventeenthEventReplacesTheOneWithTheFewestSecondsLeft)
{
    for (int i = 0; i < EventSlotScheduler::kSlots; ++i)
        Take(i + 1, 0x1, i == 9 || i == 12 ? 3 : 30);
    Take(99, 0x1, 30);
    EXPECT_EQ(turns.Current(), 9);
    EXPECT_EQ(turns.Slot(9).session, FakeSession(99));
    EXPECT_EQ(turns.Slot(12).session, FakeSession(13));
}

TEST_F(EventSlotSchedulerTest, AnEmptyTableAsksToClose)
{
    EXPECT_EQ(Run(1), std::vector<int>{-1});
    Take(1, 0x1, 1);
    // One second to 0, the next below 0: cleared, nothing left, close.
    EXPECT_EQ(Run(2), (std::vector<int>{0, -1}));
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(closes, 2);
}

}  // namespace
