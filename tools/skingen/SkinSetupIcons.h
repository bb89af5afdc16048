// Icons of the setup dialog: the node icons of the setup trees (3726) and the
// page icons of the page tree (3727).
#pragma once

class CSkinWriter;

namespace skin {
void DrawSetupIcons(CSkinWriter& writer);
}
