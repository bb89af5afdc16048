#include "live/CLockInputGate.h"

#include "platform/OperatorInput.h"

#include <QApplication>
#include <QEvent>
#include <QThread>
#include <QWindow>

#include <algorithm>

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
}

void CLockInputGate::Open()
{
    m_closed = false;
    m_heldWindows.clear();
    m_freeWindows.clear();
    m_inputLevel = -1;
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
    const QWidget* widget = TargetWidget(target);
    return !widget || !Passes(widget, event->type());
}

bool CLockInputGate::KeepsOpen(const QWindow* native) const
{
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (window->windowHandle() != native)
            continue;
        // The main window closes as its Exit button does.
        return !IsFreeWindow(window) && std::none_of(m_freeControls.begin(), m_freeControls.end(), [window](const QPointer<QWidget>& control) {
            return control && control->window() == window;
        });
    }
    return false;
}

void CLockInputGate::NoteShown(QWidget* window)
{
    if (Holds(m_heldWindows, window) || IsFreeWindow(window))
        return;
    const int level = LoopLevel();
    bool free = m_openerLevel >= 0 && level == m_openerLevel;
    if (!free && m_inputLevel >= 0 && level == m_inputLevel) {
        const QWidget* parent = window->parentWidget();
        free = parent && IsFreeWindow(parent->window());
    }
    if (free)
        m_freeWindows.emplace_back(window);
    else
        m_heldWindows.emplace_back(window);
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
        NoteShown(static_cast<QWidget*>(watched));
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
    if (watched->isWidgetType() && event->type() != QEvent::MouseMove)
        ArmInputOpener(static_cast<QWidget*>(watched));
    return false;
}
