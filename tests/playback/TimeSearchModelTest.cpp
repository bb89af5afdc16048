// The Time/Date Search tab's periods, selection and moves between periods.
#include "PlaybackTestEntries.h"

#include "playback/TimeSearchModel.h"

#include "controls/VirtualKeys.h"

#include <gtest/gtest.h>

namespace {

// Files lie on Jan 30, Feb 3 and Feb 5. The reference time, noon on June 1, falls after all of
// them, so no file counts as being recorded.
class TimeSearchModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AddHours(entries, 2024, 1, 30, {10, 11});
        AddHours(entries, 2024, 2, 3, {4, 5, 6});
        AddHours(entries, 2024, 2, 5, {20});
    }
    QString SelectedName(const TimeSearchModel& model) const
    {
        // A model with no selection yields an empty name rather than a null dereference.
        return model.Selected() ? QString::fromLatin1(model.Selected()->name) : QString();
    }
    std::vector<FileEntry> entries;
    const QDateTime now = At(2024, 6, 1, 12);
};

}  // namespace

// Months are zero-based here, so month 1 is February. A century year is leap only when divisible
// by 400, so 1900 is not a leap year and 2000 is.
TEST(TimeSearchCalendar, LeapYearsAndMonthLengths)
{
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_TRUE(IsLeapYear(2008));
    EXPECT_FALSE(IsLeapYear(2007));
    EXPECT_EQ(DaysInMonth(2008, 1), 29);
    EXPECT_EQ(DaysInMonth(2007, 1), 28);
    EXPECT_EQ(DaysInMonth(2007, 0), 31);
    EXPECT_EQ(DaysInMonth(2007, 3), 30);
    EXPECT_EQ(DaysInMonth(2007, 11), 31);
}

TEST_F(TimeSearchModelTest, AnEmptyPeriodFallsBackToTheDayOrMonthOfTheLastFile)
{
    // Without SetDayTime the period starts at the reference date. June 1 has no files, so the
    // model falls back to Feb 5, the day of the last file.
    TimeSearchModel model(&entries, now);
    model.SwitchMode(TimeSearchModel::kTimeSearch);
    EXPECT_EQ(model.DayTime().date(), QDate(2024, 2, 5));
    ASSERT_EQ(model.Period().size(), 1u);
    EXPECT_EQ(SelectedName(model), "F020520") << "nothing was selected: the last file";
    // Time Search has one column per hour, and Date Search has one per day of the shown month.
    EXPECT_EQ(model.Columns(), 24);

    // Date Search keeps the selected file and shows its month.
    model.SwitchMode(TimeSearchModel::kDateSearch);
    EXPECT_EQ(model.Period().size(), 4u);
    EXPECT_EQ(SelectedName(model), "F020520");
    EXPECT_EQ(model.Columns(), 29) << "February 2024";

    // No files at all: an empty period of today.
    std::vector<FileEntry> none;
    // With no files there is no day to fall back to, so the period stays empty on the reference
    // date.
    TimeSearchModel empty(&none, now);
    empty.SwitchMode(TimeSearchModel::kTimeSearch);
    EXPECT_TRUE(empty.Period().empty());
    EXPECT_FALSE(empty.HasSelection());
    // An index of -1 on an empty period must leave the selection empty and the day unchanged.
    empty.SelectTimelineEntry(-1, now);
    EXPECT_FALSE(empty.HasSelection());
    EXPECT_EQ(empty.DayTime(), now);
}

TEST_F(TimeSearchModelTest, StepsAndKeysCrossIntoNeighbouringPeriods)
{
    TimeSearchModel model(&entries, now);
    // Setting the day before the mode switch makes the first period Feb 3, whose three files
    // exist, and the last of them is selected.
    model.SetDayTime(At(2024, 2, 3, 0));
    model.SwitchMode(TimeSearchModel::kTimeSearch);
    ASSERT_EQ(model.Period().size(), 3u);
    EXPECT_EQ(SelectedName(model), "F020306");

    const struct {
        int key;
        const char* name;
        int periodSize;
    } steps[] = {
        {VK_HOME, "F020304", 3},  {VK_RIGHT, "F020305", 3}, {VK_END, "F020306", 3},
        {VK_RIGHT, "F020520", 1},  // past the last: the next day with files
        {VK_LEFT, "F020306", 3},   // before the first: the previous day's last
        {VK_PRIOR, "F013011", 2},  // Page Up: the previous period
        {VK_HOME, "F013010", 2},   {VK_LEFT, "F013010", 2},  // the first file of all stays
        {VK_NEXT, "F020304", 3},   {'A', "F020304", 3},      // another key keeps it
    };
    for (const auto& step : steps) {
        // KeyIndex turns a key into a target index, which may fall outside the period.
        // SelectTimelineEntry then crosses into the neighbouring period with files, or stays at
        // the first or last file of all.
        model.SelectTimelineEntry(model.KeyIndex(step.key), now);
        EXPECT_EQ(SelectedName(model), step.name) << "key " << step.key;
        EXPECT_EQ(int(model.Period().size()), step.periodSize) << "key " << step.key;
    }
    // End goes to F020306, and the first Page Down reaches Feb 5. The second Page Down finds no
    // later period.
    model.SelectTimelineEntry(model.KeyIndex(VK_END), now);
    model.SelectTimelineEntry(model.KeyIndex(VK_NEXT), now);
    model.SelectTimelineEntry(model.KeyIndex(VK_NEXT), now);
    EXPECT_EQ(SelectedName(model), "F020520") << "the last file of all stays";

    // Date Search: the months before and after.
    model.SwitchMode(TimeSearchModel::kDateSearch);
    // In Date Search, Page Up moves to January and selects that month's last file. The month has
    // 31 columns.
    model.SelectTimelineEntry(model.KeyIndex(VK_PRIOR), now);
    EXPECT_EQ(SelectedName(model), "F013011");
    EXPECT_EQ(model.MonthTime(), At(2024, 1, 1, 0));
    EXPECT_EQ(model.Columns(), 31);
    // Moving forward a month selects the first file of the new month, not the last.
    model.SelectTimelineEntry(model.KeyIndex(VK_NEXT), now);
    EXPECT_EQ(SelectedName(model), "F020304");
    EXPECT_EQ(model.MonthTime(), At(2024, 2, 1, 0));
}

TEST_F(TimeSearchModelTest, PickersJumpToTheFirstFileOfTheirDayOrHour)
{
    TimeSearchModel model(&entries, now);
    model.SwitchMode(TimeSearchModel::kTimeSearch);
    // A picker time of 5:40 selects the first file that starts in hour 5 of that day.
    model.OnPickerChanged(QDate(2024, 2, 3), QTime(5, 40));
    EXPECT_EQ(SelectedName(model), "F020305");
    model.OnPickerChanged(QDate(2024, 2, 3), QTime(9, 0));
    EXPECT_EQ(SelectedName(model), "F020305") << "no file that hour: the selection stays";

    model.SwitchMode(TimeSearchModel::kDateSearch);
    // In Date Search only the picker's date matters, so an empty time selects the first file of
    // Feb 5.
    model.OnPickerChanged(QDate(2024, 2, 5), QTime());
    EXPECT_EQ(SelectedName(model), "F020520");
}
