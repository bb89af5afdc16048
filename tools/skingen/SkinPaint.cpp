/*
 * Shared painting helpers for the skin generator: colour sets for button faces, blank pictures,
 * masks, key-colour handling and labels. FaceFor and MakeFace produce Face values that PaintFace
 * renders as a gradient with a highlight, an optional glow and a border. HardMask builds a
 * two-level mask that KeyOutside and MaskCentre read. KeyedFromDrawing turns a transparent drawing
 * into an opaque picture in which undrawn pixels hold a key colour and drawn pixels never match
 * it.
 */
#include "SkinPaint.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace skin {

namespace {
// Builds a Face from its parts. The glow defaults to an invalid QColor, which PaintFace takes as
// no glow, and shift defaults to 0.
Face F(const QColor& top, const QColor& bottom, const QColor& border, const QColor& ink, const QColor& glow = QColor(),
       int shift = 0)
{
    Face f;
    f.top = top;
    f.bottom = bottom;
    f.border = border;
    f.ink = ink;
    f.glow = glow;
    f.shift = shift;
    return f;
}
}  // namespace

Face MakeFace(const QColor& top, const QColor& bottom, const QColor& border, const QColor& ink)
{
    return F(top, bottom, border, ink);
}

Face FaceFor(Look look, int cell)
{
    Face f;
    switch (look) {
    case Look::Console:
    case Look::Key: {
        // Console and Key share one table; Key differs only in the top and bottom colours of cells
        // 0 and 1.
        const bool key = look == Look::Key;
        switch (cell) {
        case 0: f = F(key ? QColor(70, 82, 100) : QColor(52, 66, 92), key ? QColor(40, 48, 62) : QColor(26, 34, 50),
                     QColor(6, 10, 18), kText, QColor(), 0); break;
        case 1: f = F(key ? QColor(86, 104, 130) : QColor(64, 86, 122), key ? QColor(50, 62, 82) : QColor(32, 46, 70),
                     kAccent, QColor(236, 246, 255), QColor(79, 190, 236, 90), 0); break;
        // Faces with shift 1 (cell 2 and the default) run their gradient dark to light from top to
        // bottom, the reverse of the others, and PaintFace drops their highlight.
        case 2: f = F(QColor(18, 26, 40), QColor(40, 54, 78), QColor(4, 8, 14), kAccent, QColor(), 1); break;
        case 3: f = F(QColor(36, 42, 52), QColor(30, 35, 44), QColor(14, 18, 26), kTextDim, QColor(), 0); break;
        case 4: f = F(QColor(36, 132, 186), QColor(16, 74, 114), QColor(150, 222, 255), QColor(255, 255, 255),
                     QColor(), 0); break;
        case 5: f = F(QColor(58, 160, 214), QColor(24, 96, 144), QColor(196, 240, 255), QColor(255, 255, 255),
                     QColor(120, 214, 255, 110), 0); break;
        default: f = F(QColor(12, 58, 92), QColor(30, 110, 160), QColor(120, 200, 240), QColor(214, 242, 255),
                      QColor(), 1); break;
        }
        break;
    }
    case Look::LightTab:
        switch (cell) {
        // Tab faces leave ink invalid.
        case 0: f = F(QColor(172, 190, 214), QColor(112, 134, 164), QColor(22, 34, 54), QColor()); break;
        case 1: f = F(QColor(204, 220, 240), QColor(136, 160, 192), kAccent, QColor()); break;
        case 2: f = F(QColor(110, 130, 158), QColor(160, 180, 206), QColor(22, 34, 54), QColor(), QColor(), 1); break;
        case 3: f = F(QColor(58, 66, 80), QColor(46, 53, 64), QColor(20, 26, 36), QColor()); break;
        case 4: f = F(QColor(16, 52, 90), QColor(8, 26, 48), QColor(96, 196, 240), QColor()); break;
        case 5: f = F(QColor(26, 70, 116), QColor(12, 36, 64), QColor(150, 226, 255), QColor()); break;
        default: f = F(QColor(6, 20, 38), QColor(18, 50, 86), QColor(96, 196, 240), QColor(), QColor(), 1); break;
        }
        break;
    case Look::DarkTab:
        switch (cell) {
        case 0: f = F(QColor(40, 58, 88), QColor(20, 30, 48), QColor(6, 10, 18), QColor()); break;
        case 1: f = F(QColor(52, 76, 114), QColor(28, 42, 66), kAccent, QColor()); break;
        case 2: f = F(QColor(14, 22, 36), QColor(34, 48, 72), QColor(6, 10, 18), QColor(), QColor(), 1); break;
        case 3: f = F(QColor(44, 50, 60), QColor(36, 41, 50), QColor(18, 22, 30), QColor()); break;
        case 4: f = F(QColor(214, 226, 240), QColor(150, 172, 200), QColor(230, 244, 255), QColor()); break;
        case 5: f = F(QColor(236, 244, 252), QColor(176, 198, 224), QColor(255, 255, 255), QColor()); break;
        default: f = F(QColor(140, 162, 190), QColor(198, 214, 234), QColor(230, 244, 255), QColor(), QColor(), 1);
                 break;
        }
        break;
    }
    return f;
}

QImage NewPicture(int width, int height, const QColor& fill)
{
    // Opaque 32-bit picture; a zero or negative size is raised to 1 pixel.
    QImage picture(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    picture.fill(fill);
    return picture;
}

QImage HardMask(const QSize& size, const QPainterPath& path)
{
    QImage mask(size, QImage::Format_Grayscale8);
    mask.fill(0);
    QPainter painter(&mask);
    // Without antialiasing each pixel ends up either 0 (outside) or 255 (inside), which KeyOutside
    // and MaskCentre test as zero versus non-zero.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255));
    painter.drawPath(path);
    return mask;
}

void KeyOutside(QImage& picture, const QImage& mask)
{
    for (int y = 0; y < picture.height() && y < mask.height(); ++y) {
        // Reads each picture row as 32-bit pixels, so the picture must be in a 32-bit format; the
        // mask is read as one byte per pixel, as HardMask produces. Only the area both images
        // cover is visited.
        QRgb* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        const uchar* m = mask.constScanLine(y);
        for (int x = 0; x < picture.width() && x < mask.width(); ++x) {
            if (m[x] == 0)
                line[x] = kKey.rgb();
            else if ((line[x] & 0xFFFFFF) == (kKey.rgb() & 0xFFFFFF))
                line[x] = qRgb(254, 0, 0);  // pure red inside would cut a hole
        }
    }
}

QImage KeyedFromDrawing(const QImage& drawing, const QColor& backdrop, const QColor& key)
{
    // Compositing onto an opaque backdrop blends antialiased edges into the backdrop colour
    // instead of leaving partial alpha.
    const QImage argb = drawing.convertToFormat(QImage::Format_ARGB32);
    QImage picture = NewPicture(argb.width(), argb.height(), backdrop);
    {
        QPainter p(&picture);
        p.drawImage(0, 0, argb);
    }
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* a = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        QRgb* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            // A pixel drawn at alpha below 40 counts as undrawn and becomes the key, while alpha
            // 40 or more keeps its blended colour.
            if (qAlpha(a[x]) < 40)
                line[x] = key.rgb();
            else if ((line[x] & 0xFFFFFF) == (key.rgb() & 0xFFFFFF))
                line[x] ^= 0x000001;  // a drawn pixel never equals the key
        }
    }
    return picture;
}

// Averages the centres of all non-zero mask pixels; a single pixel at (2, 3) gives (2.5, 3.5). An
// empty mask falls back to the image centre.
QPointF MaskCentre(const QImage& mask)
{
    double sx = 0, sy = 0;
    long long n = 0;
    for (int y = 0; y < mask.height(); ++y) {
        const uchar* m = mask.constScanLine(y);
        for (int x = 0; x < mask.width(); ++x) {
            if (m[x]) {
                sx += x + 0.5;
                sy += y + 0.5;
                ++n;
            }
        }
    }
    return n ? QPointF(sx / n, sy / n) : QPointF(mask.width() / 2.0, mask.height() / 2.0);
}

void PaintFace(QPainter& painter, const QPainterPath& shape, const Face& face)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = shape.boundingRect();
    QLinearGradient gradient(box.topLeft(), box.bottomLeft());
    gradient.setColorAt(0, face.top);
    gradient.setColorAt(1, face.bottom);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawPath(shape);

    // A soft highlight on the upper half.
    painter.setClipPath(shape);
    QLinearGradient shine(box.topLeft(), QPointF(box.left(), box.center().y()));
    // A face with non-zero shift gets a fully transparent highlight, so only its gradient shows.
    shine.setColorAt(0, QColor(255, 255, 255, face.shift ? 0 : 46));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    painter.setBrush(shine);
    painter.drawRect(box);
    if (face.glow.isValid()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(face.glow, 3));
        painter.drawPath(shape);
    }
    // Clipping is turned off so the 1-pixel border is drawn on both sides of the outline.
    painter.setClipping(false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(face.border, 1));
    painter.drawPath(shape);
    painter.restore();
}

void PaintWell(QPainter& painter, const QPainterPath& shape)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255, 28), 1));
    painter.setBrush(kWell);
    // The dark fill is moved down 1 pixel with a faint white pen, which leaves a light lower edge
    // under the dark outline drawn next.
    painter.drawPath(shape.translated(0, 1));
    painter.setPen(QPen(QColor(0, 0, 0, 160), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    painter.restore();
}

void PaintLabel(QPainter& painter, const QRectF& rect, const QString& text, const QColor& colour, qreal pixelSize,
                bool bold)
{
    if (text.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("DejaVu Sans Condensed"));
    font.setBold(bold);
    // The size is truncated to an integer with a floor of 6, so 9.7 becomes 9. The shrink loop
    // stops at 6 even if the text is still wider than the rectangle.
    font.setPixelSize(std::max(6, static_cast<int>(pixelSize)));
    // Shrink until the text fits the width.
    while (font.pixelSize() > 6 && QFontMetricsF(font).horizontalAdvance(text) > rect.width())
        font.setPixelSize(font.pixelSize() - 1);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(rect, Qt::AlignCenter, text);
    painter.restore();
}

void PaintMetal(QPainter& painter, const QRectF& rect, const QColor& top, const QColor& bottom)
{
    painter.save();
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(rect, gradient);
    // Fine horizontal lines every third row.
    painter.setPen(QColor(255, 255, 255, 7));
    // For a rectangle with top 0 and height 10, lines are drawn at y 1, 4 and 7; the bottom edge
    // at 10 is excluded.
    for (qreal y = rect.top() + 1; y < rect.bottom(); y += 3)
        painter.drawLine(QPointF(rect.left(), y), QPointF(rect.right(), y));
    painter.restore();
}

QPainterPath RoundedRect(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

}  // namespace skin
