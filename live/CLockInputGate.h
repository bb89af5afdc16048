// The gate every input of the program passes on its way to a widget: while
// closed (the console is locked) no operator input (OperatorInput.h: mouse,
// keys, wheel, context menu, drag and drop, tablet, touch) reaches any
// widget of any window, whenever and by whom the window was made, but
//   - the free controls (exact widgets, e.g. About, Minimize, Exit and
//     Login/Logout), with every kind of input;
//   - the move handle (the main view's skin, which drags the window), with
//     the mouse only;
//   - the windows the free controls open: a window first shown after the
//     gate closed while an Opener of a free control's handler is in scope,
//     at that handler's own event-loop level (not from an event loop nested
//     in it, where timers and sockets run), or one shown while input let
//     through to such a window is handled, with that window as its parent
//     (a message box of the login dialog, a combo box's list).
// A window already there when the gate closed never passes, nor one the
// program opens by itself meanwhile; neither closes when the operator asks
// the window system (the program may still close it).
//
// The gate filters the application's events from Install on; installed
// after any other application-wide filter that acts on input, it runs
// before them.
#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

class QWindow;

#include <initializer_list>
#include <vector>

class CLockInputGate : public QObject {
public:
    // Held by a free control's handler around what it opens.
    class Opener {
    public:
        explicit Opener(CLockInputGate& gate);
        ~Opener();
        Opener(const Opener&) = delete;
        Opener& operator=(const Opener&) = delete;

    private:
        CLockInputGate& m_gate;
        int m_savedLevel;
    };

    explicit CLockInputGate(QObject* parent = nullptr) : QObject(parent) {}
    ~CLockInputGate() override;

    void Install();

    void SetFreeControls(std::initializer_list<QWidget*> controls);
    void SetMoveHandle(QWidget* handle) { m_moveHandle = handle; }
    bool IsFreeControl(const QWidget* widget) const;

    void Close();
    void Open();
    bool IsClosed() const { return m_closed; }
    // Whether input of that kind, sent to target, is kept from it now.
    bool Keeps(QObject* target, QEvent* event) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static bool IsMouseInput(QEvent::Type type);
    static int LoopLevel();
    bool IsFreeWindow(const QWidget* window) const;
    bool Passes(const QWidget* target, QEvent::Type type) const;
    // A window the operator asks to close (its title bar's button) stays.
    bool KeepsOpen(const QWindow* native) const;
    // A window shown now: one of a free control's if it is opened as one.
    void NoteShown(QWidget* window);
    void ArmInputOpener(const QWidget* target);

    bool m_closed = false;
    std::vector<QPointer<QWidget>> m_freeControls;
    QPointer<QWidget> m_moveHandle;
    std::vector<QPointer<QWidget>> m_heldWindows;
    std::vector<QPointer<QWidget>> m_freeWindows;
    // The event-loop level of the free handler in scope, -1 without one.
    int m_openerLevel = -1;
    // The level where input let through to a free window is handled, -1
    // once it is over.
    int m_inputLevel = -1;
    unsigned m_inputSerial = 0;
};
