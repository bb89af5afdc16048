/*
 * Tests the skinned text button and the outlined-text drawing it uses. The button tests create
 * buttons over bitmap strips registered for the test, move a TestMouse across them and compare the
 * messages the RecordingOwner logs; the blink test also drives the blink timer. GetCaptionScheme
 * is checked as a pure lookup from a button id, a state and two flags to colours, transparencies,
 * size and offsets. The DrawOutlinedText tests paint captions onto black images and measure the
 * ink with InkBox, checking centring, the outline ring, the shadow offset and that every channel
 * value is one the 64-step coverage blend can produce.
 */
#include "ControlTestSupport.h"

#include "controls/CTextSkinButton.h"
#include "controls/DrawOutlinedText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

// Builds the RecordedMessage the owner should log: the message, the button id as wParam and the
// event as lParam, with the last field false for every expected message.
RecordedMessage Posted(UINT msg, WPARAM id, LPARAM event) { return {msg, id, event, false}; }

// Bounding box of every pixel whose RGB differs from the background. Masking with 0xFFFFFF ignores
// alpha. The result stays an empty QRect when nothing was drawn, which the blank-image checks rely
// on.
QRect InkBox(const QImage& image, QRgb background)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF))
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST(TextSkinButtonTest, EveryEventIsPosted)
{
    RecordingOwner owner;
    TestMouse mouse(owner);
    ScopedSkinBitmap push(9301, MakeStrip(QSize(60, 24), 4));
    ScopedSkinBitmap toggle(9302, MakeStrip(QSize(60, 24), 7));
    CTextSkinButton pushButton, toggleButton;
    pushButton.Create(QRect(20, 20, 60, 24), &owner, 9301);
    // The toggle gets a second id, 9310, which later shows up as the message number, while wParam
    // stays the button id 9302.
    toggleButton.Create(QRect(20, 60, 60, 24), &owner, 9302, 9310);
    ShowAndWait(owner);

    // Push: pressed, dragged out, released outside.
    mouse.Move(QPoint(40, 30));
    mouse.Press(QPoint(40, 30));
    mouse.Move(QPoint(200, 200));
    mouse.Release(QPoint(200, 200));
    TestMouse::Flush();
    // The press posts event 0, and both the drag out and the release outside post event 2, each
    // with the button's id as both message and wParam.
    EXPECT_EQ(owner.messages, (std::vector<RecordedMessage>{Posted(9301, 9301, 0), Posted(9301, 9301, 2),
                                                            Posted(9301, 9301, 2)}));

    // Toggle: clicks only.
    owner.messages.clear();
    // The click posts event 1 and checks the toggle. The press, drag out and release outside that
    // follow add no message, so only one is expected.
    mouse.Click(QPoint(40, 70));
    mouse.Move(QPoint(40, 70));
    mouse.Press(QPoint(40, 70));
    mouse.Move(QPoint(200, 200));
    mouse.Release(QPoint(200, 200));
    TestMouse::Flush();
    EXPECT_EQ(owner.messages, (std::vector<RecordedMessage>{Posted(9310, 9302, 1)}));
    EXPECT_EQ(toggleButton.GetCheck(), 1);
}

TEST(TextSkinButtonTest, BlinkingFlipsWithTheTimerAndAnyClickEndsIt)
{
    RecordingOwner owner;
    TestMouse mouse(owner);
    ScopedSkinBitmap strip(3090, MakeStrip(QSize(18, 140), 7));
    CTextSkinButton tab;
    // A vertical tab, 18 by 140 pixels, whose message id equals its bitmap id.
    tab.Create(QRect(5, 10, 18, 140), &owner, 3090, 3090);
    tab.Vertical = true;
    tab.SetCaption(QStringLiteral("View Screen"));
    ShowAndWait(owner);

    tab.StartBlink();
    EXPECT_TRUE(tab.IsBlinking());
    const bool phase = tab.GetBlinkPhase();
    // Waits up to 2000 ms for the real timer to flip the phase once.
    ASSERT_TRUE(WaitUntil([&] { return tab.GetBlinkPhase() != phase; }, 2000));  // the 500 ms timer ticks
    ::SendMessage(tab.GetSafeHwnd(), WM_TIMER, CTextSkinButton::kBlinkTimer, 0);
    EXPECT_EQ(tab.GetBlinkPhase(), phase);

    mouse.Click(QPoint(14, 80));
    EXPECT_FALSE(tab.IsBlinking());
    const bool after = tab.GetBlinkPhase();
    // 700 ms is longer than one 500 ms period, so a timer that survived the click would have
    // flipped the phase.
    PumpFor(700);
    EXPECT_EQ(tab.GetBlinkPhase(), after);  // the timer is gone

    tab.StartBlink();
    // StopBlink ends the blinking without a click.
    tab.StopBlink();
    EXPECT_FALSE(tab.IsBlinking());
}

TEST(TextSkinButtonTest, CaptionSchemes)
{
    // Function tab checked and hovered.
    CaptionScheme s = CTextSkinButton::GetCaptionScheme(3070, 5, false, false);
    EXPECT_EQ(s.fill, RGB(236, 249, 255));
    EXPECT_EQ(s.outline, RGB(0, 17, 35));
    EXPECT_EQ(s.outlineTransparency, 140);
    EXPECT_EQ(s.size, 14);
    EXPECT_EQ(s.y, 3);
    EXPECT_EQ(s.shadowTransparency, 255);
    // Pressed: one size smaller and one pixel lower.
    s = CTextSkinButton::GetCaptionScheme(3070, 2, false, false);
    EXPECT_EQ(s.fill, RGB(16, 34, 61));
    EXPECT_EQ(s.outline, RGB(255, 255, 255));
    EXPECT_EQ(s.outlineTransparency, 180);
    EXPECT_EQ(s.size, 13);
    EXPECT_EQ(s.y, 4);
    // Panel tab: vertical, pressed keeps y; blink fills; checked shadow and x.
    s = CTextSkinButton::GetCaptionScheme(3090, 2, false, true);
    EXPECT_EQ(s.size, 11);
    EXPECT_EQ(s.y, 1);
    // With the last flag set, the third argument changes the fill: in state 0 it gives one colour
    // when true and a light grey when false, and state 3 has its own fill when it is true.
    EXPECT_EQ(CTextSkinButton::GetCaptionScheme(3090, 0, true, true).fill, RGB(210, 8, 94));
    EXPECT_EQ(CTextSkinButton::GetCaptionScheme(3090, 0, false, true).fill, RGB(225, 225, 225));
    EXPECT_EQ(CTextSkinButton::GetCaptionScheme(3090, 3, true, true).fill, RGB(97, 108, 120));
    // Transparency 255 leaves the outline layer out, matching OutlinedTextOpacity(255) returning
    // -1.
    EXPECT_EQ(CTextSkinButton::GetCaptionScheme(3090, 3, false, true).outlineTransparency, 255);
    s = CTextSkinButton::GetCaptionScheme(3090, 4, true, true);
    EXPECT_EQ(s.fill, RGB(255, 255, 255));
    EXPECT_EQ(s.x, 3);
    EXPECT_EQ(s.shadow, RGB(255, 255, 255));
    EXPECT_EQ(s.shadowTransparency, 50);
    EXPECT_EQ(s.shadowOffset, 1);
    // Tree tabs: the DVR tab's caption left of the overlap, the favourite
    // tab's right of it.
    EXPECT_EQ(CTextSkinButton::GetCaptionScheme(3401, 0, false, false).x, -11);
    s = CTextSkinButton::GetCaptionScheme(3402, 4, false, false);
    EXPECT_EQ(s.fill, RGB(0, 34, 72));
    EXPECT_EQ(s.outline, RGB(255, 255, 255));
    EXPECT_EQ(s.x, 11);
    EXPECT_EQ(s.y, 6);
}

TEST(DrawOutlinedTextTest, LayerOpacities)
{
    // OutlinedTextOpacity turns a transparency into a layer opacity: 0 gives fully opaque 255, 254
    // gives 0, and 255 gives -1, the mark for a layer that is not drawn at all (see the blank
    // image in the next test).
    EXPECT_EQ(OutlinedTextOpacity(0), 255);
    EXPECT_EQ(OutlinedTextOpacity(50), 165);
    EXPECT_EQ(OutlinedTextOpacity(140), 52);
    EXPECT_EQ(OutlinedTextOpacity(180), 22);
    EXPECT_EQ(OutlinedTextOpacity(254), 0);
    EXPECT_EQ(OutlinedTextOpacity(255), -1);
}

TEST(DrawOutlinedTextTest, CentresHorizontalAndVerticalCaptions)
{
    const QString face = QString::fromLatin1(CTextSkinButton::kFace);
    QImage horizontal(153, 24, QImage::Format_RGB32);
    horizontal.fill(Qt::black);
    // Only the fill is drawn (transparencies 0, 255, 255) across a 153-pixel span, so the ink
    // should centre near x = 76.
    DrawOutlinedText(horizontal, 0, 3, RGB(255, 255, 255), 0, 0, QStringLiteral("Live View"), face, 14, 1, false, 153,
                     0, 255, 255, 15, 0);
    const QRect h = InkBox(horizontal, qRgb(0, 0, 0));
    ASSERT_FALSE(h.isEmpty());
    EXPECT_NEAR(h.center().x(), 76, 3);

    // A vertical caption of a 140-pixel tab is centred along the height and
    // reads upwards (wider than high).
    QImage vertical(18, 140, QImage::Format_RGB32);
    vertical.fill(Qt::black);
    // Vertical, across a 140-pixel span: the ink should centre near y = 70, and the glyphs run
    // along the height, so the box is more than three times taller than it is wide.
    DrawOutlinedText(vertical, 2, 1, RGB(255, 255, 255), 0, 0, QStringLiteral("View Screen"), face, 12, 1, true, 140,
                     0, 255, 255, 10, 0);
    const QRect v = InkBox(vertical, qRgb(0, 0, 0));
    ASSERT_FALSE(v.isEmpty());
    EXPECT_NEAR(v.center().y(), 70, 3);
    EXPECT_GT(v.height(), 3 * v.width());

    // Nothing for an empty text; a layer of transparency 255 is left out.
    QImage blank(40, 20, QImage::Format_RGB32);
    blank.fill(Qt::black);
    // An empty string draws nothing even with every layer opaque. The next call has text, but all
    // three transparencies are at 255.
    DrawOutlinedText(blank, 0, 0, RGB(255, 255, 255), 0, 0, QString(), face, 12, 1, false, 40, 0, 0, 0, 10, 1);
    DrawOutlinedText(blank, 0, 0, RGB(255, 255, 255), 0, 0, QStringLiteral("Ab"), face, 12, 1, false, 40, 255, 255,
                     255, 10, 1);
    EXPECT_TRUE(InkBox(blank, qRgb(0, 0, 0)).isEmpty());
}

TEST(DrawOutlinedTextTest, OutlineRingsTheFillAndTheShadowLiesBelowRight)
{
    const QString face = QString::fromLatin1(CTextSkinButton::kFace);
    QImage fillOnly(60, 30, QImage::Format_RGB32);
    fillOnly.fill(Qt::black);
    DrawOutlinedText(fillOnly, 0, 5, RGB(255, 255, 255), 0, 0, QStringLiteral("I"), face, 16, 1, false, 60, 0, 255, 255,
                     16, 0);
    QImage outlined(60, 30, QImage::Format_RGB32);
    outlined.fill(Qt::black);
    // The same glyph with a blue outline at transparency 0 and the fill still opaque. A radius of
    // 16 eighths is 2 pixels.
    DrawOutlinedText(outlined, 0, 5, RGB(255, 255, 255), RGB(0, 0, 255), 0, QStringLiteral("I"), face, 16, 1, false, 60,
                     0, 0, 255, 16, 0);
    const QRect f = InkBox(fillOnly, qRgb(0, 0, 0));
    const QRect o = InkBox(outlined, qRgb(0, 0, 0));
    // Radius 16 eighths: two pixels of outline each side.
    EXPECT_NEAR(o.left(), f.left() - 2, 1);
    EXPECT_NEAR(o.right(), f.right() + 2, 1);
    // One pixel inside the outlined box's left edge, on the fill's middle row, lies in the ring
    // and must be bluer than red.
    EXPECT_GT(qBlue(outlined.pixel(o.left() + 1, f.center().y())), qRed(outlined.pixel(o.left() + 1, f.center().y())));

    QImage shadowed(60, 30, QImage::Format_RGB32);
    shadowed.fill(Qt::black);
    // Only the fill and a green shadow, with radius 0 and shadow offset 3: the shadow pushes the
    // ink box 3 pixels right and 3 pixels down of the fill-only box.
    DrawOutlinedText(shadowed, 0, 5, RGB(255, 255, 255), 0, RGB(0, 255, 0), QStringLiteral("I"), face, 16, 1, false, 60,
                     0, 255, 0, 0, 3);
    const QRect s = InkBox(shadowed, qRgb(0, 0, 0));
    EXPECT_EQ(s.right(), f.right() + 3);
    EXPECT_EQ(s.bottom(), f.bottom() + 3);
}

// Coverage counts 64 subsamples per pixel and a layer of opacity A blends
// with a = A x coverage / 64, each channel (dst x (256 - a) + c x a) >> 8:
// white over black takes only these values.
std::set<int> WhiteOverBlack(int opacity)
{
    std::set<int> values;
    for (int coverage = 0; coverage <= 64; ++coverage)
        values.insert((255 * (opacity * coverage / 64)) >> 8);
    return values;
}

TEST(DrawOutlinedTextTest, BlendsSubsampleCoverageWithTheLayerOpacity)
{
    const QString face = QString::fromLatin1(CTextSkinButton::kFace);
    struct Case {
        const char* what;
        int fillTransparency;
        int outlineTransparency;
        int opacity;  // of the one layer drawn
    };
    // Opacities 255 and 52 are OutlinedTextOpacity of transparencies 0 and 140, taken from the
    // opacity test.
    const Case cases[] = {
        {"opaque fill", 0, 255, 255},
        {"outline ring at transparency 140", 255, 140, 52},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage image(48, 40, QImage::Format_RGB32);
        image.fill(Qt::black);
        // Fill and outline are both white, but each case leaves one layer out with transparency
        // 255, so every pixel comes from a single layer blended over black.
        DrawOutlinedText(image, 0, 4, RGB(255, 255, 255), RGB(255, 255, 255), 0, QStringLiteral("I"), face, 24, 1,
                         false, 48, c.fillTransparency, c.outlineTransparency, 255, 24, 0);
        const std::set<int> allowed = WhiteOverBlack(c.opacity);
        int brightest = 0;
        bool opaque = true;
        std::set<int> unexpected;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                opaque = opaque && qAlpha(p) == 255;
                for (int v : {qRed(p), qGreen(p), qBlue(p)})
                    if (!allowed.count(v))
                        unexpected.insert(v);
                brightest = std::max(brightest, qRed(p));
            }
        }
        // gtest evaluates the streamed message only when the check fails, so begin() is read only
        // on a non-empty set.
        EXPECT_TRUE(unexpected.empty()) << "first value off the 64 steps: " << *unexpected.begin();
        // A fully covered pixel: opaque white over black gives FE FE FE.
        EXPECT_EQ(brightest, (255 * c.opacity) >> 8);
        EXPECT_TRUE(opaque);  // the picture stays RGB32
    }

    // Only the ring: the middle of the stem, fully inside the glyph, keeps
    // the background when the fill layer is left out.
    QImage fill(48, 40, QImage::Format_RGB32), ring(48, 40, QImage::Format_RGB32);
    fill.fill(Qt::black);
    ring.fill(Qt::black);
    DrawOutlinedText(fill, 0, 4, RGB(255, 255, 255), 0, 0, QStringLiteral("I"), face, 24, 1, false, 48, 0, 255, 255, 24,
                     0);
    // The ring call passes fill colour 0 with fill transparency 255, and a white outline at
    // transparency 0.
    DrawOutlinedText(ring, 0, 4, 0, RGB(255, 255, 255), 0, QStringLiteral("I"), face, 24, 1, false, 48, 255, 0, 255, 24,
                     0);
    int inside = 0;
    for (int y = 0; y < fill.height(); ++y)
        for (int x = 0; x < fill.width(); ++x)
            if (fill.pixel(x, y) == qRgb(254, 254, 254)) {
                ++inside;
                EXPECT_EQ(ring.pixel(x, y), qRgb(0, 0, 0)) << x << "," << y;
            }
    // Makes sure enough fully covered pixels were found for the check above to mean something.
    EXPECT_GT(inside, 10);

    // A caption of blanks has no outline and draws nothing.
    QImage blank(40, 20, QImage::Format_RGB32);
    blank.fill(Qt::black);
    // A single blank has no glyph shape, so neither the fill nor the outline leaves ink.
    DrawOutlinedText(blank, 0, 0, RGB(255, 255, 255), 0, 0, QStringLiteral(" "), face, 12, 1, false, 40, 0, 0, 0, 10, 1);
    EXPECT_TRUE(InkBox(blank, qRgb(0, 0, 0)).isEmpty());
}

}  // namespace
