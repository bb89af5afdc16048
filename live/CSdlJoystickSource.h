// The joystick source of an opened SDL joystick (not owned).
#pragma once

#include "live/CJoystickSource.h"

struct _SDL_Joystick;

class CSdlJoystickSource : public CJoystickSource {
public:
    explicit CSdlJoystickSource(_SDL_Joystick* joystick) : m_joystick(joystick) {}
    bool Read(JoystickState* state) override;
    // An SDL axis value (-32768..32767) on the -1000..1000 scale.
    static int ScaleAxis(int value);

private:
    _SDL_Joystick* m_joystick;
};
