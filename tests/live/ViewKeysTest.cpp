// The view's keys: volume steps within 0-100, the camera counts F1-F5 need,
// the arrow directions, and keys that act only while the split buttons are
// enabled.
#include "AppSessionTestSupport.h"

#include "controls/VirtualKeys.h"
#include "live/ViewKeys.h"

#include <QtTest/QTest>

namespace {

// Page Up adds 5 and Page Down takes 5, clamped to 0-100; other keys leave the volume as it is.
TEST(ViewKeysTest, PageKeysStepTheVolumeWithinItsRange)
{
    struct Row {
        int volume;
        WORD key;
        int stepped;
    } const rows[] = {
        {50, VK_PRIOR, 55}, {97, VK_PRIOR, 100}, {100, VK_PRIOR, 100},
        {50, VK_NEXT, 45},  {3, VK_NEXT, 0},     {0, VK_NEXT, 0},
        {50, VK_F1, 50},
    };
    for (const Row& r : rows)
        EXPECT_EQ(SteppedVolume(r.volume, r.key), r.stepped) << r.volume << " " << r.key;
}

TEST(ViewKeysTest, FunctionKeysNeedEnoughCameras)
{
    // The fewest cameras for which F1-F5 posts its split button.
    const int fewest[5] = {1, 2, 5, 10, 17};
    for (int k = 0; k < 5; ++k) {
        // One camera fewer than the minimum gives 0; the minimum or 25 gives 3016 + k.
        EXPECT_EQ(SplitKeyMessage(WORD(VK_F1 + k), fewest[k] - 1), 0u) << "F" << k + 1;
        EXPECT_EQ(SplitKeyMessage(WORD(VK_F1 + k), fewest[k]), 3016u + k) << "F" << k + 1;
        EXPECT_EQ(SplitKeyMessage(WORD(VK_F1 + k), 25), 3016u + k) << "F" << k + 1;
    }
    // F6 and keys other than F1-F5 never post.
    EXPECT_EQ(SplitKeyMessage(WORD(VK_F1 + 5), 25), 0u);
    EXPECT_EQ(SplitKeyMessage(VK_LEFT, 25), 0u);
}

TEST(ViewKeysTest, ArrowKeysMoveTheSelection)
{
    EXPECT_EQ(ArrowKeyDirection(VK_LEFT), 4);
    EXPECT_EQ(ArrowKeyDirection(VK_UP), 2);
    EXPECT_EQ(ArrowKeyDirection(VK_RIGHT), 5);
    EXPECT_EQ(ArrowKeyDirection(VK_DOWN), 3);
    EXPECT_EQ(ArrowKeyDirection(VK_PRIOR), -1);
}

class ViewKeysViewTest : public ViewSessionTest {
protected:
    // Totals the messages of all five split buttons, 3016 to 3020.
    int SplitMessages() const
    {
        int n = 0;
        for (UINT m = 3016; m <= 3020; ++m)
            n += view->Count(m);
        return n;
    }
};

// Each key of F1 to F5 is pressed once, so any message counted while the buttons are disabled is a
// failure.
TEST_F(ViewKeysViewTest, FunctionKeysPostOnlyWhileTheSplitButtonsAreEnabled)
{
    view->swallowed = {3016, 3017, 3018, 3019, 3020};
    const Qt::Key keys[5] = {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5};
    for (Qt::Key key : keys)
        QTest::keyClick(view.get(), key);
    QCoreApplication::processEvents();
    EXPECT_EQ(SplitMessages(), 0) << "split buttons disabled";

    // No target node: 25 cameras, every F key counts.
    for (CSkinButton& button : view->m_splitButtons)
        button.Enable(true);
    // The messages are posted, so the wait lets each one arrive before the next key is pressed.
    for (int k = 0; k < 5; ++k) {
        QTest::keyClick(view.get(), keys[k]);
        ASSERT_TRUE(WaitUntil([&] { return view->Count(3016 + k) == 1; })) << "F" << k + 1;
    }
    EXPECT_EQ(SplitMessages(), 5);
    // A split button disabled on its own keeps its key from acting.
    view->m_splitButtons[3].Enable(false);
    // With m_splitButtons[3] disabled, F3 (message 3018) must not fire again.
    QTest::keyClick(view.get(), Qt::Key_F3);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->Count(3018), 1);
}

// The slider and m_volume must both follow the key, clamped at 100 going up from 97 and at 0 going
// down from 3.
TEST_F(ViewKeysViewTest, PageKeysMoveTheVolumeSlider)
{
    view->m_volumeSlider.Enable(true);
    view->m_volumeSlider.SetPos(97, true);
    QTest::keyClick(view.get(), Qt::Key_PageUp);
    EXPECT_EQ(view->m_volumeSlider.GetPos(), 100);
    EXPECT_EQ(view->m_volume, 100);
    view->m_volumeSlider.SetPos(3, true);
    QTest::keyClick(view.get(), Qt::Key_PageDown);
    EXPECT_EQ(view->m_volumeSlider.GetPos(), 0);
    EXPECT_EQ(view->m_volume, 0);
}

}  // namespace
