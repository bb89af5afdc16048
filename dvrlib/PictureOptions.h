// The 16-byte rendering options of the picture calls (RenderChannel and
// RenderChannelOverlay). The application keeps one copy built from its image
// options; every session holds one with the defaults below for calls that
// pass none.
#pragma once

#include "platform/WinTypes.h"

#include <cstddef>

// Placement byte of an on-screen text (date, time, camera title, DVR name):
// 0 = not shown; bit 5 = bottom edge (clear: top edge); the low two bits n:
// 0 = left edge, else x = (target width - text width - margin) / n, so 1 is
// the right edge and 2 centred.
constexpr BYTE OSD_PLACE_BOTTOM = 0x20;
constexpr BYTE OSD_PLACE_ALIGN_MASK = 0x03;

// The letterbox colour that stands for the default (and its gradient).
constexpr DWORD PICTURE_DEFAULT_BACKGROUND = 0xFF2D446A;
// The background value that asks for the default margin; a chosen colour
// is 0x00RRGGBB, so a chosen white stays white.
constexpr DWORD PICTURE_DEFAULT_MARGIN = 0xFFFFFFFF;

struct PictureOptions {
    BYTE postprocessLevel = 6;   // 0 = none, 1-6 = deblocking strength
    BYTE layout = 0;             // 0 = keep the picture's proportions, else fill the target
    BYTE skipVideoLoss = 0;      // read by the application only
    BYTE textRecordDisplay = 0;  // non-zero: draw text records where the target is wide enough
    BYTE dateFormat = 0;         // modulo 3: "%y-%m-%d", "%d-%m-%y", "%m-%d-%y"
    BYTE datePlace = 16;         // OSD_PLACE_... of the date
    BYTE timePlace = 17;         // of the time
    BYTE titlePlace = 32;        // of the camera title
    BYTE namePlace = 33;         // of the DVR name
    BYTE reserved[3] = {};
    // 0xAARRGGBB of the letterbox bars (stored little-endian like a pixel);
    // PICTURE_DEFAULT_MARGIN (-1) = the default colour with its gradient.
    DWORD background = PICTURE_DEFAULT_MARGIN;
};

static_assert(sizeof(PictureOptions) == 16);
static_assert(offsetof(PictureOptions, dateFormat) == 4);
static_assert(offsetof(PictureOptions, namePlace) == 8);
static_assert(offsetof(PictureOptions, background) == 12);

// The colour a picture without a decoder is filled with: the options'
// background (-1 gives the default colour; no options give black), its
// top byte forced to 0xFF.
DWORD PictureFillColour(const PictureOptions* options);

// The date format text of a date format byte.
const char* PictureDateFormat(BYTE dateFormat);
