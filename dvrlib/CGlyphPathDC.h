// A drawing context that records the outlines of the text drawn into it as
// a path, in the manner of a Windows path bracket (BeginPath ... EndPath,
// GetPath). Glyph outlines come from the real font files through Qt.
#pragma once

#include "platform/WinTypes.h"

#include <QFont>
#include <QPoint>
#include <QSize>
#include <QString>

#include <vector>

// Point types of a recorded path.
constexpr BYTE PT_CLOSEFIGURE = 0x01; // flag on the last point of a closed figure
constexpr BYTE PT_LINETO = 0x02;
constexpr BYTE PT_BEZIERTO = 0x04;    // three points: two control points and the end
constexpr BYTE PT_MOVETO = 0x06;

// Character sets of fonts.
constexpr int ANSI_CHARSET = 0;
constexpr int DEFAULT_CHARSET = 1;
constexpr int SHIFTJIS_CHARSET = 128;
constexpr int HANGUL_CHARSET = 129;
constexpr int GB2312_CHARSET = 134;
constexpr int CHINESEBIG5_CHARSET = 136;

constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;

class CGlyphPathDC
{
public:
    CGlyphPathDC();

    // Selects a font. height < 0: character (em) height in pixels; > 0: cell
    // height (ascent + descent); 0: 16 pixels of cell height. A face that is
    // not installed maps through fontconfig to an installed sans-serif font.
    // The character set is kept for the caller; glyphs of scripts the font
    // lacks come from fallback fonts whatever it says.
    void SelectFont(const QString& face, int height, int weight, int charset);

    const QFont& Font() const { return m_font; }
    int Charset() const { return m_charset; }

    // Advance width and cell height of a line of text, in pixels (rounded).
    QSize GetTextExtent(const QString& text) const;
    // Distance from the top of the cell to the base line, in pixels.
    qreal Ascent() const { return m_ascent; }

    // Path bracket. BeginPath drops any recorded path and starts recording;
    // TextOut records glyph outlines while the bracket is open; EndPath
    // closes the bracket, after which GetPath reads the path. All but
    // AbortPath return false when called in the wrong state.
    bool BeginPath();
    bool CloseFigure();
    bool EndPath();
    void AbortPath();

    // Copies the closed path: with count 0 returns the number of points;
    // otherwise copies them and returns their number, or -1 when count is
    // too small or no closed path exists.
    int GetPath(QPoint* points, BYTE* types, int count) const;

    // Draws a line of text with the top-left corner of its cell at (x, y).
    // Only its outline is kept (while a bracket is open); there is no
    // picture behind this context.
    bool TextOut(int x, int y, const QString& text);

private:
    enum class PathState
    {
        None,
        Open,
        Closed,
    };

    QFont m_font;
    int m_charset = DEFAULT_CHARSET;
    qreal m_ascent = 0;
    qreal m_cellHeight = 0;
    PathState m_state = PathState::None;
    std::vector<QPoint> m_points;
    std::vector<BYTE> m_types;
};
