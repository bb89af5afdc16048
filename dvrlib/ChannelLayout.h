// Where a channel's picture, on-screen texts and marks go in a target of a
// given size. A session keeps one list of these, shared by its decoders:
// one entry per bank, picture format, layout byte, source size and target
// size, with everything that depends on the target size measured once.
#pragma once

#include "dvrlib/CFrameScaler.h"
#include "platform/WinTypes.h"

#include <QPoint>

#include <cstddef>

// The face of the on-screen texts (a missing face maps to an installed
// sans-serif font).
extern const char* const kOsdFace;

struct ChannelLayout {
    static constexpr int kTitles = 17;  // 16 camera titles, then the DVR name

    int bank = 0;
    BYTE format = 0;       // picture format code
    BYTE layoutByte = 0;   // 0 = keep proportions, else fill
    int sourceWidth = 0;   // decoder width
    int sourceHeight = 0;  // decoder used height
    int width = 0;         // target W
    int height = 0;        // target H
    // The picture inside the target: scaled size (even), place, and the byte
    // offset of its top-left pixel in a target of 4-byte pixels.
    int scaledWidth = 0;
    int scaledHeight = 0;
    int x = 0;
    int y = 0;
    std::size_t pictureOffset = 0;
    // The scaler writes rows of scalerWidth (scaledWidth rounded up to 8)
    // pixels; the scaled planes keep them with scaledStride (a multiple of
    // 32 that holds them); only scaledWidth columns are shown.
    int scalerWidth = 0;
    int scaledStride = 0;
    CFrameScaler scaler;
    // Texts: cell height, margin and measured widths.
    int fontHeight = 0;
    int margin = 0;
    int titleWidths[kTitles] = {};
    int dateWidth = 0;  // of "00-00-00"
    int timeWidth = 0;  // of "00:00:00"
    // Marks: size (16 or 24) and the three places (1: motion or sensor,
    // 2: speaker, 3: text mark); where a text record's text starts.
    int markSize = 16;
    QPoint markPlaces[3];
    QPoint textPosition;

    bool Matches(int bank, BYTE format, BYTE layoutByte, int sourceWidth, int sourceHeight, int width, int height) const;
    // The picture has room to be drawn (at least 2 x 2 pixels).
    bool HasPicture() const { return scaledWidth >= 2 && scaledHeight >= 2; }
};

// Computes the picture place, font height, margin and mark places of a
// sourceWidth x sourceHeight picture in a width x height target. With
// layout byte 0 the picture keeps its proportions: widths count in units of
// 176 and heights in units of 144, so 352- and 704-wide pictures fill the
// width, 320-wide ones take 10/11 of it, 288- and 576-high pictures fill the
// height and 240-, 480- and 120-high ones 5/6 of it.
void SetChannelLayoutGeometry(ChannelLayout& layout, int sourceWidth, int sourceHeight, int width, int height, BYTE layoutByte);

// Measures the 16 camera titles and the DVR name (zero-terminated, in the
// DVR code page, at most 16 characters each) and the date and time texts at
// the layout's font height.
void MeasureChannelLayoutTexts(ChannelLayout& layout, const char (*titles)[17]);
// The titles only (after the DVR sent new ones).
void MeasureChannelLayoutTitles(ChannelLayout& layout, const char (*titles)[17]);
