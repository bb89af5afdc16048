/*
 * Reads the first two axes and up to six buttons of an SDL joystick into a JoystickState on the
 * -1000..1000 scale.
 */
#include "live/CSdlJoystickSource.h"

#include <SDL2/SDL.h>

#include <algorithm>

bool CSdlJoystickSource::Read(JoystickState* state)
{
    // Refreshes SDL's joystick state, since no SDL event loop does so here.
    SDL_JoystickUpdate();
    // A device unplugged is skipped until it is back.
    if (!m_joystick || !SDL_JoystickGetAttached(m_joystick))
        return false;
    *state = JoystickState{};
    if (SDL_JoystickNumAxes(m_joystick) >= 2) {
        state->x = ScaleAxis(SDL_JoystickGetAxis(m_joystick, 0));
        state->y = ScaleAxis(SDL_JoystickGetAxis(m_joystick, 1));
    }
    // Buttons past the sixth are ignored; any missing ones stay false.
    const int buttons = std::min(SDL_JoystickNumButtons(m_joystick), 6);
    for (int b = 0; b < buttons; ++b)
        state->buttons[b] = SDL_JoystickGetButton(m_joystick, b) != 0;
    return true;
}

int CSdlJoystickSource::ScaleAxis(int value)
{
    // The integer division truncates: 16384 gives 500, and -32768 gives -1000.
    return std::clamp(value * 1000 / 32767, -1000, 1000);
}
