// The play state behind the playback bar: what each button click sends and
// where it leaves the state, and how the bar's buttons look for each state.
#include "services/PlaybackBarState.h"

#include <gtest/gtest.h>

using namespace playback_bar;

namespace {

// A case holds the clicked button, the bar state and the paused flag before the click, the code
// the click must send, and the state it must leave.
struct ClickCase {
    UINT id;
    int state;
    bool paused;
    int code;
    int newState;
};

}  // namespace

TEST(PlaybackBarStateTest, EachClickSendsItsCodeAndMovesTheState)
{
    // A click of the running mode's own button while not paused only pauses and keeps the state.
    // Pause with nothing to resume sends nothing: in the none state when paused, and in the stop
    // state when not paused.
    const ClickCase cases[] = {
        // The running mode's button pauses; clicked again (or paused) it resumes.
        {kPlay, kBarPlay, false, kModePause, kBarPlay},
        {kPlay, kBarPlay, true, kModePlay, kBarPlay},
        {kPlay, kBarStop, false, kModePlay, kBarPlay},
        {kPlay, kBarNone, false, kModePlay, kBarPlay},
        {kFastBackward, kBarFastBackward, false, kModePause, kBarFastBackward},
        {kFastBackward, kBarPlay, false, kModeFastBackward, kBarFastBackward},
        {kBackwardPlay, kBarBackwardPlay, false, kModePause, kBarBackwardPlay},
        {kBackwardPlay, kBarFastForward, true, kModeBackward, kBarBackwardPlay},
        {kFastForward, kBarFastForward, false, kModePause, kBarFastForward},
        {kFastForward, kBarPlay, true, kModeFastForward, kBarFastForward},
        // Steps and Stop always send their code.
        {kBackwardShift, kBarBackwardShift, false, kModeStepBackward, kBarBackwardShift},
        {kShift, kBarPlay, true, kModeStepForward, kBarShift},
        {kStop, kBarStop, false, kModeStop, kBarStop},
        // Pause toggles: it pauses, and resumes the state's own mode.
        {kPause, kBarPlay, false, kModePause, kBarPlay},
        {kPause, kBarFastForward, true, kModeFastForward, kBarFastForward},
        {kPause, kBarShift, true, kModeStepForward, kBarShift},
        {kPause, kBarNone, false, kModePause, kBarNone},
        {kPause, kBarNone, true, kNoCode, kBarNone},
        {kPause, kBarStop, false, kNoCode, kBarStop},
        {kPause, kBarStop, true, kModeStop, kBarStop},
        // Anything else sends nothing.
        {3212, kBarPlay, false, kNoCode, kBarPlay},
    };
    // OnClick works on the values passed in alone. It returns both the code and the next state,
    // and keeps no state of its own.
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "button " << c.id << " state " << c.state << " paused " << c.paused);
        const Click click = OnClick(c.id, c.state, c.paused);
        EXPECT_EQ(click.code, c.code);
        EXPECT_EQ(click.state, c.newState);
    }
}

TEST(PlaybackBarStateTest, TheBarLooksAsItsStatePausedFlagAndSourceSay)
{
    // Index s of this array is the button of bar state s, so each transport button is checked
    // exactly when the bar is in its state.
    const UINT states[] = {kFastBackward, kBackwardPlay, kBackwardShift, kShift, kPlay, kFastForward, kStop};
    for (int state = kBarNone; state <= kBarStop; ++state) {
        for (bool paused : {false, true}) {
            for (bool local : {false, true}) {
                SCOPED_TRACE(testing::Message() << "state " << state << " paused " << paused << " local " << local);
                // Nothing playing: the whole bar is off.
                for (UINT id : {kPlay, kPause, kFileInformation, kDigitalSignature, kSegmentSave}) {
                    // When the second argument says nothing is playing, every button is disabled
                    // and unchecked, whatever the state, paused flag and source.
                    const Look off = ButtonLook(id, false, state, paused, local);
                    EXPECT_FALSE(off.enabled);
                    EXPECT_FALSE(off.checked);
                }
                // The still states are paused, a step backward or forward, or stop. File
                // Information and Segment Save are enabled only in these, and Digital Signature
                // only in these with a local source.
                const bool still = paused || state == kBarBackwardShift || state == kBarShift || state == kBarStop;
                for (int s = 0; s < 7; ++s) {
                    const Look look = ButtonLook(states[s], true, state, paused, local);
                    EXPECT_TRUE(look.enabled);
                    EXPECT_EQ(look.checked, s == state) << "button " << states[s];
                }
                const Look pause = ButtonLook(kPause, true, state, paused, local);
                // Pause is enabled only in the four running states. Its check follows the paused
                // flag in every state.
                EXPECT_EQ(pause.enabled, state == kBarFastBackward || state == kBarBackwardPlay || state == kBarPlay ||
                                             state == kBarFastForward);
                EXPECT_EQ(pause.checked, paused);
                EXPECT_EQ(ButtonLook(kFileInformation, true, state, paused, local).enabled, still);
                EXPECT_EQ(ButtonLook(kSegmentSave, true, state, paused, local).enabled, still);
                EXPECT_EQ(ButtonLook(kDigitalSignature, true, state, paused, local).enabled, still && local);
            }
        }
    }
}
