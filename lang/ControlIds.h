// How a widget says which dialog control it is. Every control of a dialog
// carries its control id (the number the language file and the dialog's code
// use) as the dynamic property "kuvControlId" (an unsigned int, the same
// property the control library sets), and may name the window class it stands
// for as the dynamic property "kuvWindowClass". Widgets without an id are not
// dialog controls (layouts' helpers, the inner parts of Qt's own widgets).
//
// Texts of controls go through ControlText / SetControlText: a button's text,
// a group box's title, a label's text, a window's title, and for any other
// widget its Qt property "text".
#pragma once

#include <QString>

class QWidget;

// Gives the widget its control id (any int, -1 for the unnamed statics).
void SetControlId(QWidget* widget, int id);
// The widget's control id, 0 when it has none.
int GetControlId(const QWidget* widget);
bool HasControlId(const QWidget* widget);
// The first descendant of dialog with that id (children before grandchildren),
// not looking into windows of their own inside it; null when there is none.
QWidget* FindControl(const QWidget* dialog, int id);

// Names the window class the widget stands for ("Button", "Static", ...).
// Needed only by widgets of our own that are not built on Qt's buttons and
// labels (a skinned button is a "Button").
void SetControlClass(QWidget* widget, const QString& windowClass);
// The window class the widget is built on: its "kuvWindowClass" when set,
// else "Button" for buttons, check and radio boxes and group boxes, "Static"
// for labels, "ComboBox", "Edit", "ListBox", "SysTreeView32",
// "SysListView32", "msctls_progress32", "msctls_trackbar32", "ScrollBar" for
// those kinds, and empty for anything else.
QString RealWindowClass(const QWidget* widget);

QString ControlText(const QWidget* widget);
void SetControlText(QWidget* widget, const QString& text);
