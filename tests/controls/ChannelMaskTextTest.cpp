#include "controls/ChannelMaskText.h"

#include <gtest/gtest.h>

namespace {

struct RoundTrip {
    DWORD mask;
    const char* text;
};

// Channels 1 to 16: every mask writes as its text and reads back.
class RangeTextRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(RangeTextRoundTrip, WritesAndReadsBack)
{
    const RoundTrip& c = GetParam();
    EXPECT_EQ(MaskToRangeText(1, 0xFFFF, c.mask), QString::fromLatin1(c.text));
    EXPECT_EQ(RangeTextToMask(1, 16, 0xFFFF, QString::fromLatin1(c.text)), c.mask);
}

INSTANTIATE_TEST_SUITE_P(Channels, RangeTextRoundTrip,
                         ::testing::Values(RoundTrip{0xFFFF, "*"}, RoundTrip{0x2F, "1-4,6"}, RoundTrip{0x8001, "1,16"},
                                           RoundTrip{0, ""}, RoundTrip{0x3, "1-2"}, RoundTrip{0x7FFF, "1-15"},
                                           RoundTrip{0xAAAA, "2,4,6,8,10,12,14,16"},
                                           RoundTrip{0xC000, "15-16"}));

struct ReadCase {
    int first;
    int last;
    DWORD all;
    const char* text;
    DWORD mask;
};

class RangeTextRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(RangeTextRead, GivesTheMask)
{
    const ReadCase& c = GetParam();
    EXPECT_EQ(RangeTextToMask(c.first, c.last, c.all, QString::fromLatin1(c.text)), c.mask) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, RangeTextRead,
    ::testing::Values(
        // Reversed runs read as the run.
        ReadCase{1, 16, 0xFFFF, "6-2", 0x3E}, ReadCase{1, 16, 0xFFFF, "2-6", 0x3E},
        // Malformed tokens are ignored; the rest counts.
        ReadCase{1, 16, 0xFFFF, "1-4-6", 0}, ReadCase{1, 16, 0xFFFF, "-3", 0}, ReadCase{1, 16, 0xFFFF, "3-", 0},
        ReadCase{1, 16, 0xFFFF, "-3,5", 0x10}, ReadCase{1, 16, 0xFFFF, ",,2,,", 0x2},
        // Numbers outside first..last select nothing, also the one just past last.
        ReadCase{1, 16, 0xFFFF, "20", 0}, ReadCase{1, 16, 0xFFFF, "17", 0}, ReadCase{1, 16, 0xFFFF, "0", 0},
        ReadCase{1, 16, 0xFFFF, "99999999999999999999", 0},
        // A run keeps its part inside the range.
        ReadCase{1, 16, 0xFFFF, "14-40", 0xE000}, ReadCase{1, 16, 0xFFFF, "0-2", 0x3},
        // Letters and other characters give nothing at all.
        ReadCase{1, 16, 0xFFFF, "1,a", 0}, ReadCase{1, 16, 0xFFFF, "1 2", 0},
        // A leading asterisk is everything.
        ReadCase{1, 16, 0xFFFF, "*", 0xFFFF}, ReadCase{1, 16, 0xFFFF, "*junk", 0xFFFF},
        // A range of 32 numbers has all 32 bits; bit 31 is reachable.
        ReadCase{0, 31, 0xFFFFFFFF, "31", 0x80000000}, ReadCase{0, 31, 0xFFFFFFFF, "0-31", 0xFFFFFFFF},
        ReadCase{0, 40, 0xFFFFFFFF, "32-40", 0}));

TEST(ChannelMaskText, AllBitsMaskIsCountedInSixtyFourBits)
{
    EXPECT_EQ(AllBitsMask(0), 0u);
    EXPECT_EQ(AllBitsMask(16), 0xFFFFu);
    EXPECT_EQ(AllBitsMask(31), 0x7FFFFFFFu);
    EXPECT_EQ(AllBitsMask(32), 0xFFFFFFFFu);
    EXPECT_EQ(MaskToRangeText(0, 0xFFFFFFFF, 0x80000001), QStringLiteral("0,31"));
}

}  // namespace
