// The tables behind the PTZ pad, the pop-ups, the remote controller and the
// Control tab's version check.
#include "live/DvrVersionCheck.h"
#include "live/PtzCommands.h"

#include "controls/ControlDefs.h"

#include <gtest/gtest.h>

namespace {

TEST(PtzCommandsTest, PadCommandsByFunctionButtonAndEvent)
{
    struct Row {
        int function;
        UINT pad;
        LPARAM event;
        PtzCommand expected;
    } const rows[] = {
        // Pan/Tilt: the eight directions in pad order.
        {kPtzPanTilt, 3110, kSkinButtonPressed, {0, 2}},  {kPtzPanTilt, 3111, kSkinButtonPressed, {1, 2}},
        {kPtzPanTilt, 3112, kSkinButtonPressed, {2, 2}},  {kPtzPanTilt, 3113, kSkinButtonPressed, {3, 2}},
        {kPtzPanTilt, 3114, kSkinButtonPressed, {4, 2}},  {kPtzPanTilt, 3115, kSkinButtonPressed, {5, 2}},
        {kPtzPanTilt, 3116, kSkinButtonPressed, {6, 2}},  {kPtzPanTilt, 3117, kSkinButtonPressed, {7, 2}},
        // Zoom on up and down, Focus and Iris on left and right.
        {kPtzZoom, 3110, kSkinButtonPressed, {8, 2}},     {kPtzZoom, 3111, kSkinButtonPressed, {9, 2}},
        {kPtzFocus, 3112, kSkinButtonPressed, {10, 2}},   {kPtzFocus, 3113, kSkinButtonPressed, {11, 2}},
        {kPtzIris, 3112, kSkinButtonPressed, {12, 2}},    {kPtzIris, 3113, kSkinButtonPressed, {13, 2}},
        // Preset and Auxiliary (pad disabled) count as Pan/Tilt.
        {kPtzPreset, 3113, kSkinButtonPressed, {3, 2}},   {kPtzAuxiliary, 3116, kSkinButtonPressed, {6, 2}},
        // Any release stops, on the button or beside it.
        {kPtzPanTilt, 3114, kSkinButtonClicked, {14, 2}}, {kPtzZoom, 3111, kSkinButtonReleased, {14, 2}},
        {kPtzIris, 3112, kSkinButtonClicked, {14, 2}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(PadCommand(r.function, r.pad, r.event), r.expected) << r.function << " " << r.pad << " " << r.event;
}

TEST(PtzCommandsTest, EachFunctionEnablesItsPadButtons)
{
    EXPECT_EQ(PadButtonsEnabled(kPtzPanTilt), 0xFFu);
    EXPECT_EQ(PadButtonsEnabled(kPtzZoom), 0x03u);   // up, down
    EXPECT_EQ(PadButtonsEnabled(kPtzFocus), 0x0Cu);  // left, right
    EXPECT_EQ(PadButtonsEnabled(kPtzIris), 0x0Cu);
    EXPECT_EQ(PadButtonsEnabled(kPtzPreset), 0u);
    EXPECT_EQ(PadButtonsEnabled(kPtzNone), 0u);
}

TEST(PtzCommandsTest, PresetModesAndKeypadKeys)
{
    EXPECT_EQ(PresetCommand(0, 0), (PtzCommand{19, 0}));
    EXPECT_EQ(PresetCommand(0, 8), (PtzCommand{19, 8}));
    EXPECT_EQ(PresetCommand(1, 4), (PtzCommand{18, 4}));
    const int keys[9] = {20, 21, 22, 23, 24, 25, 26, 32, 33};
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(KeypadCommand(k), (PtzCommand{keys[k], 1})) << k;
}

TEST(PtzCommandsTest, RemoteKeyCodesWithAndWithoutAlt)
{
    struct Row {
        UINT id;
        bool alt;
        int code;
    } const rows[] = {
        {3549, false, 49}, {3549, true, 145},  // digit 1
        {3548, true, 144},                     // digit 0
        {3517, false, 17}, {3517, true, -1},   // Esc: dropped under Alt
        {3626, true, 222}, {3627, true, -1},   // the last code Alt raises, and one beyond
        {3547, true, -1},  {3524, false, 24}, {3526, false, 26},
        {3596, false, 96}, {3519, false, 19},
    };
    for (const Row& r : rows)
        EXPECT_EQ(RemoteKeyCode(r.id, r.alt), r.code) << r.id << " " << r.alt;
}

TEST(PtzCommandsTest, HeldKeysRepeatTheirHeldForm)
{
    // Arrows up, down, left, right and the step keys.
    const std::pair<UINT, int> rows[] = {{3596, 38}, {3597, 39}, {3598, 40}, {3599, 41}, {3586, 46}, {3587, 47}};
    for (const auto& [id, code] : rows)
        EXPECT_EQ(RemoteKeyCode(HeldKeyId(id), false), code) << id;
}

TEST(PtzCommandsTest, VersionsThatSuitRemoteSetup)
{
    const std::pair<BYTE, bool> rows[] = {{0x20, true}, {0x15, true}, {0x21, false}, {0x02, false}, {0x10, false}};
    for (const auto& [version, matches] : rows)
        EXPECT_EQ(DvrVersionMatches(version), matches) << int(version);
    EXPECT_EQ(VersionMismatchDetail(0x21), QStringLiteral("\n\n-DVR Version : 2.1.x\n-KUV Version : 2.0.x"));
}

}  // namespace
