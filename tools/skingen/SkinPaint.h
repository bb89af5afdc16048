// Painting primitives of the skin generator: the palette of the dark console
// look, button faces for each cell state, shape masks with the red key
// colour outside, and small labels.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QString>

namespace skin {

// Pure red marks pixels outside a shaped control.
inline const QColor kKey(255, 0, 0);

// The console palette.
inline const QColor kFrame(14, 22, 36);         // window frame metal
inline const QColor kFrameLight(38, 52, 76);    // its highlights
inline const QColor kPanel(20, 30, 46);         // mode panels and pop-ups
inline const QColor kPanelLight(44, 60, 86);
inline const QColor kWell(8, 13, 22);           // recesses under controls
inline const QColor kAccent(79, 190, 236);      // cyan accent (hover, lit parts)
inline const QColor kAccentDim(34, 96, 134);
inline const QColor kText(184, 201, 222);       // glyphs and labels
inline const QColor kTextDim(92, 106, 126);
inline const QColor kAmber(244, 176, 62);
inline const QColor kRed(226, 62, 56);
inline const QColor kGreen(86, 206, 118);

// Colours of one cell of a button strip.
struct Face {
    QColor top;
    QColor bottom;
    QColor border;
    QColor ink;        // glyph and label
    QColor glow;       // outer ring (invalid: none)
    int shift = 0;     // glyph moves down-right when pressed
};

// How a strip's states look.
enum class Look {
    Console,   // dark buttons, checked = lit blue
    Key,       // remote controller keys: lighter rubber caps
    LightTab,  // tab whose unchecked face is light, checked dark (function tabs)
    DarkTab,   // tab whose unchecked face is dark, checked light (panel and tree tabs)
};

Face MakeFace(const QColor& top, const QColor& bottom, const QColor& border, const QColor& ink);

// The face of cell 0-6: normal, hover, pressed, disabled, checked, checked
// hover, checked pressed.
Face FaceFor(Look look, int cell);

// A 32-bit picture filled with colour.
QImage NewPicture(int width, int height, const QColor& fill);

// Pixels whose centre lies inside path (no anti-aliasing): 255 inside, 0 out.
QImage HardMask(const QSize& size, const QPainterPath& path);
// Every pixel of picture outside mask becomes the key colour.
void KeyOutside(QImage& picture, const QImage& mask);
// A picture from a transparent drawing: pixels the drawing left (almost)
// empty become the key colour, the others the drawing over backdrop, so no
// reddish fringe appears where anti-aliased edges meet the key.
QImage KeyedFromDrawing(const QImage& drawing, const QColor& backdrop, const QColor& key = kKey);
// The centre of the inside pixels of a mask.
QPointF MaskCentre(const QImage& mask);

// Fills shape with the face's gradient, a bevel and its border (and glow).
void PaintFace(QPainter& painter, const QPainterPath& shape, const Face& face);

// A recess around a control (the well it sits in).
void PaintWell(QPainter& painter, const QPainterPath& shape);

// A small bold label centred in rect, fitted to its width.
void PaintLabel(QPainter& painter, const QRectF& rect, const QString& text, const QColor& colour, qreal pixelSize,
                bool bold = true);

// A brushed-metal background: vertical gradient with fine noise-free lines.
void PaintMetal(QPainter& painter, const QRectF& rect, const QColor& top, const QColor& bottom);

// Rounded rectangle path.
QPainterPath RoundedRect(const QRectF& rect, qreal radius);

}  // namespace skin
