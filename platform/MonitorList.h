// The monitors of the desktop, in the order the window system lists them.
#pragma once

#include <QList>
#include <QRect>

// Geometry of every screen in desktop coordinates; empty without screens.
QList<QRect> GetMonitorRects();
// Position of the primary screen in GetMonitorRects(); 0 when there is none.
int GetPrimaryMonitorIndex();
