/*
 * Runs libpostproc deblocking and deringing over rectangles of the YV12 planes given to
 * SetSourcePlanes, and draws outlined texts into 32-bit pictures. Each of the 16 postprocessing
 * slots owns a libpostproc context, a mode fixed by its first picture's level and a quantiser
 * table. Postprocess either hands a rectangle straight to libpostproc or routes it through padded
 * staging planes. Text drawing goes from DrawTextBgra's per-slot cache to SharedText's
 * process-wide cache of the newest rasterised texts, which calls BuildText only on a miss.
 * SetSourcePlanes must be called before Postprocess, which reads the planes it stored.
 */
#include "dvrlib/CFrameImageProcessor.h"

#include "dvrlib/CGlyphPathDC.h"
#include "dvrlib/CTextPath.h"
#include "dvrlib/CpuFlags.h"
#include "dvrlib/OsdText.h"

#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cstring>

extern "C" {
#include <libpostproc/postprocess.h>
}

namespace {

// Filter flags per level (see PostprocLevelFlags).
constexpr BYTE kLevelFlags[] = {0x00, 0x02, 0x03, 0x23, 0x33, 0x37, 0x77};

// Rasterised texts kept for every processor of the process: the panes of a
// DVR show the same clock, rasterised once a second for all of them. Old
// texts go first.
constexpr std::size_t kSharedTexts = 64;

// Counts successful BuildText calls across all processors; relaxed ordering is enough because no
// other data is read through this counter.
std::atomic<long> g_textBuilds{0};

// Luma filter bits; the chroma bit of each filter is the same value shifted left by 4, which is
// how PostprocModeText reads them.
constexpr BYTE kVertical = 0x01;
constexpr BYTE kHorizontal = 0x02;
constexpr BYTE kDering = 0x04;

} // namespace

BYTE PostprocLevelFlags(int level)
{
    // Levels of 0 or less give no filter; levels above 6 read the last entry, so level 9 gives the
    // same flags as level 6.
    if (level <= 0)
        return 0;
    return kLevelFlags[std::min(level, 6)];
}

std::string PostprocModeText(BYTE flags)
{
    // Each filter on luma and/or chroma: "c" adds chroma, "y" leaves it out,
    // "n" leaves luma out. libpostproc's defaults fill in the thresholds.
    static constexpr struct
    {
        BYTE flag;
        const char* name;
    } kFilters[] = {{kVertical, "vb"}, {kHorizontal, "hb"}, {kDering, "dr"}};
    std::string text;
    // Example: flags 0x21 give the vertical filter luma only ("vb:y") and the horizontal filter
    // chroma only ("hb:n:c"), so the result is "vb:y,hb:n:c"; flags 0 give an empty text.
    for (const auto& f : kFilters) {
        const bool luma = flags & f.flag;
        const bool chroma = flags & (f.flag << 4);
        if (!luma && !chroma)
            continue;
        if (!text.empty())
            text += ',';
        text += f.name;
        text += luma ? (chroma ? ":c" : ":y") : ":n:c";
    }
    return text;
}

// The CPU capabilities are read once here and ORed into the flags of every context this processor
// makes; the character set stays fixed for the processor's life.
CFrameImageProcessor::CFrameImageProcessor()
    : m_ppCaps(PostprocCpuCaps())
    , m_charset(GetOsdCharset())
{
}

CFrameImageProcessor::~CFrameImageProcessor()
{
    // Each slot frees its own context and mode; slots that were never used still hold null and are
    // skipped.
    for (PostprocSlot& slot : m_postproc) {
        if (slot.context)
            pp_free_context(slot.context);
        if (slot.mode)
            pp_free_mode(slot.mode);
    }
}

void CFrameImageProcessor::SetSourcePlanes(const BYTE* y, const BYTE* u, const BYTE* v, int stride, int height)
{
    // Only the pointers are stored, so the planes must stay valid for the calls that follow; the
    // chroma planes are addressed at stride / 2 and height / 2.
    m_y = y;
    m_u = u;
    m_v = v;
    m_stride = stride;
    m_height = height;
}

int CFrameImageProcessor::SlotModeFlags(int slot) const
{
    // An out-of-range slot returns -1, the same value as a slot that has not had a picture yet.
    if (slot < 0 || slot >= kSlots)
        return -1;
    return m_postproc[static_cast<std::size_t>(slot)].modeFlags;
}

bool CFrameImageProcessor::Postprocess(int x, int y, int width, int height, int slot, int level, BYTE* dstY, BYTE* dstU,
                                       BYTE* dstV)
{
    if (level <= 0 || slot < 0 || slot >= kSlots || !m_y || !m_u || !m_v || !dstY || !dstU || !dstV || m_stride <= 0)
        return false;
    // Clip to the planes.
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    // The stride is used as the plane width. Example: x = -8 and width 32 give left 0 and right
    // 24, so 24 columns are processed.
    const int right = std::min(x + width, m_stride);
    const int bottom = std::min(y + height, m_height);
    if (right <= left || bottom <= top)
        return false;
    width = right - left;
    height = bottom - top;

    PostprocSlot& s = m_postproc[static_cast<std::size_t>(slot)];
    // A new size frees and replaces the context but keeps the mode; if the new context cannot be
    // made, the slot stays null and the next call tries again.
    if (!s.context || s.width != width || s.height != height) {
        if (s.context)
            pp_free_context(s.context);
        s.context = pp_get_context(width, height, PP_FORMAT_420 | m_ppCaps);
        s.width = width;
        s.height = height;
        if (!s.context)
            return false;
    }
    if (s.modeFlags < 0) {
        // The first picture's level fixes the mode of the slot.
        const BYTE flags = PostprocLevelFlags(level);
        s.mode = pp_get_mode_by_name_and_quality(PostprocModeText(flags).c_str(), PP_QUALITY_MAX);
        // If the mode cannot be made, modeFlags stays -1 and the next call tries again; once a
        // mode exists, later levels never change it.
        if (!s.mode)
            return false;
        s.modeFlags = flags;
    }
    // One quantiser per 16 x 16 macroblock; the table covers 2048 x 1536
    // pixels and grows for larger rectangles.
    const int mbColumns = std::max(kQuantColumns, (width + 15) / 16 + 1);
    const int mbRows = std::max(kQuantRows, (height + 15) / 16 + 1);
    // The table is refilled when its width changes or it is too small; every entry then holds
    // kQuantiser.
    if (s.quantStride != mbColumns || static_cast<int>(s.quantiser.size()) < mbColumns * mbRows) {
        s.quantStride = mbColumns;
        s.quantiser.assign(static_cast<std::size_t>(mbColumns) * mbRows, static_cast<signed char>(kQuantiser));
    }

    const int chromaStride = m_stride / 2;
    const std::ptrdiff_t lumaOffset = static_cast<std::ptrdiff_t>(top) * m_stride + left;
    // Chroma offsets halve both coordinates and round down, so a rectangle with an odd left or top
    // starts its chroma in the block that contains it.
    const std::ptrdiff_t chromaOffset = static_cast<std::ptrdiff_t>(top / 2) * chromaStride + left / 2;
    const BYTE* src[3] = {m_y + lumaOffset, m_u + chromaOffset, m_v + chromaOffset};
    BYTE* dst[3] = {dstY + lumaOffset, dstU + chromaOffset, dstV + chromaOffset};
    const int strides[3] = {m_stride, chromaStride, chromaStride};

    // libpostproc reads and writes whole rows from the rectangle's left edge
    // on, a row above small pictures and up to 7 columns past widths that
    // are not a multiple of 8. A rectangle at the left edge, 16 rows high or
    // more and a whole number of blocks wide stays inside the planes (the
    // decoder's case); any other goes through padded planes of our own.
    if (left == 0 && height >= 16 && width % 8 == 0) {
        pp_postprocess(src, strides, dst, strides, width, height, s.quantiser.data(), s.quantStride, s.mode, s.context, 0);
        return true;
    }
    // Example: width 100 gives padStride 128 + 64 = 192, and height 40 gives 88 padded rows; the
    // spare columns and the rows above the start take libpostproc's reads and writes outside the
    // rectangle.
    const int padStride = ((width + 31) & ~31) + 64;
    const int padRows = height + 48;
    const int chromaWidth = (width + 1) / 2;
    const int chromaHeight = (height + 1) / 2;
    const std::size_t lumaSize = static_cast<std::size_t>(padStride) * padRows;
    const std::size_t chromaSize = static_cast<std::size_t>(padStride / 2) * (padRows / 2);
    // One buffer holds the input Y, U and V planes and then the output Y, U and V planes; zeroing
    // it on every call keeps the margins defined.
    m_staging.assign(2 * (lumaSize + 2 * chromaSize), 0);
    // Each picture starts 16 rows into a padded luma plane and 8 rows into a padded chroma plane.
    BYTE* in[3] = {m_staging.data() + 16 * padStride, m_staging.data() + lumaSize + 8 * (padStride / 2),
                   m_staging.data() + lumaSize + chromaSize + 8 * (padStride / 2)};
    BYTE* const out0 = m_staging.data() + lumaSize + 2 * chromaSize;
    BYTE* out[3] = {out0 + 16 * padStride, out0 + lumaSize + 8 * (padStride / 2), out0 + lumaSize + chromaSize + 8 * (padStride / 2)};
    const int padStrides[3] = {padStride, padStride / 2, padStride / 2};
    for (int plane = 0; plane < 3; ++plane) {
        // Chroma width and height round up, so an odd width of 101 copies 51 chroma columns.
        const int w = plane == 0 ? width : chromaWidth;
        const int h = plane == 0 ? height : chromaHeight;
        for (int row = 0; row < h; ++row)
            std::memcpy(in[plane] + static_cast<std::ptrdiff_t>(row) * padStrides[plane], src[plane] + static_cast<std::ptrdiff_t>(row) * strides[plane], static_cast<std::size_t>(w));
    }
    const BYTE* staged[3] = {in[0], in[1], in[2]};
    pp_postprocess(staged, padStrides, out, padStrides, width, height, s.quantiser.data(), s.quantStride, s.mode, s.context, 0);
    // Only the rectangle is copied back; the margins of the output stay in the staging buffer.
    for (int plane = 0; plane < 3; ++plane) {
        const int w = plane == 0 ? width : chromaWidth;
        const int h = plane == 0 ? height : chromaHeight;
        for (int row = 0; row < h; ++row)
            std::memcpy(dst[plane] + static_cast<std::ptrdiff_t>(row) * strides[plane], out[plane] + static_cast<std::ptrdiff_t>(row) * padStrides[plane], static_cast<std::size_t>(w));
    }
    return true;
}

std::shared_ptr<const CTextPath> CFrameImageProcessor::BuildText(const QString& text, const QString& face, int fontHeight,
                                                                int charset)
{
    auto path = std::make_shared<CTextPath>();
    CGlyphPathDC dc;
    // The font is selected at 64 times the requested height, in bold.
    dc.SelectFont(face, 64 * fontHeight, FW_BOLD, charset);
    const QStringList lines = text.split(QLatin1Char('\n'));
    int lineTop = 0;
    // Each line is added as its own glyph path, with the flag set only for the first line, and is
    // placed below the previous lines by their summed extent heights.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!path->BeginGlyph(dc, i == 0))
            return nullptr;
        dc.TextOut(0, 0, lines[i]);
        if (!path->AddGlyphPath(dc, 0, lineTop))
            return nullptr;
        lineTop += dc.GetTextExtent(lines[i]).height();
    }
    if (!path->BuildEdges())
        return nullptr;
    path->SetOutlineWidth(kTextOutline);
    if (!path->Rasterize(0, 0, true, false))
        return nullptr;
    g_textBuilds.fetch_add(1, std::memory_order_relaxed);
    return path;
}

std::shared_ptr<const CTextPath> CFrameImageProcessor::SharedText(const QString& text, const QString& face, int fontHeight,
                                                                 int charset)
{
    TextRasters& rasters = Rasters();
    {
        std::lock_guard<std::mutex> lock(rasters.lock);
        for (const TextRaster& r : rasters.entries) {
            // A hit is returned and left where it is in the deque, so eviction follows insertion
            // order, not use.
            if (r.height == fontHeight && r.charset == charset && r.text == text && r.face == face)
                return r.path;
        }
    }
    // The lock is released while rasterising, so other processors can look up texts in the
    // meantime; a failed build is not stored, and the next request tries again.
    std::shared_ptr<const CTextPath> path = BuildText(text, face, fontHeight, charset);
    if (!path)
        return nullptr;
    std::lock_guard<std::mutex> lock(rasters.lock);
    // Once 64 entries are stored the oldest is removed; callers still holding its path keep it
    // alive through the shared pointer.
    if (rasters.entries.size() >= kSharedTexts)
        rasters.entries.pop_front();
    rasters.entries.push_back({text, face, fontHeight, charset, path});
    return path;
}

CFrameImageProcessor::TextRasters& CFrameImageProcessor::Rasters()
{
    // A function-local static is created once, on first use and in a thread-safe way since C++11,
    // and is shared by every processor in the process.
    static TextRasters rasters;
    return rasters;
}

long CFrameImageProcessor::TextBuilds()
{
    return g_textBuilds.load(std::memory_order_relaxed);
}

void CFrameImageProcessor::DrawTextBgra(BYTE* bits, int width, int height, int x, int y, const QString& text,
                                        const QString& face, int fontHeight, DWORD bodyColour, DWORD outlineColour,
                                        int slot)
{
    if (!bits || width <= 0 || height <= 0 || text.isEmpty() || fontHeight <= 0 || slot < 0 || slot >= kSlots)
        return;
    TextSlot& s = m_text[static_cast<std::size_t>(slot)];
    // The slot compares only text, face and height, because the character set belongs to the
    // processor and never changes. A null path is cached too, so a text that fails is retried only
    // when one of these values changes.
    if (s.text != text || s.face != face || s.height != fontHeight) {
        s.text = text;
        s.face = face;
        s.height = fontHeight;
        s.path = SharedText(text, face, fontHeight, m_charset);
    }
    if (!s.path)
        return;
    // Positions are passed in 1/8 pixel, so (10, 4) becomes (80, 32); the row pitch is width x 4
    // bytes.
    s.path->BlendOutlinedToBitmap({width, height, width * 4, bits}, 8 * x, 8 * y, outlineColour, bodyColour);
}
