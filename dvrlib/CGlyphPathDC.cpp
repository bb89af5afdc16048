/*
 * Records the outlines of text as a Windows-style path of points and point types. SelectFont sizes
 * a QFont and keeps its ascent and cell height. TextOut turns the QPainterPath that Qt builds for
 * a string into PT_ codes, but only between BeginPath and EndPath. GetPath hands out the result
 * only after EndPath has closed the bracket, and AbortPath drops it.
 */
#include "dvrlib/CGlyphPathDC.h"

#include <QFontMetricsF>
#include <QPainterPath>

#include <cmath>

namespace {

// Pixel size used to find the ratio of cell height to character height.
constexpr int kReferenceSize = 1024;

QFont MakeFont(const QString& face, int weight)
{
    QFont font(face);
    // Missing faces resolve through fontconfig to a sans-serif font.
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(static_cast<QFont::Weight>(weight));
    // Text is drawn glyph by glyph at its advance, outlines unhinted.
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferOutline);
    return font;
}

} // namespace

CGlyphPathDC::CGlyphPathDC()
{
    SelectFont(QString(), 0, FW_NORMAL, DEFAULT_CHARSET);
}

void CGlyphPathDC::SelectFont(const QString& face, int height, int weight, int charset)
{
    m_font = MakeFont(face, weight);
    m_charset = charset;
    // A negative height is already the em size. A positive or zero height is a cell height, so the
    // em size is found from the cell-to-em ratio measured at 1024 pixels. For example, if ascent
    // plus descent were 1.25 em, a cell of 20 gives an em of 16.
    int em = -height;
    if (height >= 0) {
        const int cell = height == 0 ? 16 : height;
        m_font.setPixelSize(kReferenceSize);
        const QFontMetricsF reference(m_font);
        const qreal ratio = (reference.ascent() + reference.descent()) / kReferenceSize;
        // A ratio of zero or less falls back to 1, so the cell height is used as the em, and the
        // em never drops below 1 pixel.
        em = std::max(1, static_cast<int>(std::lround(cell / (ratio > 0 ? ratio : 1.0))));
    }
    m_font.setPixelSize(std::max(1, em));
    const QFontMetricsF metrics(m_font);
    m_ascent = metrics.ascent();
    m_cellHeight = metrics.ascent() + metrics.descent();
}

QSize CGlyphPathDC::GetTextExtent(const QString& text) const
{
    const QFontMetricsF metrics(m_font);
    return QSize(static_cast<int>(std::lround(metrics.horizontalAdvance(text))), static_cast<int>(std::lround(m_cellHeight)));
}

bool CGlyphPathDC::BeginPath()
{
    m_points.clear();
    m_types.clear();
    m_state = PathState::Open;
    return true;
}

bool CGlyphPathDC::CloseFigure()
{
    if (m_state != PathState::Open)
        return false;
    // A figure that ends on a lone move has nothing to close, so it is left unmarked.
    if (!m_types.empty() && m_types.back() != PT_MOVETO)
        m_types.back() |= PT_CLOSEFIGURE;
    return true;
}

bool CGlyphPathDC::EndPath()
{
    if (m_state != PathState::Open)
        return false;
    m_state = PathState::Closed;
    return true;
}

void CGlyphPathDC::AbortPath()
{
    m_points.clear();
    m_types.clear();
    m_state = PathState::None;
}

int CGlyphPathDC::GetPath(QPoint* points, BYTE* types, int count) const
{
    if (m_state != PathState::Closed)
        return -1;
    const int n = static_cast<int>(m_points.size());
    // A count of 0 asks only for the size, so the arrays may be null then.
    if (count == 0)
        return n;
    if (count < n || !points || !types)
        return -1;
    std::copy(m_points.begin(), m_points.end(), points);
    std::copy(m_types.begin(), m_types.end(), types);
    return n;
}

bool CGlyphPathDC::TextOut(int x, int y, const QString& text)
{
    // Outside an open bracket, or with empty text, nothing is recorded, yet the call still reports
    // success.
    if (m_state != PathState::Open || text.isEmpty())
        return true;
    QPainterPath path;
    // addText places the base line at the given y, so the ascent is added to make y the top of the
    // cell.
    path.addText(QPointF(x, y + m_ascent), m_font, text);
    const int count = path.elementCount();
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        // Qt's coordinates are rounded to whole pixels, so very small glyphs lose detail.
        const QPoint p(static_cast<int>(std::lround(e.x)), static_cast<int>(std::lround(e.y)));
        switch (e.type) {
        case QPainterPath::MoveToElement:
            // A new contour starts, so the one before it is marked closed.
            if (!m_types.empty() && m_types.back() != PT_MOVETO)
                m_types.back() |= PT_CLOSEFIGURE; // glyph contours are closed
            m_points.push_back(p);
            m_types.push_back(PT_MOVETO);
            break;
        case QPainterPath::LineToElement:
            m_points.push_back(p);
            m_types.push_back(PT_LINETO);
            break;
        case QPainterPath::CurveToElement:
        // Qt gives a cubic curve as one CurveToElement followed by two CurveToDataElements. These
        // map to the three PT_BEZIERTO points of one Bezier segment.
        case QPainterPath::CurveToDataElement:
            m_points.push_back(p);
            m_types.push_back(PT_BEZIERTO);
            break;
        }
    }
    // The last contour gets no following move, so it is closed here.
    if (!m_types.empty() && m_types.back() != PT_MOVETO)
        m_types.back() |= PT_CLOSEFIGURE;
    return true;
}
