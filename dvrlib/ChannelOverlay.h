// The parts of a channel's picture that are not video: the letterbox bars,
// the marks (motion, sensor, speaker, text), the on-screen text opacities
// and the text records the DVR sends for display over the picture.
#pragma once

#include "platform/WinTypes.h"

// The marks drawn over a picture.
enum class OsdMark {
    Motion,   // a running figure: the picture was taken on motion
    Sensor,   // radiating waves: the picture was taken on a sensor
    Speaker,  // the channel carries sound
    Text,     // a letter T: a text record waits that the target cannot show
};

// The pixels of a mark, size x size (16 or 24), row by row, as 32-bit
// pixels (0x00RRGGBB: opaque in an overlay, where the top byte says how much
// of the video below still shows). The first pixel is the key colour: the
// pixels equal to it are not drawn. Made once per process.
const DWORD* OsdMarkPixels(OsdMark mark, int size);

// Copies a mark into a top-down picture of width x height 4-byte pixels
// with its top-left corner at (x, y), skipping key pixels and clipping at the
// picture's edges.
void DrawOsdMark(BYTE* bits, int width, int height, int x, int y, OsdMark mark, int size);

// Fills what lies around the picture rectangle (px, py, pw, ph) in a
// top-down width x height picture: the top and bottom bars when py > 0, the
// left and right bars between them when px > 0. PICTURE_DEFAULT_MARGIN is
// the default: the bars become a gradient through 16 shades from the outer
// edge inward (max(48 / py, 1) shades a row), the rest of them and the side
// bars 0x2D446A. Any other colour, white (0x00FFFFFF) among them, fills
// plainly. The top byte of every pixel written is 0xFF.
void FillPictureBorders(BYTE* bits, int width, int height, DWORD colour, int px, int py, int pw, int ph);

// The gradient colour of row n of a bar (counted from its outer edge) for a
// bar py rows high: 0xFFRRGGBB.
DWORD BorderGradientColour(int row, int py);

// The opacity byte an OSD colour gets from a base value b (0-255):
// 255 - (b + b x (255 - b) / 255), the division rounded to nearest.
BYTE OsdOpacity(int base);

// Text records. The most a text keeps, without its terminating zero.
constexpr int kTextRecordMaxBytes = 511;
constexpr int kTextRecordMaxLines = 12;
constexpr int kTextRecordLineChars = 36;
// Targets up to this wide show a text record as the letter-T mark.
constexpr int kTextRecordMinWidth = 176;

// Copies a text record's text for display: '\r' dropped; a line of more
// than 36 characters that a '\n' ends is cut after 36 characters with the
// '\n' placed there; copying stops at a zero byte, at the end of the
// record, after 511 bytes or after the twelfth line break. out receives the
// result and a terminating zero (room for 512 bytes). Returns the bytes
// kept.
int CutTextRecord(const BYTE* text, int length, char* out);

// Whether a text record whose window is [start, end] (seconds within the
// hour; end may pass 3600 when the window crosses the hour) still shows at
// position current. A window that crosses the hour is moved to the new hour
// once the position left it. False: the text is over.
bool TextRecordShows(int& start, int& end, int current);
