/*
 * Bridges Win32-style control calls onto Qt widgets. A control id is kept as a dynamic property of
 * the widget, and the message handle comes from widgets that are CMessageTarget objects. It also
 * converts between COLORREF and QColor and turns a region into a widget mask plus mouse
 * transparency.
 */
#include "controls/ControlWindows.h"

#include "platform/CMessageTarget.h"

#include <QRegion>
#include <QVariant>
#include <QWidget>

namespace {
// The dynamic property SetDlgCtrlID writes; a widget never given an id holds an invalid QVariant,
// which value<UINT>() reads back as 0.
constexpr const char* kControlIdProperty = "kuvControlId";
}  // namespace

void SetDlgCtrlID(QWidget* widget, UINT id)
{
    if (widget)
        widget->setProperty(kControlIdProperty, QVariant::fromValue(id));
}

UINT GetDlgCtrlID(const QWidget* widget)
{
    return widget ? widget->property(kControlIdProperty).value<UINT>() : 0;
}

HWND HwndOf(QWidget* widget)
{
    auto* target = dynamic_cast<CMessageTarget*>(widget);
    return target ? target->GetSafeHwnd() : 0;
}

QColor ColorFromRef(COLORREF colour)
{
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

COLORREF RefFromColor(const QColor& colour)
{
    return RGB(static_cast<BYTE>(colour.red()), static_cast<BYTE>(colour.green()), static_cast<BYTE>(colour.blue()));
}

void SetWindowRegion(QWidget* widget, const QRegion& region)
{
    if (!widget)
        return;
    // An empty mask means "no mask" (the whole rectangle), so an empty shape
    // becomes one pixel outside the widget.
    widget->setAttribute(Qt::WA_TransparentForMouseEvents, region.isEmpty());
    widget->setMask(region.isEmpty() ? QRegion(-1, -1, 1, 1) : region);
}
