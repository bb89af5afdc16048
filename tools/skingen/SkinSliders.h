// Slider tracks (3201 time, 3202 speed, 3082 volume: three rows of the
// slider's height) and thumbs (3203 17 x 20, 3081 15 x 14: four cells,
// disabled, normal, hover, dragging).
#pragma once

class CSkinWriter;

namespace skin {
void DrawSliders(CSkinWriter& writer);
}
