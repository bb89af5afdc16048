// The recording days of the Remote File tree and where its selection lands.
#include "PlaybackTestEntries.h"

#include "playback/RemoteFileDays.h"

#include <gtest/gtest.h>

using namespace remote_file_days;

TEST(RemoteFileDays, ARunOfOneDayIsOneNodeAndTheSameDayLaterIsAnother)
{
    std::vector<FileEntry> entries;
    AddHours(entries, 2024, 5, 1, {22, 23});
    AddHours(entries, 2024, 5, 2, {0, 1});
    AddHours(entries, 2024, 5, 1, {5});  // the first day again, out of order
    EXPECT_EQ(DayNodeEntries(entries), (std::vector<int>{0, 2, 4}));
    // Each node of a day lists every file of that day.
    EXPECT_EQ(DayChildren(entries, 0), (std::vector<int>{0, 1, 4}));
    EXPECT_EQ(DayChildren(entries, 4), (std::vector<int>{0, 1, 4}));
    EXPECT_EQ(DayChildren(entries, 2), (std::vector<int>{2, 3}));
    EXPECT_TRUE(DayChildren(entries, 9).empty());
    EXPECT_TRUE(DayNodeEntries({}).empty());
}

TEST(RemoteFileDays, TheFileBeingRecordedNowStaysUnselected)
{
    std::vector<FileEntry> entries;
    AddHours(entries, 2024, 5, 2, {8, 9, 10});
    entries.push_back(MakeTestEntry("NOW", At(2024, 5, 2, 11, 0), At(2024, 5, 2, 11, 20)));
    const std::vector<int> children = {0, 1, 2, 3};
    const struct {
        QDateTime now;
        int walked;
    } cases[] = {
        {At(2024, 5, 2, 11, 10, 30), 3},  // inside the newest file: the one before it
        {At(2024, 5, 2, 11, 20, 59), 3},  // its last minute
        {At(2024, 5, 2, 11, 21), 4},      // after its end: every file
        {At(2024, 5, 3, 11, 10), 4},      // another day
        {At(2024, 5, 2, 8, 30), 0},       // the first file: none of them
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChildrenToWalk(entries, children, c.now), c.walked) << c.now.toString().toStdString();
}
