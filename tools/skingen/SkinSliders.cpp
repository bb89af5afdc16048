/*
 * Draws the slider pictures on the well colour. Track stacks three copies of a groove, or of a
 * wedge, one per fill state, in a picture three times the slider's height. Thumb lays four caps
 * side by side, one per state. DrawSliders registers each picture with the writer by id, and each
 * thumb's height matches the track it rides on (20 and 14).
 */
#include "SkinSliders.h"

#include "CSkinWriter.h"
#include "SkinPaint.h"

#include <QLinearGradient>
#include <QPainter>

namespace skin {

namespace {

// Row 0 the bare groove, row 1 filled (selection before the thumb), row 2
// lightly filled (selection after it). ticks: marks under the groove.
QImage Track(int width, int height, int ticks, bool wedge)
{
    QImage track = NewPicture(width, height * 3, kWell);
    QPainter p(&track);
    p.setRenderHint(QPainter::Antialiasing);
    // These are the fills of rows 0, 1 and 2 in turn. Each row's top is row times height, so row 2
    // of a 20-pixel track starts at y 40.
    const QColor fills[3] = {QColor(30, 40, 58), kAccent, QColor(44, 92, 128)};
    for (int row = 0; row < 3; ++row) {
        const double top = row * height;
        if (wedge) {
            // A rising wedge: louder to the right.
            QPolygonF poly({QPointF(2, top + height - 2.5), QPointF(width - 2, top + height - 2.5),
                            QPointF(width - 2, top + 2.5)});
            p.setPen(QPen(QColor(0, 0, 0, 160), 1));
            p.setBrush(fills[row]);
            p.drawPolygon(poly);
        } else {
            // The 6-pixel groove is centred in its row. The half-pixel offsets put the 1-pixel
            // antialiased outline on pixel centres so it stays sharp.
            const double grooveTop = top + height / 2.0 - 3;
            p.setPen(QPen(QColor(0, 0, 0, 180), 1));
            p.setBrush(QColor(10, 16, 26));
            p.drawRoundedRect(QRectF(1.5, grooveTop, width - 3, 6), 3, 3);
            p.setPen(Qt::NoPen);
            p.setBrush(fills[row]);
            p.drawRoundedRect(QRectF(2.5, grooveTop + 1.5, width - 5, 3), 1.5, 1.5);
            p.setPen(QPen(QColor(92, 110, 136), 1));
            for (int k = 0; k <= ticks; ++k) {
                // Ticks run from x 8.5 to width - 8.5. For the 391-wide track with 12 ticks, k 6
                // lands at 8.5 + 374 * 6 / 12 = 195.5.
                const double x = 8.5 + (width - 17.0) * k / ticks;
                // With up to 10 ticks the two ends are long, and so is the middle when the count
                // is even. With more ticks every sixth one is long, so 12 ticks get long marks at
                // 0, 6 and 12, while 9 ticks get only the two ends.
                const bool major = ticks <= 10 ? (k == 0 || k == ticks || k * 2 == ticks) : (k % 6 == 0);
                p.drawLine(QPointF(x, top + height - (major ? 5 : 3.5)), QPointF(x, top + height - 1));
            }
        }
    }
    return track;
}

// A fader cap in four looks: disabled, normal, hover, dragging.
QImage Thumb(int width, int height)
{
    QImage strip = NewPicture(width * 4, height, kWell);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    // The dragging cell borrows the checked-hover face (5), and the disabled cell uses face 3, so
    // the cells follow the order disabled, normal, hover, dragging.
    const Face faces[4] = {FaceFor(Look::Console, 3), FaceFor(Look::Console, 0), FaceFor(Look::Console, 1),
                           FaceFor(Look::Console, 5)};
    for (int c = 0; c < 4; ++c) {
        const QRectF cap(c * width + 1.5, 1.5, width - 3, height - 3);
        PaintFace(p, RoundedRect(cap, 3), faces[c]);
        p.setPen(QPen(c == 0 ? kTextDim : c == 3 ? QColor(255, 255, 255) : kAccent, 1));
        const double cx = cap.center().x();
        p.drawLine(QPointF(cx, cap.top() + 3), QPointF(cx, cap.bottom() - 3));
        p.setPen(QPen(QColor(0, 0, 0, 120), 1));
        p.drawLine(QPointF(cx - 3, cap.top() + 4), QPointF(cx - 3, cap.bottom() - 4));
        p.drawLine(QPointF(cx + 3, cap.top() + 4), QPointF(cx + 3, cap.bottom() - 4));
    }
    return strip;
}

}  // namespace

void DrawSliders(CSkinWriter& writer)
{
    writer.AddBitmap(3201, Track(391, 20, 12, false));
    writer.AddBitmap(3202, Track(131, 20, 9, false));
    writer.AddBitmap(3082, Track(120, 14, 0, true));
    writer.AddBitmap(3203, Thumb(17, 20));
    writer.AddBitmap(3081, Thumb(15, 14));
}

}  // namespace skin
