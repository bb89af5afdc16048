// Where the view's joystick poll reads the stick from: the SDL joystick, or
// a source of the test's own.
#pragma once

// The stick's position (-1000..1000 on each axis, y growing downwards) and
// its first six buttons.
struct JoystickState {
    int x = 0;
    int y = 0;
    bool buttons[6] = {};
};

class CJoystickSource {
public:
    virtual ~CJoystickSource() = default;
    // False when the device cannot be read this time.
    virtual bool Read(JoystickState* state) = 0;
};
