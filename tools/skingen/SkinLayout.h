// Where the skinned controls stand: the geometry the backgrounds and the
// button shapes must agree on (view pixels unless a panel is named).
#pragma once

#include <QPointF>
#include <QRect>

namespace skin::layout {

// The main window is a fixed 1024 x 768 surface; the video pane area is
// (32, 20)-(746, 606).
inline const QRect kPaneArea(32, 20, 714, 586);
// Frame bitmap 3000: top strip 714 x 20 at (32, 0), bottom strip 714 x 162 at
// (32, 606). Frame bitmap 3001: left strip 32 x 768 at (0, 0), right strip
// 278 x 768 at (746, 0).
inline const QRect kTopStrip(32, 0, 714, 20);
inline const QRect kBottomStrip(32, 606, 714, 162);
inline const QRect kLeftStrip(0, 0, 32, 768);
inline const QRect kRightStrip(746, 0, 278, 768);

// The mode panels (bitmaps 3071-3074) and their buttons' parent.
inline const QRect kModePanel(26, 630, 714, 96);

// The round control cluster at the lower right: camera and pane grids in the
// hub, the big buttons on a ring around it, the split buttons on its rim.
inline const QPointF kDialCentre(889, 633);
constexpr double kDialInner = 71;
constexpr double kDialOuter = 124;
constexpr double kDialPlate = 128;

// The PTZ pad of the Live View panel (panel pixels).
inline const QPointF kPadCentre(638, 48);
constexpr double kPadInner = 11;
constexpr double kPadOuter = 37;

// The left cluster of each mode panel (panel pixels).
inline const QPointF kPanelCluster(55, 47);

// Other fixed places.
inline const QRect kTreePanel(780, 84, 219, 380);
inline const QRect kClockLabel(790, 65, 200, 17);
inline const QRect kRateLabel(790, 467, 200, 17);
inline const QRect kVolumeSlider(784, 503, 120, 14);
inline const QRect kTimeSlider(142, 52, 391, 20);   // Playback panel
inline const QRect kSpeedSlider(570, 52, 131, 20);  // Playback panel

// The remote controller's arrow keys ring around its Enter key.
inline const QPointF kRemoteHub(71.5, 238.5);

}  // namespace skin::layout
