/*
 * Checks that GetMonitorRects gives one rectangle per Qt screen, in QGuiApplication::screens()
 * order and with the same geometry. Also checks that GetPrimaryMonitorIndex points at the primary
 * screen's rectangle, or is 0 when there is no screen.
 */
#include "platform/MonitorList.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

TEST(MonitorList, ListsEveryScreenAndFindsThePrimary)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    const QList<QRect> rects = GetMonitorRects();
    ASSERT_EQ(rects.size(), screens.size());
    for (qsizetype i = 0; i < rects.size(); ++i)
        EXPECT_EQ(rects[i], screens[i]->geometry());

    const int primary = GetPrimaryMonitorIndex();
    ASSERT_GE(primary, 0);
    if (rects.isEmpty()) {
        EXPECT_EQ(primary, 0);
    } else {
        ASSERT_LT(primary, rects.size());
        EXPECT_EQ(rects[primary], QGuiApplication::primaryScreen()->geometry());
        EXPECT_FALSE(rects[primary].isEmpty());
    }
}
