// The joystick poll: the stick presses the PTZ pad buttons as the pointer
// would (so the pad sends its commands and the stop on release), the
// buttons move the pane selection or step the PTZ function through the
// function buttons' own handler.
#include "live/CKUVView.h"

#include "live/CSdlJoystickSource.h"
#include "live/JoystickPad.h"

#include <SDL2/SDL.h>

#include <QCoreApplication>
#include <QMouseEvent>

namespace {

void SendMouse(QWidget& button, QEvent::Type type, Qt::MouseButton changed, Qt::MouseButtons held)
{
    const QPointF centre = QRectF(button.rect()).center();
    QMouseEvent event(type, centre, button.mapToGlobal(centre), changed, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&button, &event);
}

}  // namespace

void CKUVView::PollJoystick()
{
    JoystickState state;
    // The locked console takes nothing from the stick.
    if (!m_joystickSource || !m_joystickSource->Read(&state) || m_functionMode != 0 || m_lockGate.IsClosed())
        return;

    if (m_ptzFunction >= 1 && m_ptzFunction <= 4) {
        const int direction = JoystickPadDirection(state.x, state.y);
        if (m_lastJoystickDirection != direction)
            ReleaseJoystickPad();
        if (direction >= 0 && m_ptzPad[direction].isEnabled()) {
            if (m_lastJoystickDirection == -1)
                SendMouse(m_ptzPad[direction], QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
            SendMouse(m_ptzPad[direction], QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
        }
        m_lastJoystickDirection = direction;
    }

    if (!state.buttons[0] && !state.buttons[1]) {
        for (int b = 2; b <= 5; ++b)
            if (state.buttons[b]) {
                MoveSelection(b - 2);
                break;
            }
    } else if (m_ptzFunctionButtons[0].isEnabled()) {
        // The function button's handler checks the new one; the old one is
        // let up here, as the handler no longer knows it.
        if (m_ptzFunction >= 0 && m_ptzFunction < 6)
            m_ptzFunctionButtons[m_ptzFunction].SetCheck(false);
        m_ptzFunction = SteppedPtzFunction(m_ptzFunction, state.buttons[1] && !state.buttons[0]);
        CSkinButton& button = m_ptzFunctionButtons[m_ptzFunction];
        button.setFocus();
        PostMessage(UINT(3103 + m_ptzFunction), 0, 0);
    }
}

void CKUVView::ReleaseJoystickPad()
{
    if (m_lastJoystickDirection < 0)
        return;
    CSkinButton& last = m_ptzPad[m_lastJoystickDirection];
    if (last.isEnabled()) {
        SendMouse(last, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&last, &leave);
    }
    m_lastJoystickDirection = -1;
}

QStringList CKUVView::AttachedJoystickNames()
{
    QStringList names;
    if (!m_joystickSubsystem) {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
            return names;
        m_joystickSubsystem = true;
    }
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (const char* name = SDL_JoystickNameForIndex(i))
            names << QString::fromUtf8(name);
    return names;
}

QString CKUVView::JoystickName() const
{
    const char* name = m_joystick ? SDL_JoystickName(m_joystick) : nullptr;
    return name ? QString::fromUtf8(name) : QString();
}

void CKUVView::SelectJoystick(const QString& name)
{
    // The poll stops before the device goes and starts again on the new one.
    if (m_joystick || m_joystickSource) {
        KillTimer(kJoystickTimer);
        m_joystickSource.reset();
        if (m_joystick)
            SDL_JoystickClose(m_joystick);
        m_joystick = nullptr;
        m_lastJoystickDirection = -1;
    }
    const QStringList names = AttachedJoystickNames();
    for (int i = 0; i < names.size() && !m_joystick; ++i)
        if (names[i] == name)
            m_joystick = SDL_JoystickOpen(i);
    if (!m_joystick)
        return;
    m_joystickSource = std::make_unique<CSdlJoystickSource>(m_joystick);
    SetTimer(kJoystickTimer, kJoystickTimerMs);
}
