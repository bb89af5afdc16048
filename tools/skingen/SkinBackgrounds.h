// Background bitmaps: the window frame (3000, 3001), the four mode panels
// (3071-3074), the preset/keypad pop-up (3870), the remote controller
// (3500) and the rotation bar (3720).
#pragma once

class CSkinWriter;

namespace skin {
void DrawBackgrounds(CSkinWriter& writer);
}
