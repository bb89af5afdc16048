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
// A box the program opens by itself meanwhile (a dialog, a message box, a
// chooser, any modal window) does not even come to the screen: its show
// waits for the unlock (CShowHold), so it neither shows on the locked
// console nor blocks the way back in; it appears at the unlock, or ends as
// cancelled, unseen, when what waited is dropped. WouldHold tells the same
// for a box of that parent asked now (the prompt's questions).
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
    // Whether a window with that parent, shown now, is one of the program's
    // own while the gate is closed (not one a free control opens).
    bool WouldHold(const QWidget* parent) const;
    // Whether input of that kind, sent to target, is kept from it now.
    bool Keeps(QObject* target, QEvent* event) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static bool IsMouseInput(QEvent::Type type);
    static int LoopLevel();
    bool IsFreeWindow(const QWidget* window) const;
    bool Passes(const QWidget* target, QEvent::Type type) const;
    // The top-level widget whose native window that is; null for another.
    static QWidget* WidgetOf(const QWindow* native);
    // The widget the native window hands that input on to.
    QWidget* ReceiverIn(const QWindow* native, const QEvent* event) const;
    // A window the operator asks to close (its title bar's button) stays.
    bool KeepsOpen(const QWindow* native) const;
    // A window shown now: one of a free control's if it is opened as one;
    // false for a held one.
    bool NoteShown(QWidget* window);
    static bool IsBox(const QWidget* window);
    // Keeps a box shown by the program off the screen until the unlock.
    static void HoldOffScreen(QWidget* window);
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
    // The widget the last press let through was for.
    QPointer<QWidget> m_pressed;
};
