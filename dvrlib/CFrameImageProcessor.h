// Per-decoder picture work on YV12 planes: deblocking and deringing with
// libpostproc, and the outlined on-screen texts drawn into 32-bit pictures.
#pragma once

#include "platform/WinTypes.h"

#include <QString>

#include <array>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CTextPath;

// Filter flags of a postprocessing level 0-6 (levels above 6 count as 6):
// 0x01 luma vertical deblock, 0x02 luma horizontal deblock, 0x04 luma
// dering; the same shifted left by 4 for chroma.
BYTE PostprocLevelFlags(int level);

// libpostproc's mode text for a set of filter flags, e.g. "vb:y,hb:c".
std::string PostprocModeText(BYTE flags);

class CFrameImageProcessor
{
public:
    static constexpr int kSlots = 16;
    // Entries of a quantiser table: 128 macroblock columns by 96 rows.
    static constexpr int kQuantColumns = 128;
    static constexpr int kQuantRows = 96;
    static constexpr int kQuantiser = 10;
    // Outline radius of the on-screen texts, in 1/8 pixel.
    static constexpr int kTextOutline = 16;

    CFrameImageProcessor();
    virtual ~CFrameImageProcessor();

    CFrameImageProcessor(const CFrameImageProcessor&) = delete;
    CFrameImageProcessor& operator=(const CFrameImageProcessor&) = delete;

    // The planes the next operations read: luma with its stride and height,
    // chroma at half stride and half height.
    void SetSourcePlanes(const BYTE* y, const BYTE* u, const BYTE* v, int stride, int height);

    // Deblocks and derings the rectangle of the source planes into the same
    // place of the destination planes (same strides), with a quantiser of
    // 10 everywhere. The rectangle is clipped to the planes. A slot (0-15)
    // keeps its libpostproc context (made again when the size changes) and
    // its filter mode, which the level of its first picture fixes. Level 0
    // does nothing. Returns false when nothing was processed.
    bool Postprocess(int x, int y, int width, int height, int slot, int level, BYTE* dstY, BYTE* dstU, BYTE* dstV);

    // The filter flags a slot's mode was built with, or -1 before its first
    // picture.
    int SlotModeFlags(int slot) const;

    // Draws a text (lines split at '\n') with the top-left corner of its
    // first line's cell at pixel (x, y) of a top-down 32-bit picture of
    // width x height pixels (row pitch width x 4): bold, cell height
    // fontHeight, the outline ring (radius 2 pixels) blended first in
    // outlineColour, then the body in bodyColour (both 0xAARRGGBB, AA the
    // opacity). A slot (0-15) keeps the rasterised text until its text,
    // face or height changes. An empty text draws nothing.
    void DrawTextBgra(BYTE* bits, int width, int height, int x, int y, const QString& text, const QString& face,
                      int fontHeight, DWORD bodyColour, DWORD outlineColour, int slot);

    // The character set the texts are drawn in.
    int OsdCharset() const { return m_charset; }

    // Texts rasterised so far in the process. A text that several
    // processors draw in the same face, height and character set is
    // rasterised once while it is among the recently drawn ones.
    static long TextBuilds();

private:
    struct PostprocSlot
    {
        void* context = nullptr; // pp_context
        void* mode = nullptr;    // pp_mode
        int width = 0;
        int height = 0;
        int modeFlags = -1;
        int quantStride = 0;
        std::vector<signed char> quantiser;
    };

    struct TextSlot
    {
        std::shared_ptr<const CTextPath> path; // null: the text could not be rasterised
        QString text;
        QString face;
        int height = 0;
    };

    struct TextRaster
    {
        QString text;
        QString face;
        int height = 0;
        int charset = 0;
        std::shared_ptr<const CTextPath> path;
    };

    struct TextRasters
    {
        std::mutex lock;
        std::deque<TextRaster> entries; // the newest last
    };

    static TextRasters& Rasters();
    static std::shared_ptr<const CTextPath> BuildText(const QString& text, const QString& face, int fontHeight, int charset);
    static std::shared_ptr<const CTextPath> SharedText(const QString& text, const QString& face, int fontHeight, int charset);

    const BYTE* m_y = nullptr;
    const BYTE* m_u = nullptr;
    const BYTE* m_v = nullptr;
    int m_stride = 0;
    int m_height = 0;
    int m_ppCaps = 0;
    int m_charset = 1;
    std::array<PostprocSlot, kSlots> m_postproc;
    std::array<TextSlot, kSlots> m_text;
    std::vector<BYTE> m_staging; // padded planes for rectangles libpostproc cannot take in place
};
