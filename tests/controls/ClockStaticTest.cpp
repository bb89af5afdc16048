/*
 * Tests the clock control through an injected time source. A probe subclass gathers every
 * repainted region, and each tick is driven by sending the control's timer message directly
 * instead of waiting a second. The tick tests check which area a change repaints: only the
 * seconds, the whole time line at a new minute, and the date line too at a new day. Static format
 * tests and a pixel check of the painted picture cover the rest.
 */
#include "ControlTestSupport.h"

#include "controls/CClockStatic.h"

#include <QPaintEvent>

#include <gtest/gtest.h>

namespace {

// Records what each repaint covers.
class ProbeClock : public CClockStatic {
public:
    // Union of the regions painted since the last clear; TickAt clears it before each tick.
    QRegion painted;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        painted |= event->region();
        CClockStatic::paintEvent(event);
    }
};

class ClockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The time source reads m_now, so a test sets the time by assigning it.
        m_clock.SetTimeSource([this] { return m_now; });
        m_clock.Create(0xFFFF, QSize(104, 96), QPoint(10, 10), &m_owner);
        ShowAndWait(m_owner);
        PumpFor(50);
    }
    // Sets the clock, lets one second tick and returns what was repainted.
    QRegion TickAt(const QDateTime& now)
    {
        // Pumping before the clear lets any repaint still queued land first, so only the tick's
        // own repaint is returned.
        m_now = now;
        PumpFor(20);
        m_clock.painted = QRegion();
        ::SendMessage(m_clock.GetSafeHwnd(), WM_TIMER, CClockStatic::kTickTimer, 0);
        WaitUntil([this] { return !m_clock.painted.isEmpty(); }, 1000);
        return m_clock.painted;
    }

    RecordingOwner m_owner;
    // Starts two seconds before the year ends, so one tick reaches the last second and the next
    // reaches the new day.
    QDateTime m_now{QDate(2026, 12, 31), QTime(23, 59, 58)};
    ProbeClock m_clock;
};

const QRect kDateArea(QPoint(16, 2), QPoint(86, 12));
const QRect kSecondsArea(QPoint(76, 16), QPoint(90, 26));
const QRect kWholeTimeArea(QPoint(11, 16), QPoint(90, 26));

TEST_F(ClockTest, ASecondRepaintsOnlyTheSeconds)
{
    const QRegion r = TickAt(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)));
    EXPECT_TRUE(r.contains(kSecondsArea));
    EXPECT_FALSE(r.intersects(QRect(0, 0, 104, 14)));  // not the date line
    EXPECT_FALSE(r.intersects(QRect(0, 14, 40, 13)));   // not the hours
    EXPECT_EQ(m_clock.GetShownTime().time(), QTime(23, 59, 59));
}

TEST_F(ClockTest, ANewMinuteRepaintsTheWholeTime)
{
    // The first tick shows the last second of a minute, so the second tick is a minute change.
    m_now = QDateTime(QDate(2026, 12, 31), QTime(10, 14, 59));
    TickAt(m_now);
    const QRegion r = TickAt(QDateTime(QDate(2026, 12, 31), QTime(10, 15, 0)));
    EXPECT_TRUE(r.contains(kWholeTimeArea));
    EXPECT_FALSE(r.intersects(QRect(0, 0, 104, 14)));
}

TEST_F(ClockTest, MidnightRepaintsTheDateAndTheWholeTime)
{
    TickAt(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)));
    const QRegion r = TickAt(QDateTime(QDate(2027, 1, 1), QTime(0, 0, 0)));
    EXPECT_TRUE(r.contains(kDateArea));
    EXPECT_TRUE(r.contains(kWholeTimeArea));
    // Midnight is written as AM 12, not 00, and the date in year-month-day order.
    EXPECT_EQ(CClockStatic::FormatDate(m_clock.GetShownTime()), QStringLiteral("2027-01-01"));
    EXPECT_EQ(CClockStatic::FormatTime(m_clock.GetShownTime()), QStringLiteral("AM 12:00:00"));
}

TEST(ClockFormatTest, TwelveHourTimeWithItsHalfOfTheDay)
{
    EXPECT_EQ(CClockStatic::FormatTime(QDateTime(QDate(2026, 1, 2), QTime(23, 59, 59))), QStringLiteral("PM 11:59:59"));
    // Noon and the second after it are PM 12; morning hours keep a leading zero.
    EXPECT_EQ(CClockStatic::FormatTime(QDateTime(QDate(2026, 1, 2), QTime(12, 0, 1))), QStringLiteral("PM 12:00:01"));
    EXPECT_EQ(CClockStatic::FormatTime(QDateTime(QDate(2026, 1, 2), QTime(9, 5, 7))), QStringLiteral("AM 09:05:07"));
    EXPECT_EQ(CClockStatic::FormatDate(QDateTime(QDate(2026, 1, 2), QTime(9, 5, 7))), QStringLiteral("2026-01-02"));
}

TEST_F(ClockTest, PaintsDateAndTimeOnTeal)
{
    m_now = QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58));
    m_clock.SetTimeSource([this] { return m_now; });
    const QImage picture = m_clock.grab().toImage();
    // Two exact background colours below the text lines; hasText then looks for a strongly red
    // pixel in the date rows 0 to 12 and the time rows 14 to 26.
    EXPECT_EQ(picture.pixel(1, 31), qRgb(51, 138, 137));
    EXPECT_EQ(picture.pixel(1, 40), qRgb(60, 162, 161));
    // Some text pixels in both lines.
    auto hasText = [&](int top, int bottom) {
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < 102; ++x)
                if (qRed(picture.pixel(x, y)) > 150)
                    return true;
        return false;
    };
    EXPECT_TRUE(hasText(0, 13));
    EXPECT_TRUE(hasText(14, 27));
}

}  // namespace
