/*
 * Draws the non-video parts of a channel's picture into top-down buffers of 32-bit pixels, and
 * prepares DVR text records for display. Marks are built once from shape tests, sampled into
 * cached 16- and 24-pixel bitmaps whose first pixel is the key colour. DrawOsdMark copies them
 * with clipping. FillPictureBorders paints the bars around a picture rectangle in one colour, or
 * as a gradient that BorderGradientColour gives row by row. The text helpers cut a record to fixed
 * limits and decide, from a window of seconds within the hour, whether it still shows.
 */
#include "dvrlib/ChannelOverlay.h"

#include "dvrlib/PictureOptions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Pixels of this value are skipped when a mark is drawn; MakeMark also forces it into pixel 0,
// which DrawOsdMark reads as the key.
constexpr DWORD kMarkKey = 0x00FF00FF;
constexpr DWORD kMarkEdge = 0x00101010;

// The running figure, drawn on a 16 x 16 grid.
const char* const kMotionArt[16] = {
    "................",
    "..........###...",
    ".........####...",
    ".........###....",
    "......######....",
    ".....##.####.#..",
    "....##..#####...",
    "........####....",
    ".......#####....",
    "......###.##....",
    ".....##....##...",
    "....##......##..",
    "...##.......##..",
    "..##............",
    "................",
    "................",
};

// Whether the point (x, y) of the 16 x 16 design space belongs to a mark's
// body.
bool MarkCovers(OsdMark mark, double x, double y)
{
    switch (mark) {
    case OsdMark::Motion: {
        // Truncation maps a sample centre such as 15.67 to column 15, and the clamp keeps the
        // index inside the art whatever the input.
        const int col = std::clamp(static_cast<int>(x), 0, 15);
        const int row = std::clamp(static_cast<int>(y), 0, 15);
        return kMotionArt[row][col] == '#';
    }
    case OsdMark::Sensor: {
        // A dot on the left and three arcs opening to the right.
        const double dx = x - 3.0;
        const double dy = y - 8.0;
        const double r = std::sqrt(dx * dx + dy * dy);
        if (r < 2.0)
            return true;
        // Arcs exist only in a wedge right of the dot where |dy| <= 1.2 dx; for example (8, 8) has
        // r = 5 and lies on the first arc, a band 1.6 units thick.
        if (dx <= 0 || std::fabs(dy) > dx * 1.2)
            return false;
        for (const double ring : {5.0, 8.5, 12.0}) {
            if (std::fabs(r - ring) < 0.8)
                return true;
        }
        return false;
    }
    case OsdMark::Speaker: {
        // The box, the cone and two sound arcs.
        if (x >= 2.0 && x < 5.0 && y >= 6.0 && y < 10.0)
            return true;
        // The cone widens from a half-height of 2 at x = 5 to just under 6 at x = 9.
        if (x >= 5.0 && x < 9.0 && std::fabs(y - 8.0) < 2.0 + (x - 5.0))
            return true;
        const double dx = x - 9.0;
        const double dy = y - 8.0;
        const double r = std::sqrt(dx * dx + dy * dy);
        // The sound arcs are centred on (9, 8) with radii 3 and 5.8, kept to the wedge |dy| <= 1.4
        // dx.
        if (dx <= 0 || std::fabs(dy) > dx * 1.4)
            return false;
        return std::fabs(r - 3.0) < 0.8 || std::fabs(r - 5.8) < 0.8;
    }
    case OsdMark::Text:
        return (y >= 3.0 && y < 6.0 && x >= 2.5 && x < 13.5) || (x >= 6.5 && x < 9.5 && y >= 3.0 && y < 14.0);
    }
    // Reached only by values outside the four enumerators.
    return false;
}

DWORD MarkColour(OsdMark mark)
{
    switch (mark) {
    case OsdMark::Motion:
        return 0x00FFD800;
    case OsdMark::Sensor:
        return 0x00FF3A30;
    case OsdMark::Speaker:
        return 0x0040E060;
    case OsdMark::Text:
        return 0x00FFFFFF;
    }
    return 0x00FFFFFF;
}

std::vector<DWORD> MakeMark(OsdMark mark, int size)
{
    // Every pixel starts as key, so any pixel that no shape test claims stays transparent.
    std::vector<DWORD> pixels(static_cast<std::size_t>(size) * size, kMarkKey);
    // For size 24 the scale is 2/3, so column 0 samples x = 0.33 and column 23 samples x = 15.67.
    const double scale = 16.0 / size;
    const DWORD colour = MarkColour(mark);
    for (int row = 0; row < size; ++row) {
        for (int col = 0; col < size; ++col) {
            if (MarkCovers(mark, (col + 0.5) * scale, (row + 0.5) * scale))
                pixels[static_cast<std::size_t>(row) * size + col] = colour;
        }
    }
    // A dark edge around the body keeps the mark readable on any picture.
    std::vector<DWORD> edged = pixels;
    for (int row = 0; row < size; ++row) {
        for (int col = 0; col < size; ++col) {
            DWORD& p = edged[static_cast<std::size_t>(row) * size + col];
            if (p != kMarkKey)
                continue;
            const auto body = [&](int r, int c) {
                return r >= 0 && r < size && c >= 0 && c < size && pixels[static_cast<std::size_t>(r) * size + c] == colour;
            };
            // Only key pixels that touch the body colour above, below, left or right become edge
            // pixels; diagonal neighbours do not count.
            if (body(row - 1, col) || body(row + 1, col) || body(row, col - 1) || body(row, col + 1))
                p = kMarkEdge;
        }
    }
    // DrawOsdMark takes the key from the first pixel, so pixel 0 is forced back to key even if the
    // edge reached that corner.
    edged[0] = kMarkKey;
    return edged;
}

}  // namespace

const DWORD* OsdMarkPixels(OsdMark mark, int size)
{
    static std::once_flag once;
    static std::array<std::vector<DWORD>, 8> marks;
    std::call_once(once, [] {
        for (int m = 0; m < 4; ++m) {
            marks[static_cast<std::size_t>(2 * m)] = MakeMark(static_cast<OsdMark>(m), 16);
            marks[static_cast<std::size_t>(2 * m + 1)] = MakeMark(static_cast<OsdMark>(m), 24);
        }
    });
    // Slot 2m holds mark m at 16 pixels and slot 2m + 1 holds it at 24; for example Speaker (value
    // 2) at size 24 reads slot 5. Any size of 24 or more picks 24, and anything less picks 16.
    return marks[static_cast<std::size_t>(2 * static_cast<int>(mark) + (size >= 24 ? 1 : 0))].data();
}

void DrawOsdMark(BYTE* bits, int width, int height, int x, int y, OsdMark mark, int size)
{
    if (!bits || width <= 0 || height <= 0)
        return;
    // Other sizes snap to the two cached ones, so row * size indexing matches the bitmap.
    size = size >= 24 ? 24 : 16;
    const DWORD* pixels = OsdMarkPixels(mark, size);
    const DWORD key = pixels[0];
    // The start values skip the part above or left of the picture when y or x is negative, and the
    // loop conditions stop at the bottom and right edges. Rows lie width pixels apart.
    for (int row = std::max(0, -y); row < size && y + row < height; ++row) {
        DWORD* line = reinterpret_cast<DWORD*>(bits) + static_cast<std::ptrdiff_t>(y + row) * width;
        for (int col = std::max(0, -x); col < size && x + col < width; ++col) {
            const DWORD p = pixels[row * size + col];
            if (p != key)
                line[x + col] = p;
        }
    }
}

DWORD BorderGradientColour(int row, int py)
{
    // step is the number of shades per row: py = 10 gives 4, so rows 0-3 take shades 0, 4, 8 and
    // 12 and row 4 already gets the plain background; py of 48 or more gives 1, that is 16
    // gradient rows.
    const int step = std::max(48 / std::max(py, 1), 1);
    const long long k = static_cast<long long>(row) * step;
    if (k >= 16)
        return PICTURE_DEFAULT_BACKGROUND;
    const DWORD n = static_cast<DWORD>(k);
    // The channels rise by 1, 2 and 3 per shade; at n = 15 they reach 0x2C, 0x42 and 0x67, still
    // within a byte.
    return 0xFF000000 | ((0x1D + n) << 16) | ((0x24 + 2 * n) << 8) | (0x3A + 3 * n);
}

void FillPictureBorders(BYTE* bits, int width, int height, DWORD colour, int px, int py, int pw, int ph)
{
    if (!bits || width <= 0 || height <= 0)
        return;
    DWORD* pixels = reinterpret_cast<DWORD*>(bits);
    // Only the exact default margin value selects the gradient; any other colour is filled plainly
    // with its top byte set.
    const bool gradient = colour == PICTURE_DEFAULT_MARGIN;
    const DWORD plain = gradient ? PICTURE_DEFAULT_BACKGROUND : (colour | 0xFF000000);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    // Whole rows: a row of the same colour as the row filled before it is a
    // copy of that row.
    const DWORD* lastRow = nullptr;
    DWORD lastValue = 0;
    const auto fillWholeRow = [&](int row, DWORD value) {
        DWORD* line = pixels + static_cast<std::ptrdiff_t>(row) * width;
        // A row whose value equals the previous filled row is copied with memcpy instead of being
        // filled pixel by pixel.
        if (lastRow && lastValue == value)
            std::memcpy(line, lastRow, rowBytes);
        else
            std::fill(line, line + width, value);
        lastRow = line;
        lastValue = value;
    };
    // top and bottom bound the rows the picture occupies, clamped to the buffer; bottom never
    // falls below top.
    const int top = std::clamp(py, 0, height);
    const int bottom = std::clamp(py + ph, top, height);
    if (py > 0) {
        for (int row = 0; row < top; ++row)
            fillWholeRow(row, gradient ? BorderGradientColour(row, py) : plain);
        lastRow = nullptr;
        // The bottom bar is filled from the buffer's last row upward, so its gradient index also
        // counts from the outer edge.
        for (int row = height - 1; row >= bottom; --row)
            fillWholeRow(row, gradient ? BorderGradientColour(height - 1 - row, py) : plain);
    }
    // Side bars cover only the rows between the bars and always take the plain colour, even in
    // gradient mode. When py <= 0, top is 0 and no top or bottom bar is drawn.
    if (px > 0) {
        const int left = std::min(px, width);
        const int right = std::clamp(px + pw, left, width);
        for (int row = top; row < bottom; ++row) {
            DWORD* line = pixels + static_cast<std::ptrdiff_t>(row) * width;
            std::fill(line, line + left, plain);
            std::fill(line + right, line + width, plain);
        }
    }
}

BYTE OsdOpacity(int base)
{
    base = std::clamp(base, 0, 255);
    // Example: base 128 gives part = (16256 + 127) / 255 = 64 and opacity 255 - 192 = 63; base 0
    // gives 255 and base 255 gives 0.
    const int part = (base * (255 - base) + 127) / 255;
    return static_cast<BYTE>(255 - (base + part));
}

int CutTextRecord(const BYTE* text, int length, char* out)
{
    int kept = 0;
    int lineStart = 0;
    int breaks = 0;
    // The guard keeps kept at most 511, so the terminating zero always has room.
    for (int n = 0; text && n < length && kept < kTextRecordMaxBytes; ++n) {
        const char c = static_cast<char>(text[n]);
        if (c == 0)
            break;
        if (c == '\r')
            continue;
        if (c == '\n') {
            // A line is cut only when a '\n' ends it, by moving kept back so that the '\n'
            // overwrites the excess; a final line without '\n' is not cut.
            if (kept - lineStart > kTextRecordLineChars)
                kept = lineStart + kTextRecordLineChars;
            out[kept++] = '\n';
            lineStart = kept;
            if (++breaks == kTextRecordMaxLines)
                break;
            continue;
        }
        out[kept++] = c;
    }
    out[kept] = 0;
    return kept;
}

bool TextRecordShows(int& start, int& end, int current)
{
    // start and end are rewritten through the references. Example: the window [3590, 3610] at
    // current 5 becomes [5, 10] and shows; at current 20 it becomes [20, 10] and the next pass
    // returns false.
    while (current < start || current > end) {
        if (end < 3600)
            return false;
        start = current;
        end %= 3600;
    }
    return true;
}
