#include "SkinSetupIcons.h"

#include "CSkinWriter.h"
#include "SkinGlyphs.h"
#include "SkinPaint.h"

#include <QPainter>

namespace skin {

namespace {

// The setup trees' background, also the node icons' mask colour.
const QColor kSetupTreeBack(17, 56, 98);
// The page icons are keyed on white.
const QColor kPageIconBack(255, 255, 255);
const QColor kGrey(140, 148, 160);
const QColor kLight(214, 226, 240);

using IconEntry = GlyphCell;

QImage IconStrip(const QList<IconEntry>& icons, const QColor& back)
{
    return GlyphStrip(icons, 20, 2, back);
}

QImage SetupTreeIcons()
{
    return IconStrip({{Glyph::Dvr, kAccent},            // 0 DVR root
                      {Glyph::Dvr, kLight},             // 1 DVR
                      {Glyph::CameraSmall, kLight},     // 2 camera
                      {Glyph::Map, kAmber},             // 3 favourite root, favourite with a map
                      {Glyph::Star, kAmber},            // 4 favourite without a map
                      {Glyph::Folder, kAccent},         // 5 group
                      {Glyph::Dvr, kGrey},              // 6 DVR without its MAC text
                      {Glyph::Login, kAccent},          // 7 user root
                      {Glyph::Lock, kAmber},            // 8 Manager
                      {Glyph::Login, kLight},           // 9 user
                      {Glyph::CameraSmall, kGrey},      // 10 empty favourite slot
                      {Glyph::Rotate, kAccent},         // 11 rotation root
                      {Glyph::Rotate, kLight}},         // 12 rotation
                     kSetupTreeBack);
}

QImage PageIcons()
{
    const QList<Glyph> glyphs = {Glyph::Dvr,      Glyph::Login, Glyph::List,    Glyph::Star,    Glyph::Rotate,
                                 Glyph::Split4,   Glyph::Warning, Glyph::Picture, Glyph::Gear, Glyph::Document};
    QList<IconEntry> icons;
    for (Glyph glyph : glyphs)
        icons.append({glyph, kAccentDim});
    // The selected variants.
    for (Glyph glyph : glyphs)
        icons.append({glyph, QColor(214, 120, 20)});
    return IconStrip(icons, kPageIconBack);
}

// The four severity icons of the log lists (normal, warning, error,
// critical), 16 by 16 each, keyed on black.
QImage LogTypeIcons()
{
    return GlyphStrip({{Glyph::Info, QColor(90, 200, 90)},
                       {Glyph::Info, QColor(40, 90, 220)},
                       {Glyph::Warning, QColor(235, 40, 40)},
                       {Glyph::Warning, QColor(176, 30, 30)}},
                      16, 1, Qt::black);
}

// The Log Viewer's legend: one 12 by 12 square of each level's list colour.
QImage LogLevelIcon(const QColor& ink)
{
    QImage icon(12, 12, QImage::Format_RGB32);
    icon.fill(Qt::white);
    QPainter p(&icon);
    p.fillRect(QRect(2, 2, 8, 8), ink);
    p.setPen(QColor(96, 96, 96));
    p.drawRect(QRect(1, 1, 9, 9));
    return icon;
}

// The sample picture of the image-options preview: a sky, hills and a road.
QImage SamplePicture()
{
    QImage picture(422, 286, QImage::Format_RGB32);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 170);
    sky.setColorAt(0, QColor(70, 130, 200));
    sky.setColorAt(1, QColor(190, 215, 235));
    p.fillRect(picture.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(80, 140, 70));
    p.drawEllipse(QRectF(-120, 140, 420, 260));
    p.setBrush(QColor(60, 115, 55));
    p.drawEllipse(QRectF(170, 150, 420, 250));
    p.setBrush(QColor(90, 90, 95));
    QPolygonF road;
    road << QPointF(190, 286) << QPointF(300, 286) << QPointF(222, 175) << QPointF(208, 175);
    p.drawPolygon(road);
    p.setBrush(QColor(250, 230, 120));
    p.drawEllipse(QRectF(330, 30, 44, 44));
    p.end();
    return picture;
}

}  // namespace

void DrawSetupIcons(CSkinWriter& writer)
{
    writer.AddBitmap(5594, SamplePicture());
    writer.AddBitmap(3726, SetupTreeIcons());
    writer.AddBitmap(3727, PageIcons());
    writer.AddBitmap(5636, LogTypeIcons());
    const QColor levels[] = {QColor(0, 0, 0), QColor(0, 0, 128), QColor(128, 0, 0), QColor(255, 0, 0)};
    for (int k = 0; k < 4; ++k)
        writer.AddBitmap(3850 + unsigned(k), LogLevelIcon(levels[k]));
}

}  // namespace skin
