// Small window helpers used across the program.
#pragma once

#include "platform/WinTypes.h"

#include <functional>

class QWidget;

// Makes dialog a child of parent placed at the given rectangle and shows it.
BOOL CreateChildDialog(QWidget* dialog, QWidget* parent, int left, int top, int right, int bottom);

// Handles every event waiting for the calling thread, without waiting for
// more. A call made while one is already running on this thread returns at
// once, so a handler run from inside cannot nest pumps.
void PumpMessages();

// Runs work on a thread of its own while the calling thread's event loop
// goes on; returns once work is done.
void RunBesideEventLoop(const std::function<void()>& work);

// Gives child the font (a const QFont*) and repaints it; always TRUE, so
// an enumeration over a dialog's children goes on.
BOOL SetChildFontProc(QWidget* child, LPARAM font);
// Calls proc with lParam for every child window of parent, at any depth,
// until it returns FALSE.
void EnumChildWindows(QWidget* parent, BOOL (*proc)(QWidget*, LPARAM), LPARAM lParam);

// Position of the primary display among the displays, 0 when unknown.
int GetPrimaryDisplayIndex();

