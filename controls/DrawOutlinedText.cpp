#include "controls/DrawOutlinedText.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QStringList>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

// Coverage of a path over the target, 0-255 per pixel.
QImage Coverage(QSize size, const QPainterPath& path, qreal penWidth)
{
    QImage mask(size, QImage::Format_Alpha8);
    mask.fill(0);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawPath(path);
    if (penWidth > 0) {
        QPainterPathStroker stroker;
        stroker.setWidth(penWidth);
        stroker.setJoinStyle(Qt::RoundJoin);
        stroker.setCapStyle(Qt::RoundCap);
        painter.drawPath(stroker.createStroke(path));
    }
    return mask;
}

// Blends colour into target where coverage says, with the layer's opacity:
// a = opacity x coverage / 255, each channel (dst x (256 - a) + c x a) >> 8.
// With subtract, the coverage is (cover - subtract), the ring only.
void Blend(QImage& target, const QImage& cover, const QImage* subtract, QPoint offset, COLORREF colour, int opacity)
{
    const int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    for (int y = 0; y < target.height(); ++y) {
        const int sy = y - offset.y();
        if (sy < 0 || sy >= cover.height())
            continue;
        QRgb* line = reinterpret_cast<QRgb*>(target.scanLine(y));
        const uchar* c = cover.constScanLine(sy);
        const uchar* s = subtract ? subtract->constScanLine(sy) : nullptr;
        for (int x = 0; x < target.width(); ++x) {
            const int sx = x - offset.x();
            if (sx < 0 || sx >= cover.width())
                continue;
            const int coverage = s ? std::max(0, c[sx] - s[sx]) : c[sx];
            const int a = opacity * coverage / 255;
            if (a == 0)
                continue;
            const QRgb d = line[x];
            line[x] = qRgb((qRed(d) * (256 - a) + r * a) >> 8, (qGreen(d) * (256 - a) + g * a) >> 8,
                           (qBlue(d) * (256 - a) + b * a) >> 8);
        }
    }
}

}  // namespace

int OutlinedTextOpacity(int transparency)
{
    if (transparency >= 255)
        return -1;
    if (transparency <= 0)
        return 255;
    const int t = transparency + static_cast<int>(std::lround(transparency * (255.0 - transparency) / 255.0));
    return std::max(0, 255 - t);
}

void DrawOutlinedText(QImage& target, int x, int y, COLORREF fillColor, COLORREF outlineColor, COLORREF shadowColor,
                      const QString& text, const QString& face, int size, int /*charSet*/, bool vertical, int extent,
                      int fillTransparency, int outlineTransparency, int shadowTransparency, int outlineRadius,
                      int shadowOffset)
{
    if (text.isEmpty() || target.isNull() || size <= 0)
        return;
    if (target.format() != QImage::Format_RGB32)
        target = target.convertToFormat(QImage::Format_RGB32);

    QFont font(face);
    font.setPixelSize(size);
    font.setWeight(QFont::Bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    const QFontMetricsF metrics(font);

    // Glyph outlines, one line under the other from (0, 0).
    QPainterPath path;
    qreal lineTop = 0;
    qreal widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        path.addText(0, lineTop + metrics.ascent(), font, line);
        widest = std::max(widest, metrics.horizontalAdvance(line));
        lineTop += metrics.height();
    }
    const int widestPixels = static_cast<int>(widest);

    QTransform place;
    if (vertical) {
        // Turned a quarter to the left: the text runs upwards, centred along
        // the height.
        place.translate(x, y + (extent + widestPixels) / 2);
        place.rotate(-90);
    } else {
        place.translate(x + (extent - widestPixels) / 2, y);
    }
    path = place.map(path);

    const qreal penWidth = std::max(0, outlineRadius) * 2 / 8.0;
    const QImage fill = Coverage(target.size(), path, 0);
    const QImage whole = Coverage(target.size(), path, penWidth);

    const int shadowOpacity = OutlinedTextOpacity(shadowTransparency);
    if (shadowOpacity >= 0)
        Blend(target, whole, nullptr, QPoint(shadowOffset, shadowOffset), shadowColor, shadowOpacity);
    const int outlineOpacity = OutlinedTextOpacity(outlineTransparency);
    if (outlineOpacity >= 0)
        Blend(target, whole, &fill, QPoint(0, 0), outlineColor, outlineOpacity);
    const int fillOpacity = OutlinedTextOpacity(fillTransparency);
    if (fillOpacity >= 0)
        Blend(target, fill, nullptr, QPoint(0, 0), fillColor, fillOpacity);
}
