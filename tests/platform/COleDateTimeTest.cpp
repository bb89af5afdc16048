/*
 * Checks the date type that counts days as a double from midnight 1899-12-30: known dates convert
 * both ways, fractions round to the nearest second, impossible parts are refused, and a local
 * QDateTime round-trips through it.
 */
#include "platform/COleDateTime.h"

#include <gtest/gtest.h>

TEST(COleDateTime, KnownValues)
{
    struct Case { int y, mo, d, h, mi, s; double dt; };
    // Below zero the fraction still counts forward into the day: -1.25 is day -1 plus a quarter,
    // 06:00 on 1899-12-29, not 18:00.
    const Case cases[] = {
        {1899, 12, 30, 0, 0, 0, 0.0},
        {2000, 1, 1, 0, 0, 0, 36526.0},
        {2000, 1, 1, 12, 0, 0, 36526.5},
        {1899, 12, 29, 6, 0, 0, -1.25},
        {2024, 2, 29, 18, 0, 0, 45351.75},
    };
    for (const Case& c : cases) {
        COleDateTime t(c.y, c.mo, c.d, c.h, c.mi, c.s);
        EXPECT_EQ(t.GetStatus(), COleDateTime::valid);
        EXPECT_DOUBLE_EQ(t.m_dt, c.dt) << c.y << "-" << c.mo << "-" << c.d;
        COleDateTime back(c.dt);
        EXPECT_EQ(back.GetYear(), c.y);
        EXPECT_EQ(back.GetMonth(), c.mo);
        EXPECT_EQ(back.GetDay(), c.d);
        EXPECT_EQ(back.GetHour(), c.h);
        EXPECT_EQ(back.GetMinute(), c.mi);
        EXPECT_EQ(back.GetSecond(), c.s);
    }
}

TEST(COleDateTime, RoundsToNearestSecondAndRejectsBadParts)
{
    // 10:00:59.6 rounds up to 10:01:00, so the carry reaches the minute.
    COleDateTime almost(36526.0 + (3600.0 * 10 + 59.6) / 86400.0);
    EXPECT_EQ(almost.GetHour(), 10);
    EXPECT_EQ(almost.GetMinute(), 1);
    EXPECT_EQ(almost.GetSecond(), 0);

    COleDateTime bad;
    // 2023 is no leap year, so February 29 is refused with 0, the status turns invalid and the
    // parts read as -1.
    EXPECT_EQ(bad.SetDateTime(2023, 2, 29, 0, 0, 0), 0);
    EXPECT_EQ(bad.GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(bad.GetYear(), -1);
    EXPECT_EQ(bad.SetDateTime(2023, 1, 1, 24, 0, 0), 0);
}

TEST(COleDateTime, LocalConversionRoundTripsAndDayOfWeek)
{
    const QDateTime now(QDate(2026, 12, 14), QTime(8, 45, 30, 250));
    const COleDateTime t = COleDateTime::FromQDateTime(now);
    EXPECT_EQ(t.ToQDateTime(), now);
    // Day 2 is Monday, so Sunday counts as 1; 348 is 334 days through November plus 14.
    EXPECT_EQ(t.GetDayOfWeek(), 2);  // a Monday
    EXPECT_EQ(t.GetDayOfYear(), 348);
    EXPECT_DOUBLE_EQ((t + 1.0) - t, 1.0);
    EXPECT_EQ((t + 1.0).GetDay(), 15);
}
