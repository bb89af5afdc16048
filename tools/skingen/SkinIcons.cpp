/*
 * Draws the skin's small pictures (tree images, E-Map point strips, toolbar and event icons,
 * channel indicators, balloon pictures, the emblem and cursors) and hands each one to the writer
 * under a numeric id. Most pictures are strips of equal cells built by Strip, which clips and
 * isolates the painter for each cell while a per-cell callback draws glyphs from DrawGlyph. Strips
 * drawn on a transparent background go through KeyedFromDrawing, which turns them into opaque
 * pictures with a key colour. DrawIcons is the single entry point and calls every builder in turn.
 */
#include "SkinIcons.h"

#include "CSkinWriter.h"
#include "SkinDvrModelTags.h"
#include "SkinGlyphs.h"
#include "SkinPaint.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <functional>
#include <iterator>

namespace skin {

namespace {

// The tree background, also the tree images' mask colour.
const QColor kTreeBack(0x11, 0x38, 0x62);
const QColor kSelectedRing(120, 214, 255);

using CellPainter = std::function<void(QPainter&, const QRectF& cell, int index)>;

// Lays cells left to right in one image; for example 9 cells of 30 x 30 give a 270 x 30 strip,
// with cell 4 starting at x 120. The save/restore pair keeps one cell's pen, brush or transform
// from reaching the next, and the clip stops a glyph that spills over from marking its neighbours.
QImage Strip(int cellWidth, int cellHeight, int cells, const QColor& back, const CellPainter& paint)
{
    QImage strip(cellWidth * cells, cellHeight, QImage::Format_ARGB32_Premultiplied);
    strip.fill(back);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < cells; ++i) {
        const QRectF cell(i * cellWidth, 0, cellWidth, cellHeight);
        p.save();
        p.setClipRect(cell);
        paint(p, cell, i);
        p.restore();
    }
    return strip;
}

// Shrinks the rectangle by the same amount on all four sides; a 20 x 20 cell inset by 2 becomes a
// 16 x 16 box offset by (2, 2).
QRectF Inset(const QRectF& r, double by)
{
    return r.adjusted(by, by, -by, -by);
}

// A small filled disc with a translucent black outline, placed in a tree image's lower-right
// corner.
void Badge(QPainter& p, const QPointF& at, double radius, const QColor& colour)
{
    p.setPen(QPen(QColor(0, 0, 0, 160), 1));
    p.setBrush(colour);
    p.drawEllipse(at, radius, radius);
}

// One tree image (20 x 20) by its index in the DVR list (first half).
void TreeImage(QPainter& p, const QRectF& cell, int index, bool favourites, bool selected)
{
    // Selected images use a brighter ink, and their ring and fill are painted first so the glyphs
    // sit on top of them.
    const QColor light = selected ? QColor(255, 255, 255) : QColor(206, 220, 238);
    const QColor dim(120, 134, 154);
    const QRectF box = Inset(cell, 2);
    if (selected) {
        p.setPen(QPen(kSelectedRing, 1));
        p.setBrush(QColor(40, 100, 150));
        p.drawRoundedRect(Inset(cell, 0.5), 3, 3);
    }
    auto dvr = [&](const QColor& ink) { DrawGlyph(p, Glyph::Dvr, box, ink); };
    // A 9 x 9 arrow in the top-right corner of the cell, starting at offset (11, 1).
    auto download = [&] { DrawGlyph(p, Glyph::ArrowDown, QRectF(cell.left() + 11, cell.top() + 1, 9, 9), kAmber); };
    // Favourites cases 0-3, 10 and 11 return early, so only 4-9 fall through to the shared list
    // below.
    if (favourites) {
        switch (index) {
        case 0: DrawGlyph(p, Glyph::Star, box, kAmber); return;
        case 1: DrawGlyph(p, Glyph::Star, box, kAmber.darker(130)); return;
        case 2:
            DrawGlyph(p, Glyph::Map, Inset(cell, 1), dim);
            DrawGlyph(p, Glyph::Star, QRectF(cell.left() + 3, cell.top() + 3, 14, 14), kAmber);
            return;
        case 3: DrawGlyph(p, Glyph::Map, box, light); return;
        case 10: DrawGlyph(p, Glyph::Link, box, kAccent); return;
        case 11: return;
        default: break;  // 4-9 as in the DVR list
        }
    }
    switch (index) {
    // Images 10 and 11 of the DVR list reach the default case and stay empty; 12-14 can only come
    // from the 30-image list, where half is 15.
    case 0: dvr(dim); break;
    case 1: dvr(light); download(); break;
    case 2: dvr(light); Badge(p, cell.bottomRight() - QPointF(4, 4), 3, kGreen); break;
    case 3:
        dvr(dim);
        DrawGlyph(p, Glyph::Close, QRectF(cell.left() + 10, cell.top() + 1, 9, 9), kRed);
        break;
    case 4: DrawGlyph(p, Glyph::CameraSmall, box, selected ? light : kAccent); break;
    case 5:
        DrawGlyph(p, Glyph::CameraSmall, box, dim);
        p.setPen(QPen(kRed, 2));
        // A red slash from (4, 16) to (16, 4) across the camera.
        p.drawLine(cell.topLeft() + QPointF(4, 16), cell.topLeft() + QPointF(16, 4));
        break;
    case 6: DrawGlyph(p, Glyph::Motion, box, kAmber); break;
    case 7: DrawGlyph(p, Glyph::Motion, box, QColor(70, 84, 104)); break;
    case 8: DrawGlyph(p, Glyph::RecordDot, Inset(cell, 4), kRed); break;
    case 9:
        p.setPen(QPen(QColor(90, 104, 124), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(cell.center(), 5.5, 5.5);
        break;
    case 12: DrawGlyph(p, Glyph::Folder, box, kAmber); break;
    case 13: dvr(light); Badge(p, cell.bottomRight() - QPointF(4, 4), 3, kRed); break;
    case 14: dvr(light); download(); Badge(p, cell.bottomRight() - QPointF(4, 4), 3, kRed); break;
    default: break;
    }
}

QImage TreeImages(int count, bool favourites)
{
    // The first half of the strip holds the plain images and the second half holds the same images
    // selected. With count 24, half is 12, so cell 13 draws image 1 selected.
    const int half = count / 2;
    return Strip(20, 20, count, kTreeBack, [&](QPainter& p, const QRectF& cell, int i) {
        TreeImage(p, cell, i % half, favourites, i >= half);
    });
}

// E-Map point strips: 30 x 30 cells on a key background (the top-left pixel).
enum class PointLook { Normal, Selected, Unavailable };

// Selected and Unavailable override the caller's colour; Normal keeps it.
QColor PointInk(PointLook look, const QColor& normal)
{
    switch (look) {
    case PointLook::Selected: return QColor(255, 236, 120);
    case PointLook::Unavailable: return QColor(110, 116, 126);
    default: return normal;
    }
}

void PointBase(QPainter& p, const QRectF& cell, PointLook look)
{
    // The glow is drawn before the dark disc, so only its fading rim shows between radius 11.5 and
    // 14.
    if (look == PointLook::Selected) {
        QRadialGradient glow(cell.center(), 15);
        glow.setColorAt(0, QColor(255, 220, 80, 200));
        glow.setColorAt(1, QColor(255, 220, 80, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(cell.center(), 14, 14);
    }
    p.setPen(QPen(QColor(0, 0, 0, 200), 1));
    p.setBrush(QColor(16, 26, 42));
    p.drawEllipse(cell.center(), 11.5, 11.5);
}

void PointMark(QPainter& p, const QRectF& cell, PointLook look)
{
    // Only unavailable points get the red slash, drawn last so it crosses the glyph.
    if (look != PointLook::Unavailable)
        return;
    p.setPen(QPen(kRed, 2));
    p.drawLine(cell.topLeft() + QPointF(8, 22), cell.topLeft() + QPointF(22, 8));
}

// Point strips are drawn transparent and keyed over a dark backdrop.
QImage Keyed(const QImage& drawing)
{
    return KeyedFromDrawing(drawing, QColor(40, 48, 60));
}

QImage CameraPoints(PointLook look)
{
    // Cells 0-7 show a camera turned in 45 degree steps and cell 8 shows a dome camera.
    return Keyed(Strip(30, 30, 9, Qt::transparent, [&](QPainter& p, const QRectF& cell, int i) {
        PointBase(p, cell, look);
        const QColor ink = PointInk(look, kAccent);
        if (i == 8) {
            // A dome camera.
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            // Qt measures chord angles in sixteenths of a degree, so 0 to 180 * 16 draws the upper
            // half of the circle; the 18 x 3 bar below forms the base.
            p.drawChord(QRectF(cell.center().x() - 8, cell.center().y() - 6, 16, 16), 0, 180 * 16);
            p.drawRect(QRectF(cell.center().x() - 9, cell.center().y() + 1, 18, 3));
        } else {
            p.save();
            // Rotating about the cell centre turns the camera in place. Because y points down, -45
            // * i turns it counter-clockwise on screen, so cell 2 is turned 90 degrees.
            p.translate(cell.center());
            p.rotate(-45.0 * i);
            DrawGlyph(p, Glyph::CameraSmall, QRectF(-9, -9, 18, 18), ink);
            p.restore();
        }
        PointMark(p, cell, look);
    }));
}

QImage SensorPoints(PointLook look)
{
    // 15 cells are three colour rows of five glyphs: i % 5 picks the glyph and i / 5 the colour,
    // so cell 7 is Picture in kGreen.
    const QColor colours[3] = {kAccent, kGreen, kAmber};
    const Glyph glyphs[5] = {Glyph::Sensor, Glyph::Lock, Glyph::Picture, Glyph::RecordDot, Glyph::Motion};
    return Keyed(Strip(30, 30, 15, Qt::transparent, [&](QPainter& p, const QRectF& cell, int i) {
        PointBase(p, cell, look);
        DrawGlyph(p, glyphs[i % 5], Inset(cell, 9), PointInk(look, colours[i / 5]));
        PointMark(p, cell, look);
    }));
}

QImage LinkPoints(PointLook look)
{
    // 18 cells are three colour rows of six glyphs: cell 13 is ArrowRight (13 % 6 = 1) in kAmber
    // (13 / 6 = 2).
    const QColor colours[3] = {kAccent, kGreen, kAmber};
    const Glyph glyphs[6] = {Glyph::ArrowUp, Glyph::ArrowRight, Glyph::ArrowDown, Glyph::ArrowLeft, Glyph::Map,
                             Glyph::Link};
    return Keyed(Strip(30, 30, 18, Qt::transparent, [&](QPainter& p, const QRectF& cell, int i) {
        PointBase(p, cell, look);
        DrawGlyph(p, glyphs[i % 6], Inset(cell, 8), PointInk(look, colours[i / 6]));
    }));
}

QImage Toolbar()
{
    const Glyph glyphs[6] = {Glyph::ChevronLeft, Glyph::ChevronRight, Glyph::Picture, Glyph::PictureDelete, Glyph::Fit,
                             Glyph::Close};
    // Shown on a light toolbar: keyed over light grey.
    return KeyedFromDrawing(Strip(24, 24, 6, Qt::transparent, [&](QPainter& p, const QRectF& cell, int i) {
        DrawGlyph(p, glyphs[i], Inset(cell, 3), QColor(22, 52, 88));
    }), QColor(220, 224, 230));
}

QImage EventKinds()
{
    const Glyph glyphs[4] = {Glyph::Warning, Glyph::Sensor, Glyph::Motion, Glyph::Heartbeat};
    const QColor inks[4] = {QColor(226, 140, 20), QColor(20, 130, 190), QColor(220, 90, 30), QColor(30, 160, 80)};
    // Drawn straight onto opaque white with no keying, unlike the point strips.
    return Strip(16, 16, 4, QColor(255, 255, 255), [&](QPainter& p, const QRectF& cell, int i) {
        DrawGlyph(p, glyphs[i], Inset(cell, 1), inks[i]);
    });
}

// Channel indicator c (0-15): 0 plain, 1 amber, 2 dim, 3 lost (red), 4 lit.
QImage Indicator(int channel)
{
    // One strip of five looks for the same channel. The label is channel + 1, so channel 0 reads
    // "1", and each face's bottom colour is its top darkened by 160.
    const QImage strip = Strip(19, 17, 5, kPanel, [&](QPainter& p, const QRectF& cell, int i) {
        const QColor top[5] = {QColor(40, 54, 78), QColor(200, 140, 40), QColor(30, 36, 46), QColor(200, 50, 46),
                               QColor(70, 200, 110)};
        const QColor ink[5] = {kText, QColor(30, 20, 0), kTextDim, QColor(255, 240, 240), QColor(6, 40, 16)};
        const Face face = MakeFace(top[i], top[i].darker(160), QColor(0, 0, 0), ink[i]);
        PaintFace(p, RoundedRect(Inset(cell, 0.5), 3), face);
        PaintLabel(p, cell, QString::number(channel + 1), ink[i], 9);
    });
    QImage keyed = strip;
    // A rounded-rectangle mask matching the face outline; KeyOutside turns every pixel outside it,
    // such as the corners, into the key.
    QImage mask = HardMask(QSize(19, 17), RoundedRect(QRectF(0.5, 0.5, 18, 16), 3));
    for (int i = 0; i < 5; ++i) {
        // Each cell is copied out, keyed and drawn back at the same x. A fresh painter is opened
        // on each pass and ends at the close of that pass.
        QImage cell = keyed.copy(i * 19, 0, 19, 17);
        KeyOutside(cell, mask);
        QPainter p(&keyed);
        p.drawImage(i * 19, 0, cell);
    }
    return keyed;
}

QImage BalloonPicture(const std::function<void(QPainter&, const QRectF&)>& paint)
{
    // Shown on the light balloon: keyed over a light backdrop.
    QImage drawing(48, 40, QImage::Format_ARGB32_Premultiplied);
    drawing.fill(Qt::transparent);
    QPainter p(&drawing);
    p.setRenderHint(QPainter::Antialiasing);
    // The frame is inset by 1 pixel; the callback draws inside it with the frame rectangle as its
    // reference.
    const QRectF frame(1, 1, 46, 38);
    p.setPen(QPen(QColor(0, 0, 0, 200), 1));
    p.setBrush(QColor(20, 32, 52));
    p.drawRoundedRect(frame, 6, 6);
    paint(p, frame);
    // The painter must finish before KeyedFromDrawing reads the image.
    p.end();
    return KeyedFromDrawing(drawing, QColor(250, 250, 230));
}

QImage DvrModelPicture(const QColor& stripe, const QString& tag)
{
    return BalloonPicture([&](QPainter& p, const QRectF& f) {
        DrawGlyph(p, Glyph::Dvr, QRectF(f.left() + 5, f.top() - 1, 36, 36), QColor(196, 210, 230));
        // A 32 x 3 colour band across the lower part of the DVR, with the tag centred in the
        // bottom 11 pixels in a lighter shade of the same colour.
        p.fillRect(QRectF(f.left() + 7, f.top() + 24, 32, 3), stripe);
        PaintLabel(p, QRectF(f.left(), f.bottom() - 12, f.width(), 11), tag, stripe.lighter(130), 9);
    });
}

QImage Emblem(int size)
{
    QImage emblem(size, size, QImage::Format_ARGB32);
    emblem.fill(Qt::transparent);
    QPainter p(&emblem);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0.5, 0.5, size - 1, size - 1);
    // The gradient centre is moved up and to the left, so the body is lit from the top-left
    // corner; every measure scales with size.
    QRadialGradient body(r.center() - QPointF(size / 6.0, size / 6.0), size * 0.8);
    body.setColorAt(0, QColor(52, 78, 116));
    body.setColorAt(1, QColor(10, 18, 32));
    // The border is at least 1 pixel wide: size 32 gives 1, size 64 gives 2.
    p.setPen(QPen(kAccentDim, std::max(1.0, size / 32.0)));
    p.setBrush(body);
    p.drawRoundedRect(r, size / 5.0, size / 5.0);
    // A lens.
    const QPointF c = r.center();
    p.setPen(QPen(kAccent, size / 16.0));
    p.setBrush(QColor(6, 12, 22));
    p.drawEllipse(c, size * 0.3, size * 0.3);
    QRadialGradient glass(c - QPointF(size * 0.08, size * 0.08), size * 0.22);
    glass.setColorAt(0, QColor(140, 220, 255));
    glass.setColorAt(1, QColor(20, 60, 100));
    p.setPen(Qt::NoPen);
    p.setBrush(glass);
    p.drawEllipse(c, size * 0.16, size * 0.16);
    p.setBrush(QColor(255, 255, 255, 200));
    // A small white highlight up and to the left of the lens centre.
    p.drawEllipse(c - QPointF(size * 0.06, size * 0.06), size * 0.04, size * 0.04);
    return emblem;
}

QImage Cursor(bool hand)
{
    QImage cursor(32, 32, QImage::Format_ARGB32);
    cursor.fill(Qt::transparent);
    QPainter p(&cursor);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    if (hand) {
        // A pointing hand: index finger up, the fist below.
        path.addRoundedRect(QRectF(7.5, 1.5, 5, 14), 2.5, 2.5);
        path.addRoundedRect(QRectF(12.5, 8.5, 4.5, 8), 2.2, 2.2);
        path.addRoundedRect(QRectF(16.5, 9.5, 4.5, 8), 2.2, 2.2);
        path.addRoundedRect(QRectF(20.5, 10.5, 4.5, 8), 2.2, 2.2);
        path.addRoundedRect(QRectF(7.5, 13.5, 17.5, 10), 4, 4);
        path.addRoundedRect(QRectF(3.5, 11.5, 6, 8), 2.5, 2.5);
        path.addRect(QRectF(9.5, 22, 13, 5));
        // The finger, knuckle, thumb and palm rectangles overlap; simplified merges them into one
        // outline, so the pen draws only the outer edge.
        path = path.simplified();
    } else {
        // An arrow outline whose tip is at (1.5, 1.5), close to the (2, 2) hot spot given in
        // DrawIcons.
        path.addPolygon(QPolygonF({QPointF(1.5, 1.5), QPointF(1.5, 19), QPointF(6, 14.5), QPointF(9.5, 22),
                                   QPointF(12.5, 20.5), QPointF(9.2, 13.5), QPointF(15, 13.5)}));
        path.closeSubpath();
    }
    p.setPen(QPen(Qt::black, 1.2));
    p.setBrush(Qt::white);
    p.drawPath(path);
    return cursor;
}

}  // namespace

void DrawIcons(CSkinWriter& writer)
{
    // 30 DVR-list images and 24 favourites images, each split into plain and selected halves by
    // TreeImages.
    writer.AddBitmap(3403, TreeImages(30, false));
    writer.AddBitmap(3404, TreeImages(24, true));

    writer.AddBitmap(5612, CameraPoints(PointLook::Normal));
    writer.AddBitmap(5613, CameraPoints(PointLook::Selected));
    writer.AddBitmap(5614, CameraPoints(PointLook::Unavailable));
    writer.AddBitmap(5544, SensorPoints(PointLook::Normal));
    writer.AddBitmap(5545, SensorPoints(PointLook::Selected));
    writer.AddBitmap(5626, SensorPoints(PointLook::Unavailable));
    writer.AddBitmap(5642, LinkPoints(PointLook::Normal));
    writer.AddBitmap(5643, LinkPoints(PointLook::Selected));

    writer.AddBitmap(5439, Toolbar());
    writer.AddBitmap(5603, EventKinds());
    for (int c = 0; c < 16; ++c)
        writer.AddBitmap(3801 + c, Indicator(c));

    writer.AddBitmap(5600, BalloonPicture([](QPainter& p, const QRectF& f) {
        DrawGlyph(p, Glyph::Dvr, QRectF(f.left() + 5, f.top() + 1, 36, 36), QColor(120, 134, 154));
        DrawGlyph(p, Glyph::Close, QRectF(f.right() - 16, f.top() + 3, 12, 12), kRed);
    }));
    writer.AddBitmap(5644, BalloonPicture([](QPainter& p, const QRectF& f) {
        DrawGlyph(p, Glyph::CameraSmall, QRectF(f.left() + 6, f.top() + 1, 34, 34), kAccent);
    }));
    // Each picture in its own colour, with its label.
    const QColor modelStripes[] = {QColor(80, 150, 240), kGreen, kAmber, QColor(190, 120, 240)};
    // Fails at compile time unless each model tag has exactly one stripe colour.
    static_assert(std::size(kDvrModelTags) == std::size(modelStripes));
    for (std::size_t n = 0; n < std::size(kDvrModelTags); ++n)
        writer.AddBitmap(kDvrModelTags[n].id, DvrModelPicture(modelStripes[n], QString::fromLatin1(kDvrModelTags[n].tag)));

    // The emblem's transparent corners take the picture's opaque light grey fill. The inner scope
    // ends the painter before the image is handed on.
    QImage about = NewPicture(64, 64, QColor(240, 240, 240));
    {
        QPainter p(&about);
        p.drawImage(0, 0, Emblem(64));
    }
    writer.AddBitmap(5617, about);
    // The login dialog's picture, keyed on pure yellow over its light face.
    QImage login(48, 48, QImage::Format_ARGB32_Premultiplied);
    login.fill(Qt::transparent);
    {
        QPainter p(&login);
        p.setRenderHint(QPainter::Antialiasing);
        p.drawImage(0, 0, Emblem(40));
        // The login glyph fills the lower-right 24 x 24 quarter, over the 40-pixel emblem.
        DrawGlyph(p, Glyph::Login, QRectF(24, 24, 24, 24), kAccent);
    }
    // The key is given explicitly here rather than left to KeyedFromDrawing's default.
    writer.AddBitmap(5592, KeyedFromDrawing(login, QColor(240, 240, 240), QColor(255, 255, 0)));
    writer.AddIcon(128, Emblem(32));
    // The hot spot (10, 2) sits at the hand's fingertip.
    writer.AddCursor(1133, Cursor(true), QPoint(10, 2));
    writer.AddCursor(1134, Cursor(false), QPoint(2, 2));
}

}  // namespace skin
