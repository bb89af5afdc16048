// Window helpers of the control library: control ids on any widget, the
// message handle of a widget, colours and window shapes.
#pragma once

#include "platform/WinTypes.h"

#include <QColor>

class QRegion;
class QWidget;

// The control id of a widget (0 when it has none).
void SetDlgCtrlID(QWidget* widget, UINT id);
UINT GetDlgCtrlID(const QWidget* widget);

// The message handle of a widget that is a message target, else 0.
HWND HwndOf(QWidget* widget);

// COLORREF (red in the low byte) to and from a colour.
QColor ColorFromRef(COLORREF colour);
COLORREF RefFromColor(const QColor& colour);

// Gives the widget the shape of region: it shows and receives the mouse only
// there. An empty region leaves a widget that shows and receives nothing.
void SetWindowRegion(QWidget* widget, const QRegion& region);
