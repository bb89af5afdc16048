/*
 * Checks the simple display controls by creating each one under a RecordingOwner, calling its
 * setters, then reading back its getters and the pixels it paints through Render. Render paints
 * onto a backdrop colour that no control uses, so an untouched pixel shows the control drew
 * nothing there. The progress test checks the text, both colour pairs and which colours appear on
 * each side of the 50% edge. The other tests cover painting before and after a format is set,
 * colour and font fallbacks, and a bitmap control that starts hidden.
 */
#include "ControlTestSupport.h"

#include "controls/CBitmapStatic.h"
#include "controls/CColorStatic.h"
#include "controls/CSkinProgressCtrl.h"
#include "controls/CTextStatic.h"
#include "controls/ControlDefs.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// The widget's own painting over a known backdrop.
QImage Render(QWidget& widget, QRgb backdrop = qRgb(1, 2, 3))
{
    QImage picture(widget.size(), QImage::Format_RGB32);
    picture.fill(backdrop);
    // Only DrawChildren is passed, without DrawWindowBackground, so Qt does not first fill the
    // widget's palette background; any pixel left at the backdrop is one the control itself did
    // not paint.
    widget.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return picture;
}

TEST(ProgressCtrlTest, PercentTextAndInverseColours)
{
    RecordingOwner owner;
    CSkinProgressCtrl progress;
    progress.Create(QRect(10, 10, 200, 20), &owner, 1);
    EXPECT_EQ(progress.GetText(), QString());
    progress.SetPercent(0);
    EXPECT_EQ(progress.GetText(), QString());  // no change from 0: still empty
    progress.SetActive(true);
    progress.SetPercent(50);
    EXPECT_EQ(progress.GetText(), QStringLiteral("50%"));
    EXPECT_EQ(progress.GetBarColor(), RGB(0, 0, 255));
    EXPECT_EQ(progress.GetBackColor(), RGB(255, 255, 255));

    const QImage picture = Render(progress);
    const QRgb bar = qRgb(0, 0, 255), back = qRgb(255, 255, 255);
    QSet<QRgb> left, right;
    // The bar is 200 pixels wide, so 50% puts the edge at x = 100, and the loops split the picture
    // there.
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 200; ++x)
            (x < 100 ? left : right).insert(picture.pixel(x, y));
    }
    // Left of the edge only bar and (text in) background colour, right of it
    // the other way round, and the text shows on both sides.
    EXPECT_EQ(left, (QSet<QRgb>{bar, back}));
    EXPECT_EQ(right, (QSet<QRgb>{bar, back}));

    progress.SetActive(false);
    EXPECT_EQ(progress.GetBarColor(), RGB(128, 128, 128));
    EXPECT_EQ(progress.GetBackColor(), RGB(192, 192, 192));
}

TEST(TextStaticTest, PaintsNothingBeforeSetFormat)
{
    RecordingOwner owner;
    CTextStatic label;
    label.Create(QStringLiteral("Locked"), QRect(10, 10, 120, 20), &owner, 1);
    QImage picture = Render(label);
    // Any pixel the control painted would differ from the default backdrop qRgb(1, 2, 3).
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ASSERT_EQ(picture.pixel(x, y), qRgb(1, 2, 3));

    label.SetFormat(DT_CENTER | DT_VCENTER | DT_SINGLELINE, RGB(10, 200, 30));
    picture = Render(label);
    EXPECT_EQ(picture.pixel(1, 1), qRgb(10, 200, 30));
    // Colour 0 keeps the background colour.
    label.SetFormat(DT_LEFT, 0);
    EXPECT_EQ(label.GetBackground(), RGB(10, 200, 30));
}

TEST(ColorStaticTest, ColoursAndFont)
{
    RecordingOwner owner;
    CColorStatic label;
    label.Create(QStringLiteral("12.5 Mbps"), SS_CENTER, QRect(0, 0, 200, 17), &owner, 0xFFFF);
    EXPECT_EQ(label.GetTextFont(), QFont());  // the default font without one of its own
    label.SetColors(RGB(0x8E, 0xC0, 0xC0), RGB(0x00, 0x22, 0x48));
    // Pixel (1, 1) takes the second colour passed to SetColors.
    EXPECT_EQ(Render(label).pixel(1, 1), qRgb(0x00, 0x22, 0x48));
    label.SetTextFont(QStringLiteral("Microsoft Sans Serif"), 12);
    EXPECT_EQ(label.GetTextFont().pixelSize(), 12);
    // An empty face name and a size of 0 both fall back to the default QFont, as this call and the
    // one two lines down show.
    label.SetTextFont(QString(), 12);
    EXPECT_EQ(label.GetTextFont(), QFont());
    label.SetTextFont(QStringLiteral("Microsoft Sans Serif"), 0);
    EXPECT_EQ(label.GetTextFont(), QFont());
}

TEST(BitmapStaticTest, CreatedHiddenAndPaintsItsBitmap)
{
    RecordingOwner owner;
    QImage bitmap(30, 20, QImage::Format_RGB32);
    bitmap.fill(qRgb(9, 99, 199));
    ScopedSkinBitmap registered(9401, bitmap);
    CBitmapStatic panel;
    panel.Create(QRect(5, 5, 30, 20), &owner, 9401);
    EXPECT_TRUE(panel.isHidden());
    // render also paints a widget that is hidden, so the bitmap's colour shows although the panel
    // is never shown.
    EXPECT_EQ(Render(panel).pixel(10, 10), qRgb(9, 99, 199));
}

}  // namespace
