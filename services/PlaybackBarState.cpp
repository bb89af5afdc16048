/*
 * Maps the playback bar's buttons to play states and play-mode codes through two parallel tables
 * indexed by state, so position s holds both state s's button and its resume code. OnClick turns a
 * click into a code and a new state, and ButtonLook derives each button's flags from the same
 * state and paused flag.
 */
#include "services/PlaybackBarState.h"

namespace playback_bar {

namespace {

// Order must follow PlaybackBarState: kPlay sits at 4 because kBarPlay is 4, and kResumeCodes
// keeps the same order.
constexpr UINT kStateButtons[] = {kFastBackward, kBackwardPlay, kBackwardShift, kShift, kPlay, kFastForward, kStop};
constexpr int kResumeCodes[] = {kModeFastBackward, kModeBackward, kModeStepBackward, kModeStepForward,
                                kModePlay, kModeFastForward, kModeStop};
constexpr int kStates = 7;

// The state of a state button, kBarNone for another id.
int StateOf(UINT id)
{
    for (int s = 0; s < kStates; ++s)
        if (kStateButtons[s] == id)
            return s;
    return kBarNone;
}

}  // namespace

UINT StateButton(int state)
{
    return state >= 0 && state < kStates ? kStateButtons[state] : 0;
}

int ResumeCode(int state)
{
    return state >= 0 && state < kStates ? kResumeCodes[state] : kNoCode;
}

Click OnClick(UINT id, int state, bool paused)
{
    Click click{kNoCode, state};
    switch (id) {
    case kFastBackward:
    case kBackwardPlay:
    case kPlay:
    case kFastForward: {
        // The button of the running mode pauses it; otherwise it starts its mode.
        const int own = StateOf(id);
        // Example: in state kBarPlay (4), not paused, a click on kPlay gives own 4 and sends
        // kModePause; the same click while paused, or from Stop, sends kModePlay.
        click.code = (state == own && !paused) ? kModePause : kResumeCodes[own];
        click.state = own;
        break;
    }
    case kBackwardShift:
    case kShift:
    case kStop:
        click.state = StateOf(id);
        click.code = kResumeCodes[click.state];
        break;
    case kPause:
        // While paused, Pause resumes the current state's mode, and kBarNone yields kNoCode, so
        // nothing is sent; unpaused in Stop it also sends nothing.
        if (paused)
            click.code = ResumeCode(state);
        else
            click.code = state == kBarStop ? kNoCode : kModePause;
        break;
    default:
        break;
    }
    return click;
}

bool StandsStill(int state, bool paused)
{
    return paused || state == kBarBackwardShift || state == kBarShift || state == kBarStop;
}

Look ButtonLook(UINT id, bool playing, int state, bool paused, bool local)
{
    Look look;
    if (!playing)
        return look;
    look.enabled = true;
    const bool still = StandsStill(state, paused);
    switch (id) {
    case kPause:
        look.enabled = state == kBarFastBackward || state == kBarBackwardPlay || state == kBarPlay ||
                       state == kBarFastForward;
        look.checked = paused;
        break;
    case kFileInformation:
    case kSegmentSave:
        look.enabled = still;
        break;
    case kDigitalSignature:
        look.enabled = still && local;
        break;
    default:
        // Only the button of the current state is checked; buttons without a state never are.
        look.checked = StateOf(id) != kBarNone && StateOf(id) == state;
        break;
    }
    return look;
}

}  // namespace playback_bar
