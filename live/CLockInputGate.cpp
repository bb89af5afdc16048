#include "live/CLockInputGate.h"

#include "platform/CShowHold.h"
#include "platform/OperatorInput.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDropEvent>
#include <QMouseEvent>
#include <QEvent>
#include <QThread>
#include <QWindow>

#include <algorithm>
#include <optional>

namespace {

bool Holds(const std::vector<QPointer<QWidget>>& widgets, const QWidget* widget)
{
    return widget && std::any_of(widgets.begin(), widgets.end(), [widget](const QPointer<QWidget>& w) { return w == widget; });
}

// The widget an input event is for: a shortcut's goes to its action or
// shortcut object, whose nearest widget owns it.
QWidget* TargetWidget(QObject* target)
{
    for (QObject* object = target; object; object = object->parent())
        if (object->isWidgetType())
            return static_cast<QWidget*>(object);
    return nullptr;
}

}  // namespace

CLockInputGate::Opener::Opener(CLockInputGate& gate) : m_gate(gate), m_savedLevel(gate.m_openerLevel)
{
    m_gate.m_openerLevel = LoopLevel();
}

CLockInputGate::Opener::~Opener()
{
    m_gate.m_openerLevel = m_savedLevel;
}

void CLockInputGate::Install()
{
    qApp->installEventFilter(this);
}

CLockInputGate::~CLockInputGate()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void CLockInputGate::SetFreeControls(std::initializer_list<QWidget*> controls)
{
    m_freeControls.assign(controls.begin(), controls.end());
}

bool CLockInputGate::IsFreeControl(const QWidget* widget) const
{
    return Holds(m_freeControls, widget);
}

void CLockInputGate::Close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_heldWindows.clear();
    for (QWidget* window : QApplication::topLevelWidgets())
        m_heldWindows.emplace_back(window);
    m_freeWindows.clear();
    m_inputLevel = -1;
    m_pressed = nullptr;
}

void CLockInputGate::Open()
{
    m_closed = false;
    m_heldWindows.clear();
    m_freeWindows.clear();
    m_inputLevel = -1;
    m_pressed = nullptr;
}

bool CLockInputGate::IsMouseInput(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick ||
           type == QEvent::MouseMove;
}

int CLockInputGate::LoopLevel()
{
    return QThread::currentThread()->loopLevel();
}

bool CLockInputGate::IsFreeWindow(const QWidget* window) const
{
    return Holds(m_freeWindows, window);
}

bool CLockInputGate::Passes(const QWidget* target, QEvent::Type type) const
{
    if (IsFreeControl(target))
        return true;
    if (target == m_moveHandle && IsMouseInput(type))
        return true;
    return IsFreeWindow(target->window());
}

bool CLockInputGate::Keeps(QObject* target, QEvent* event) const
{
    if (!m_closed || !IsOperatorInput(event->type()))
        return false;
    // The window system's input comes to a widget's native window first,
    // which hands it on to a widget, after giving that widget the focus a
    // click or the wheel gives: it is judged here as at that widget.
    const QWidget* widget = target->isWindowType() ? ReceiverIn(static_cast<QWindow*>(target), event) : TargetWidget(target);
    return !widget || !Passes(widget, event->type());
}

QWidget* CLockInputGate::ReceiverIn(const QWindow* native, const QEvent* event) const
{
    QWidget* window = WidgetOf(native);
    if (!window)
        return nullptr;
    const QEvent::Type type = event->type();
    if (IsMouseInput(type)) {
        // A held button keeps the mouse with the widget that took the press.
        if (QWidget* grabber = QWidget::mouseGrabber())
            return grabber;
        const bool held = type == QEvent::MouseButtonRelease || (type == QEvent::MouseMove && static_cast<const QMouseEvent*>(event)->buttons() != Qt::NoButton);
        if (held && m_pressed && m_pressed->window() == window)
            return m_pressed;
    }
    std::optional<QPointF> at;
    if (event->isSinglePointEvent())
        at = static_cast<const QSinglePointEvent*>(event)->position();
    else if (type == QEvent::ContextMenu && static_cast<const QContextMenuEvent*>(event)->reason() != QContextMenuEvent::Keyboard)
        at = static_cast<const QContextMenuEvent*>(event)->pos();
    else if (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop)
        at = static_cast<const QDropEvent*>(event)->position();
    QWidget* receiver = at ? window->childAt(at->toPoint()) : window->focusWidget();
    return receiver ? receiver : window;
}

QWidget* CLockInputGate::WidgetOf(const QWindow* native)
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->windowHandle() == native)
            return window;
    return nullptr;
}

bool CLockInputGate::KeepsOpen(const QWindow* native) const
{
    const QWidget* window = WidgetOf(native);
    // The main window closes as its Exit button does.
    return window && !IsFreeWindow(window) && std::none_of(m_freeControls.begin(), m_freeControls.end(), [window](const QPointer<QWidget>& control) {
        return control && control->window() == window;
    });
}

bool CLockInputGate::WouldHold(const QWidget* parent) const
{
    if (!m_closed)
        return false;
    const int level = LoopLevel();
    if (m_openerLevel >= 0 && level == m_openerLevel)
        return false;
    return !(m_inputLevel >= 0 && level == m_inputLevel && parent && IsFreeWindow(parent->window()));
}

bool CLockInputGate::NoteShown(QWidget* window)
{
    if (IsFreeWindow(window))
        return true;
    if (Holds(m_heldWindows, window))
        return false;
    if (!WouldHold(window->parentWidget())) {
        m_freeWindows.emplace_back(window);
        return true;
    }
    m_heldWindows.emplace_back(window);
    return false;
}

bool CLockInputGate::IsBox(const QWidget* window)
{
    const Qt::WindowType type = window->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen)
        return false;
    return window->isModal() || qobject_cast<const QDialog*>(window);
}

void CLockInputGate::HoldOffScreen(QWidget* window)
{
    // Called while the window is being shown, before it reaches the window
    // system: nothing of it is on the screen or modal yet.
    const QPointer<QWidget> held = window;
    if (CShowHold::WaitForRelease() || !held)
        return;
    // Dropped: it ends as cancelled without ever being mapped.
    held->setAttribute(Qt::WA_DontShowOnScreen, true);
    QMetaObject::invokeMethod(
        held,
        [held] {
            if (auto* dialog = qobject_cast<QDialog*>(held.data()))
                dialog->reject();
            else if (held)
                held->close();
        },
        Qt::QueuedConnection);
}

void CLockInputGate::ArmInputOpener(const QWidget* target)
{
    if (!IsFreeWindow(target->window()))
        return;
    // Over once the event loop turns: what the input opened is shown by then.
    m_inputLevel = LoopLevel();
    const unsigned serial = ++m_inputSerial;
    QMetaObject::invokeMethod(
        this,
        [this, serial] {
            if (serial == m_inputSerial)
                m_inputLevel = -1;
        },
        Qt::QueuedConnection);
}

bool CLockInputGate::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_closed)
        return false;
    if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
        auto* window = static_cast<QWidget*>(watched);
        const bool alreadyThere = Holds(m_heldWindows, window);
        if (!NoteShown(window) && !alreadyThere && IsBox(window))
            HoldOffScreen(window);
        return false;
    }
    // The window system's close request comes to the widget's native window.
    if (event->type() == QEvent::Close && event->spontaneous() && watched->isWindowType() && KeepsOpen(static_cast<QWindow*>(watched))) {
        event->ignore();
        return true;
    }
    if (!IsOperatorInput(event->type()))
        return false;
    if (Keeps(watched, event)) {
        // A kept key is no shortcut either: it comes as a key press, kept too.
        if (event->type() == QEvent::ShortcutOverride)
            event->accept();
        return true;
    }
    if (watched->isWindowType() && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick))
        m_pressed = ReceiverIn(static_cast<QWindow*>(watched), event);
    if (watched->isWidgetType() && event->type() != QEvent::MouseMove)
        ArmInputOpener(static_cast<QWidget*>(watched));
    return false;
}
