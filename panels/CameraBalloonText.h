// The balloon text of a camera node, shared by the DVR tree and the
// favourite tree: the camera's title, picture settings and PTZ controller
// from the DVR's configuration copy, eight lines at most.
#pragma once

#include <QString>

class CAppDvrSession;

// The bitmap the balloon shows beside a camera's text.
constexpr unsigned kCameraBalloonBitmap = 5644;

// The text for a 0-based channel. Until the session holds a whole
// configuration block, the camera's title from the DVR's information record
// alone (empty while not logged in); empty for a channel the DVR cannot have.
QString CameraBalloonText(CAppDvrSession* session, int channel);
