// Messages between the E-Map canvas, its owners (the E-Map page and the
// E-Map editor) and the tree panel.
#pragma once

#include "platform/WinTypes.h"

// Canvas to owner, all sent.
// wParam the point index just pressed (-1 none); also -1 for each point
// DeleteSelected removes, and the renamed point after a rename.
constexpr UINT UM_EMAP_POINT_SELECTED = WM_USER + 1234;
// wParam the favourite now shown after a link was followed.
constexpr UINT UM_EMAP_LINK = WM_USER + 1235;
// wParam the fit flag after every scaling change.
constexpr UINT UM_EMAP_SCALE_STATE = WM_USER + 1236;
// wParam a point index (Move E-Map on a camera or sensor) or 0, lParam the
// target: 0 the view, 32823 To View Screen, 100-102 the rotation monitors.
constexpr UINT UM_EMAP_OPEN_CAMERAS = WM_USER + 1237;

// To the E-Map page.
// From the favourite tree (posted): wParam DVR index, lParam camera number 1-16.
constexpr UINT UM_EMAP_SELECT_CAMERA = WM_USER + 1238;
// From the tree panel (sent): wParam DVR index, lParam sensor number, 0-based.
constexpr UINT UM_EMAP_BLINK = WM_USER + 213;
