/*
 * Draws the simulator's test picture into caller-owned YUV 4:2:0 planes and reads its clock line
 * back from a decoded picture. DrawSimTestPicture paints in layers, each over the last: a luma
 * ramp, a chroma tint, a moving bar, the channel label and the optional clock, with text drawn by
 * DrawText on a dark box. ReadSimTestClock samples the cells that ClockX, ClockY and TextScale
 * place and matches them against the same kGlyphs table. Drawing and reading therefore agree only
 * while both use those helpers.
 */
#include "SimTestPicture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// 5 x 7 glyphs, one byte a row, bit 4 the left column.
struct Glyph {
    char c;
    BYTE rows[7];
};

const Glyph kGlyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}}, {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}}, {' ', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
};

// A character missing from the table gets null, so DrawText leaves its cell as bare dark box, and
// that all-dark cell reads back as the space entry.
const Glyph* FindGlyph(char c)
{
    for (const Glyph& g : kGlyphs) {
        if (g.c == c)
            return &g;
    }
    return nullptr;
}

void FillLuma(const SimPicturePlanes& p, int x0, int y0, int w, int h, BYTE value)
{
    const int x1 = std::min(p.width, x0 + w);
    const int y1 = std::min(p.height, y0 + h);
    for (int y = std::max(0, y0); y < y1; ++y) {
        const int from = std::max(0, x0);
        if (x1 > from)
            std::memset(p.y + static_cast<long>(y) * p.yStride + from, value, static_cast<std::size_t>(x1 - from));
    }
}

// Text on a dark box, each glyph pixel scale x scale.
void DrawText(const SimPicturePlanes& p, int x, int y, int scale, const char* text)
{
    const int length = static_cast<int>(std::strlen(text));
    // Each glyph advances 6 cells (5 columns and a gap). The box starts one cell left of and above
    // the text and ends one cell past the last column and below the seventh row. Its luma of 24
    // and the text's 235 lie on either side of the reader's threshold of 128.
    FillLuma(p, x - scale, y - scale, length * 6 * scale + scale, 9 * scale, 24);
    for (int n = 0; n < length; ++n) {
        const Glyph* glyph = FindGlyph(text[n]);
        if (!glyph)
            continue;
        for (int row = 0; row < 7; ++row) {
            for (int col = 0; col < 5; ++col) {
                if (glyph->rows[row] & (0x10 >> col))
                    FillLuma(p, x + (6 * n + col) * scale, y + row * scale, scale, scale, 235);
            }
        }
    }
}

int TextScale(const SimPicturePlanes& p)
{
    return std::max(1, p.height / 72);
}

// Where the clock line starts.
int ClockX(const SimPicturePlanes& p)
{
    return 2 * TextScale(p) + 2;
}

int ClockY(const SimPicturePlanes& p)
{
    // With height 240 the scale is 3 and the clock starts at y 211, so its box covers rows 208 to
    // 234, just inside the picture.
    return p.height - 9 * TextScale(p) - 2;
}

}  // namespace

void DrawSimTestPicture(const SimPicturePlanes& p, int channel, long long frameNumber, const char* clockText)
{
    // A diagonal ramp that drifts one step a picture.
    const int shift = static_cast<int>(frameNumber % 256) * 2;
    // The ramp's luma stays within 48-175, under the bar's 200 and the text's 235. Shift grows by
    // 2 a picture, so the pattern repeats every 64 pictures.
    for (int y = 0; y < p.height; ++y) {
        BYTE* row = p.y + static_cast<long>(y) * p.yStride;
        for (int x = 0; x < p.width; ++x)
            row[x] = static_cast<BYTE>(48 + ((x + y + shift) & 0x7F));
    }
    // The camera's tint.
    const double angle = 0.39 * channel;
    // Chroma is half size in both directions. Channel 0 gets u 176 and v 128, and steps of 0.39
    // turn almost a full circle over 16 channels.
    const BYTE u = static_cast<BYTE>(128 + 48 * std::cos(angle));
    const BYTE v = static_cast<BYTE>(128 + 48 * std::sin(angle));
    for (int y = 0; y < p.height / 2; ++y) {
        std::memset(p.u + static_cast<long>(y) * p.uvStride, u, static_cast<std::size_t>(p.width / 2));
        std::memset(p.v + static_cast<long>(y) * p.uvStride, v, static_cast<std::size_t>(p.width / 2));
    }
    // A bar that bounces across the picture.
    const int barWidth = std::max(8, p.width / 16);
    const int travel = std::max(1, p.width - barWidth);
    // The bar moves 4 pixels a picture and folds back at travel. Width 352 gives barWidth 22 and
    // travel 330; at picture 90, step is 360, so the bar's left edge sits at 660 - 360 = 300.
    const int step = static_cast<int>((frameNumber * 4) % (2 * travel));
    FillLuma(p, step < travel ? step : 2 * travel - step, 0, barWidth, p.height, 200);

    const int scale = TextScale(p);
    char label[8];
    label[0] = 'C';
    label[1] = 'H';
    label[2] = ' ';
    label[3] = static_cast<char>('0' + (channel + 1) / 10);
    label[4] = static_cast<char>('0' + (channel + 1) % 10);
    label[5] = 0;
    // The channel title half way down the left edge: the top left corner is
    // where a client shows the DVR's text records over the picture.
    DrawText(p, 2 * scale + 2, (p.height - 14 * scale) / 2, scale * 2, label);
    if (clockText)
        DrawText(p, ClockX(p), ClockY(p), scale, clockText);
}

std::string ReadSimTestClock(const SimPicturePlanes& p, int length)
{
    const int scale = TextScale(p);
    std::string text;
    for (int n = 0; n < length; ++n) {
        BYTE rows[7] = {};
        for (int row = 0; row < 7; ++row) {
            for (int col = 0; col < 5; ++col) {
                // Samples the middle of each scale-by-scale cell, so a glyph whose edges were
                // softened by coding still reads. A sample outside the picture counts as dark.
                const int x = ClockX(p) + (6 * n + col) * scale + scale / 2;
                const int y = ClockY(p) + row * scale + scale / 2;
                if (x < p.width && y < p.height && p.y[static_cast<long>(y) * p.yStride + x] > 128)
                    rows[row] |= static_cast<BYTE>(0x10 >> col);
            }
        }
        char read = '?';
        for (const Glyph& g : kGlyphs) {
            if (std::memcmp(g.rows, rows, sizeof(rows)) == 0) {
                read = g.c;
                break;
            }
        }
        text.push_back(read);
    }
    return text;
}
