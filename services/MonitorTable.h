// The program-wide table of display monitors, and the helpers that keep a
// window on its monitor.
//
// The table is filled by enumerating the monitors (FillMonitorTable); index
// n is the n-th monitor in the window system's order. A lookup that finds no
// entry returns the table's count (0 before the table is first filled), so
// "found" always means 0 <= index < MonitorTable.count. UI thread only.
#pragma once

#include "platform/WinTypes.h"

#include <QList>
#include <QRect>
#include <QString>

#include <array>

class QWidget;

// What the enumeration reports of one monitor.
struct MonitorInfo {
    QRect rect;        // full rectangle in desktop coordinates
    QRect workArea;    // the part not taken by panels and task bars
    QString deviceName;
};

struct MonitorTableData {
    static constexpr int kMaxMonitors = 1024;

    int count = -1;  // -1 until the first enumeration
    std::array<QRect, kMaxMonitors> rects;
    std::array<QRect, kMaxMonitors> workAreas;
    std::array<QString, kMaxMonitors> deviceNames;
};

extern MonitorTableData MonitorTable;

// Flags of CenterRectOnMonitor.
constexpr UINT kMonitorCenter = 0x1;       // centre; without it the rectangle is only kept inside
constexpr UINT kMonitorUseWorkArea = 0x2;  // the work area instead of the full monitor rectangle

// The monitors of the desktop as the window system lists them now.
QList<MonitorInfo> GetSystemMonitors();

// Enumeration callback: stores info at index MonitorTable.count (a count
// below 0 counts as 0) and advances the count. Returns TRUE to go on, FALSE
// once the table is full; monitors beyond the table's size are left out.
BOOL MonitorEnumProc(const MonitorInfo& info);

// Sets the count to 0 and enters every monitor of the list (or of the
// system). Returns the new count.
int FillMonitorTable(const QList<MonitorInfo>& monitors);
int FillMonitorTable();

// Index in monitors of the monitor nearest to rect: the one sharing the
// largest area with it, else the closest one; -1 when the list is empty.
int NearestMonitor(const QRect& rect, const QList<MonitorInfo>& monitors);

// Moves rect onto the monitor nearest to it (see the flags), keeping its
// size. Returns the new bottom edge (top + height). Unchanged when there is
// no monitor.
int CenterRectOnMonitor(QRect& rect, UINT flags, const QList<MonitorInfo>& monitors);
int CenterRectOnMonitor(QRect& rect, UINT flags);

// Index of the table entry whose device name is that of the monitor nearest
// to the window; the count when none matches.
int MonitorIndexFromWindow(const QRect& windowRect, const QList<MonitorInfo>& monitors);
int MonitorIndexFromWindow(const QWidget* window);

// Index of the table entry whose rectangle is that of the monitor nearest to
// the window; the count when none matches; 0 when the table is empty or not
// yet filled.
int MonitorIndexFromWindowRect(const QRect& windowRect, const QList<MonitorInfo>& monitors);
int MonitorIndexFromWindowRect(const QWidget* window);
