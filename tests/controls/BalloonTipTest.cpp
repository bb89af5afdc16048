/*
 * Tests the balloon tip in two ways: a table of CBalloonTip::ComputeLayout results for anchors at
 * and near monitor edges, and live tips over skin buttons on a shown owner window. The live
 * fixture registers one string id, read through the control string loader, and a skin strip for
 * the same id. It makes two buttons: one created with the tip, one added to it later with empty
 * text. Tests move the real cursor and pump events, so a tip appears only after its delay, and
 * WaitUntil gives it up to two seconds.
 */
#include "ControlTestSupport.h"

#include "controls/CBalloonTip.h"
#include "controls/CSkinButton.h"
#include "controls/ControlStrings.h"

#include <QCursor>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(BalloonLayoutTest, PlacementAtMonitorEdges)
{
    // Expected layout for one anchor: whether the body goes below it, the placement number, the
    // window size, the top-left on screen and the stem polygon in window coordinates.
    struct Case {
        const char* name;
        QRect monitor;
        QPoint anchor;
        QSize text, icon, bitmap;
        bool below;
        int placement;
        QSize window;
        QPoint position;
        QPolygon stem;
    };
    const QRect m(0, 0, 800, 600);
    const QSize t(100, 13);  // balloon body 124 x 33
    // First row worked through: above the anchor, the top-left is the anchor less (12, 48), so
    // (100, 300) gives (88, 252), and the stem point (12, 46) lands at (100, 298). The window is
    // the 33-pixel body plus 15 for the stem; a taller image raises the body to its height, so the
    // 40-pixel bitmap gives 55.
    const Case cases[] = {
        {"middle: above, stem left", m, {100, 300}, t, {}, {}, false, 0, {124, 48}, {88, 252},
         QPolygon({{12, 31}, {12, 46}, {24, 31}})},
        {"near the top: below, stem on top", m, {100, 40}, t, {}, {}, true, 0, {124, 48}, {100, 40},
         QPolygon({{12, 0}, {12, 15}, {24, 15}})},
        {"top edge exactly fits above", m, {100, 48}, t, {}, {}, false, 0, {124, 48}, {88, 0},
         QPolygon({{12, 31}, {12, 46}, {24, 31}})},
        {"near the right edge: stem at the right end", m, {700, 300}, t, {}, {}, false, 2, {124, 48}, {600, 252},
         QPolygon({{100, 31}, {100, 46}, {88, 31}})},
        {"right edge exactly fits", m, {664, 300}, t, {}, {}, false, 0, {124, 48}, {652, 252},
         QPolygon({{12, 31}, {12, 46}, {24, 31}})},
        {"top right corner", m, {790, 5}, t, {}, {}, true, 2, {124, 48}, {702, 5},
         QPolygon({{100, 0}, {100, 15}, {112, 15}})},
        {"second monitor to the right", QRect(800, 0, 1024, 768), {1700, 10}, t, {}, {}, true, 2, {124, 48},
         {1612, 10}, QPolygon({{100, 0}, {100, 15}, {112, 15}})},
        {"bitmap taller than the text", m, {100, 300}, t, {}, {48, 40}, false, 0, {177, 55}, {88, 245},
         QPolygon({{12, 38}, {12, 53}, {24, 38}})},
        {"icon and bitmap", m, {100, 300}, t, {32, 32}, {48, 40}, false, 0, {214, 55}, {88, 245},
         QPolygon({{12, 38}, {12, 53}, {24, 38}})},
        {"short image grows the height by 5", m, {100, 300}, t, {16, 16}, {}, false, 0, {145, 53}, {88, 247},
         QPolygon({{12, 36}, {12, 51}, {24, 36}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BalloonLayout l = CBalloonTip::ComputeLayout(c.anchor, c.text, c.icon, c.bitmap, c.monitor);
        EXPECT_EQ(l.below, c.below);
        EXPECT_EQ(l.placement, c.placement);
        EXPECT_EQ(l.window, c.window);
        EXPECT_EQ(l.position, c.position);
        EXPECT_EQ(l.stem, c.stem);
        // The stem's tip is the anchor (within the pixel the stem ends on).
        const QPoint tip = c.below ? c.stem.point(0) : c.stem.point(1);
        EXPECT_LE((l.position + tip - c.anchor).manhattanLength(), 13);
        // A band 20 pixels in from each side lies inside the body, whose top is at 15 when the
        // stem is above it and at 0 otherwise.
        EXPECT_TRUE(l.region.contains(QRect(QPoint(20, c.below ? 20 : 5), QSize(c.window.width() - 40, 8))));
        EXPECT_FALSE(l.region.contains(QPoint(0, c.below ? 15 : 0)));  // rounded corner
    }
}

class BalloonTipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The loader answers only the buttons' id. The lambda captures the fixture, so TearDown
        // clears it before the fixture goes away, and changing m_text mid-test changes what the
        // next show reads.
        SetControlStringLoader([this](UINT id) { return id == 61388 ? m_text : QString(); });
        m_strip = std::make_unique<ScopedSkinBitmap>(61388, MakeStrip(QSize(40, 30), 4));
        m_tip.Create(&m_owner);
        // m_button gets the tip through Create; m_plain is added afterwards with empty text, so
        // only a notify window can give it a text.
        m_button.Create(QRect(50, 50, 40, 30), &m_owner, 61388, 0, 0, &m_tip);
        m_plain.Create(QRect(150, 50, 40, 30), &m_owner, 61388, 0, 0, nullptr);
        m_tip.AddTool(&m_plain, QString());
        ShowAndWait(m_owner);
        // The cursor starts clear of both buttons (x 50 to 90 and 150 to 190, y 50 to 80), so the
        // first Hover is a real entry.
        QCursor::setPos(m_owner.mapToGlobal(QPoint(300, 250)));
        PumpFor(20);
    }
    void TearDown() override { SetControlStringLoader({}); }

    // Moves the system cursor in owner coordinates and pumps 20 ms so the tip sees the move; right
    // after it a tip is pending, not yet shown.
    void Hover(QPoint at)
    {
        QCursor::setPos(m_owner.mapToGlobal(at));
        PumpFor(20);
    }

    QString m_text = QStringLiteral("Remote Controller");
    RecordingOwner m_owner;
    std::unique_ptr<ScopedSkinBitmap> m_strip;
    // Declared after m_owner, the tip and buttons are destroyed before it.
    CBalloonTip m_tip;
    CSkinButton m_button;
    CSkinButton m_plain;
};

TEST_F(BalloonTipTest, ShowsAfterTheDelayWithTheCurrentLanguageText)
{
    Hover(QPoint(70, 65));
    // Right after the hover the tip is only pending; once shown, its anchor is the cursor's global
    // position and its window sits at the layout's computed position.
    EXPECT_TRUE(m_tip.IsShowPending());
    EXPECT_FALSE(m_tip.IsShowing());
    ASSERT_TRUE(WaitUntil([&] { return m_tip.IsShowing(); }, 2000));
    EXPECT_EQ(m_tip.GetText(), QStringLiteral("Remote Controller"));
    EXPECT_EQ(m_tip.GetAnchor(), m_owner.mapToGlobal(QPoint(70, 65)));
    EXPECT_EQ(m_tip.geometry().topLeft(), m_tip.GetLayout().position);

    // Moving away hides it; the language changes; the next hover reads anew.
    Hover(QPoint(300, 250));
    EXPECT_FALSE(m_tip.IsShowing());
    // The loader is asked again on the next show, so the changed m_text is what appears.
    m_text = QStringLiteral("Fernbedienung");
    Hover(QPoint(72, 66));
    ASSERT_TRUE(WaitUntil([&] { return m_tip.IsShowing(); }, 2000));
    EXPECT_EQ(m_tip.GetText(), QStringLiteral("Fernbedienung"));
}

TEST_F(BalloonTipTest, TheShownTextCanChangeWhileItShows)
{
    m_tip.SetShownText(QStringLiteral("00:01"));
    EXPECT_FALSE(m_tip.IsShowing()) << "no tip, nothing to change";
    Hover(QPoint(70, 65));
    ASSERT_TRUE(WaitUntil([&] { return m_tip.IsShowing(); }, 2000));
    // Changing the text of a shown tip keeps it up and resizes the window to the new layout.
    m_tip.SetShownText(QStringLiteral("Remote Controller 12:34"));
    EXPECT_TRUE(m_tip.IsShowing());
    EXPECT_EQ(m_tip.GetText(), QStringLiteral("Remote Controller 12:34"));
    EXPECT_EQ(m_tip.geometry().size(), m_tip.GetLayout().window) << "the balloon fits the new text";
}

TEST_F(BalloonTipTest, PressingAButtonHidesItAtOnce)
{
    Hover(QPoint(70, 65));
    ASSERT_TRUE(WaitUntil([&] { return m_tip.IsShowing(); }, 2000));
    TestMouse mouse(m_owner);
    // TestMouse runs no posted events, so the tip is already hidden when Press returns: it is
    // hidden while the press is handled.
    mouse.Press(QPoint(70, 65));
    EXPECT_FALSE(m_tip.IsShowing());
    mouse.Release(QPoint(70, 65));
}

TEST_F(BalloonTipTest, EmptyTextShowsNothingUnlessTheOwnerFillsIt)
{
    // m_plain has empty text and no notify window, so the hover does not even start a delay, and
    // 700 ms later nothing shows.
    Hover(QPoint(170, 65));
    EXPECT_FALSE(m_tip.IsShowPending());
    PumpFor(700);
    EXPECT_FALSE(m_tip.IsShowing());

    // The notify window fills the text in.
    QPoint asked;
    m_tip.SetNotifyWindow(m_owner.GetSafeHwnd());
    // The owner answers the text request in place: it checks the notify code, records the pointer
    // position it was given and writes a text into the tool only for m_plain.
    m_owner.onMessage = [&](UINT msg, WPARAM, LPARAM lParam) {
        if (msg != WM_NOTIFY)
            return;
        auto* request = reinterpret_cast<BalloonTextRequest*>(lParam);
        ASSERT_EQ(request->header.code, UMN_BALLOON_TEXT);
        asked = *request->pointer;
        if (request->control == &m_plain)
            request->tool->text = QStringLiteral("Volume: 50");
    };
    Hover(QPoint(172, 66));
    ASSERT_TRUE(WaitUntil([&] { return m_tip.IsShowing(); }, 2000));
    EXPECT_EQ(m_tip.GetText(), QStringLiteral("Volume: 50"));
    EXPECT_EQ(asked, m_owner.mapToGlobal(QPoint(172, 66)));
    ASSERT_FALSE(m_owner.messages.empty());
    // The last recorded message carries m_plain's control id in wParam.
    EXPECT_EQ(m_owner.messages.back().wParam, 61388u);
}

TEST_F(BalloonTipTest, AControlHiddenBeforeTheDelayEndsShowsNoTip)
{
    Hover(QPoint(70, 65));
    ASSERT_TRUE(m_tip.IsShowPending());
    // Hiding the button while the show is pending cancels it; 800 ms is long enough for the delay
    // to have passed.
    m_button.hide();
    PumpFor(800);
    EXPECT_FALSE(m_tip.IsShowing());
}

TEST_F(BalloonTipTest, ShowTipTwiceHidesIt)
{
    const QPoint at = m_owner.mapToGlobal(QPoint(300, 200));
    m_tip.ShowTip(QStringLiteral("File saved"), &at);
    ASSERT_TRUE(WaitUntil([&] { return m_tip.IsShowing(); }, 2000));
    EXPECT_EQ(m_tip.GetText(), QStringLiteral("File saved"));
    // A second ShowTip with the same text while the tip shows hides it at once.
    m_tip.ShowTip(QStringLiteral("File saved"), &at);
    EXPECT_FALSE(m_tip.IsShowing());
}

}  // namespace
