// How the stick and its buttons map onto the PTZ pad and function buttons.
#pragma once

// The PTZ pad button (0 up, 1 down, 2 left, 3 right, 4 up-right, 5 up-left,
// 6 down-right, 7 down-left) the stick at (x, y) points to, -1 for none.
int JoystickPadDirection(int x, int y);

// The PTZ function (1-4) one step back or forward from function (-1 counts
// as 0): below 1 it wraps to 4, above 4 to 1.
int SteppedPtzFunction(int function, bool forward);
