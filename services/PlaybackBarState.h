// The play state behind the playback bar: which transport button runs, the
// play-mode code a click sends, and how the bar's buttons look for a state.
// Pure rules; the view applies them (CKUVView::OnPlaybackBarButton and
// CKUVView::RefreshPlaybar).
#pragma once

#include "platform/WinTypes.h"

// -1 none (a recording was just opened); the others index the state buttons
// 3204, 3205, 3206, 3207, 3208, 3209 and 3211.
enum PlaybackBarState : int {
    kBarNone = -1,
    kBarFastBackward = 0,
    kBarBackwardPlay = 1,
    kBarBackwardShift = 2,
    kBarShift = 3,
    kBarPlay = 4,
    kBarFastForward = 5,
    kBarStop = 6,
};

namespace playback_bar {

// Buttons of the bar.
constexpr UINT kFastBackward = 3204;
constexpr UINT kBackwardPlay = 3205;
constexpr UINT kBackwardShift = 3206;
constexpr UINT kShift = 3207;
constexpr UINT kPlay = 3208;
constexpr UINT kFastForward = 3209;
constexpr UINT kPause = 3210;
constexpr UINT kStop = 3211;
constexpr UINT kDigitalSignature = 3213;
constexpr UINT kSegmentSave = 3214;
constexpr UINT kFileInformation = 3320;

// Play-mode codes of CDvrSession::SetPlaybackChannels.
constexpr int kModeFastBackward = 1;
constexpr int kModeBackward = 2;
constexpr int kModePlay = 4;
constexpr int kModeFastForward = 8;
constexpr int kModeStepBackward = 16;
constexpr int kModeStepForward = 32;
constexpr int kModePause = 64;
constexpr int kModeStop = 128;
constexpr int kNoCode = -1;

// The state button of a state (3211 for Stop), 0 for none.
UINT StateButton(int state);
// The code that resumes a state, kNoCode for none.
int ResumeCode(int state);

// What a click of a bar button does: the code sent (kNoCode: nothing) and
// the new play state; the paused flag becomes code == kModePause.
struct Click {
    int code = kNoCode;
    int state = kBarNone;
};
Click OnClick(UINT id, int state, bool paused);

// Paused as the bar's side buttons see it: the flag, or a state that stands
// still (the two steps and Stop).
bool StandsStill(int state, bool paused);

// How a bar button looks: playing (a playback session's frame thread runs),
// the play state, the paused flag and whether a local clip plays.
struct Look {
    bool enabled = false;
    bool checked = false;
};
Look ButtonLook(UINT id, bool playing, int state, bool paused, bool local);

}  // namespace playback_bar
