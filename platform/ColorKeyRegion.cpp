/*
 * Builds a window shape by scanning each row for runs of pixels that are not the key colour, and
 * merging a row into the band above when its runs match exactly. A solid block therefore becomes
 * one rectangle rather than one per row.
 */
#include "platform/ColorKeyRegion.h"

#include <QList>
#include <QRect>

namespace {
// Masks off the alpha byte, so the key is matched on colour alone.
constexpr QRgb kColourBits = 0x00FFFFFF;
}  // namespace

QRegion RegionFromColorKey(const QImage& image, QRgb key)
{
    if (image.isNull())
        return QRegion();
    // RGB32 makes each pixel one QRgb that can be read straight from the scan line.
    const QImage picture = image.convertToFormat(QImage::Format_RGB32);
    const QRgb keyColour = key & kColourBits;
    const int width = picture.width();

    // rects holds finished bands; the band being grown is the tail starting
    // at bandStart, all with the same top and the runs of the previous row.
    QList<QRect> rects;
    QList<QRect> runs;
    qsizetype bandStart = 0;
    for (int y = 0; y < picture.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        runs.clear();
        for (int x = 0; x < width;) {
            while (x < width && (line[x] & kColourBits) == keyColour)
                ++x;
            const int start = x;
            while (x < width && (line[x] & kColourBits) != keyColour)
                ++x;
            if (x > start)
                runs << QRect(start, y, x - start, 1);
        }

        // A row joins the band only with the same count of runs, each with the same left and
        // width, and only if the band ends on the row above. Runs at x 2..5 on rows 0 and 1 make
        // one rectangle of height 2; a run at 2..6 on row 2 starts a new band. An empty row never
        // joins a band.
        bool sameAsBand = y > 0 && runs.size() == rects.size() - bandStart && !runs.isEmpty();
        for (qsizetype i = 0; sameAsBand && i < runs.size(); ++i) {
            const QRect& previous = rects[bandStart + i];
            sameAsBand = previous.left() == runs[i].left() && previous.width() == runs[i].width()
                && previous.bottom() == y - 1;
        }
        if (sameAsBand) {
            for (qsizetype i = bandStart; i < rects.size(); ++i)
                rects[i].setBottom(y);
        } else {
            // The new band starts after all finished rectangles. For an empty row it is empty, so
            // the next row with runs cannot match it.
            bandStart = rects.size();
            rects << runs;
        }
    }
    QRegion region;
    region.setRects(rects.constData(), static_cast<int>(rects.size()));
    return region;
}
