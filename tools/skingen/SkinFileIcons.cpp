#include "SkinFileIcons.h"

#include "CSkinWriter.h"
#include "SkinGlyphs.h"
#include "SkinPaint.h"

#include <QPainter>

namespace skin {

namespace {

// Keyed on white, as the dialog's image list takes them.
const QColor kWhite(255, 255, 255);
constexpr int kSize = 16;

QImage Cells(const QList<QColor>& inks, Glyph glyph)
{
    QImage strip(kSize * static_cast<int>(inks.size()), kSize, QImage::Format_ARGB32_Premultiplied);
    strip.fill(kWhite);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < inks.size(); ++i) {
        const QRectF cell(i * kSize, 0, kSize, kSize);
        p.save();
        p.setClipRect(cell);
        DrawGlyph(p, glyph, cell.adjusted(1, 1, -1, -1), inks[i]);
        p.restore();
    }
    p.end();
    return strip;
}

}  // namespace

void DrawFileIcons(CSkinWriter& writer)
{
    // Disks 0-3 inside, 4-7 outside, 8 the removable disk.
    writer.AddBitmap(5629, Cells({kAccentDim, kAccentDim, kAccentDim, kAccentDim, QColor(90, 120, 60), QColor(90, 120, 60),
                                  QColor(90, 120, 60), QColor(90, 120, 60), QColor(214, 120, 20)},
                                 Glyph::Disk));
    writer.AddBitmap(5610, Cells({kAmber}, Glyph::Document));
}

}  // namespace skin
