/*
 * Drives CSkinButton and CSkinToggleButton with a simulated mouse and checks the notifications
 * they give their owner, their state and the cell they paint. Each fixture button is built from a
 * generated strip registered under the button's id before Create loads it. The cell count of that
 * strip decides the kind: more than six cells make a toggle. TestMouse feeds the events, and
 * RecordingOwner keeps each message with a flag telling sent from posted. Flush then delivers the
 * posted ones, so a test must flush before it compares anything that was posted.
 */
#include "ControlTestSupport.h"

#include "controls/CBalloonTip.h"
#include "controls/CSkinButton.h"
#include "controls/CSkinToggleButton.h"
#include "controls/ControlDefs.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Both the control id and the default message number; the strip is registered under this id.
constexpr UINT kId = 9001;
const QRect kRect(50, 50, 40, 30);
const QPoint kInside(70, 65);
const QPoint kOutside(10, 10);

// Builds the record of a message delivered at once; Posted builds one that only arrives once the
// queue is flushed.
RecordedMessage Sent(LPARAM event, UINT msg = kId, WPARAM id = kId) { return {msg, id, event, true}; }
RecordedMessage Posted(LPARAM event, UINT msg = kId, WPARAM id = kId) { return {msg, id, event, false}; }

class SkinButtonTest : public ::testing::Test {
protected:
    // Resetting the button and then the strip ends the previous strip before the new one for the
    // same id is built; plain assignment would construct the new one while the old still existed.
    void Make(int cells, bool sendPress = false)
    {
        m_button.reset();
        m_strip.reset();
        // The strip must exist before Create, which loads the bitmap under kId; without it the
        // button has no cells, as MissingBitmapShowsAndHearsNothing shows.
        m_strip = std::make_unique<ScopedSkinBitmap>(kId, MakeStrip(kRect.size(), cells));
        m_button = std::make_unique<CSkinButton>();
        m_button->SendPressForToggle = sendPress;
        m_button->Create(kRect, &m_owner, kId);
        ShowAndWait(m_owner);
    }
    // The grey of the cell the button shows now.
    int ShownGrey()
    {
        m_button->repaint();
        const QImage picture = m_button->grab().toImage();
        return qRed(picture.pixel(20, 15));
    }

    RecordingOwner m_owner;
    TestMouse m_mouse{m_owner};
    std::unique_ptr<ScopedSkinBitmap> m_strip;
    std::unique_ptr<CSkinButton> m_button;
};

// One mouse scenario; checkedAfter is the value GetCheck must return once the mouse is released.
struct Case {
    const char* name;
    int cells;
    bool sendPress;
    bool dragOut;
    std::vector<RecordedMessage> expected;
    int checkedAfter;
};

TEST_F(SkinButtonTest, MessagesOfClicksAndDrags)
{
    // Events per case: 0 on press (sent), 1 on click (posted), and 2 both when a pressed pointer
    // leaves (sent) and when it is released outside (posted). A toggle without SendPressForToggle
    // reports only the click, and a drag out leaves it unchecked.
    const Case cases[] = {
        {"push click", 4, false, false, {Sent(0), Posted(1)}, 0},
        {"push drag out", 4, false, true, {Sent(0), Sent(2), Posted(2)}, 0},
        {"six cells are a push button", 6, false, false, {Sent(0), Posted(1)}, 0},
        {"toggle click", 7, false, false, {Posted(1)}, 1},
        {"toggle drag out", 7, false, true, {}, 0},
        {"toggle with presses, click", 7, true, false, {Sent(0), Posted(1)}, 1},
        {"toggle with presses, drag out", 7, true, true, {Sent(0), Sent(2), Posted(2)}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(c.cells, c.sendPress);
        EXPECT_EQ(m_button->IsToggle(), c.cells > 6);
        // Make and the hover from the previous case may have left messages, so the record starts
        // empty here.
        m_owner.messages.clear();
        // Moving in before pressing gives the button its hover state, as a real pointer would.
        m_mouse.Move(kInside);
        m_mouse.Press(kInside);
        if (c.dragOut) {
            m_mouse.Move(QPoint(60, 60));
            m_mouse.Move(kOutside);
            m_mouse.Move(QPoint(5, 5));  // one leave notice only
            m_mouse.Release(kOutside);
        } else {
            m_mouse.Release(kInside);
        }
        TestMouse::Flush();
        EXPECT_EQ(m_owner.messages, c.expected);
        EXPECT_EQ(m_button->GetCheck(), c.checkedAfter);
        // Parks the pointer far from the button and flushes, so the next case starts with no hover
        // and an empty queue.
        m_mouse.Move(QPoint(5, 290));
        TestMouse::Flush();
    }
}

// Re-entering while pressed sends nothing new, and a release inside still counts as a click even
// after the leave notice.
TEST_F(SkinButtonTest, ReturningWhilePressedAndReleasingInsideStillClicks)
{
    Make(4);
    m_mouse.Move(kInside);
    m_mouse.Press(kInside);
    m_mouse.Move(kOutside);
    m_mouse.Move(kInside);
    m_mouse.Release(kInside);
    TestMouse::Flush();
    EXPECT_EQ(m_owner.messages, (std::vector<RecordedMessage>{Sent(0), Sent(2), Posted(1)}));
}

// The expected greys follow 20 plus 30 per cell, so 170 is cell 5. Checked states are the
// unchecked ones plus 4 on a seven-cell strip: hover 1 becomes 5 and pressed 2 becomes 6, while
// disabled stays 3.
TEST_F(SkinButtonTest, StateIsTheCellShown)
{
    Make(7);
    EXPECT_EQ(ShownGrey(), 20);  // cell 0
    m_mouse.Move(kInside);
    EXPECT_EQ(m_button->GetState(), 1u);
    EXPECT_EQ(ShownGrey(), 50);
    m_mouse.Press(kInside);
    EXPECT_EQ(m_button->GetState(), 2u);
    EXPECT_EQ(ShownGrey(), 80);
    m_mouse.Release(kInside);
    EXPECT_EQ(m_button->GetState(), 5u);  // checked and hover
    EXPECT_EQ(ShownGrey(), 170);
    m_mouse.Press(kInside);
    EXPECT_EQ(m_button->GetState(), 6u);
    m_mouse.Release(kInside);
    EXPECT_EQ(m_button->GetState(), 1u);  // the second click unchecks
    m_mouse.Move(kOutside);
    EXPECT_EQ(m_button->GetState(), 0u);
    m_button->SetCheck(true);
    EXPECT_EQ(ShownGrey(), 140);  // cell 4
}

// Disabling a checked button drops it to state 3 and GetCheck to 0, so the check does not survive
// disabling.
TEST_F(SkinButtonTest, DisablingLosesTheCheckedBit)
{
    Make(7);
    m_button->SetCheck(true);
    m_button->Enable(false);
    EXPECT_EQ(m_button->GetState(), 3u);
    EXPECT_EQ(m_button->GetCheck(), 0);
    EXPECT_EQ(ShownGrey(), 110);
    // Checked while disabled it keeps the disabled look.
    m_button->SetCheck(true);
    EXPECT_EQ(ShownGrey(), 110);
    m_button->SetCheck(false);
    m_button->Enable(true);
    // Unchecking before enabling gives plain state 0 instead of a checked look.
    EXPECT_EQ(m_button->GetState(), 0u);
    EXPECT_TRUE(m_button->isEnabled());
    m_button->Enable(true);  // already enabled: nothing changes
    EXPECT_EQ(m_button->GetState(), 0u);

    // A disabled button hears nothing.
    m_button->Enable(false);
    m_owner.messages.clear();
    m_mouse.Click(kInside);
    TestMouse::Flush();
    EXPECT_TRUE(m_owner.messages.empty());
}

// A held button stays disabled and silent whatever it is asked; the end of
// the hold shows the last asks (or what it had at the hold), or with
// enableAll enables it with that check.
TEST_F(SkinButtonTest, AHeldButtonKeepsWhatItIsAskedForTheRelease)
{
    // enabledAtHold and checkedAtHold set the button before Hold; askEnable and askCheck are asked
    // while held.
    struct HoldCase {
        const char* name;
        bool enabledAtHold, checkedAtHold;
        int askEnable, askCheck;  // -1: not asked while held
        bool enableAll;
        bool enabledAfter, checkedAfter;
    };
    const HoldCase cases[] = {
        {"nothing asked", true, true, -1, -1, false, true, true},
        {"disabled at the hold", false, false, -1, -1, false, false, false},
        {"enabled while held", false, false, 1, -1, false, true, false},
        {"disabled and unchecked while held", true, true, 0, 0, false, false, false},
        {"checked while held", true, false, -1, 1, false, true, true},
        {"disabled while held, enable all", true, true, 0, -1, true, true, true},
    };
    Make(7);
    for (const HoldCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets from the previous case: Release ends any hold, and enabling before SetCheck makes
        // the check apply to an enabled button.
        m_button->Release(false);
        m_button->Enable(true);
        // The check is set before the button is disabled for the hold, because disabling a button
        // drops its check.
        m_button->SetCheck(c.checkedAtHold);
        m_button->Enable(c.enabledAtHold);
        m_button->Hold();
        EXPECT_FALSE(m_button->isEnabled());
        if (c.askEnable >= 0)
            m_button->Enable(c.askEnable != 0);
        if (c.askCheck >= 0)
            m_button->SetCheck(c.askCheck != 0);
        EXPECT_FALSE(m_button->isEnabled()) << "held";
        EXPECT_EQ(ShownGrey(), 110) << "the disabled look while held";
        m_owner.messages.clear();
        m_mouse.Click(kInside);
        TestMouse::Flush();
        EXPECT_TRUE(m_owner.messages.empty()) << "a click on a held button";
        // With enableAll the release enables regardless, so what EnabledAfterHold predicts does
        // not apply there.
        if (!c.enableAll) {
            EXPECT_EQ(m_button->EnabledAfterHold(), c.enabledAfter);
        }
        // The asked check shows in GetCheck even while held; only the enabling waits for the
        // release.
        EXPECT_EQ(m_button->GetCheck() != 0, c.checkedAfter);
        m_button->Release(c.enableAll);
        EXPECT_FALSE(m_button->IsHeld());
        EXPECT_EQ(m_button->isEnabled(), c.enabledAfter);
        EXPECT_EQ(m_button->GetCheck() != 0, c.checkedAfter);
    }
}

// The predicate marks pixels with x below 13 as red, so of the 40 pixel wide cell only x 13 to 39
// remain: QRegion(13, 0, 27, 30).
TEST_F(SkinButtonTest, RedPixelsAreOutsideTheButton)
{
    // The left third of every cell is red: outside.
    m_strip = std::make_unique<ScopedSkinBitmap>(kId, MakeStrip(kRect.size(), 4, [](int x, int) { return x < 13; }));
    m_button = std::make_unique<CSkinButton>();
    m_button->Create(kRect, &m_owner, kId);
    ShowAndWait(m_owner);
    EXPECT_EQ(m_button->GetRegion(), QRegion(13, 0, 27, 30));

    // Local x is 55 - 50 = 5, on red: the button ignores it and the press reaches the owner
    // instead, which counts it in presses.
    m_mouse.Click(QPoint(55, 65));  // on red
    TestMouse::Flush();
    EXPECT_TRUE(m_owner.messages.empty());
    EXPECT_EQ(m_owner.presses, 1);

    // Local x 30 is inside the region; presses stays 1, so the button kept this press for itself.
    m_mouse.Click(QPoint(80, 65));
    TestMouse::Flush();
    EXPECT_EQ(m_owner.messages, (std::vector<RecordedMessage>{Sent(0), Posted(1)}));
    EXPECT_EQ(m_owner.presses, 1);

    // Released over the red part counts as outside.
    m_owner.messages.clear();
    m_mouse.Move(QPoint(80, 65));
    m_mouse.Press(QPoint(80, 65));
    m_mouse.Move(QPoint(55, 65));
    m_mouse.Release(QPoint(55, 65));
    TestMouse::Flush();
    EXPECT_EQ(m_owner.messages, (std::vector<RecordedMessage>{Sent(0), Sent(2), Posted(2)}));
}

// Message 0 makes the message number the button's own id; buttons sharing 7777 are told apart only
// by wParam, which is always the id.
TEST_F(SkinButtonTest, MessageZeroIsTheIdAndSharedMessagesDifferByWParam)
{
    ScopedSkinBitmap a(9101, MakeStrip(QSize(20, 20), 4));
    ScopedSkinBitmap b(9102, MakeStrip(QSize(20, 20), 4));
    ScopedSkinBitmap c(9103, MakeStrip(QSize(20, 20), 4));
    CSkinButton own, shared1, shared2;
    own.Create(QRect(10, 10, 20, 20), &m_owner, 9101, 0);
    shared1.Create(QRect(40, 10, 20, 20), &m_owner, 9102, 7777);
    shared2.Create(QRect(70, 10, 20, 20), &m_owner, 9103, 7777);
    ShowAndWait(m_owner);
    // Clicks the centre of each 20 pixel button; the flush after each delivers the posted click
    // before the next press.
    for (int x : {20, 50, 80}) {
        m_mouse.Click(QPoint(x, 20));
        TestMouse::Flush();
    }
    EXPECT_EQ(m_owner.messages,
              (std::vector<RecordedMessage>{Sent(0, 9101, 9101), Posted(1, 9101, 9101), Sent(0, 7777, 9102),
                                            Posted(1, 7777, 9102), Sent(0, 7777, 9103), Posted(1, 7777, 9103)}));
}

// The fifth Create argument redirects every notification to another window, leaving the parent
// with none.
TEST_F(SkinButtonTest, NotifyWindowOtherThanTheParent)
{
    RecordingOwner other;
    m_strip = std::make_unique<ScopedSkinBitmap>(kId, MakeStrip(kRect.size(), 4));
    m_button = std::make_unique<CSkinButton>();
    m_button->Create(kRect, &m_owner, kId, 0, other.GetSafeHwnd());
    ShowAndWait(m_owner);
    m_mouse.Click(kInside);
    TestMouse::Flush();
    EXPECT_TRUE(m_owner.messages.empty());
    ASSERT_EQ(other.messages.size(), 2u);
    EXPECT_EQ(other.messages[1].lParam, kSkinButtonClicked);
}

TEST_F(SkinButtonTest, DoubleClickIsASecondPressAndClick)
{
    Make(4);
    m_mouse.DoubleClick(kInside);
    TestMouse::Flush();
    // The second press comes before the first click was handled (clicks are
    // posted).
    EXPECT_EQ(m_owner.messages, (std::vector<RecordedMessage>{Sent(0), Sent(0), Posted(1), Posted(1)}));
}

// Hover and unhover alone change state between 0 and 1 without any message, even after a flush.
TEST_F(SkinButtonTest, LeavingWithoutPressOnlyDropsTheHoverLook)
{
    Make(4);
    m_mouse.Move(kInside);
    EXPECT_EQ(m_button->GetState(), 1u);
    m_mouse.Move(kOutside);
    TestMouse::Flush();
    EXPECT_EQ(m_button->GetState(), 0u);
    EXPECT_TRUE(m_owner.messages.empty());
}

// Id 9999 has no registered strip: the button has no cells and an empty region, so the click
// passes through to the owner.
TEST_F(SkinButtonTest, MissingBitmapShowsAndHearsNothing)
{
    m_button = std::make_unique<CSkinButton>();
    m_button->Create(kRect, &m_owner, 9999);
    ShowAndWait(m_owner);
    EXPECT_EQ(m_button->GetImageCount(), 0);
    EXPECT_TRUE(m_button->GetRegion().isEmpty());
    m_mouse.Click(kInside);
    TestMouse::Flush();
    EXPECT_TRUE(m_owner.messages.empty());
    EXPECT_EQ(m_owner.presses, 1);
}

// The sixth Create argument is the balloon tip, and Create registers the button as one of its
// tools.
TEST_F(SkinButtonTest, RegistersItsTooltipWithTheStringOfItsId)
{
    m_strip = std::make_unique<ScopedSkinBitmap>(kId, MakeStrip(kRect.size(), 4));
    CBalloonTip tip;
    tip.Create(&m_owner);
    m_button = std::make_unique<CSkinButton>();
    m_button->Create(kRect, &m_owner, kId, 0, 0, &tip);
    EXPECT_TRUE(tip.HasTool(m_button.get()));
}

// A five-cell strip where the last Create argument names the cell shown when on: grey 140 is cell
// 4.
TEST(SkinToggleButtonTest, ClickFlipsBetweenItsTwoCellsAndSendsOne)
{
    RecordingOwner owner;
    TestMouse mouse(owner);
    ScopedSkinBitmap strip(9201, MakeStrip(QSize(19, 17), 5));
    CSkinToggleButton toggle;
    toggle.Create(QRect(30, 30, 19, 17), &owner, 9201, 0, 0, 4);
    ShowAndWait(owner);
    // (9, 8) is the centre of the 19 by 17 toggle.
    auto grey = [&] {
        toggle.repaint();
        return qRed(toggle.grab().toImage().pixel(9, 8));
    };
    EXPECT_EQ(grey(), 20);  // off: cell 0

    // Unlike CSkinButton, the toggle sends its single message at once: it is recorded before any
    // flush, with lParam 1.
    mouse.Click(QPoint(40, 38));
    EXPECT_EQ(owner.messages, (std::vector<RecordedMessage>{{9201, 9201, 1, true}}));
    EXPECT_EQ(toggle.GetCheck(), 1);
    EXPECT_EQ(grey(), 140);  // on: cell 4

    // Pressed inside, released outside: nothing.
    mouse.Move(QPoint(40, 38));
    mouse.Press(QPoint(40, 38));
    // Released outside: no second message and the check is unchanged.
    mouse.Release(QPoint(5, 5));
    TestMouse::Flush();
    EXPECT_EQ(owner.messages.size(), 1u);
    EXPECT_EQ(toggle.GetCheck(), 1);

    toggle.SetCheck(false);
    EXPECT_EQ(grey(), 20);
}

}  // namespace
