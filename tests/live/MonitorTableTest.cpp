/*
 * Tests the monitor table helpers: moving a rectangle onto a monitor, filling the global
 * MonitorTable from a list of monitors, and finding which table entry a window lies on. Every test
 * but the last passes its own monitor list, so the results do not depend on the machine.
 * MonitorTable is shared state, and a count of -1 means not yet filled. Each lookup gives an index
 * into the table, or the table's count when the window matches no entry.
 */
#include "services/MonitorTable.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

MonitorInfo Monitor(const QRect& rect, const QRect& workArea, const QString& name)
{
    return MonitorInfo{rect, workArea, name};
}

// A 1024 x 768 main monitor with a 40-pixel task bar at the bottom, and a
// 1280 x 1024 monitor to its right.
QList<MonitorInfo> TwoMonitors()
{
    return {Monitor(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 728), "DP-1"),
            Monitor(QRect(1024, 0, 1280, 1024), QRect(1024, 0, 1280, 1024), "HDMI-1")};
}

// Each test starts from a table not yet filled, whatever ran before it in
// this process.
class MonitorTableTest : public ::testing::Test {
protected:
    void SetUp() override { MonitorTable.count = -1; }
    void TearDown() override { MonitorTable.count = -1; }
};

}  // namespace

TEST(CenterRectOnMonitor, CentresOrKeepsInsideWithoutChangingTheSize)
{
    struct Case {
        const char* what;
        QRect rect;
        UINT flags;
        QRect expected;
    };
    // Worked numbers for the centred cases: x = (1024 - 400) / 2 = 312 and y = (768 - 300) / 2 =
    // 234, or (728 - 300) / 2 = 214 inside the work area. On the second monitor, x = 1024 + (1280
    // - 400) / 2 = 1464 and y = (1024 - 300) / 2 = 362.
    const Case cases[] = {
        {"centred on the full monitor", QRect(10, 10, 400, 300), kMonitorCenter, QRect(312, 234, 400, 300)},
        {"centred in the work area", QRect(10, 10, 400, 300), kMonitorCenter | kMonitorUseWorkArea, QRect(312, 214, 400, 300)},
        {"already inside stays", QRect(100, 50, 400, 300), 0, QRect(100, 50, 400, 300)},
        {"partly off the right edge moves left just enough", QRect(800, 100, 400, 300), 0, QRect(624, 100, 400, 300)},
        {"partly above the top moves down", QRect(100, -50, 400, 300), 0, QRect(100, 0, 400, 300)},
        {"larger than the monitor goes to its left and top", QRect(-30, 40, 1200, 900), 0, QRect(0, 0, 1200, 900)},
        {"kept out of the task bar", QRect(100, 600, 400, 300), kMonitorUseWorkArea, QRect(100, 428, 400, 300)},
        {"full monitor may cover the task bar", QRect(100, 600, 400, 300), 0, QRect(100, 468, 400, 300)},
        {"mostly on the second monitor is centred there", QRect(1000, 100, 400, 300), kMonitorCenter, QRect(1464, 362, 400, 300)},
        {"off every monitor goes to the closest", QRect(2500, 1100, 100, 100), 0, QRect(2204, 924, 100, 100)},
    };
    // A rectangle that is only kept inside is pushed back to an edge: 1024 - 400 = 624 on the
    // right, 728 - 300 = 428 above the task bar and 768 - 300 = 468 without it. The one off every
    // monitor lands at 2304 - 100 = 2204 and 1024 - 100 = 924.
    for (const Case& c : cases) {
        QRect rect = c.rect;
        // The return value is the placed rectangle's bottom, y plus height, and it is checked in
        // every case.
        const int bottom = CenterRectOnMonitor(rect, c.flags, TwoMonitors());
        EXPECT_EQ(rect, c.expected) << c.what;
        EXPECT_EQ(bottom, c.expected.y() + c.expected.height()) << c.what;
    }
}

TEST(CenterRectOnMonitor, NoMonitorLeavesTheRectangle)
{
    QRect rect(5, 6, 70, 80);
    // With an empty monitor list the rectangle is left as it is, and the bottom is still returned:
    // 6 + 80 = 86.
    EXPECT_EQ(CenterRectOnMonitor(rect, kMonitorCenter, {}), 86);
    EXPECT_EQ(rect, QRect(5, 6, 70, 80));
}

TEST_F(MonitorTableTest, FillStoresEveryMonitorInOrderAndStopsWhenFull)
{
    EXPECT_EQ(FillMonitorTable(TwoMonitors()), 2);
    EXPECT_EQ(MonitorTable.rects[1], QRect(1024, 0, 1280, 1024));
    EXPECT_EQ(MonitorTable.workAreas[0], QRect(0, 0, 1024, 728));
    EXPECT_EQ(MonitorTable.deviceNames[1], "HDMI-1");

    // Filling again starts from the first entry.
    EXPECT_EQ(FillMonitorTable({Monitor(QRect(0, 0, 800, 600), QRect(0, 0, 800, 560), "VGA-1")}), 1);
    EXPECT_EQ(MonitorTable.deviceNames[0], "VGA-1");

    // Beyond the table's size monitors are left out and nothing is overrun.
    QList<MonitorInfo> many;
    for (int i = 0; i < MonitorTableData::kMaxMonitors + 5; ++i)
        many << Monitor(QRect(i * 10, 0, 10, 10), QRect(i * 10, 0, 10, 10), QString("M%1").arg(i));
    EXPECT_EQ(FillMonitorTable(many), MonitorTableData::kMaxMonitors);
    EXPECT_EQ(MonitorTable.deviceNames[MonitorTableData::kMaxMonitors - 1], QString("M%1").arg(MonitorTableData::kMaxMonitors - 1));
    // Once the table is full, the enumeration callback answers FALSE, which stops any further
    // monitors from being added.
    EXPECT_EQ(MonitorEnumProc(many.last()), FALSE);
    EXPECT_EQ(MonitorTable.count, MonitorTableData::kMaxMonitors);
}

TEST_F(MonitorTableTest, WindowLookupsFindTheNearestMonitorOrReturnTheCount)
{
    const QRect onSecond(1500, 200, 300, 200);
    // Not filled yet: nothing to find.
    EXPECT_EQ(MonitorIndexFromWindow(onSecond, TwoMonitors()), 0);
    EXPECT_EQ(MonitorIndexFromWindowRect(onSecond, TwoMonitors()), 0);

    FillMonitorTable(TwoMonitors());
    EXPECT_EQ(MonitorIndexFromWindow(onSecond, TwoMonitors()), 1);
    EXPECT_EQ(MonitorIndexFromWindowRect(onSecond, TwoMonitors()), 1);
    // A window left of every monitor still maps to the nearest one, entry 0, and not to the count.
    EXPECT_EQ(MonitorIndexFromWindow(QRect(-500, 100, 200, 200), TwoMonitors()), 0);

    // A monitor attached after the enumeration is not in the table.
    QList<MonitorInfo> now = TwoMonitors();
    now << Monitor(QRect(2304, 0, 800, 600), QRect(2304, 0, 800, 600), "DP-2");
    const QRect onNew(2400, 100, 200, 200);
    EXPECT_EQ(MonitorIndexFromWindow(onNew, now), 2);
    EXPECT_EQ(MonitorIndexFromWindowRect(onNew, now), 2);

    // The two lookups compare different things: a monitor whose resolution
    // changed keeps its name but not its rectangle.
    now = TwoMonitors();
    now[1].rect = QRect(1024, 0, 1920, 1080);
    EXPECT_EQ(MonitorIndexFromWindow(onSecond, now), 1);
    // The name lookup still finds entry 1 after the resolution change. The rectangle lookup
    // matches no stored rectangle and returns the count, 2.
    EXPECT_EQ(MonitorIndexFromWindowRect(onSecond, now), 2);

    // After filling with no monitors the count is 0, so both lookups return 0.
    FillMonitorTable({});
    EXPECT_EQ(MonitorIndexFromWindow(onSecond, TwoMonitors()), 0);
    EXPECT_EQ(MonitorIndexFromWindowRect(onSecond, TwoMonitors()), 0);
}

TEST_F(MonitorTableTest, SystemMonitorsFillTheTableAndPlaceAWindow)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_FALSE(screens.isEmpty());
    // Called with no argument, the table is filled from QGuiApplication::screens(), in that order.
    ASSERT_EQ(FillMonitorTable(), screens.size());
    for (int i = 0; i < MonitorTable.count; ++i) {
        EXPECT_EQ(MonitorTable.rects[i], screens[i]->geometry());
        EXPECT_EQ(MonitorTable.workAreas[i], screens[i]->availableGeometry());
        EXPECT_EQ(MonitorTable.deviceNames[i], screens[i]->name());
    }

    QWidget window;
    QRect rect(0, 0, 200, 100);
    CenterRectOnMonitor(rect, kMonitorCenter);
    window.setGeometry(rect);
    window.show();
    const int index = MonitorIndexFromWindow(&window);
    ASSERT_LT(index, MonitorTable.count);
    EXPECT_TRUE(MonitorTable.rects[index].contains(window.frameGeometry().center()));
    EXPECT_EQ(MonitorIndexFromWindowRect(&window), index);
    // A null window matches no monitor and gets the count.
    EXPECT_EQ(MonitorIndexFromWindow(nullptr), MonitorTable.count);
}
