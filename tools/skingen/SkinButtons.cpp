/*
 * Describes every button of the skin as a ButtonArt record and paints each one into a horizontal
 * strip bitmap, one cell per state. BuildArts fills the table once, and ButtonArts caches it in a
 * function-level static. ButtonShape turns a record into an outline path in its parent's pixels;
 * for Dial buttons it consults the whole table so that overlapping neighbours split the ring
 * between them. DrawButtonStrips walks the table, builds each shape's mask, paints every cell with
 * that state's face, pictogram and label, keys the area outside the shape, and hands the strip to
 * the writer under the button's id.
 */
#include "SkinButtons.h"

#include "CSkinWriter.h"
#include "SkinLayout.h"

#include <QLineF>
#include <QPainter>
#include <QPolygonF>

#include <cmath>

namespace skin {

namespace {

// Strip lengths in cells, stored as ButtonArt::cells. DrawButtonStrips paints one cell per state
// and uses checkedGlyph only from cell 4 on, which only the 7-cell toggle strips reach.
constexpr int kPush = 4;
constexpr int kToggle = 7;

// Each entry's rect is in its parent window's pixels. Its look follows the parent: Key for the
// remote, Console elsewhere, unless a caller overrides it through the returned reference.
std::vector<ButtonArt> BuildArts()
{
    std::vector<ButtonArt> arts;
    // Appends a record and returns a reference to it so a caller can set extra fields. That
    // reference is usable only until the next add, since push_back may reallocate the vector.
    auto add = [&](unsigned id, Parent parent, QRect rect, int cells, Shape shape, Glyph glyph,
                   const QString& label = QString()) -> ButtonArt& {
        ButtonArt a;
        a.id = id;
        a.parent = parent;
        a.rect = rect;
        a.cells = cells;
        a.shape = shape;
        a.glyph = glyph;
        a.label = label;
        a.look = parent == Parent::Remote ? Look::Key : Look::Console;
        arts.push_back(a);
        return arts.back();
    };
    // Takes exclusive right and bottom edges, because QRect's corner constructor includes its
    // bottom-right point: lr(787, 6, 810, 29) gives a 23 x 23 rectangle at (787, 6).
    auto lr = [](int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r - 1, b - 1)); };

    // View buttons.
    add(3002, Parent::View, lr(787, 6, 810, 29), kToggle, Shape::Disc, Glyph::Info);
    add(3004, Parent::View, lr(867, 6, 890, 29), kToggle, Shape::Disc, Glyph::Maximize);
    add(3005, Parent::View, lr(908, 6, 931, 29), kToggle, Shape::Disc, Glyph::Minimize);
    add(3003, Parent::View, lr(959, 6, 994, 41), kPush, Shape::Disc, Glyph::Power).ink = QColor(255, 112, 96);
    // The six Dial buttons share the ring around layout::kDialCentre. Their rectangles overlap,
    // and ButtonShape divides each overlap between the neighbours.
    add(3010, Parent::View, lr(787, 572, 827, 633), kToggle, Shape::Dial, Glyph::Gear);
    add(3011, Parent::View, lr(806, 536, 866, 588), kToggle, Shape::Dial, Glyph::Printer);
    add(3012, Parent::View, lr(856, 531, 922, 560), kToggle, Shape::Dial, Glyph::Camera);
    add(3013, Parent::View, lr(912, 536, 972, 588), kPush, Shape::Dial, Glyph::Rotate);
    add(3014, Parent::View, lr(951, 572, 991, 633), kToggle, Shape::Dial, Glyph::Login);
    add(3083, Parent::View, lr(787, 531, 836, 580), kToggle, Shape::Dial, Glyph::Remote);
    // Split buttons 3015-3020 in this order; each glyph is paired with the rectangle at the same
    // index.
    const Glyph splits[] = {Glyph::SplitX, Glyph::Split1, Glyph::Split4, Glyph::Split9, Glyph::Split16, Glyph::Split25};
    const QRect splitRects[] = {lr(808, 679, 835, 707), lr(831, 699, 858, 725), lr(861, 712, 886, 732),
                                lr(892, 712, 917, 732), lr(920, 699, 947, 725), lr(943, 679, 970, 707)};
    for (int k = 0; k < 6; ++k)
        add(3015 + k, Parent::View, splitRects[k], kToggle, Shape::Disc, splits[k]);
    // Both numbered grids start at (843, 586) and cover the same area: 3041-3065 at a 19 px pitch
    // with 17 px cells, and 3021-3036 at a 24 px pitch with 21 px cells. Button k = 7 of the 25
    // sits in column 2, row 1, at (881, 605).
    for (int k = 0; k < 25; ++k)
        add(3041 + k, Parent::View, QRect(843 + 19 * (k % 5), 586 + 19 * (k / 5), 17, 17), kToggle, Shape::Rounded,
            Glyph::None, QString::number(k + 1));
    for (int k = 0; k < 16; ++k)
        add(3021 + k, Parent::View, QRect(843 + 24 * (k % 4), 586 + 24 * (k / 4), 21, 21), kToggle, Shape::Rounded,
            Glyph::None, QString::number(k + 1));

    // Text skin button strips (captions are drawn by the program).
    add(3070, Parent::View, lr(129, 730, 282, 754), kToggle, Shape::TabDown, Glyph::None).look = Look::LightTab;
    add(3090, Parent::View, lr(5, 10, 23, 150), kToggle, Shape::TabSide, Glyph::None).look = Look::DarkTab;
    add(3401, Parent::View, lr(771, 34, 883, 55), kToggle, Shape::TabUp, Glyph::None).look = Look::DarkTab;
    add(3402, Parent::View, lr(860, 34, 972, 55), kToggle, Shape::TabUp, Glyph::None).look = Look::DarkTab;

    // Live View panel.
    add(3101, Parent::LivePanel, lr(32, 40, 78, 86), kToggle, Shape::Disc, Glyph::Play).checkedGlyph = Glyph::Pause;
    add(3102, Parent::LivePanel, lr(1, 8, 32, 39), kToggle, Shape::Disc, Glyph::Message);
    const char* ptz[] = {"PRESET", "PAN/TILT", "ZOOM", "FOCUS", "IRIS", "AUX"};
    for (int k = 0; k < 6; ++k)
        add(3103 + k, Parent::LivePanel, lr(165 + 68 * k, 11, 217 + 68 * k, 35), kToggle, Shape::Rounded, Glyph::None,
            QString::fromLatin1(ptz[k]));
    // The eight pad sectors. padRects, padAngles and padGlyphs are read by the same index, so each
    // glyph points along its sector's angle (0 right, 90 up).
    const QRect padRects[] = {lr(624, 11, 652, 48), lr(624, 48, 652, 85), lr(601, 34, 638, 62), lr(638, 34, 675, 62),
                              lr(639, 14, 672, 47), lr(604, 14, 637, 47), lr(639, 49, 672, 82), lr(604, 49, 637, 82)};
    const double padAngles[] = {90, 270, 180, 0, 45, 135, 315, 225};
    const Glyph padGlyphs[] = {Glyph::ArrowUp,      Glyph::ArrowDown,   Glyph::ArrowLeft,      Glyph::ArrowRight,
                               Glyph::ArrowUpRight, Glyph::ArrowUpLeft, Glyph::ArrowDownRight, Glyph::ArrowDownLeft};
    for (int k = 0; k < 8; ++k) {
        // All pad sectors share the hub and radii from layout and differ only in angle. Eight
        // directions with a 45 degree span each cover the full circle.
        ButtonArt& a = add(3110 + k, Parent::LivePanel, padRects[k], kPush, Shape::Sector, padGlyphs[k]);
        a.hub = layout::kPadCentre;
        a.inner = layout::kPadInner;
        a.outer = layout::kPadOuter;
        a.angle = padAngles[k];
        a.span = 45;
    }

    // Playback panel.
    add(3212, Parent::PlaybackPanel, lr(32, 40, 78, 86), kToggle, Shape::Disc, Glyph::Folder);
    add(3213, Parent::PlaybackPanel, lr(1, 8, 32, 39), kToggle, Shape::Disc, Glyph::Seal);
    add(3214, Parent::PlaybackPanel, lr(78, 8, 109, 39), kToggle, Shape::Disc, Glyph::Scissors);
    // Ids pair with glyphs by index. The last two ids are out of numeric order, so Stop is 3211
    // and Pause 3210; the buttons are laid out left to right at a 48 px pitch.
    const unsigned transport[] = {3204, 3205, 3206, 3207, 3208, 3209, 3211, 3210};
    const Glyph transportGlyphs[] = {Glyph::FastBackward, Glyph::BackPlay,    Glyph::StepBackward, Glyph::StepForward,
                                     Glyph::Play,         Glyph::FastForward, Glyph::Stop,         Glyph::Pause};
    for (int k = 0; k < 8; ++k)
        add(transport[k], Parent::PlaybackPanel, QRect(147 + 48 * k, 11, 46, 24), kToggle, Shape::Rounded,
            transportGlyphs[k]);
    add(3320, Parent::PlaybackPanel, lr(611, 10, 656, 37), kToggle, Shape::Rounded, Glyph::Document);

    // Control panel.
    add(3317, Parent::ControlPanel, lr(1, 8, 32, 39), kToggle, Shape::Disc, Glyph::Disk);
    add(3318, Parent::ControlPanel, lr(32, 40, 78, 86), kToggle, Shape::Disc, Glyph::Check);
    const char* tabs[] = {"INFO", "RECORD", "CAMERA", "EVENT", "DISPLAY", "SYSTEM", "SCHEDULE"};
    for (int k = 0; k < 7; ++k)
        add(3310 + k, Parent::ControlPanel, lr(154 + 58 * k, 11, 200 + 58 * k, 35), kToggle, Shape::Rounded,
            Glyph::None, QString::fromLatin1(tabs[k]));
    add(3319, Parent::ControlPanel, lr(611, 10, 656, 37), kToggle, Shape::Rounded, Glyph::List);

    // Preset and keypad pop-ups (background 3870).
    for (int i = 0; i < 9; ++i)
        add(3873 + i, Parent::Popup, QRect(11 + 25 * (i % 3), 61 - 25 * (i / 3), 20, 20), kToggle, Shape::Rounded,
            Glyph::None, QString::number(i + 1));
    add(3871, Parent::Popup, lr(0, 86, 46, 110), kToggle, Shape::Rounded, Glyph::None, QStringLiteral("MOVE"));
    add(3872, Parent::Popup, lr(46, 86, 92, 110), kToggle, Shape::Rounded, Glyph::None, QStringLiteral("SAVE"));

    // Log Viewer page: First, Previous, Next, Last and Save, 46 x 26 each.
    add(3830, Parent::Dialog, QRect(42, 532, 46, 26), kPush, Shape::Rounded, Glyph::FastBackward);
    add(3831, Parent::Dialog, QRect(112, 532, 46, 26), kPush, Shape::Rounded, Glyph::ChevronLeft);
    add(3832, Parent::Dialog, QRect(182, 532, 46, 26), kPush, Shape::Rounded, Glyph::ChevronRight);
    add(3833, Parent::Dialog, QRect(252, 532, 46, 26), kPush, Shape::Rounded, Glyph::FastForward);
    add(3834, Parent::Dialog, QRect(626, 532, 46, 26), kPush, Shape::Rounded, Glyph::Disk);

    // Logout dialog: Logout and Lock, 48 x 48 each.
    add(5623, Parent::Dialog, lr(90, 22, 138, 70), kToggle, Shape::Disc, Glyph::Login);
    add(5624, Parent::Dialog, lr(229, 20, 277, 68), kToggle, Shape::Disc, Glyph::Lock);

    // Remote controller keys (background 3500); the arrows ring the Enter key.
    struct Key {
        unsigned id;
        QRect rect;
        Glyph glyph;
        const char* label;
        Shape shape;
    };
    const Key keys[] = {
        {3501, lr(105, 19, 127, 41), Glyph::Close, "", Shape::Disc},
        {3516, lr(15, 20, 36, 41), Glyph::Lock, "", Shape::Disc},
        {3517, lr(13, 55, 31, 73), Glyph::None, "ESC", Shape::Rounded},
        {3579, lr(45, 55, 63, 73), Glyph::None, "MENU", Shape::Rounded},
        {3591, lr(77, 55, 95, 73), Glyph::Search, "", Shape::Rounded},
        {3578, lr(112, 55, 130, 73), Glyph::RecordDot, "", Shape::Rounded},
        {3524, lr(17, 92, 39, 115), Glyph::None, "+", Shape::Rounded},
        {3525, lr(17, 129, 39, 152), Glyph::None, "-", Shape::Rounded},
        {3576, lr(50, 94, 68, 112), Glyph::None, "MODE", Shape::Rounded},
        {3618, lr(75, 132, 93, 150), Glyph::None, "SEQ", Shape::Rounded},
        {3583, lr(20, 186, 38, 204), Glyph::FastBackward, "", Shape::Disc},
        {3586, lr(47, 170, 65, 188), Glyph::StepBackward, "", Shape::Disc},
        {3587, lr(78, 170, 96, 188), Glyph::StepForward, "", Shape::Disc},
        {3585, lr(105, 186, 123, 204), Glyph::FastForward, "", Shape::Disc},
        {3582, lr(16, 273, 34, 291), Glyph::Play, "", Shape::Disc},
        {3592, lr(44, 283, 62, 301), Glyph::Pause, "", Shape::Disc},
        {3593, lr(81, 283, 99, 301), Glyph::Stop, "", Shape::Disc},
        {3584, lr(109, 273, 127, 291), Glyph::BackPlay, "", Shape::Disc},
        {3596, lr(48, 198, 95, 216), Glyph::ArrowUp, "", Shape::Sector},
        {3597, lr(48, 259, 95, 277), Glyph::ArrowDown, "", Shape::Sector},
        {3598, lr(32, 214, 50, 261), Glyph::ArrowLeft, "", Shape::Sector},
        {3599, lr(93, 214, 111, 261), Glyph::ArrowRight, "", Shape::Sector},
        {3604, lr(54, 221, 89, 256), Glyph::Enter, "", Shape::Disc},
        {3548, lr(45, 408, 63, 426), Glyph::None, "0", Shape::Rounded},
        {3590, lr(105, 320, 126, 338), Glyph::None, "SET", Shape::Rounded},
        {3577, lr(105, 350, 126, 368), Glyph::None, "BKUP", Shape::Rounded},
        {3573, lr(105, 380, 126, 398), Glyph::None, "STAT", Shape::Rounded},
        {3518, lr(105, 408, 126, 426), Glyph::None, "ALT", Shape::Rounded},
        {3594, lr(16, 408, 37, 426), Glyph::None, "DISP", Shape::Rounded},
        {3575, lr(73, 408, 94, 426), Glyph::None, "FRZ", Shape::Rounded},
        {3588, lr(17, 439, 66, 454), Glyph::None, "ZOOM", Shape::Rounded},
        {3589, lr(77, 439, 126, 454), Glyph::None, "PIP", Shape::Rounded},
        {3559, lr(17, 465, 36, 480), Glyph::None, "ID", Shape::Rounded},
        {3564, lr(47, 465, 66, 480), Glyph::None, "F1", Shape::Rounded},
        {3565, lr(77, 465, 96, 480), Glyph::None, "F2", Shape::Rounded},
        {3566, lr(107, 465, 126, 480), Glyph::None, "F3", Shape::Rounded},
    };
    const double arrowAngles[] = {90, 270, 180, 0};
    for (const Key& k : keys) {
        // Alt stays down until the next key: the only toggle of the keypad.
        ButtonArt& a = add(k.id, Parent::Remote, k.rect, k.id == 3518 ? kToggle : kPush, k.shape, k.glyph,
                           QString::fromLatin1(k.label));
        // Only the four arrow keys 3596-3599 are sectors, listed as up, down, left, right, so k.id
        // - 3596 indexes arrowAngles. Their 90 degree spans ring the Enter key around
        // layout::kRemoteHub, between radii 19.5 and 41.
        if (k.shape == Shape::Sector) {
            a.hub = layout::kRemoteHub;
            a.inner = 19.5;
            a.outer = 41;
            a.angle = arrowAngles[k.id - 3596];
            a.span = 90;
        }
        // The record key gets red ink on its first two cells.
        if (k.id == 3578)
            a.ink = kRed;
    }
    // Digits 1-9 get ids 3549-3557 in three rows at y 320, 350 and 379, spaced 29 px across; d = 5
    // lands at (45, 350). Key 0 (3548) comes from the table above.
    for (int d = 1; d <= 9; ++d)
        add(3548 + d, Parent::Remote, QRect(QPoint(16 + 29 * ((d - 1) % 3), d <= 3 ? 320 : d <= 6 ? 350 : 379), QSize(18, 18)),
            kPush, Shape::Rounded, Glyph::None, QString::number(d));

    // Rotation bar (background 3720).
    add(3721, Parent::RotationBar, lr(35, 8, 47, 20), kToggle, Shape::Rounded, Glyph::Pin);
    add(3722, Parent::RotationBar, lr(373, 8, 384, 20), kPush, Shape::Rounded, Glyph::ChevronLeft);
    // The only Plain button: its cells fill the whole rectangle and skip keying.
    add(3723, Parent::RotationBar, lr(396, 8, 402, 20), kPush, Shape::Plain, Glyph::None);
    add(3724, Parent::RotationBar, lr(416, 8, 427, 20), kPush, Shape::Rounded, Glyph::ChevronRight);
    add(3725, Parent::RotationBar, lr(454, 7, 468, 21), kPush, Shape::Disc, Glyph::Close);

    // E-Map page header.
    add(5454, Parent::EMapHeader, lr(32, 16, 63, 46), kPush, Shape::Rounded, Glyph::ChevronLeft);
    add(5455, Parent::EMapHeader, lr(73, 16, 104, 46), kPush, Shape::Rounded, Glyph::ChevronRight);
    add(5453, Parent::EMapHeader, lr(73, 55, 104, 85), kToggle, Shape::Rounded, Glyph::Fit);
    return arts;
}

// Returns a large quadrilateral covering the side of the bisector of mine and other that holds
// mine, with its edge moved gap / 2 towards mine. For mine (10, 0), other (0, 0) and gap 3, n is
// (1, 0), m is (6.5, 0), and the region is x >= 6.5. Coincident points have no direction and give
// an empty polygon.
QPolygonF HalfPlane(QPointF mine, QPointF other, double gap)
{
    // Points nearer to mine than to other by at least gap / 2.
    const QPointF d = mine - other;
    const double length = std::hypot(d.x(), d.y());
    if (length < 1e-6)
        return QPolygonF();
    // Unit vector from other towards mine, and its perpendicular, which runs along the dividing
    // edge.
    const QPointF n = d / length;
    const QPointF perp(-n.y(), n.x());
    const QPointF m = (mine + other) / 2 + n * (gap / 2);
    // Reaches past every button rectangle in the table, whose coordinates stay under 1000, so the
    // polygon acts as a half-plane.
    constexpr double far = 4000;
    return QPolygonF({m + perp * far, m - perp * far, m - perp * far + n * far, m + perp * far + n * far});
}

// Annulus: the outer disc minus the inner one, both around centre.
QPainterPath Ring(QPointF centre, double inner, double outer)
{
    QPainterPath ring;
    ring.addEllipse(centre, outer, outer);
    QPainterPath hole;
    hole.addEllipse(centre, inner, inner);
    return ring.subtracted(hole);
}

// Builds the wedge of a Sector record: the outer arc from 'from' to 'to', then the inner arc back
// at inner + 1. The result is closed and clipped to the button's rect.
QPainterPath SectorPath(const ButtonArt& a)
{
    // Screen angles: 0 right, 90 up (y grows downwards).
    const double gapDeg = 360.0 / (2 * M_PI * a.outer);  // about one pixel at the rim
    const double from = (a.angle - a.span / 2) + gapDeg;
    const double to = (a.angle + a.span / 2) - gapDeg;
    QPolygonF poly;
    auto at = [&](double deg, double r) {
        const double rad = deg * M_PI / 180;
        // Sine is subtracted because y grows downwards, so 90 degrees lands above the hub.
        return a.hub + QPointF(r * std::cos(rad), -r * std::sin(rad));
    };
    // 25 points per arc. The inner arc runs in reverse so the outline goes around without crossing
    // itself.
    constexpr int steps = 24;
    for (int i = 0; i <= steps; ++i)
        poly << at(from + (to - from) * i / steps, a.outer);
    for (int i = steps; i >= 0; --i)
        poly << at(from + (to - from) * i / steps, a.inner + 1);
    QPainterPath path;
    path.addPolygon(poly);
    path.closeSubpath();
    QPainterPath box;
    // Clipping to a.rect keeps the shape inside the cell that DrawButtonStrips cuts from it.
    box.addRect(QRectF(a.rect));
    return path.intersected(box);
}

// Trapezoid for a tab: on the narrow side, the corners move s pixels inward, 6 for side tabs and
// 10 for the others. ButtonShape calls this only with the three tab shapes, so the default branch
// serves TabSide.
QPainterPath TabPath(const QRectF& r, Shape shape)
{
    const double s = shape == Shape::TabSide ? 6 : 10;
    QPolygonF poly;
    switch (shape) {
    case Shape::TabDown:
        poly << r.topLeft() << r.topRight() << QPointF(r.right() - s, r.bottom()) << QPointF(r.left() + s, r.bottom());
        break;
    case Shape::TabUp:
        poly << r.bottomLeft() << QPointF(r.left() + s, r.top()) << QPointF(r.right() - s, r.top()) << r.bottomRight();
        break;
    default:  // TabSide
        poly << r.topRight() << r.bottomRight() << QPointF(r.left(), r.bottom() - s) << QPointF(r.left(), r.top() + s);
        break;
    }
    QPainterPath path;
    path.addPolygon(poly);
    path.closeSubpath();
    return path;
}

}  // namespace

// The table is built on the first call and kept afterwards; C++ initialises a function-level
// static once, even with concurrent callers.
const std::vector<ButtonArt>& ButtonArts()
{
    static const std::vector<ButtonArt> arts = BuildArts();
    return arts;
}

// Background colour of each strip and cell picture before the face is painted. View and
// RotationBar share kFrame, and every parent not listed uses kPanel.
QColor SurfaceOf(Parent parent)
{
    switch (parent) {
    case Parent::View:
    case Parent::RotationBar:
        return kFrame;
    case Parent::Remote:
        return QColor(34, 42, 56);
    case Parent::EMapHeader:
        return QColor(11, 24, 51);
    default:
        return kPanel;
    }
}

QPainterPath ButtonShape(const ButtonArt& a)
{
    const QRectF r(a.rect);
    QPainterPath path;
    switch (a.shape) {
    case Shape::Plain:
        path.addRect(r);
        break;
    case Shape::Rounded: {
        // The radius is 4 px but at most a fifth of either side: 4 for a 46 x 26 button, 3.4 for a
        // 17 x 17 one. The half-pixel inset keeps the antialiased outline inside the rectangle.
        const double radius = std::min({4.0, r.width() / 5, r.height() / 5});
        path.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        break;
    }
    case Shape::Disc: {
        // The diameter is one less than the shorter side: a 23 x 23 rect gives a disc of radius 11
        // around its centre.
        const double d = std::min(r.width(), r.height()) - 1;
        path.addEllipse(r.center(), d / 2, d / 2);
        break;
    }
    case Shape::Sector:
        path = SectorPath(a);
        break;
    case Shape::TabDown:
    case Shape::TabSide:
    case Shape::TabUp:
        path = TabPath(r.adjusted(0.5, 0.5, -0.5, -0.5), a.shape);
        break;
    case Shape::Dial: {
        QPainterPath box;
        box.addRect(r);
        // Starts from the part of the shared dial ring that lies inside the button's rectangle.
        path = box.intersected(Ring(layout::kDialCentre, layout::kDialInner, layout::kDialOuter));
        // Neighbours whose rectangles overlap share the space by distance.
        for (const ButtonArt& other : ButtonArts()) {
            // Only other Dial buttons of the same parent are candidates. The rectangle is grown by
            // 3 px so that neighbours which nearly touch also split the space.
            if (other.id == a.id || other.shape != Shape::Dial || other.parent != a.parent)
                continue;
            if (!a.rect.adjusted(-3, -3, 3, 3).intersects(other.rect))
                continue;
            QPainterPath half;
            // Keeps this button's side of the bisector between the two rect centres, trimmed by
            // 1.5 px, so two neighbours end 3 px apart along their shared line.
            half.addPolygon(HalfPlane(QRectF(a.rect).center(), QRectF(other.rect).center(), 3));
            path = path.intersected(half);
        }
        break;
    }
    }
    return path;
}

// Each button becomes one bitmap of a.cells cells laid side by side, each cell as wide and tall as
// the button's rect.
void DrawButtonStrips(CSkinWriter& writer)
{
    for (const ButtonArt& a : ButtonArts()) {
        const QSize cell = a.rect.size();
        // Moving the shape into cell coordinates lets one mask serve every cell of the strip.
        const QPainterPath shape = ButtonShape(a).translated(-QPointF(a.rect.topLeft()));
        const QImage mask = HardMask(cell, shape);
        // Sector and Dial shapes fill only part of their rectangle, so their glyph centre comes
        // from the mask; other shapes use the cell centre.
        const QPointF centre = a.shape == Shape::Sector || a.shape == Shape::Dial ? MaskCentre(mask)
                                                                                   : QRectF(QPointF(0, 0), QSizeF(cell)).center();
        // The glyph box is 0.56 of the shorter side, or 0.42 for dials, and a fixed 11 px for 90
        // degree sectors or 10 px for the 45 degree pad ones. A 23 x 23 disc gets 12.88 px.
        double glyphSide = std::min(cell.width(), cell.height()) * 0.56;
        if (a.shape == Shape::Dial)
            glyphSide = std::min(cell.width(), cell.height()) * 0.42;
        if (a.shape == Shape::Sector)
            glyphSide = a.span > 60 ? 11 : 10;
        const QColor surface = SurfaceOf(a.parent);

        QImage strip = NewPicture(cell.width() * a.cells, cell.height(), surface);
        QPainter sp(&strip);
        // Each cell is painted on its own picture so that keying acts on that cell alone before it
        // is copied into place at x = c * width.
        for (int c = 0; c < a.cells; ++c) {
            Face face = FaceFor(a.look, c);
            // A custom ink replaces the face ink only on cells 0 and 1, with cell 1 using a colour
            // 25% lighter. The remaining cells keep the face's own ink.
            if (a.ink.isValid() && c < 2)
                face.ink = c == 0 ? a.ink : a.ink.lighter(125);
            QImage picture = NewPicture(cell.width(), cell.height(), surface);
            {
                QPainter p(&picture);
                PaintFace(p, shape, face);
                // face.shift moves the glyph and the label together, down and right by the same
                // amount.
                const QPointF at = centre + QPointF(face.shift, face.shift);
                // From cell 4 on, a set checkedGlyph replaces the normal one; push strips stop at
                // cell 3 and never reach it.
                const Glyph glyph = c >= 4 && a.checkedGlyph != Glyph::None ? a.checkedGlyph : a.glyph;
                if (glyph != Glyph::None)
                    DrawGlyph(p, glyph, QRectF(at - QPointF(glyphSide / 2, glyphSide / 2), QSizeF(glyphSide, glyphSide)),
                              face.ink);
                if (!a.label.isEmpty()) {
                    // The label size is half the cell height, held between 7 and 10: 8.5 for a 17
                    // px cell, 10 for a 24 px one.
                    const double px = std::min(10.0, std::max(7.0, cell.height() * 0.5));
                    PaintLabel(p, QRectF(QPointF(1 + face.shift, face.shift), QSizeF(cell.width() - 2, cell.height())),
                               a.label, face.ink, px);
                }
            }
            // Plain shapes cover the whole cell, so there is nothing outside them to key.
            if (a.shape != Shape::Plain)
                KeyOutside(picture, mask);
            sp.drawImage(QPoint(c * cell.width(), 0), picture);
        }
        sp.end();
        // The strip is stored under the button's id once sp.end() has finished painting it.
        writer.AddBitmap(a.id, strip);
    }
}

}  // namespace skin
