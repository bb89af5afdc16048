// Anti-aliased text with an outline: glyph outlines captured as a path,
// optionally transformed in 3D with perspective, scan-converted at 1/8
// pixel, widened with a circular pen, rasterised into 8 x 8 subsample
// coverage per pixel and blended into 32-bit pictures.
//
// Units: path points in 1/64 pixel (fonts are made 64 times the wanted
// pixel height); spans, offsets and blend positions in 1/8 pixel; coverage
// 0...64 per pixel.
#pragma once

#include "platform/WinTypes.h"

#include <QPoint>

#include <vector>

class CGlyphPathDC;

// A 32-bit picture (bytes B, G, R, X per pixel) described like a BITMAP.
struct TextBitmap
{
    int width = 0;
    int height = 0;
    int pitch = 0; // bytes per row
    BYTE* bits = nullptr;
};

// A pixel rectangle, right and bottom exclusive.
struct BlendRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool IsEmpty() const { return right <= left || bottom <= top; }
};

// One colour of a blend and the pixel x where it stops (exclusive). A list
// whose first end is -1 is one colour for every pixel. Colours are
// 0xAARRGGBB; AA is the opacity (255 = opaque).
struct TextColourStop
{
    DWORD colour = 0;
    int endX = -1;
};

// One run of a subsample row: x in [x1, x2), all in 1/8 pixel.
struct TextSpan
{
    int y = 0;
    int x1 = 0;
    int x2 = 0;

    bool operator==(const TextSpan&) const = default;
};

class CTextPath
{
public:
    CTextPath();
    virtual ~CTextPath();

    CTextPath(const CTextPath&) = delete;
    CTextPath& operator=(const CTextPath&) = delete;

    // Glyph capture. BeginGlyph drops the collected path when reset is set,
    // then opens the context's path bracket. EndGlyph closes it and takes its
    // path in place of the collected one; AddGlyphPath closes it and appends
    // its points moved by (x, y) (1/64 pixel). On failure the bracket is
    // aborted and false returned.
    bool BeginGlyph(CGlyphPathDC& dc, bool reset);
    bool EndGlyph(CGlyphPathDC& dc);
    bool AddGlyphPath(CGlyphPathDC& dc, int x, int y);

    // Replaces the path with one built by hand (points in 1/64 pixel, types
    // PT_MOVETO, PT_LINETO, PT_BEZIERTO, each possibly with PT_CLOSEFIGURE).
    void SetPath(const std::vector<QPoint>& points, const std::vector<BYTE>& types);

    // Moves every point: scale (percent) about the origin, rotation about the
    // z, x and y axes (degrees) and a perspective of depth 20,000.
    void SetTransform(int originX, int originY, int scaleXPercent, int scaleYPercent, double angleX, double angleY,
                      double angleZ);

    // Scan conversion into fill spans with the non-zero winding rule.
    // False (no spans) for an empty path.
    bool BuildEdges();

    // Widens the fill spans with a circular pen of the given radius (1/8
    // pixel; negative = 0) into the outline spans. False without fill spans.
    bool SetOutlineWidth(int radius);

    // Rasterises the spans into the coverage buffer (fill and, when asked,
    // outline coverage) at the subpixel phase of (x, y) (1/8 pixel), with an
    // optional 3 x 3 smoothing. False (empty buffer) without spans.
    bool Rasterize(int x, int y, bool withOutline, bool smooth);

    // Blends the coverage buffer, its corner at (x, y) (1/8 pixel), into a
    // top-down picture (BlendToBitmap: row y at y x pitch) or a bottom-up one
    // (BlendToDib: row y at (height - 1 - y) x pitch). body alone draws the
    // fill, border alone the ring between fill and outline, both the whole
    // outlined shape. An alpha mask (0...64, one byte per picture pixel,
    // rows top-down, width bytes a row) scales the opacity further. The area
    // is clipped to clip (when given) and the picture. Returns the changed
    // rectangle (empty when nothing was drawn). Every channel moves as
    // (dst x (256 - a) + colour x a) >> 8; the fourth byte becomes
    // (dst x (256 - a)) >> 8: what still shows of what lies below.
    BlendRect BlendToBitmap(const TextBitmap& bitmap, const BlendRect* clip, const BYTE* alphaMask, int x, int y,
                            const TextColourStop* colours, int colourCount, bool body, bool border) const;
    BlendRect BlendToDib(const TextBitmap& bitmap, const BlendRect* clip, const BYTE* alphaMask, int x, int y,
                         const TextColourStop* colours, int colourCount, bool body, bool border) const;

    // The usual outlined text in one pass over the coverage: the ring in
    // outlineColour, then the body in bodyColour, into a top-down picture.
    // Every pixel ends up exactly as after BlendToBitmap with border alone
    // in outlineColour followed by BlendToBitmap with body alone in
    // bodyColour (no clip, no mask). Returns the changed rectangle.
    BlendRect BlendOutlinedToBitmap(const TextBitmap& bitmap, int x, int y, DWORD outlineColour, DWORD bodyColour) const;

    // The collected path.
    const std::vector<QPoint>& Points() const { return m_points; }
    const std::vector<BYTE>& Types() const { return m_types; }

    // Scan conversion results (x and y in 1/8 pixel, relative to PathOffset).
    const std::vector<TextSpan>& FillSpans() const { return m_fillSpans; }
    const std::vector<TextSpan>& OutlineSpans() const { return m_outlineSpans; }
    QPoint PathOffset() const { return m_pathOffset; } // multiples of 8
    int PathWidth() const { return m_pathWidth; }
    int PathHeight() const { return m_pathHeight; }
    int OutlineRadius() const { return m_radius; }

    // Coverage buffer: CoverageWidth() x CoverageHeight() pixels, two bytes
    // each (fill, outline); its corner lies at CoverageOffset() (1/8 pixel)
    // relative to the position given to the blend.
    int CoverageWidth() const { return m_coverageWidth; }
    int CoverageHeight() const { return m_coverageHeight; }
    QPoint CoverageOffset() const { return m_coverageOffset; }
    BYTE FillCoverage(int x, int y) const { return m_coverage[2 * (y * m_coverageWidth + x)]; }
    BYTE OutlineCoverage(int x, int y) const { return m_coverage[2 * (y * m_coverageWidth + x) + 1]; }

private:
    struct Crossing
    {
        int row; // subsample row
        int x;   // 1/8 pixel
        int dir; // +1 down, -1 up
    };

    // A stretch of coverage pixels [x1, x2) of one row where fill or outline
    // coverage is not zero; the blends visit only these.
    struct CoverageRun
    {
        int row;
        int x1;
        int x2;
    };

    void AddEdge(QPoint a, QPoint b);
    void FindCoverageRuns();
    // The pixel rectangle a blend at (x, y) (1/8 pixel) touches, clipped to
    // the picture and clip; left and top receive the coverage corner.
    BlendRect BlendArea(const TextBitmap& bitmap, const BlendRect* clip, int x, int y, int& left, int& top) const;
    // Calls visit(py, x1, x2, coverage) for the part of each run inside area
    // (picture row py, pixels [x1, x2), coverage of pixel x1), for a
    // coverage corner at pixel (left, top).
    template <typename Visit>
    void VisitRuns(const BlendRect& area, int left, int top, Visit visit) const;
    void AddBezier(QPoint p0, QPoint p1, QPoint p2, QPoint p3);
    BlendRect Blend(const TextBitmap& bitmap, bool bottomUp, const BlendRect* clip, const BYTE* alphaMask, int x,
                    int y, const TextColourStop* colours, int colourCount, bool body, bool border) const;

    std::vector<QPoint> m_points;
    std::vector<BYTE> m_types;

    // Scan conversion: the edge crossings of every subsample row centre.
    std::vector<Crossing> m_crossings;
    QPoint m_edgeOrigin; // 1/64 pixel, subtracted from the points

    std::vector<TextSpan> m_fillSpans;
    std::vector<TextSpan> m_outlineSpans;
    std::vector<int> m_pen; // half-width of each pen row -r ... r
    QPoint m_pathOffset;
    int m_pathWidth = 0;
    int m_pathHeight = 0;
    int m_radius = 0;

    std::vector<BYTE> m_coverage;
    int m_coverageWidth = 0;
    int m_coverageHeight = 0;
    QPoint m_coverageOffset;
    std::vector<CoverageRun> m_runs; // by row, then x
};
