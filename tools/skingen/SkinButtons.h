// The button strips of the skin: where each button stands, how many cells
// its strip has (4 for a push button, 7 for a toggle), its shape and its
// pictogram or label.
#pragma once

#include "SkinGlyphs.h"
#include "SkinPaint.h"

#include <QPainterPath>
#include <QRect>
#include <QString>

#include <vector>

class CSkinWriter;

namespace skin {

// The window a button is a child of (its rectangle is in that window).
enum class Parent { View, LivePanel, PlaybackPanel, ControlPanel, Popup, Remote, RotationBar, EMapHeader, Dialog };

enum class Shape {
    Rounded,  // rounded rectangle
    Disc,     // circle in the rectangle
    Dial,     // a segment of the ring of the lower-right cluster
    Sector,   // a segment of a round pad around a hub
    TabDown,  // tab hanging below a panel (wide at the top)
    TabSide,  // tab standing left of the pane area (wide at the right)
    TabUp,    // tab standing on a panel (wide at the bottom)
    Plain,    // the whole rectangle
};

struct ButtonArt {
    unsigned id = 0;
    Parent parent = Parent::View;
    QRect rect;
    int cells = 4;
    Shape shape = Shape::Rounded;
    Look look = Look::Console;
    Glyph glyph = Glyph::None;
    Glyph checkedGlyph = Glyph::None;  // pictogram of the checked cells, when it differs
    QString label;
    QColor ink;                        // ink of the normal and hover cells, when it differs
    QPointF hub;                       // Sector: centre of the pad
    double inner = 0, outer = 0;       // Sector: radii
    double angle = 0, span = 0;        // Sector: direction (degrees, 0 right, 90 up) and width
};

// Every button strip, one entry per bitmap id.
const std::vector<ButtonArt>& ButtonArts();
// The colour around the buttons of a parent window.
QColor SurfaceOf(Parent parent);
// The shape of a button in its parent's pixels.
QPainterPath ButtonShape(const ButtonArt& art);

void DrawButtonStrips(CSkinWriter& writer);

}  // namespace skin
