// Small pictures: tree images (3403, 3404), E-Map point strips, the E-Map
// toolbar (5439), event kinds (5603), channel indicators (3801-3816), balloon
// pictures (5600, 5644-5648), the About picture (5617), the program icon
// (128) and the cursors (1133 hand, 1134 arrow).
#pragma once

class CSkinWriter;

namespace skin {
void DrawIcons(CSkinWriter& writer);
}
