/*
 * Asks the application for its screens on each call; a primary screen missing from the list gives
 * index 0.
 */
#include "platform/MonitorList.h"

#include <QGuiApplication>
#include <QScreen>

QList<QRect> GetMonitorRects()
{
    QList<QRect> rects;
    for (const QScreen* screen : QGuiApplication::screens())
        rects << screen->geometry();
    return rects;
}

int GetPrimaryMonitorIndex()
{
    const int index = QGuiApplication::screens().indexOf(QGuiApplication::primaryScreen());
    return index < 0 ? 0 : index;
}
