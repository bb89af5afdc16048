/*
 * Checks CSkinSliderCtrl's value and pixel arithmetic, its range and selection rules, and how it
 * reacts to hover, hold, clicks and drags. Travel is the slider width less the thumb width, never
 * below 0. Positions map to thumb pixels as (value - min) * travel / range, rounded down, and
 * pixels map back the same way. The fixture points the static view window at the owner, which is
 * where the slider's messages go. Updates flagged as coming from the program are dropped while the
 * pointer rests on the slider or while it is disabled, but a new range or selection still clamps
 * the position.
 */
#include "ControlTestSupport.h"

#include "controls/CSkinSliderCtrl.h"
#include "controls/ControlDefs.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class SliderTest : public ::testing::Test {
protected:
    // The view window is static and shared by every slider, so it is pointed at this test's owner
    // and cleared again in TearDown to keep later tests from seeing it.
    void SetUp() override { CSkinSliderCtrl::SetViewWindow(m_owner.GetSafeHwnd()); }
    void TearDown() override { CSkinSliderCtrl::SetViewWindow(0); }

    CSkinSliderCtrl& Make(UINT id, QSize size, int min, int max, QPoint at = QPoint(40, 40))
    {
        m_slider = std::make_unique<CSkinSliderCtrl>();
        m_slider->Create(id, size, at, &m_owner, SW_SHOW);
        m_slider->SetRange(min, max);
        return *m_slider;
    }

    RecordingOwner m_owner;
    TestMouse m_mouse{m_owner};
    std::unique_ptr<CSkinSliderCtrl> m_slider;
};

TEST_F(SliderTest, Arithmetic)
{
    struct Case {
        const char* name;
        UINT id;
        int width;
        int min, max;
        int position;
        int thumbX;
        int pixel, valueAtPixel;
        int markValue, mark;
    };
    // Worked case "volume": travel 120 - 15 = 105, thumb 50 * 105 / 100 = 52, pixel 52 gives 52 *
    // 100 / 105 = 49, and a mark is value * travel / range + 15 / 2 + 1, so 100 gives 105 + 7 + 1
    // = 113. "narrower than the thumb" expects mark 9 = 0 + 8 + 1, so a negative travel is held at
    // 0.
    const Case cases[] = {
        // Volume: thumb 15 wide, travel 105.
        {"volume", 3082, 120, 0, 100, 50, 52, 52, 49, 100, 113},
        // A minimum other than 0 counts from the minimum.
        {"offset range", 3082, 120, 10, 20, 15, 52, 0, 10, 10, 8},
        {"offset range end", 3082, 120, 10, 20, 20, 105, 105, 20, 20, 113},
        // Time slider: thumb 17 wide, travel 374.
        {"time", 3201, 391, 0, 3599, 1800, 187, 187, 1799, 3599, 383},
        // A slider no wider than its thumb cannot travel: no division by 0.
        {"no travel", 3201, 17, 0, 100, 50, 0, 30, 0, 100, 9},
        {"narrower than the thumb", 3201, 10, 5, 9, 7, 0, 3, 5, 9, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSkinSliderCtrl& s = Make(c.id, QSize(c.width, 20), c.min, c.max);
        s.SetPos(c.position, true);
        EXPECT_EQ(s.GetPos(), c.position);
        EXPECT_EQ(s.GetThumbX(), c.thumbX);
        EXPECT_EQ(s.ValueFromPixel(c.pixel), c.valueAtPixel);
        EXPECT_EQ(s.MarkFromValue(c.markValue), c.mark);
    }
}

TEST_F(SliderTest, RangeOfEqualValuesAndOfReversedOnes)
{
    // Equal bounds widen the maximum by one to keep the range 1, so nothing divides by 0.
    CSkinSliderCtrl& s = Make(3202, QSize(131, 20), 5, 5);
    EXPECT_EQ(s.GetMin(), 5);
    EXPECT_EQ(s.GetMax(), 6);
    EXPECT_EQ(s.GetRange(), 1);
    // Reversed bounds are swapped rather than rejected.
    s.SetRange(9, 0);
    EXPECT_EQ(s.GetMin(), 0);
    EXPECT_EQ(s.GetMax(), 9);
    // Before any range: range 1, minimum and maximum 0, nothing divides by 0.
    CSkinSliderCtrl fresh;
    EXPECT_EQ(fresh.GetRange(), 1);
    EXPECT_EQ(fresh.GetThumbX(), 0);
    EXPECT_EQ(fresh.ValueFromPixel(50), 0);
}

TEST_F(SliderTest, SelectionBoundsThePositionAndGivesPixelMarks)
{
    CSkinSliderCtrl& s = Make(3201, QSize(391, 20), 0, 3599);
    s.SetPos(100, true);
    s.SetSelection(600, 1200);
    EXPECT_EQ(s.GetPos(), 600);  // moved into the selection
    // With travel 374 and the 17 pixel thumb, 600 gives 600 * 374 / 3599 + 8 + 1 = 62 + 9 = 71.
    EXPECT_EQ(s.GetSelectionStartMark(), 600 * 374 / 3599 + 8 + 1);
    EXPECT_EQ(s.GetSelectionEndMark(), 1200 * 374 / 3599 + 8 + 1);
    // Program positions outside the selection clamp to its nearer end: 3000 becomes 1200 and -5
    // becomes 600.
    s.SetPos(3000, true);
    EXPECT_EQ(s.GetPos(), 1200);
    s.SetPos(-5, true);
    EXPECT_EQ(s.GetPos(), 600);
}

TEST_F(SliderTest, ANewRangeOrSelectionHoldsThePositionWhileThePointerRestsOnItOrItIsDisabled)
{
    CSkinSliderCtrl& s = Make(3201, QSize(391, 20), 0, 3599);
    ShowAndWait(m_owner);
    s.SetPos(80, true);
    m_mouse.Move(QPoint(300, 50));  // over the slider
    ASSERT_TRUE(s.IsHovering());
    // Position 80 lies below the new minimum, so it clamps to 1800 even though hover blocks
    // program updates.
    s.SetRange(1800, 1807);  // a recording of eight seconds
    EXPECT_EQ(s.GetPos(), 1800);
    EXPECT_EQ(s.GetThumbX(), 0);
    s.SetSelection(1803, 1807);
    EXPECT_EQ(s.GetPos(), 1803);
    m_mouse.Move(QPoint(300, 200));
    // Disabled with the pointer away: the new range clamps 1803 down to the maximum 5, putting the
    // thumb at the far end of its travel.
    s.Enable(false);
    s.SetRange(0, 5);
    EXPECT_EQ(s.GetPos(), 5);
    EXPECT_EQ(s.GetThumbX(), s.GetTravel());
}

// A held slider stays disabled whatever it is asked; the release enables it
// as last asked, or with enableAll in any case.
TEST_F(SliderTest, AHeldSliderKeepsWhatItIsAskedForTheRelease)
{
    struct HoldCase {
        bool enabledAtHold;
        int askEnable;  // -1: not asked while held
        bool enableAll;
        bool enabledAfter;
    };
    const HoldCase cases[] = {{true, -1, false, true}, {false, -1, false, false}, {false, 1, false, true},
                              {true, 0, false, false}, {false, 0, true, true}};
    // The first iteration sees the position the slider got from Make, never 40, so the check after
    // the held SetPos holds in every case.
    CSkinSliderCtrl& s = Make(3082, QSize(120, 14), 0, 100);
    for (const HoldCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enabledAtHold << c.askEnable << c.enableAll);
        s.Enable(c.enabledAtHold);
        s.Hold();
        if (c.askEnable >= 0)
            s.Enable(c.askEnable != 0);
        EXPECT_FALSE(s.isEnabled());
        s.SetPos(40, true);
        EXPECT_NE(s.GetPos(), 40) << "a held slider does not move";
        s.Release(c.enableAll);
        EXPECT_FALSE(s.IsHeld());
        EXPECT_EQ(s.isEnabled(), c.enabledAfter);
    }
}

TEST_F(SliderTest, ProgramAndPointerUpdatesFollowTheHover)
{
    CSkinSliderCtrl& s = Make(3201, QSize(391, 20), 0, 3599);
    ShowAndWait(m_owner);
    s.SetPos(100, true);
    EXPECT_EQ(s.GetPos(), 100);
    // false marks a pointer-driven update; without hover it is dropped.
    s.SetPos(200, false);  // pointer update while the pointer is away
    EXPECT_EQ(s.GetPos(), 100);

    m_mouse.Move(QPoint(300, 50));  // over the slider
    EXPECT_TRUE(s.IsHovering());
    // true marks a program update, such as the playback moving on, and hover blocks it while a
    // pointer update passes.
    s.SetPos(300, true);  // playback moves on: ignored
    EXPECT_EQ(s.GetPos(), 100);
    s.SetPos(400, false);
    EXPECT_EQ(s.GetPos(), 400);

    m_mouse.Move(QPoint(300, 200));
    EXPECT_FALSE(s.IsHovering());
    s.Enable(false);
    s.SetPos(500, true);
    EXPECT_EQ(s.GetPos(), 400);
    s.Enable(true);
    s.SetPos(500, true);
    EXPECT_EQ(s.GetPos(), 500);
}

TEST_F(SliderTest, ClickOnTheTrackCentresTheThumbButNotForSpeed)
{
    // Volume centres the thumb on the click: local 90 gives (90 - 7) * 100 / 105 = 79.
    CSkinSliderCtrl& volume = Make(3082, QSize(120, 14), 0, 100, QPoint(40, 40));
    CSkinSliderCtrl speed;
    speed.Create(3202, QSize(131, 20), QPoint(40, 100), &m_owner, SW_SHOW);
    speed.SetRange(0, 9);
    ShowAndWait(m_owner);

    m_mouse.Click(QPoint(40 + 90, 46));
    EXPECT_EQ(volume.GetPos(), (90 - 7) * 100 / 105);
    EXPECT_NEAR(volume.GetThumbX() + 7, 90, 2);

    // Speed uses the raw pixel with travel 131 - 17 = 114: local 76 gives 76 * 9 / 114 = 6, so the
    // thumb lands within one step of 13 pixels of the click, not centred on it.
    m_mouse.Click(QPoint(40 + 76, 110));
    EXPECT_EQ(speed.GetPos(), 76 * 9 / 114);
    EXPECT_NEAR(speed.GetThumbX(), 76, 114 / 9 + 1);
}

TEST_F(SliderTest, TheViewHearsOncePerMovingDragOrClick)
{
    CSkinSliderCtrl& s = Make(3201, QSize(391, 20), 0, 3599, QPoint(0, 40));
    ShowAndWait(m_owner);
    s.SetPos(0, true);
    EXPECT_EQ(s.GetThumbX(), 0);

    // A click on the thumb that does not move it: no message.
    m_mouse.Click(QPoint(8, 50));
    TestMouse::Flush();
    EXPECT_TRUE(m_owner.messages.empty());

    // Dragging the thumb: it follows the pointer; one message, sent at the end.
    m_mouse.Move(QPoint(8, 50));
    m_mouse.Press(QPoint(8, 50));
    EXPECT_TRUE(s.IsDragging());
    m_mouse.Move(QPoint(100, 50));
    // Grabbed 8 pixels into the thumb, so the position follows x - 8: 92 * 3599 / 374 = 885.
    EXPECT_EQ(s.GetPos(), (100 - 8) * 3599 / 374);
    m_mouse.Move(QPoint(200, 90));  // below the slider: still dragging
    EXPECT_EQ(s.GetPos(), (200 - 8) * 3599 / 374);
    m_mouse.Move(QPoint(395, 50));  // past the end
    EXPECT_EQ(s.GetPos(), 3599);
    EXPECT_TRUE(m_owner.messages.empty());
    m_mouse.Release(QPoint(395, 50));
    EXPECT_FALSE(s.IsDragging());
    // One message is sent on release: message number 3201 (the id), with wParam and lParam 0; the
    // flush that follows adds nothing.
    EXPECT_EQ(m_owner.messages, (std::vector<RecordedMessage>{{3201, 0, 0, true}}));
    TestMouse::Flush();
    EXPECT_EQ(m_owner.messages.size(), 1u);
}

TEST_F(SliderTest, HitTestIncludesBothEdgesOfTheThumb)
{
    CSkinSliderCtrl& s = Make(3201, QSize(391, 20), 0, 3599);
    s.SetPos(1800, true);
    const int x = s.GetThumbX();
    // Both edges count, so a 17 pixel thumb hits from x to x + 17, 18 pixels in all.
    EXPECT_TRUE(s.HitTestThumb(x));
    EXPECT_TRUE(s.HitTestThumb(x + 17));
    EXPECT_FALSE(s.HitTestThumb(x - 1));
    EXPECT_FALSE(s.HitTestThumb(x + 18));
}

}  // namespace
