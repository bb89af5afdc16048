// The clock and bit-rate label texts.
#include "services/ViewTimerTexts.h"

#include <gtest/gtest.h>

namespace {

TEST(ViewTimerTextsTest, ClockTextFollowsTheDateAndTimeFormats)
{
    const QDateTime morning(QDate(2024, 3, 7), QTime(9, 5, 4));
    const QDateTime evening(QDate(2024, 11, 28), QTime(21, 30, 59));
    struct Row {
        QDateTime at;
        int date, time;
        const char* text;
    } const rows[] = {
        {morning, 0, 0, "2024-03-07 09:05:04 AM"}, {morning, 1, 0, "03-07-2024 09:05:04 AM"},
        {morning, 2, 0, "07-03-2024 09:05:04 AM"}, {morning, 3, 0, "2024/03/07 09:05:04 AM"},
        {morning, 4, 0, "03/07/2024 09:05:04 AM"}, {morning, 5, 0, "07/03/2024 09:05:04 AM"},
        {morning, 6, 0, "2024-Mar-07 09:05:04 AM"}, {morning, 7, 0, "Mar-07-2024 09:05:04 AM"},
        {morning, 8, 0, "07-Mar-2024 09:05:04 AM"}, {morning, 9, 0, "2024/Mar/07 09:05:04 AM"},
        {morning, 10, 0, "Mar/07/2024 09:05:04 AM"}, {morning, 11, 0, "07/Mar/2024 09:05:04 AM"},
        {evening, 0, 0, "2024-11-28 09:30:59 PM"}, {evening, 0, 1, "2024-11-28 PM 09:30:59"},
        {evening, 0, 2, "2024-11-28 21:30:59"},    {morning, 11, 2, "07/Mar/2024 09:05:04"},
        {QDateTime(QDate(2024, 1, 1), QTime(0, 0)), 0, 0, "2024-01-01 12:00:00 AM"},
        // Numbers out of range take the first format.
        {evening, 12, 3, "2024-11-28 09:30:59 PM"}, {evening, -1, -1, "2024-11-28 09:30:59 PM"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(FormatClockText(r.at, r.date, r.time), QString::fromLatin1(r.text)) << r.date << " " << r.time;
}

TEST(ViewTimerTextsTest, BitRateLabelShowsTheMeanOfTheLastTwoRates)
{
    DWORD tick = 0;
    DWORD rates[2] = {7, 7};
    // The first step only starts the count.
    EXPECT_EQ(NextBitRateText(tick, rates, 1000, 5000, 5000), QString());
    EXPECT_EQ(tick, 1000u);
    EXPECT_EQ(rates[0], 0u);
    struct Row {
        DWORD now;
        std::int64_t total, selected;
        const char* text;
        DWORD totalRate, selectedRate;
    } const rows[] = {
        // A stored rate of 0 is replaced by the first one: 500,000 B over 2 s is 2000 Kbps.
        {3000, 500000, -1, "2000 Kbps", 2000, 0},
        {5000, 1000000, -1, "3000 Kbps", 4000, 0},
        // With a selected DVR: its rate, then the total.
        {7000, 1000000, 250000, "1000 Kbps / 4000 Kbps", 4000, 1000},
        {9000, 0, 0, "500 Kbps / 2000 Kbps", 0, 0},
        // No time passed: rates 0.
        {9000, 100, 100, "0 Kbps / 0 Kbps", 0, 0},
        // Sums past 32 bits: 3 GB over 4 s is 6,000,000 Kbps.
        {13000, 3000000000LL, 1000000000LL, "2000000 Kbps / 6000000 Kbps", 6000000, 2000000},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(NextBitRateText(tick, rates, r.now, r.total, r.selected), QString::fromLatin1(r.text)) << r.now;
        EXPECT_EQ(tick, r.now);
        EXPECT_EQ(rates[0], r.totalRate) << r.now;
        EXPECT_EQ(rates[1], r.selectedRate) << r.now;
    }
}

}  // namespace
