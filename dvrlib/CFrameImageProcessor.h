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

// The picture library's version text, "2.7, build date Jul  7 2004
// 14:26:08", copied into buffer (size bytes, cut to fit, zero-terminated);
// returns the text's full length.
int GetLibraryVersion(char* buffer, int size);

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

    // The same with the source planes as destination: the rectangle is
    // deblocked where it lies (the planes must be writable).
    bool PostprocessInPlace(int x, int y, int width, int height, int slot, int level);

    // The filter flags a slot's mode was built with, or -1 before its first
    // picture.
    int SlotModeFlags(int slot) const;

    // Operations on the source planes, which they change in place (the
    // planes must be writable). Each clips its rectangle to the planes
    // (stride x height, chroma at half) and does nothing when it is empty.

    // A text blended into the planes with its top-left corner at luma pixel
    // (x, 0), in colour (a COLORREF, 0x00BBGGRR) over a black shadow 2
    // pixels around it, bold, fontHeight pixels high. A slot (0-15) keeps
    // the text's picture until text, face, height or colour change. An
    // empty text draws nothing.
    void DrawTextYuvShadowed(int x, const QString& text, const QString& face, int fontHeight, COLORREF colour, int slot);
    // The same at (x, y) with a black outline instead of the shadow.
    void DrawTextYuvOutlined(int x, int y, const QString& text, const QString& face, int fontHeight, COLORREF colour, int slot);
    // A one-pixel outline of the rectangle in colour (a COLORREF) in all
    // three planes.
    void DrawRectYuv(int x, int y, int width, int height, COLORREF colour);
    // Spatial and temporal noise reduction of the rectangle, each plane in
    // turn: strengths in 1/100 (a difference of strength / 100 is reduced
    // to a quarter; 0 leaves the pixels alone). A slot (0-15) keeps the
    // previous filtered picture of its rectangle for the temporal part; the
    // first picture of a slot, or one of another size, starts it anew.
    // The third value is accepted and not used.
    void Denoise3D(int x, int y, int width, int height, int spatial, int temporal, int unused, int slot);
    // Temporal noise reduction of the luma rectangle, in groups of 8 pixels
    // (the width is rounded down to a multiple of 8): each pixel moves from
    // its kept value toward the new one, the further the more the whole
    // group differs (group difference x 65536 / strength, in 1/65536 of the
    // pixel's difference; at least 1, at most all of it). The result is
    // kept for the next picture; the kept plane starts at zero. Strength 0
    // or less leaves the pixels alone.
    void TemporalDenoise(int x, int y, int width, int height, int strength);
    // Turns the chroma of the rectangle by angle degrees (-180 to 180) and
    // scales it by saturation / 64.
    void HueSaturation(int x, int y, int width, int height, int angle, int saturation);
    // Y' = brightness + ((64 + contrast x Y) >> 7), within 0-255 (contrast
    // in 1/128).
    void BrightnessContrast(int x, int y, int width, int height, int brightness, int contrast);

    // Draws a text with DrawTextBgra on row y of a picture, placed between
    // the x limits left and right: at left (alignment 0), centred (1) or
    // ending at right (2).
    void DrawTextAligned(BYTE* bits, int width, int height, int left, int right, int y, const QString& text,
                         const QString& face, int fontHeight, DWORD bodyColour, DWORD outlineColour, int slot, int alignment);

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

    // A text's picture for the YUV text operations: planes of the plane
    // width and kYuvTextRows rows (chroma at half) with their coverage.
    struct YuvText
    {
        QString text;
        QString face;
        int height = 0;
        COLORREF colour = 0;
        int kind = -1; // 0 shadowed, 1 outlined
        int width = 0;
        std::vector<BYTE> y, u, v, alpha, chromaAlpha;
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

    struct Rect { int left, top, right, bottom; };
    // The rectangle clipped to the luma plane; false when nothing is left.
    bool ClipToPlanes(int x, int y, int width, int height, Rect* rect) const;
    void DrawTextYuv(int kind, int x, int y, const QString& text, const QString& face, int fontHeight, COLORREF colour, int slot);
    void BuildYuvText(YuvText& t) const;
    static constexpr int kYuvTextRows = 30;
    std::array<YuvText, kSlots> m_yuvText;
    struct DenoiseSlot
    {
        int width = 0;
        int height = 0;
        std::array<std::vector<BYTE>, 3> previous; // the last filtered picture per plane
    };
    std::array<DenoiseSlot, kSlots> m_denoise;
    int m_spatial = -1;
    int m_temporal = -1;
    std::array<int, 512> m_spatialTable{};  // [difference + 256]
    std::array<int, 512> m_temporalTable{};
    std::vector<BYTE> m_keptLuma;    // TemporalDenoise
    int m_keptStride = 0;
    int m_keptHeight = 0;
    std::vector<BYTE> m_inPlaceCopy; // PostprocessInPlace
};
