/*
 * Paints the skin's background bitmaps and hands them to CSkinWriter: the main window frame, four
 * mode panels, the keypad pop-up, the remote and the rotation bar. ViewChrome paints the whole
 * 1024 x 768 frame once, and DrawBackgrounds cuts the strips of bitmaps 3000 and 3001 from it.
 * Each background is a metal fill with recessed wells wherever a ButtonArts entry names that
 * background as its Parent. The remote and the rotation bar are then keyed outside their outlines.
 */
#include "SkinBackgrounds.h"

#include "CSkinWriter.h"
#include "SkinButtons.h"
#include "SkinLayout.h"
#include "SkinPaint.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPathStroker>
#include <QRadialGradient>

namespace skin {

namespace {

// A stroke of width 2 * by reaches by pixels out on each side, so uniting it with the path grows
// the shape by that much. With by 1.5, a well sits 1.5 px outside its button's outline.
QPainterPath Grown(const QPainterPath& path, double by)
{
    QPainterPathStroker stroker;
    stroker.setWidth(2 * by);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path).united(path).simplified();
}

// The wells of every button of a parent, offset into the picture.
void PaintButtonWells(QPainter& p, Parent parent, QPointF offset = QPointF())
{
    for (const ButtonArt& a : ButtonArts()) {
        if (a.parent != parent || a.shape == Shape::TabDown || a.shape == Shape::TabSide || a.shape == Shape::TabUp)
            continue;
        PaintWell(p, Grown(ButtonShape(a), 1.5).translated(offset));
    }
}

void PaintEngraved(QPainter& p, const QRectF& rect, const QString& text, double px, int align = Qt::AlignCenter,
                   const QColor& colour = QColor(70, 92, 124))
{
    // The shadow copy goes first, one pixel lower in translucent black, with the coloured text
    // over it, which gives the engraved look. Letter spacing grows with size as px / 6, so 2 px at
    // 12 px.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(static_cast<int>(px));
    font.setLetterSpacing(QFont::AbsoluteSpacing, px / 6);
    p.save();
    p.setFont(font);
    p.setPen(QColor(0, 0, 0, 150));
    p.drawText(rect.translated(0, 1), align, text);
    p.setPen(colour);
    p.drawText(rect, align, text);
    p.restore();
}

void PaintRectWell(QPainter& p, const QRectF& r, double radius = 3)
{
    PaintWell(p, RoundedRect(r, radius));
}

// The whole 1024 x 768 frame of the main window; the frame bitmaps are cut
// from it.
QImage ViewChrome()
{
    using namespace layout;
    QImage chrome = NewPicture(1024, 768, kFrame);
    QPainter p(&chrome);
    p.setRenderHint(QPainter::Antialiasing);
    PaintMetal(p, QRectF(0, 0, 1024, 768), QColor(30, 42, 62), kFrame);

    // Title in the top strip.
    PaintEngraved(p, QRectF(40, 0, 300, 20), QStringLiteral("ZELMO"), 12, Qt::AlignLeft | Qt::AlignVCenter,
                  QColor(120, 178, 220));
    PaintEngraved(p, QRectF(120, 0, 400, 20), QStringLiteral("DVR REMOTE SOFTWARE"), 8,
                  Qt::AlignLeft | Qt::AlignVCenter);

    // The pane area sits in a recess with a cyan lip.
    PaintRectWell(p, QRectF(kPaneArea).adjusted(-2, -2, 2, 2), 2);
    p.setPen(QPen(kAccentDim, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(kPaneArea).adjusted(-1.5, -1.5, 1.5, 1.5));

    // The bay of the mode panels and the rail of the function tabs below it.
    PaintRectWell(p, QRectF(kModePanel).adjusted(-2, -2, 2, 2), 4);
    // The rail covers y 727 to 756: its top two rows are darkened as a shadow, and a faint
    // highlight sits on its last row.
    p.fillRect(QRectF(120, 727, 628, 29), kWell);
    p.fillRect(QRectF(120, 727, 628, 2), QColor(0, 0, 0, 120));
    p.setPen(QColor(255, 255, 255, 24));
    // Lines at half-pixel coordinates such as 756.5 cover exactly one pixel row under antialiasing
    // instead of blurring over two.
    p.drawLine(QPointF(120, 756.5), QPointF(748, 756.5));
    PaintEngraved(p, QRectF(34, 730, 90, 24), QStringLiteral("MODE"), 10);

    // The rail of the panel tabs at the left edge.
    p.fillRect(QRectF(3, 8, 22, 426), kWell);
    p.setPen(QColor(255, 255, 255, 24));
    p.drawLine(QPointF(25.5, 8), QPointF(25.5, 434));

    // Right column: tree tabs, tree, labels, volume.
    p.fillRect(QRectF(766, 54, 214, 3), kAccentDim);
    PaintRectWell(p, QRectF(kTreePanel).adjusted(-2, -2, 2, 2), 2);
    PaintRectWell(p, QRectF(kClockLabel).adjusted(-2, -2, 2, 2), 2);
    PaintRectWell(p, QRectF(kRateLabel).adjusted(-2, -2, 2, 2), 2);
    PaintRectWell(p, QRectF(kVolumeSlider).adjusted(-1, -1, 1, 1), 2);
    DrawGlyph(p, Glyph::Speaker, QRectF(763, 501, 18, 18), kText);

    // The round cluster: a plate, a ring groove and the hub of the camera
    // buttons.
    {
        // Painted from largest to smallest: the plate with a faint ring 2 px inside its edge, the
        // accent ring at kDialInner - 2, then the hub filled to kDialInner - 3, just inside that
        // ring, so the ring stays visible.
        QRadialGradient plate(kDialCentre, kDialPlate);
        plate.setColorAt(0, QColor(34, 48, 70));
        plate.setColorAt(0.85, QColor(24, 34, 52));
        plate.setColorAt(1, QColor(12, 18, 30));
        p.setPen(QPen(QColor(0, 0, 0, 170), 1.5));
        p.setBrush(plate);
        p.drawEllipse(kDialCentre, kDialPlate, kDialPlate);
        p.setPen(QPen(QColor(255, 255, 255, 22), 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(kDialCentre, kDialPlate - 2, kDialPlate - 2);
        p.setPen(QPen(kAccentDim, 1));
        p.drawEllipse(kDialCentre, kDialInner - 2, kDialInner - 2);
        QRadialGradient hub(kDialCentre, kDialInner - 3);
        hub.setColorAt(0, QColor(12, 20, 32));
        hub.setColorAt(1, kWell);
        p.setPen(Qt::NoPen);
        p.setBrush(hub);
        p.drawEllipse(kDialCentre, kDialInner - 3, kDialInner - 3);
    }
    // Painted last, so each well lies over the plate and rails beneath it.
    PaintButtonWells(p, Parent::View);
    return chrome;
}

QImage ModePanel(unsigned id)
{
    using namespace layout;
    QImage panel = NewPicture(kModePanel.width(), kModePanel.height(), kPanel);
    QPainter p(&panel);
    p.setRenderHint(QPainter::Antialiasing);
    PaintMetal(p, QRectF(panel.rect()), QColor(38, 52, 76), kPanel);
    p.setPen(QColor(255, 255, 255, 30));
    p.drawLine(QPointF(0, 0.5), QPointF(714, 0.5));
    p.setPen(QColor(0, 0, 0, 140));
    p.drawLine(QPointF(0, 95.5), QPointF(714, 95.5));

    // id must be 3071..3074 for names[id - 3071] to hold. 3074 maps to Parent::View.
    const Parent parent = id == 3071 ? Parent::LivePanel : id == 3072 ? Parent::PlaybackPanel
                        : id == 3073 ? Parent::ControlPanel : Parent::View;
    const char* names[] = {"LIVE VIEW", "PLAYBACK", "REMOTE SETUP", "EVENT"};
    const QString name = QString::fromLatin1(names[id - 3071]);

    if (id != 3074) {
        // The round cluster at the left.
        QRadialGradient plate(kPanelCluster, 54);
        plate.setColorAt(0, QColor(30, 42, 62));
        plate.setColorAt(1, QColor(16, 24, 38));
        p.setPen(QPen(QColor(0, 0, 0, 150), 1));
        p.setBrush(plate);
        p.drawEllipse(kPanelCluster, 54, 54);
        p.setPen(QPen(QColor(255, 255, 255, 20), 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(kPanelCluster, 52, 52);
    }
    switch (id) {
    case 3071:
        PaintEngraved(p, QRectF(160, 44, 420, 40), name, 22);
        // The PTZ pad's ring.
        p.setPen(QPen(QColor(0, 0, 0, 150), 1));
        p.setBrush(kWell);
        p.drawEllipse(kPadCentre, kPadOuter + 3, kPadOuter + 3);
        p.setBrush(QColor(30, 42, 62));
        p.drawEllipse(kPadCentre, kPadInner - 1, kPadInner - 1);
        PaintEngraved(p, QRectF(kPadCentre.x() - 10, kPadCentre.y() - 6, 20, 12), QStringLiteral("PTZ"), 7,
                      Qt::AlignCenter, kAccentDim.lighter(150));
        PaintEngraved(p, QRectF(680, 8, 34, 80), QStringLiteral("P\nT\nZ"), 9);
        break;
    case 3072:
        PaintRectWell(p, QRectF(kTimeSlider).adjusted(-1, -1, 1, 1), 2);
        PaintRectWell(p, QRectF(kSpeedSlider).adjusted(-1, -1, 1, 1), 2);
        PaintEngraved(p, QRectF(110, 52, 30, 20), QStringLiteral("TIME"), 8);
        PaintEngraved(p, QRectF(536, 52, 34, 20), QStringLiteral("SPEED"), 7);
        PaintEngraved(p, QRectF(662, 6, 50, 34), QStringLiteral("FILE"), 8);
        break;
    case 3073:
        PaintEngraved(p, QRectF(150, 44, 420, 40), name, 22);
        PaintEngraved(p, QRectF(662, 6, 50, 34), QStringLiteral("LOG"), 8);
        break;
    default:
        PaintEngraved(p, QRectF(0, 20, 714, 56), name, 30);
        // Twelve dots 58 px apart from x = 40 (the last at 678), their alpha cycling 20, 28, 36.
        for (int k = 0; k < 12; ++k) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(79, 190, 236, 20 + 8 * (k % 3)));
            p.drawEllipse(QPointF(40 + 58 * k, 84), 3, 3);
        }
        break;
    }
    // The 3074 panel gets no wells here; wells with Parent::View are painted into the chrome.
    if (parent != Parent::View)
        PaintButtonWells(p, parent);
    return panel;
}

QImage PopupBackground()
{
    QImage popup = NewPicture(92, 110, kPanel);
    QPainter p(&popup);
    p.setRenderHint(QPainter::Antialiasing);
    PaintMetal(p, QRectF(popup.rect()), QColor(44, 60, 86), kPanel);
    p.setPen(QPen(kAccentDim, 1));
    p.setBrush(Qt::NoBrush);
    // The 92-row outline frames the part the keypad shows; the 110-row one frames the whole
    // picture.
    p.drawRoundedRect(QRectF(0.5, 0.5, 91, 91), 4, 4);
    p.drawRoundedRect(QRectF(0.5, 0.5, 91, 109), 4, 4);
    // Wells for the nine keys only: the keypad pop-up shows just the top
    // 92 rows, where the Move and Save buttons' wells would show.
    for (const ButtonArt& a : ButtonArts()) {
        if (a.parent == Parent::Popup && a.id >= 3873)
            PaintWell(p, Grown(ButtonShape(a), 1.5));
    }
    return popup;
}

QImage RemoteBackground()
{
    QImage remote = NewPicture(143, 523, kKey);
    QPainterPath body = RoundedRect(QRectF(3, 1, 137, 521), 22);
    {
        QPainter p(&remote);
        p.setRenderHint(QPainter::Antialiasing);
        // The metal is clipped to the rounded body. Clipping is then turned off so the outline
        // strokes, which reach past the edge, are drawn whole.
        p.setClipPath(body);
        QLinearGradient metal(0, 0, 143, 0);
        metal.setColorAt(0, QColor(26, 32, 44));
        metal.setColorAt(0.5, QColor(46, 56, 74));
        metal.setColorAt(1, QColor(24, 30, 42));
        p.fillRect(remote.rect(), metal);
        p.setClipping(false);
        p.setPen(QPen(QColor(0, 0, 0, 200), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(body);
        p.setPen(QPen(QColor(255, 255, 255, 30), 1));
        p.drawPath(RoundedRect(QRectF(5, 3, 133, 517), 20));
        // IR window and a few group plates.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 10, 16));
        p.drawRoundedRect(QRectF(52, 6, 40, 8), 4, 4);
        PaintRectWell(p, QRectF(10, 84, 124, 74), 8);
        PaintRectWell(p, QRectF(10, 164, 124, 142), 10);
        PaintRectWell(p, QRectF(10, 314, 124, 118), 8);
        p.setPen(QPen(kAccentDim, 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(layout::kRemoteHub, 42, 42);
        PaintButtonWells(p, Parent::Remote);
        PaintEngraved(p, QRectF(10, 488, 123, 22), QStringLiteral("ZELMO"), 12, Qt::AlignCenter,
                      QColor(120, 178, 220));
    }
    KeyOutside(remote, HardMask(remote.size(), body));
    return remote;
}

QImage RotationBarBackground()
{
    QImage bar = NewPicture(502, 29, kKey);
    QPainterPath shape;
    // A trapezoid: 501 px along the top, cut in 14 px on each side at the bottom row.
    shape.addPolygon(QPolygonF({QPointF(0, 0), QPointF(14, 29), QPointF(487, 29), QPointF(501, 0)}));
    shape.closeSubpath();
    {
        QPainter p(&bar);
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipPath(shape);
        PaintMetal(p, QRectF(bar.rect()), QColor(44, 60, 86), kFrame);
        p.setClipping(false);
        p.setPen(QPen(kAccentDim, 1));
        p.drawLine(QPointF(14, 28.5), QPointF(487, 28.5));
        PaintRectWell(p, QRectF(78, 4, 72, 21), 3);   // the countdown
        PaintRectWell(p, QRectF(159, 0, 184, 17), 2);  // the point list
        PaintButtonWells(p, Parent::RotationBar);
    }
    KeyOutside(bar, HardMask(bar.size(), shape));
    return bar;
}

}  // namespace

void DrawBackgrounds(CSkinWriter& writer)
{
    using namespace layout;
    const QImage chrome = ViewChrome();
    // Frame 3000 stacks the top strip at row 0 and the bottom strip at row 20 of one 714 x 182
    // bitmap. Frame 3001 puts the left strip at column 0 and the right strip at column 32.
    QImage frame3000 = NewPicture(714, 182, kFrame);
    {
        QPainter p(&frame3000);
        p.drawImage(QPoint(0, 0), chrome, kTopStrip);
        p.drawImage(QPoint(0, 20), chrome, kBottomStrip);
    }
    writer.AddBitmap(3000, frame3000);
    QImage frame3001 = NewPicture(310, 768, kFrame);
    {
        QPainter p(&frame3001);
        p.drawImage(QPoint(0, 0), chrome, kLeftStrip);
        p.drawImage(QPoint(32, 0), chrome, kRightStrip);
    }
    writer.AddBitmap(3001, frame3001);
    // Exactly the range ModePanel accepts.
    for (unsigned id = 3071; id <= 3074; ++id)
        writer.AddBitmap(id, ModePanel(id));
    writer.AddBitmap(3870, PopupBackground());
    writer.AddBitmap(3500, RemoteBackground());
    writer.AddBitmap(3720, RotationBarBackground());
}

}  // namespace skin
