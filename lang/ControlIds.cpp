/*
 * Stores a dialog control id and an optional window-class name on Qt widgets as dynamic
 * properties. It also maps widgets to the window class and the text they stand for. The id
 * functions read and write one property, and FindControl searches a dialog breadth-first for a
 * matching id. RealWindowClass, ControlText and SetControlText branch on the widget's Qt type, so
 * callers can treat buttons, group boxes, labels and other widgets alike.
 */
#include "lang/ControlIds.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QSlider>
#include <QTableView>
#include <QTextEdit>
#include <QTreeView>
#include <QVariant>

#include <deque>

namespace {
constexpr const char* kControlIdProperty = "kuvControlId";
constexpr const char* kWindowClassProperty = "kuvWindowClass";
}  // namespace

void SetControlId(QWidget* widget, int id)
{
    if (widget)
        widget->setProperty(kControlIdProperty, QVariant::fromValue(static_cast<unsigned int>(id)));
}

int GetControlId(const QWidget* widget)
{
    // A widget without the property gives 0, the same as an id of 0; HasControlId tells the two
    // apart.
    return widget ? static_cast<int>(widget->property(kControlIdProperty).value<unsigned int>()) : 0;
}

bool HasControlId(const QWidget* widget)
{
    return widget && widget->property(kControlIdProperty).isValid();
}

QWidget* FindControl(const QWidget* dialog, int id)
{
    if (!dialog)
        return nullptr;
    // Breadth-first queue: all children are checked before any grandchild, so the shallowest match
    // wins.
    std::deque<const QObject*> pending{dialog};
    while (!pending.empty()) {
        const QObject* parent = pending.front();
        pending.pop_front();
        for (QObject* child : parent->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            // Non-widget children such as layouts are skipped. Separate windows are neither
            // matched nor searched.
            if (!w || w->isWindow())
                continue;
            if (HasControlId(w) && GetControlId(w) == id)
                return w;
            // Widgets without an id are still searched below, since ids can sit inside nested
            // containers.
            pending.push_back(w);
        }
    }
    return nullptr;
}

void SetControlClass(QWidget* widget, const QString& windowClass)
{
    if (widget)
        widget->setProperty(kWindowClassProperty, windowClass);
}

QString RealWindowClass(const QWidget* widget)
{
    if (!widget)
        return QString();
    const QVariant given = widget->property(kWindowClassProperty);
    // A set class name wins over the type checks, even when it is an empty string.
    if (given.isValid())
        return given.toString();
    // Group boxes report "Button" along with every QAbstractButton: push, check, radio and tool
    // buttons.
    if (qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QGroupBox*>(widget))
        return QStringLiteral("Button");
    if (qobject_cast<const QLabel*>(widget))
        return QStringLiteral("Static");
    if (qobject_cast<const QComboBox*>(widget))
        return QStringLiteral("ComboBox");
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
        qobject_cast<const QPlainTextEdit*>(widget))
        return QStringLiteral("Edit");
    if (qobject_cast<const QTreeView*>(widget))
        return QStringLiteral("SysTreeView32");
    if (qobject_cast<const QTableView*>(widget))
        return QStringLiteral("SysListView32");
    if (qobject_cast<const QListView*>(widget))
        return QStringLiteral("ListBox");
    if (qobject_cast<const QProgressBar*>(widget))
        return QStringLiteral("msctls_progress32");
    if (qobject_cast<const QSlider*>(widget))
        return QStringLiteral("msctls_trackbar32");
    if (qobject_cast<const QScrollBar*>(widget))
        return QStringLiteral("ScrollBar");
    return QString();
}

QString ControlText(const QWidget* widget)
{
    if (!widget)
        return QString();
    // A top-level window's text is its title. This is checked first, so a window of any widget
    // type reports its title.
    if (widget->isWindow())
        return widget->windowTitle();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (auto* group = qobject_cast<const QGroupBox*>(widget))
        return group->title();
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    // A widget without a "text" property gives an empty string.
    return widget->property("text").toString();
}

void SetControlText(QWidget* widget, const QString& text)
{
    if (!widget)
        return;
    // Uses the same branch order as ControlText, so a text set here reads back there. On a widget
    // with no declared "text" property, setProperty adds a dynamic one.
    if (widget->isWindow())
        widget->setWindowTitle(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
        group->setTitle(text);
    else if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(text);
    else
        widget->setProperty("text", text);
}
