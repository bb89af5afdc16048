// The texts of a recorded file and the dialog's copy of the DVR's entries.
#include "PlaybackTestEntries.h"

#include "playback/FileTexts.h"

#include <gtest/gtest.h>

#include <cstring>

// Sizes below 1024 bytes are shown in B, below 1024000 in KB (bytes/1024), and otherwise in MB
// (bytes/1024000), always truncating. For example, 1023999/1024 is 999.99 and shows as 999 KB, and
// 0xFFFFFFFF/1024000 is 4194.3 and shows as 4194 MB. The number is right-aligned in four places,
// and the unit is padded to two.
TEST(FileTexts, FileSizesTakeTheirUnitRightAlignedInFourPlaces)
{
    const struct {
        DWORD bytes;
        const char* text;
    } cases[] = {
        {0, "   0  B"},          {1023, "1023  B"},        {1024, "   1 KB"},         {1023999, " 999 KB"},
        {1024000, "   1 MB"},    {2048000, "   2 MB"},     {0xFFFFFFFFu, "4194 MB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFileSize(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}

// Under model 3, disks 0 to 3 are internal and numbered from 1, and later disks are external and
// counted from 4, so 200 becomes "Ext. HDD 197". Under model 7 with a known kind, disks 0 and 1
// get fixed names and any other disk is "Unknown". Without a known kind, the plain internal
// numbering is used.
TEST(FileTexts, DiskNamesAndPicturesFollowTheModel)
{
    const struct {
        int disk, model;
        bool known;
        const char* text;
        int image;
    } cases[] = {
        {0, 3, true, "Int. HDD 1", 0},  {3, 3, true, "Int. HDD 4", 3}, {4, 3, true, "Ext. HDD 1", 4},
        {8, 3, true, "Ext. HDD 5", 8},  {0, 7, true, "Int. HDD", 0},   {1, 7, true, "Rmv. HDD", 8},
        {2, 7, true, "Unknown", 0},     {1, 7, false, "Int. HDD 2", 8},
        // A disk byte beyond the strip of nine pictures shows the first.
        {200, 3, true, "Ext. HDD 197", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatDiskName(c.disk, c.model, c.known), QString::fromLatin1(c.text)) << c.disk << " " << c.model;
        EXPECT_EQ(DiskImageIndex(c.disk, c.model), c.image) << c.disk << " " << c.model;
    }
}

// A tree item is the start and end times, the size in brackets and the disk name in brackets. The
// marker text is placed inside the size bracket only when the entry is flagged as recording now.
TEST(FileTexts, TheTreeAndListTextsShowTimesSizeMarkerAndDisk)
{
    FileEntry entry = MakeTestEntry("REC1", At(2024, 3, 5, 9, 7, 3), At(2024, 3, 5, 9, 59, 59));
    entry.size = 2048;
    EXPECT_EQ(FormatRemoteFileItem(entry, "Int. HDD 1", " (Recording) "),
              QStringLiteral("09:07:03 ~ 09:59:59   [   2 KB]    [Int. HDD 1]"));
    // Setting kRecordingNow is the only change between the two calls, so any difference in the
    // text comes from the flag alone.
    entry.statusFlags = FileEntry::kRecordingNow;
    EXPECT_EQ(FormatRemoteFileItem(entry, "Int. HDD 1", " (Recording) "),
              QStringLiteral("09:07:03 ~ 09:59:59   [   2 KB (Recording) ]    [Int. HDD 1]"));
    // The date-and-time line puts the start date in yyyy/MM/dd form before the time range.
    EXPECT_EQ(FormatRemoteFileDateTime(entry), QStringLiteral("2024/03/05       09:07:03 ~ 09:59:59"));
}

// Both a null list and a list with no entries must give an empty vector and not fail.
TEST(FileEntry, AnEntryOfTheDvrIsCopiedWithItsFullNameAndTimesBeyond2038)
{
    RemoteFileList none;
    EXPECT_TRUE(ParseRemoteFileList(nullptr).empty());
    EXPECT_TRUE(ParseRemoteFileList(&none).empty());

    // Zero-initialising both wire entries leaves every field the code doesn't set at zero,
    // including the second entry's year and time bytes.
    RemoteFileEntry wire[2] = {};
    std::memcpy(wire[0].name, "ABCDEFGHIJKLMNOP", 16);  // 16 characters, no terminator
    wire[0].diskNumber = 5;
    wire[0].diskKind = 2;
    wire[0].value18 = 77;
    wire[0].value20 = 0x00030005u;
    wire[0].fileSize = 123456;
    const BYTE start[6] = {70, 1, 19, 3, 14, 7};  // 2040-01-19 03:14:07
    const BYTE end[6] = {70, 1, 19, 4, 0, 5};
    // Each time field is a pair holding the start value at [0] and the end value at [1]. Gathering
    // the pairs into one array lets a single loop fill both moments.
    BYTE* fields[6] = {wire[0].year1970, wire[0].month, wire[0].day, wire[0].hour, wire[0].minute, wire[0].second};
    for (int n = 0; n < 6; ++n) {
        fields[n][0] = start[n];
        fields[n][1] = end[n];
    }
    // A date the DVR cannot have meant: month 13.
    std::memcpy(wire[1].name, "BAD", 3);
    wire[1].month[0] = 13;
    wire[1].day[0] = 1;
    // The list claims two entries, which both sit in the wire array.
    const RemoteFileList list{2, wire};

    const std::vector<FileEntry> entries = ParseRemoteFileList(&list);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_STREQ(entries[0].name, "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(entries[0].Start(), At(2040, 1, 19, 3, 14, 7));
    EXPECT_GT(entries[0].startTime, std::int64_t(0x7FFFFFFF)) << "past the 32-bit end of time";
    // The end time is 04:00:05 and the start is 03:14:07, which is 45 minutes 58 seconds apart, or
    // 2758 seconds.
    EXPECT_EQ(entries[0].endTime - entries[0].startTime, 2758);
    EXPECT_EQ(entries[0].diskNumber, 5);
    // The wire's diskKind byte lands in statusFlags, value18 lands in value, and value20 lands in
    // cameraMasks.
    EXPECT_EQ(entries[0].statusFlags, 2);
    EXPECT_EQ(entries[0].value, 77);
    EXPECT_EQ(entries[0].cameraMasks, 0x00030005u);
    EXPECT_EQ(entries[0].size, 123456u);
    // An entry with an impossible date is still kept with its name, but its start time is left at
    // 0.
    EXPECT_STREQ(entries[1].name, "BAD");
    EXPECT_EQ(entries[1].startTime, 0);
}
