#include "SkinFileIcons.h"

#include "CSkinWriter.h"
#include "SkinGlyphs.h"
#include "SkinPaint.h"


namespace skin {

namespace {

// Keyed on white, as the dialog's image list takes them.
const QColor kWhite(255, 255, 255);
constexpr int kSize = 16;

QImage Cells(const QList<QColor>& inks, Glyph glyph)
{
    QList<GlyphCell> cells;
    for (const QColor& ink : inks)
        cells.append({glyph, ink});
    return GlyphStrip(cells, kSize, 1, kWhite);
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
