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

// The ten split layouts of the Display Setup page's group list (1, 2H, 2V,
// 4, 7, 8, 9, 10, 13 and 16 cells), 16 by 16 each, keyed on white.
QImage DisplayLayoutIcons()
{
    // Cells on a 12 x 12 picture inside the icon: left, top, width, height.
    struct Cell {
        int x, y, w, h;
    };
    auto grid = [](int columns, int rows) {
        QList<Cell> cells;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                cells.append({c * 12 / columns, r * 12 / rows, 12 / columns, 12 / rows});
        return cells;
    };
    const QList<QList<Cell>> layouts = {
        grid(1, 1),
        {{0, 0, 6, 12}, {6, 0, 6, 12}},
        {{0, 0, 12, 6}, {0, 6, 12, 6}},
        grid(2, 2),
        {{0, 0, 6, 6}, {6, 0, 6, 6}, {0, 6, 6, 6}, {6, 6, 3, 3}, {9, 6, 3, 3}, {6, 9, 3, 3}, {9, 9, 3, 3}},
        {{0, 0, 9, 9}, {9, 0, 3, 3}, {9, 3, 3, 3}, {9, 6, 3, 3}, {0, 9, 3, 3}, {3, 9, 3, 3}, {6, 9, 3, 3}, {9, 9, 3, 3}},
        grid(3, 3),
        {{0, 0, 6, 6}, {6, 0, 6, 6}, {0, 6, 3, 3}, {3, 6, 3, 3}, {6, 6, 3, 3}, {9, 6, 3, 3},
         {0, 9, 3, 3}, {3, 9, 3, 3}, {6, 9, 3, 3}, {9, 9, 3, 3}},
        {{0, 0, 3, 3}, {3, 0, 3, 3}, {6, 0, 3, 3}, {9, 0, 3, 3}, {0, 3, 3, 3}, {3, 3, 6, 6}, {9, 3, 3, 3},
         {0, 6, 3, 3}, {9, 6, 3, 3}, {0, 9, 3, 3}, {3, 9, 3, 3}, {6, 9, 3, 3}, {9, 9, 3, 3}},
        grid(4, 4),
    };
    QImage strip(16 * int(layouts.size()), 16, QImage::Format_RGB32);
    strip.fill(Qt::white);
    QPainter p(&strip);
    for (int i = 0; i < int(layouts.size()); ++i) {
        for (const Cell& c : layouts[i]) {
            const QRect cell(16 * i + 2 + c.x, 2 + c.y, c.w, c.h);
            p.fillRect(cell, kAccentDim);
            p.setPen(kLight);
            p.drawRect(cell.adjusted(0, 0, -1, -1));
        }
    }
    p.end();
    return strip;
}

// The rights icons of the DVR user grid, 16 by 16 on teal: 14 off icons,
// then the same 14 lit. 0-7 the local rights (Setup, Search, Record, Log
// View, PTZ Control, Display, Backup, Time Limit), 8-10 the network-only
// ones (View, Information, Control), 11-13 spare.
QImage RightsIcons()
{
    const QList<Glyph> glyphs = {Glyph::Gear,  Glyph::Search, Glyph::RecordDot, Glyph::Document, Glyph::Camera,
                                 Glyph::Split4, Glyph::Disk,  Glyph::Lock,      Glyph::Picture,  Glyph::Info,
                                 Glyph::Remote, Glyph::None,  Glyph::None,      Glyph::None};
    QList<IconEntry> icons;
    for (Glyph glyph : glyphs)
        icons.append({glyph, QColor(96, 104, 116)});
    for (Glyph glyph : glyphs)
        icons.append({glyph, QColor(250, 200, 60)});
    return GlyphStrip(icons, 16, 1, QColor(0, 128, 128));
}

}  // namespace

void DrawSetupIcons(CSkinWriter& writer)
{
    writer.AddBitmap(5594, SamplePicture());
    writer.AddBitmap(3726, SetupTreeIcons());
    writer.AddBitmap(3727, PageIcons());
    writer.AddBitmap(5636, LogTypeIcons());
    writer.AddBitmap(5552, DisplayLayoutIcons());
    writer.AddBitmap(5553, RightsIcons());
    const QColor levels[] = {QColor(0, 0, 0), QColor(0, 0, 128), QColor(128, 0, 0), QColor(255, 0, 0)};
    for (int k = 0; k < 4; ++k)
        writer.AddBitmap(3850 + unsigned(k), LogLevelIcon(levels[k]));
}

}  // namespace skin
