// Where the timeline draws its grid and bars, and which file a click picks.
#include "PlaybackTestEntries.h"

#include "playback/TimelineGeometry.h"

#include <gtest/gtest.h>

TEST(TimelineGeometry, TheGridFollowsTheClientAreaAndNeverDividesByZero)
{
    const TimelineGeometry g = TimelineGeometry::Make(700, 400, 24);
    EXPECT_EQ(g.rowHeight, (400 - 60) / 16 + 1);
    EXPECT_EQ(g.columnWidth, (700 - 60) / 24 + 1);
    const int h = (700 - (g.columnWidth + 1) * 24) / 2;
    EXPECT_EQ(g.margin, (8 % h) - 1);
    EXPECT_EQ(g.left, g.margin + 30);
    EXPECT_EQ(g.right, g.left + 24 * g.columnWidth);
    EXPECT_EQ(g.bottom, 37 + 16 * g.rowHeight);

    // Widths and heights too small for the formulas, and no columns.
    for (int width : {0, 10, 59, 60}) {
        for (int columns : {0, 24, 31}) {
            const TimelineGeometry tiny = TimelineGeometry::Make(width, 20, columns);
            EXPECT_GE(tiny.columnWidth, 1);
            EXPECT_GE(tiny.rowHeight, 1);
            EXPECT_GE(tiny.columns, 1);
        }
    }
    // A width where the centring rest is 0: a small margin all the same.
    int width = 60;
    while ((width - ((width - 60) / 31 + 2) * 31) / 2 != 0)
        ++width;
    EXPECT_EQ(TimelineGeometry::Make(width, 400, 31).margin, 7);
}

TEST(TimelineGeometry, BarsCountTheirRealLength)
{
    const struct {
        QDateTime start, end;
        bool date;
        int x0, width;
    } cases[] = {
        {At(2024, 2, 3, 10, 30), At(2024, 2, 3, 10, 59, 59), false, 28 * 10 + 14, 28 * 29 / 60},
        {At(2024, 2, 3, 10, 30), At(2024, 2, 3, 11, 30), false, 294, 28},         // across the hour
        {At(2024, 2, 3, 0, 0), At(2024, 2, 3, 23, 59, 59), false, 0, 28 * 1439 / 60},
        {At(2024, 2, 3, 10, 40), At(2024, 2, 3, 10, 20), false, 28 * 10 + 18, 1},  // ends before it starts
        {At(2024, 2, 3, 12, 0), At(2024, 2, 3, 12, 0, 30), false, 336, 1},         // under a minute
        {At(2024, 2, 3, 12, 0), At(2024, 2, 4, 12, 0), true, 28 * 12 / 24 + 28 * 2, 28},  // a whole day
        {At(2024, 2, 3, 6, 0), At(2024, 2, 3, 6, 59, 59), true, 28 * 6 / 24 + 56, 1},
    };
    for (const auto& c : cases) {
        const TimelineBar bar = BarOf(MakeTestEntry("F", c.start, c.end), c.date, 28);
        EXPECT_EQ(bar.x0, c.x0) << c.start.toString().toStdString();
        EXPECT_EQ(bar.width, c.width) << c.start.toString().toStdString();
    }
}

TEST(TimelineGeometry, AClickPicksTheFileUnderThePointer)
{
    std::vector<FileEntry> period;
    AddHours(period, 2024, 2, 3, {4, 5, 6});
    period.push_back(MakeTestEntry("LATE", At(2024, 2, 3, 20, 10), At(2024, 2, 3, 20, 40)));
    const TimelineGeometry g = TimelineGeometry::Make(700, 400, 24);
    const int F = g.columnWidth;
    ASSERT_NE(F, 60) << "columns narrower than an hour of minutes";
    const struct {
        int x;
        int picked;
    } cases[] = {
        {g.left + 4 * F + 1, 0},        // the start of the 04:00 file
        {g.left + 5 * F + F / 2, 1},    // the middle of the 05:00 file
        {g.left + 6 * F + F - 1, 2},    // the end of the 06:00 file
        {g.left + 20 * F + F / 2, 3},   // inside the short evening file
        {g.left + 12 * F, 2},           // between files: the nearest start
        {g.left + 23 * F, 3},
        {g.left - 1, -1},               // left of the grid
    };
    for (const auto& c : cases)
        EXPECT_EQ(PickEntryAt(period, false, g, c.x), c.picked) << "x " << c.x;
    EXPECT_EQ(PickEntryAt({}, false, g, g.left + 10), 0);

    // Date Search: the day columns of a month, a bar where its hour lies in the day.
    const TimelineGeometry month = TimelineGeometry::Make(700, 400, 29);
    for (int i : {1, 3}) {
        const TimelineBar bar = BarOf(period[std::size_t(i)], true, month.columnWidth);
        EXPECT_EQ(PickEntryAt(period, true, month, month.left + bar.x0 + 1), i);
    }
}
