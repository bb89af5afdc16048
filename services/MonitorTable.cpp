/*
 * Keeps a global table of up to kMaxMonitors monitors, filled from the system list, and finds
 * which table entry holds a window. The system list pairs GetMonitorRects with the application's
 * screens by position. NearestMonitor picks a monitor by largest overlap, else by smallest gap,
 * and both centring and the index lookups build on it. A lookup that finds nothing returns the
 * table's count.
 */
#include "services/MonitorTable.h"

#include "platform/MonitorList.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

// A negative count is read as zero both by the filling and by NotFound.
MonitorTableData MonitorTable;

namespace {

// Right and bottom edges one past the last pixel, as the centring works in.
int RightOf(const QRect& r) { return r.x() + r.width(); }
int BottomOf(const QRect& r) { return r.y() + r.height(); }

// A top-level window is measured with its frame; a child window by its global origin and its size.
QRect WindowRect(const QWidget* window)
{
    if (window->isWindow())
        return window->frameGeometry();
    return QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
}

// What a lookup returns when it finds nothing: the count, 0 before filling.
int NotFound()
{
    return std::max(MonitorTable.count, 0);
}

// The first table entry that matches the monitor nearest to windowRect.
template <typename Match>
int FindNearestInTable(const QRect& windowRect, const QList<MonitorInfo>& monitors, Match matches)
{
    // The monitors are the system list, not the table: the nearest one is matched against table
    // entries, and -1 from an empty list falls through to NotFound.
    const int nearest = NearestMonitor(windowRect, monitors);
    if (nearest >= 0) {
        for (int i = 0; i < MonitorTable.count; ++i) {
            if (matches(i, monitors[nearest]))
                return i;
        }
    }
    return NotFound();
}

}  // namespace

QList<MonitorInfo> GetSystemMonitors()
{
    const QList<QRect> rects = GetMonitorRects();
    const QList<QScreen*> screens = QGuiApplication::screens();
    QList<MonitorInfo> monitors;
    for (qsizetype i = 0; i < rects.size(); ++i) {
        MonitorInfo info;
        info.rect = rects[i];
        // A rect with no screen at its position takes itself as its work area and keeps the
        // default device name.
        info.workArea = i < screens.size() ? screens[i]->availableGeometry() : rects[i];
        if (i < screens.size())
            info.deviceName = screens[i]->name();
        monitors << info;
    }
    return monitors;
}

BOOL MonitorEnumProc(const MonitorInfo& info)
{
    if (MonitorTable.count < 0)
        MonitorTable.count = 0;
    if (MonitorTable.count >= MonitorTableData::kMaxMonitors)
        return FALSE;
    const int n = MonitorTable.count++;
    MonitorTable.rects[n] = info.rect;
    MonitorTable.workAreas[n] = info.workArea;
    MonitorTable.deviceNames[n] = info.deviceName;
    // Returns FALSE once this entry fills the table, so FillMonitorTable stops before an entry
    // would be refused.
    return MonitorTable.count < MonitorTableData::kMaxMonitors ? TRUE : FALSE;
}

int FillMonitorTable(const QList<MonitorInfo>& monitors)
{
    MonitorTable.count = 0;
    for (const MonitorInfo& info : monitors) {
        if (!MonitorEnumProc(info))
            break;
    }
    return MonitorTable.count;
}

int FillMonitorTable()
{
    return FillMonitorTable(GetSystemMonitors());
}

int NearestMonitor(const QRect& rect, const QList<MonitorInfo>& monitors)
{
    // The strict comparison keeps the first monitor on equal overlap, and zero overlap never wins.
    int best = -1;
    qint64 bestArea = 0;
    for (qsizetype i = 0; i < monitors.size(); ++i) {
        const QRect common = rect.intersected(monitors[i].rect);
        const qint64 area = static_cast<qint64>(common.width()) * common.height();
        if (area > bestArea) {
            bestArea = area;
            best = static_cast<int>(i);
        }
    }
    if (best >= 0)
        return best;

    // With no overlap, the nearest is chosen by squared gap: a rect from x 2000 against a monitor
    // ending at 1920 gives dx 80. Returns -1 only for an empty list.
    qint64 bestDistance = -1;
    for (qsizetype i = 0; i < monitors.size(); ++i) {
        const QRect& m = monitors[i].rect;
        const qint64 dx = std::max({0, m.x() - RightOf(rect), rect.x() - RightOf(m)});
        const qint64 dy = std::max({0, m.y() - BottomOf(rect), rect.y() - BottomOf(m)});
        const qint64 distance = dx * dx + dy * dy;
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    return best;
}

int CenterRectOnMonitor(QRect& rect, UINT flags, const QList<MonitorInfo>& monitors)
{
    const int index = NearestMonitor(rect, monitors);
    // With no monitors the rect stays as it is and its bottom edge is returned.
    if (index < 0)
        return BottomOf(rect);
    const MonitorInfo& monitor = monitors[index];
    const QRect area = (flags & kMonitorUseWorkArea) ? monitor.workArea : monitor.rect;

    const int width = rect.width();
    const int height = rect.height();
    const int rightLimit = RightOf(area) - width;
    const int bottomLimit = BottomOf(area) - height;
    int left;
    int top;
    // Centres within the area: 800 x 600 in a 1920 x 1080 area at the origin gives left 560 and
    // top 240.
    if (flags & kMonitorCenter) {
        left = area.x() + (rightLimit - area.x()) / 2;
        top = area.y() + (bottomLimit - area.y()) / 2;
    } else {
        // Clamps into the area; a rect wider or taller than the area lands at its left or top
        // edge.
        left = std::max(area.x(), std::min(rightLimit, rect.x()));
        top = std::max(area.y(), std::min(bottomLimit, rect.y()));
    }
    rect = QRect(left, top, width, height);
    // The returned bottom is one past the last row, as BottomOf measures it.
    return top + height;
}

int CenterRectOnMonitor(QRect& rect, UINT flags)
{
    return CenterRectOnMonitor(rect, flags, GetSystemMonitors());
}

int MonitorIndexFromWindow(const QRect& windowRect, const QList<MonitorInfo>& monitors)
{
    return FindNearestInTable(windowRect, monitors, [](int i, const MonitorInfo& m) { return MonitorTable.deviceNames[i] == m.deviceName; });
}

int MonitorIndexFromWindow(const QWidget* window)
{
    return window ? MonitorIndexFromWindow(WindowRect(window), GetSystemMonitors()) : NotFound();
}

int MonitorIndexFromWindowRect(const QRect& windowRect, const QList<MonitorInfo>& monitors)
{
    // Unlike the other lookups, an empty or unfilled table yields 0 here before any monitor is
    // looked at.
    if (MonitorTable.count <= 0)
        return 0;
    return FindNearestInTable(windowRect, monitors, [](int i, const MonitorInfo& m) { return MonitorTable.rects[i] == m.rect; });
}

int MonitorIndexFromWindowRect(const QWidget* window)
{
    return window ? MonitorIndexFromWindowRect(WindowRect(window), GetSystemMonitors()) : NotFound();
}
