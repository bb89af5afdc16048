// The open-file dialog's small pictures: the disk strip of the recorded-file
// list and the recording-day picture of its tree.
#pragma once

class CSkinWriter;

namespace skin {

void DrawFileIcons(CSkinWriter& writer);

}  // namespace skin
