/*
 * Holds the view's layout tables: skin buttons built once into a static vector, and fixed arrays
 * for tabs, sliders and pane grids, each handed out as a read-only span. FindSkinButton searches
 * the same vector SkinButtons returns, and PaneLayoutTable indexes the grid array by split side.
 */
#include "services/KUVViewLayout.h"

#include <array>
#include <vector>

namespace view_layout {

namespace {

std::vector<SkinButtonEntry> BuildSkinButtons()
{
    std::vector<SkinButtonEntry> b;
    // View buttons post their own id as their message and start visible; only enabled differs
    // between them.
    auto view = [&](UINT id, QRect rect, bool enabled) { b.push_back({id, id, Parent::View, rect, enabled, true}); };
    view(3002, LR(787, 6, 810, 29), true);       // About
    view(3004, LR(867, 6, 890, 29), false);      // Maximize
    view(3005, LR(908, 6, 931, 29), true);       // Minimize
    view(3003, LR(959, 6, 994, 41), true);       // Exit
    view(3010, LR(787, 572, 827, 633), true);    // Config
    view(3011, LR(806, 536, 866, 588), false);   // Print
    view(3012, LR(856, 531, 922, 560), false);   // Snapshot
    view(3013, LR(912, 536, 972, 588), true);    // Rotation View
    view(3014, LR(951, 572, 991, 633), true);    // Login/Logout
    view(3083, LR(787, 531, 836, 580), false);   // Remote Controller
    // Split buttons: custom layout, 1, 4, 9, 16 and 25 panes.
    view(3015, LR(808, 679, 835, 707), false);
    view(3016, LR(831, 699, 858, 725), false);
    view(3017, LR(861, 712, 886, 732), false);
    view(3018, LR(892, 712, 917, 732), false);
    view(3019, LR(920, 699, 947, 725), false);
    view(3020, LR(943, 679, 970, 707), false);
    // Pane buttons of a favourite (5 x 5, hidden) and camera buttons of a
    // DVR (4 x 4, disabled) share one place.
    for (int k = 0; k < 25; ++k)
        b.push_back({UINT(3041 + k), UINT(3041 + k), Parent::View, QRect(843 + 19 * (k % 5), 586 + 19 * (k / 5), 17, 17), true, false});
    // Both button grids start at (843, 586): pane buttons step 19 pixels in rows of five, camera
    // buttons 24 in rows of four, so camera button 3027 (k 6) sits at (891, 610), 21 x 21.
    for (int k = 0; k < 16; ++k)
        b.push_back({UINT(3021 + k), UINT(3021 + k), Parent::View, QRect(843 + 24 * (k % 4), 586 + 24 * (k / 4), 21, 21), false, true});

    // Panel buttons may post a message other than their id, and all of them start enabled and
    // visible.
    auto panel = [&](Parent parent, UINT id, QRect rect, UINT message) { b.push_back({id, message, parent, rect, true, true}); };
    // Live View panel: Play/Pause, Message, the PTZ functions and the pad.
    panel(Parent::LivePanel, 3101, LR(32, 40, 78, 86), 3101);
    panel(Parent::LivePanel, 3102, LR(1, 8, 32, 39), 3102);
    for (int k = 0; k < 6; ++k)
        panel(Parent::LivePanel, UINT(3103 + k), LR(165 + 68 * k, 11, 217 + 68 * k, 35), UINT(3103 + k));
    const std::array<QRect, 8> pad = {LR(624, 11, 652, 48), LR(624, 48, 652, 85), LR(601, 34, 638, 62), LR(638, 34, 675, 62),
                                      LR(639, 14, 672, 47), LR(604, 14, 637, 47), LR(639, 49, 672, 82), LR(604, 49, 637, 82)};
    // All eight pad buttons keep their own ids 3110-3117 but post 3110.
    for (int k = 0; k < 8; ++k)
        panel(Parent::LivePanel, UINT(3110 + k), pad[k], 3110);
    // Playback panel: File List, the backup buttons, the transport buttons
    // and File Information.
    panel(Parent::PlaybackPanel, 3212, LR(32, 40, 78, 86), 3212);
    // Every Playback panel button except 3212 posts 3208, whatever its id.
    panel(Parent::PlaybackPanel, 3213, LR(1, 8, 32, 39), 3208);
    panel(Parent::PlaybackPanel, 3214, LR(78, 8, 109, 39), 3208);
    const std::array<UINT, 8> transport = {3204, 3205, 3206, 3207, 3208, 3209, 3211, 3210};
    // Transport buttons are 46 x 24 and sit every 48 pixels from x 147; the fourth, 3207, starts
    // at x 291.
    for (int k = 0; k < 8; ++k)
        panel(Parent::PlaybackPanel, transport[k], QRect(147 + 48 * k, 11, 46, 24), 3208);
    panel(Parent::PlaybackPanel, 3320, LR(611, 10, 656, 37), 3208);
    // Control panel: configuration load/save and apply, the setup tabs and
    // the log viewer.
    panel(Parent::ControlPanel, 3317, LR(1, 8, 32, 39), 3317);
    panel(Parent::ControlPanel, 3318, LR(32, 40, 78, 86), 3318);
    // Setup tabs 3310-3316 step 58 pixels, so the last one spans x 502-547.
    for (int k = 0; k < 7; ++k)
        panel(Parent::ControlPanel, UINT(3310 + k), LR(154 + 58 * k, 11, 200 + 58 * k, 35), UINT(3310 + k));
    panel(Parent::ControlPanel, 3319, LR(611, 10, 656, 37), 3319);
    return b;
}

const std::vector<SkinButtonEntry>& AllSkinButtons()
{
    // Built on the first call and kept for the program's life, so spans and pointers into it stay
    // valid.
    static const std::vector<SkinButtonEntry> buttons = BuildSkinButtons();
    return buttons;
}

const TabEntry kTreeTabs[] = {
    {3401, 3401, LR(771, 34, 883, 55), 61262, false},
    {3402, 3402, LR(860, 34, 972, 55), 61263, false},
};

// The three panel tabs share strip 3090 and stack 140 pixels apart with vertical captions.
const TabEntry kPanelTabs[] = {
    {3090, 3090, LR(5, 10, 23, 150), 61259, true},
    {3090, 3091, LR(5, 150, 23, 290), 61260, true},
    {3090, 3092, LR(5, 290, 23, 430), 61261, true},
};

// The four function tabs share strip 3070, each 153 pixels wide, side by side.
const TabEntry kFunctionTabs[] = {
    {3070, 3071, LR(129, 730, 282, 754), 61264, false},
    {3070, 3072, LR(282, 730, 435, 754), 61265, false},
    {3070, 3073, LR(435, 730, 588, 754), 61266, false},
    {3070, 3074, LR(588, 730, 741, 754), 61267, false},
};

const SliderEntry kSliders[] = {
    {3082, Parent::View, QPoint(784, 503), QSize(120, 14), 0, 100},
    {3201, Parent::PlaybackPanel, QPoint(142, 52), QSize(391, 20), 0, 3599},
    {3202, Parent::PlaybackPanel, QPoint(570, 52), QSize(131, 20), 0, 9},
};

// Indexed by split side; side 2 puts 352 x 288 panes from (34, 22), and two of them span side 1's
// 704 width.
const PaneGrid kPaneGrids[6] = {
    {0, 0, 0, 0}, {35, 23, 704, 576}, {34, 22, 352, 288}, {37, 21, 232, 192}, {32, 20, 176, 144}, {33, 22, 140, 114},
};

}  // namespace

std::span<const SkinButtonEntry> SkinButtons()
{
    return AllSkinButtons();
}

std::span<const TabEntry> TreeTabs()
{
    return kTreeTabs;
}

std::span<const TabEntry> PanelTabs()
{
    return kPanelTabs;
}

std::span<const TabEntry> FunctionTabs()
{
    return kFunctionTabs;
}

std::span<const SliderEntry> Sliders()
{
    return kSliders;
}

const SkinButtonEntry* FindSkinButton(UINT id)
{
    // Linear scan; the first entry with the id wins.
    for (const SkinButtonEntry& entry : AllSkinButtons())
        if (entry.id == id)
            return &entry;
    return nullptr;
}

const PaneGrid& PaneLayoutTable(int side)
{
    // A side outside 1-5, such as 0 or 6, falls back to the all-zero entry.
    return kPaneGrids[side >= 1 && side <= 5 ? side : 0];
}

}  // namespace view_layout
