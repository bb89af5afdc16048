/*
 * Draws the vector pictograms used on buttons and icons. DrawGlyph maps a 100 x 100 unit square
 * onto the largest centred square of the given box and draws the chosen Glyph with Canvas helpers
 * in one ink. Darker details such as holes, lenses and paper lines go on top through a second
 * Canvas whose ink is translucent black, so they darken the shape instead of cutting through it.
 * GlyphStrip lays several glyphs side by side in square cells of a new image, each clipped to its
 * own cell.
 */
#include "SkinGlyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace skin {

namespace {

// Drawing happens in a 100 x 100 unit square centred in the box.
struct Canvas {
    // The helpers set this painter's pen and brush on every call and leave them changed;
    // DrawGlyph's save and restore undo this for the caller.
    QPainter& p;
    QColor ink;
    // Pixels per unit, side / 100; a 14 px box gives 0.14.
    qreal unit;
    // Pixel position of unit (0, 0), the top-left of the centred square.
    QPointF origin;

    QPointF P(qreal x, qreal y) const { return origin + QPointF(x * unit, y * unit); }
    QRectF R(qreal x, qreal y, qreal w, qreal h) const { return QRectF(P(x, y), QSizeF(w * unit, h * unit)); }
    // Stroke widths never drop below one pixel: width 4 at unit 0.14 would be 0.56 px and becomes
    // 1.
    qreal W(qreal w) const { return std::max<qreal>(1.0, w * unit); }

    // Fill, Box and Dot paint solid ink with no outline; Line, Frame, Ring and Arc stroke with no
    // fill.
    void Fill(const QPolygonF& poly) const
    {
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPolygon(poly);
    }
    void Tri(qreal x1, qreal y1, qreal x2, qreal y2, qreal x3, qreal y3) const
    {
        Fill(QPolygonF({P(x1, y1), P(x2, y2), P(x3, y3)}));
    }
    void Box(qreal x, qreal y, qreal w, qreal h) const
    {
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawRect(R(x, y, w, h));
    }
    void Line(qreal x1, qreal y1, qreal x2, qreal y2, qreal width) const
    {
        p.setPen(QPen(ink, W(width), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(P(x1, y1), P(x2, y2));
    }
    // Square caps and mitre joins keep square frames sharp-cornered; radius is in units like every
    // other argument.
    void Frame(qreal x, qreal y, qreal w, qreal h, qreal width, qreal radius = 0) const
    {
        p.setPen(QPen(ink, W(width), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(R(x, y, w, h), radius * unit, radius * unit);
    }
    void Ring(qreal cx, qreal cy, qreal r, qreal width) const
    {
        p.setPen(QPen(ink, W(width)));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(P(cx, cy), r * unit, r * unit);
    }
    void Dot(qreal cx, qreal cy, qreal r) const
    {
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(P(cx, cy), r * unit, r * unit);
    }
    // Angles follow QPainter::drawArc, counter-clockwise from three o'clock in sixteenths of a
    // degree, so degrees are multiplied by 16 and truncated.
    void Arc(qreal cx, qreal cy, qreal r, qreal startDeg, qreal spanDeg, qreal width) const
    {
        p.setPen(QPen(ink, W(width), Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawArc(R(cx - r, cy - r, 2 * r, 2 * r), static_cast<int>(startDeg * 16), static_cast<int>(spanDeg * 16));
    }
    // Draws an n x n grid of squares filling units 10-90, with gaps of 8 for n = 2, 6 for n = 3
    // and 4 above that. For n = 5 each cell is (80 - 16) / 5 = 12.8 units.
    void Grid(int n) const
    {
        const qreal gap = n <= 2 ? 8 : n <= 3 ? 6 : 4;
        const qreal cell = (80 - gap * (n - 1)) / n;
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c)
                Box(10 + c * (cell + gap), 10 + r * (cell + gap), cell, cell);
    }
    void Arrow(qreal angleDeg) const
    {
        // A bold arrow pointing at angleDeg (0 right, 90 up).
        p.save();
        p.translate(P(50, 50));
        // Qt rotates clockwise on screen, so the angle is negated to make 90 point up. Translating
        // first makes the arrow turn about the square's centre.
        p.rotate(-angleDeg);
        const qreal u = unit;
        // Scaled by u by hand, because the transform only moves the origin. The tip is at 34
        // units, the head is 60 units tall, and the 26-unit shaft reaches back to -32.
        QPolygonF arrow({QPointF(34 * u, 0), QPointF(0, -30 * u), QPointF(0, -13 * u), QPointF(-32 * u, -13 * u),
                         QPointF(-32 * u, 13 * u), QPointF(0, 13 * u), QPointF(0, 30 * u)});
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPolygon(arrow);
        // Restores the transform so later helpers draw unrotated.
        p.restore();
    }
};

}  // namespace

// Nothing is drawn for Glyph::None or an empty box.
void DrawGlyph(QPainter& painter, Glyph glyph, const QRectF& box, const QColor& ink)
{
    if (glyph == Glyph::None || box.isEmpty())
        return;
    // save and restore keep the antialiasing, pen, brush and transform changes from reaching the
    // caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(box.width(), box.height());
    // A 40 x 20 box gives side 20 and unit 0.2, with the origin 10 px left of and above the box
    // centre, so the glyph stands centred and unstretched.
    const Canvas c{painter, ink, side / 100.0, box.center() - QPointF(side / 2, side / 2)};

    switch (glyph) {
    case Glyph::None:
        break;
    case Glyph::Info:
        c.Dot(50, 22, 10);
        c.Box(40, 40, 20, 48);
        c.Box(32, 40, 12, 9);
        c.Box(32, 80, 36, 9);
        break;
    case Glyph::Maximize:
        c.Frame(14, 14, 72, 72, 10);
        c.Box(14, 14, 72, 18);
        break;
    case Glyph::Minimize:
        c.Box(14, 68, 72, 16);
        break;
    case Glyph::Power:
        // A 290 degree arc starting at 125 leaves a 70 degree opening centred on 90, straight up,
        // where the vertical line passes through.
        c.Arc(50, 54, 32, 125, 290, 11);
        c.Line(50, 8, 50, 50, 11);
        break;
    case Glyph::Gear: {
        // Eight square teeth round a wheel with a hole.
        for (int i = 0; i < 8; ++i) {
            painter.save();
            painter.translate(c.P(50, 50));
            painter.rotate(i * 45.0);
            painter.setPen(Qt::NoPen);
            painter.setBrush(ink);
            painter.drawRect(QRectF(-9 * c.unit, -46 * c.unit, 18 * c.unit, 20 * c.unit));
            painter.restore();
        }
        c.Dot(50, 50, 32);
        // Translucent black darkens the wheel instead of cutting a hole, so the hole shows dimmed
        // ink rather than the background.
        const Canvas hole{painter, QColor(0, 0, 0, 150), c.unit, c.origin};
        hole.Dot(50, 50, 13);
        break;
    }
    case Glyph::Printer:
        c.Frame(24, 8, 52, 28, 7);
        c.Box(8, 36, 84, 36);
        c.Box(24, 62, 52, 30);
        {
            const Canvas paper{painter, QColor(0, 0, 0, 120), c.unit, c.origin};
            paper.Box(30, 68, 40, 5);
            paper.Box(30, 78, 30, 5);
        }
        break;
    case Glyph::Camera:
        c.Box(8, 28, 84, 58);
        c.Box(30, 16, 40, 14);
        {
            const Canvas lens{painter, QColor(0, 0, 0, 140), c.unit, c.origin};
            lens.Dot(50, 57, 21);
        }
        c.Dot(50, 57, 12);
        break;
    case Glyph::Rotate:
        // Two 150 degree arcs leave breaks from 0 to 30 and from 180 to 210 degrees, where the two
        // triangles form the arrow heads.
        c.Arc(50, 50, 34, 30, 150, 11);
        c.Arc(50, 50, 34, 210, 150, 11);
        c.Tri(84, 30, 96, 54, 70, 52);
        c.Tri(16, 70, 4, 46, 30, 48);
        break;
    case Glyph::Login:
        c.Dot(50, 30, 20);
        {
            QPainterPath body;
            body.moveTo(c.P(12, 94));
            // One cubic curve rising from the bottom corners makes the rounded shoulders; closing
            // the path fills them down to y 94.
            body.cubicTo(c.P(12, 52), c.P(88, 52), c.P(88, 94));
            body.closeSubpath();
            painter.setPen(Qt::NoPen);
            painter.setBrush(ink);
            painter.drawPath(body);
        }
        break;
    case Glyph::Remote:
        c.Frame(30, 4, 40, 92, 8, 10);
        c.Dot(50, 22, 8);
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 2; ++k)
                c.Box(39 + k * 14, 42 + r * 14, 8, 8);
        break;
    case Glyph::SplitX:
        c.Box(10, 10, 50, 50);
        c.Box(66, 10, 24, 22);
        c.Box(66, 38, 24, 22);
        c.Box(10, 66, 24, 24);
        c.Box(38, 66, 24, 24);
        c.Box(66, 66, 24, 24);
        break;
    case Glyph::Split1:
        c.Box(12, 12, 76, 76);
        break;
    case Glyph::Split4:
        c.Grid(2);
        break;
    case Glyph::Split9:
        c.Grid(3);
        break;
    case Glyph::Split16:
        c.Grid(4);
        break;
    case Glyph::Split25:
        c.Grid(5);
        break;
    case Glyph::Play:
        c.Tri(22, 10, 22, 90, 88, 50);
        break;
    case Glyph::Pause:
        c.Box(20, 12, 22, 76);
        c.Box(58, 12, 22, 76);
        break;
    case Glyph::Stop:
        c.Box(16, 16, 68, 68);
        break;
    case Glyph::FastForward:
        c.Tri(6, 16, 6, 84, 50, 50);
        c.Tri(48, 16, 48, 84, 94, 50);
        break;
    case Glyph::FastBackward:
        c.Tri(94, 16, 94, 84, 50, 50);
        c.Tri(52, 16, 52, 84, 6, 50);
        break;
    case Glyph::BackPlay:
        c.Tri(78, 10, 78, 90, 12, 50);
        break;
    case Glyph::StepForward:
        c.Tri(14, 14, 14, 86, 66, 50);
        c.Box(70, 14, 16, 72);
        break;
    case Glyph::StepBackward:
        c.Tri(86, 14, 86, 86, 34, 50);
        c.Box(14, 14, 16, 72);
        break;
    case Glyph::Folder:
        c.Box(8, 22, 36, 14);
        c.Box(8, 32, 84, 56);
        break;
    case Glyph::Seal:
        c.Ring(50, 42, 30, 9);
        c.Tri(30, 64, 20, 96, 44, 84);
        c.Tri(70, 64, 80, 96, 56, 84);
        c.Line(36, 42, 46, 52, 8);
        c.Line(46, 52, 66, 32, 8);
        break;
    case Glyph::Scissors:
        c.Ring(26, 74, 14, 8);
        c.Ring(74, 74, 14, 8);
        c.Line(34, 62, 74, 8, 9);
        c.Line(66, 62, 26, 8, 9);
        break;
    case Glyph::Document:
        c.Frame(20, 8, 60, 84, 8, 4);
        c.Box(32, 30, 36, 7);
        c.Box(32, 48, 36, 7);
        c.Box(32, 66, 24, 7);
        break;
    case Glyph::Message: {
        QPainterPath bubble;
        bubble.addRoundedRect(c.R(6, 12, 88, 60), 14 * c.unit, 14 * c.unit);
        bubble.moveTo(c.P(24, 66));
        bubble.lineTo(c.P(20, 92));
        bubble.lineTo(c.P(46, 70));
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        // QPainterPath fills with the odd-even rule by default, so the overlap of bubble and tail
        // would show as a hole; simplified() merges them into one outline.
        painter.drawPath(bubble.simplified());
        const Canvas dots{painter, QColor(0, 0, 0, 130), c.unit, c.origin};
        dots.Dot(30, 42, 6);
        dots.Dot(50, 42, 6);
        dots.Dot(70, 42, 6);
        break;
    }
    case Glyph::ArrowUp:
        c.Arrow(90);
        break;
    case Glyph::ArrowDown:
        c.Arrow(270);
        break;
    case Glyph::ArrowLeft:
        c.Arrow(180);
        break;
    case Glyph::ArrowRight:
        c.Arrow(0);
        break;
    case Glyph::ArrowUpRight:
        c.Arrow(45);
        break;
    case Glyph::ArrowUpLeft:
        c.Arrow(135);
        break;
    case Glyph::ArrowDownRight:
        c.Arrow(315);
        break;
    case Glyph::ArrowDownLeft:
        c.Arrow(225);
        break;
    case Glyph::Disk:
        c.Box(10, 10, 80, 80);
        {
            const Canvas cut{painter, QColor(0, 0, 0, 140), c.unit, c.origin};
            cut.Box(26, 14, 48, 26);
            cut.Box(22, 56, 56, 30);
        }
        break;
    case Glyph::Check:
        c.Line(12, 52, 40, 80, 14);
        c.Line(40, 80, 90, 20, 14);
        break;
    case Glyph::List:
        for (int i = 0; i < 4; ++i) {
            c.Box(8, 14 + i * 20, 12, 12);
            c.Box(28, 16 + i * 20, 64, 8);
        }
        break;
    case Glyph::Pin:
        c.Box(30, 8, 40, 10);
        c.Box(38, 18, 24, 30);
        c.Box(20, 46, 60, 10);
        c.Line(50, 56, 50, 94, 8);
        break;
    case Glyph::Close:
        c.Line(18, 18, 82, 82, 16);
        c.Line(82, 18, 18, 82, 16);
        break;
    case Glyph::ChevronLeft:
        c.Line(66, 12, 30, 50, 16);
        c.Line(30, 50, 66, 88, 16);
        break;
    case Glyph::ChevronRight:
        c.Line(34, 12, 70, 50, 16);
        c.Line(70, 50, 34, 88, 16);
        break;
    case Glyph::Fit:
        c.Frame(22, 22, 56, 56, 7);
        c.Line(6, 6, 22, 22, 8);
        c.Line(94, 6, 78, 22, 8);
        c.Line(6, 94, 22, 78, 8);
        c.Line(94, 94, 78, 78, 8);
        // The corner triangles cap the four diagonal lines as heads pointing outwards.
        c.Tri(4, 4, 24, 4, 4, 24);
        c.Tri(96, 4, 76, 4, 96, 24);
        c.Tri(4, 96, 24, 96, 4, 76);
        c.Tri(96, 96, 76, 96, 96, 76);
        break;
    case Glyph::Star: {
        QPolygonF star;
        // Ten points alternate between radius 46 and radius 20, starting at -90 degrees and
        // stepping 36. y uses +sin with screen y growing downwards, so the first point is the top.
        for (int i = 0; i < 10; ++i) {
            const qreal r = (i % 2) ? 20 : 46;
            const qreal a = -M_PI / 2 + i * M_PI / 5;
            star << c.P(50 + r * std::cos(a), 54 + r * std::sin(a));
        }
        c.Fill(star);
        break;
    }
    case Glyph::Map:
        c.Fill(QPolygonF({c.P(6, 20), c.P(34, 10), c.P(66, 20), c.P(94, 10), c.P(94, 80), c.P(66, 90), c.P(34, 80),
                          c.P(6, 90)}));
        {
            const Canvas fold{painter, QColor(0, 0, 0, 110), c.unit, c.origin};
            fold.Line(34, 12, 34, 80, 4);
            fold.Line(66, 20, 66, 88, 4);
        }
        break;
    case Glyph::Dvr:
        c.Box(6, 30, 88, 40);
        {
            const Canvas slot{painter, QColor(0, 0, 0, 140), c.unit, c.origin};
            slot.Box(14, 40, 40, 8);
            slot.Box(14, 54, 26, 6);
        }
        c.Box(10, 70, 10, 8);
        c.Box(80, 70, 10, 8);
        break;
    case Glyph::CameraSmall:
        c.Box(8, 30, 62, 36);
        c.Tri(70, 48, 94, 30, 94, 66);
        c.Box(26, 66, 10, 16);
        c.Box(14, 80, 34, 8);
        break;
    case Glyph::Motion:
        c.Dot(56, 14, 10);
        c.Line(52, 28, 44, 58, 12);
        c.Line(44, 58, 60, 76, 10);
        c.Line(60, 76, 56, 96, 10);
        c.Line(44, 58, 28, 90, 10);
        c.Line(50, 36, 72, 50, 9);
        c.Line(50, 36, 28, 44, 9);
        break;
    case Glyph::RecordDot:
        c.Dot(50, 50, 34);
        break;
    case Glyph::Sensor:
        c.Dot(50, 60, 14);
        c.Arc(50, 60, 30, 40, 100, 8);
        c.Arc(50, 60, 46, 45, 90, 8);
        c.Box(44, 72, 12, 22);
        break;
    case Glyph::Link:
        c.Frame(6, 34, 50, 32, 10, 16);
        c.Frame(44, 34, 50, 32, 10, 16);
        break;
    case Glyph::Warning:
        c.Fill(QPolygonF({c.P(50, 6), c.P(96, 90), c.P(4, 90)}));
        {
            const Canvas mark{painter, QColor(0, 0, 0, 200), c.unit, c.origin};
            mark.Box(44, 34, 12, 30);
            mark.Box(44, 70, 12, 11);
        }
        break;
    case Glyph::Heartbeat:
        c.Line(4, 54, 28, 54, 9);
        c.Line(28, 54, 40, 20, 9);
        c.Line(40, 20, 56, 86, 9);
        c.Line(56, 86, 68, 54, 9);
        c.Line(68, 54, 96, 54, 9);
        break;
    case Glyph::Picture:
        c.Frame(6, 14, 88, 72, 8);
        c.Tri(16, 76, 44, 40, 66, 76);
        c.Tri(50, 76, 68, 54, 86, 76);
        c.Dot(72, 32, 8);
        break;
    case Glyph::PictureDelete:
        c.Frame(6, 14, 70, 58, 8);
        c.Tri(14, 64, 36, 34, 56, 64);
        c.Line(62, 62, 94, 94, 12);
        c.Line(94, 62, 62, 94, 12);
        break;
    case Glyph::Speaker:
        c.Box(8, 36, 22, 28);
        c.Tri(28, 36, 56, 12, 56, 88);
        c.Box(28, 36, 8, 28);
        c.Arc(56, 50, 18, -50, 100, 7);
        c.Arc(56, 50, 34, -50, 100, 7);
        break;
    case Glyph::Lock:
        // The arc from 0 to 180 degrees is the shackle's upper half; the two short lines carry it
        // down into the body.
        c.Arc(50, 38, 22, 0, 180, 11);
        c.Line(28, 38, 28, 48, 11);
        c.Line(72, 38, 72, 48, 11);
        c.Box(16, 46, 68, 48);
        break;
    case Glyph::Search:
        c.Ring(42, 42, 28, 11);
        c.Line(62, 62, 90, 90, 14);
        break;
    case Glyph::Enter:
        c.Line(80, 14, 80, 58, 12);
        c.Line(80, 58, 30, 58, 12);
        // The line bends from the top right down and left into a head pointing left at x 8.
        c.Tri(8, 58, 34, 36, 34, 80);
        break;
    }
    painter.restore();
}

// Builds a strip of cells.size() squares of size pixels, filled with back; an empty list gives a
// zero-width image. Each glyph is drawn in its cell shrunk by inset on every side and clipped to
// the cell, so caps or points reaching past the box stay out of neighbouring cells. Cells of 16 px
// with inset 1 give 14 px glyph boxes at x = 16 i + 1.
QImage GlyphStrip(const QList<GlyphCell>& cells, int size, int inset, const QColor& back)
{
    QImage strip(size * static_cast<int>(cells.size()), size, QImage::Format_ARGB32_Premultiplied);
    strip.fill(back);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < cells.size(); ++i) {
        const QRectF cell(i * size, 0, size, size);
        p.save();
        p.setClipRect(cell);
        DrawGlyph(p, cells[i].glyph, cell.adjusted(inset, inset, -inset, -inset), cells[i].ink);
        p.restore();
    }
    // Ending the painter before the return makes sure all the painting is in the image when it is
    // handed back.
    p.end();
    return strip;
}

}  // namespace skin
