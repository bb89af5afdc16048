// Pictures of the setup dialog: the node icons of the setup trees (3726), the
// page icons of the page tree (3727), the image-options sample (5594) and
// the Display Setup page's layout pictures (5552).
#pragma once

class CSkinWriter;

namespace skin {
void DrawSetupIcons(CSkinWriter& writer);
}
