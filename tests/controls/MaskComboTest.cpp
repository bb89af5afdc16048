// The mask combos, the check combo and the range edit on real widgets: their
// lists open offscreen and take clicks through the widgets' own event path.
#include "controls/CBitMaskCombo.h"
#include "controls/CCheckComboBox.h"
#include "controls/CIconMaskCombo.h"
#include "controls/CModeMaskCombo.h"
#include "controls/CRangeEdit.h"
#include "controls/CellEditorMessages.h"

#include "ControlTestSupport.h"

#include <QAbstractItemView>
#include <QApplication>

namespace {

class MaskComboTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The owner is shown and made active before any test, so the combos can take the focus and
        // open their lists as popups.
        m_owner.show();
        m_owner.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_owner));
    }

    // Clicks row of the open list of combo at x.
    static void ClickListItem(QComboBox& combo, int row, int x = -1)
    {
        // With x left at -1 the click lands in the middle of the row; a given x lets a test aim at
        // one part of the row, such as the check box at its left.
        QAbstractItemView* list = combo.view();
        QRect r = list->visualRect(list->model()->index(row, 0));
        const QPoint at(x < 0 ? r.center().x() : x, r.center().y());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    std::vector<RecordedMessage> Commits() const
    {
        // Only the commit messages the owner recorded are kept, in the order they came, so front()
        // is the first commit.
        std::vector<RecordedMessage> found;
        for (const RecordedMessage& m : m_owner.messages) {
            if (m.msg == UM_CELL_COMMIT)
                found.push_back(m);
        }
        return found;
    }

    RecordingOwner m_owner;
};

TEST_F(MaskComboTest, BitMaskComboTogglesActiveItemsOnlyAndCommitsOnCloseUp)
{
    CBitMaskCombo combo(&m_owner);
    // Three lines that set state through the mask calls and the refusal of SetCheck on an inactive
    // item.
    combo.Create(QRect(10, 10, 200, 24), &m_owner, 700);
    for (int i = 0; i < 4; ++i)
        combo.AddString(QStringLiteral("CH%1").arg(i + 1));
    // Mask 0x5 checks items 0 and 2; inactive mask 0x2 greys item 1, so SetCheck(1) returns 0 and
    // changes nothing.
    combo.SetMask(0x5);
    combo.SetInactiveMask(0x2);
    EXPECT_TRUE(combo.GetCheck(0));
    EXPECT_FALSE(combo.GetCheck(1));
    EXPECT_EQ(combo.SetCheck(1, true), 0);  // inactive: refused
    combo.show();
    combo.setFocus();
    combo.showPopup();
    ASSERT_TRUE(combo.IsListOpen());

    // Trace: 0x5 stays 0x5 on the inactive item, becomes 0xD when item 3 is set, then 0xC when
    // item 0 is cleared.
    ClickListItem(combo, 1);  // inactive: nothing
    ClickListItem(combo, 3);  // on
    ClickListItem(combo, 0);  // off
    EXPECT_TRUE(combo.IsListOpen()) << "clicks keep the list open";
    EXPECT_EQ(combo.GetMask(), 0xCu);
    EXPECT_EQ(combo.currentIndex(), 0) << "the selection never changes";

    combo.hidePopup();
    // The commit is waited for, not read at once, as it can reach the owner through the event
    // loop; it carries the mask in wParam and 0 in lParam.
    ASSERT_TRUE(WaitUntil([&] { return !Commits().empty(); }));
    EXPECT_EQ(Commits().front().wParam, 0xCu);
    EXPECT_EQ(Commits().front().lParam, 0);
    EXPECT_FALSE(combo.isVisible());

    // The inactive item's box is drawn greyed: its rendering differs from an
    // unchecked active item's.
    EXPECT_NE(combo.RenderItem(1, false, QSize(120, 18)), combo.RenderItem(0, false, QSize(120, 18)));
}

TEST_F(MaskComboTest, ModeMaskComboChangesChannelsOnlyUnderTheThirdChoice)
{
    CModeMaskCombo combo(&m_owner);
    combo.Create(QRect(10, 10, 200, 24), &m_owner, 701);
    // Rows 0 to 2 are the choices, carrying 10, 20 and 30 as data; rows 3 to 6 are channels marked
    // as check items.
    const DWORD choiceData[3] = {10, 20, 30};
    for (int i = 0; i < 3; ++i)
        combo.SetItemData(combo.AddString(QStringLiteral("Mode %1").arg(i)), choiceData[i]);
    for (int c = 0; c < 4; ++c)
        combo.SetItemData(combo.AddString(QStringLiteral("CH%1").arg(c + 1)), CModeMaskCombo::kCheckItem);
    // Choice 0 with channel mask 0x3 checks channels 1 and 2 (rows 3 and 4) but leaves them
    // disabled, since only the third choice enables them.
    combo.SetChoice(0, 0x3);
    EXPECT_TRUE(combo.GetItemData(3) & CModeMaskCombo::kDisabled);
    EXPECT_TRUE(combo.GetItemData(3) & CModeMaskCombo::kChecked);
    combo.show();
    combo.showPopup();

    ClickListItem(combo, 5);  // channel 3 under choice 0: ignored
    EXPECT_EQ(combo.GetChannelMask(), 0x3u);
    ClickListItem(combo, 2);  // the third choice enables the channels
    EXPECT_FALSE(combo.GetItemData(5) & CModeMaskCombo::kDisabled);
    ClickListItem(combo, 5);
    // Channel 3 is row 5, bit 0x4, so 0x3 becomes 0x7.
    EXPECT_EQ(combo.GetChannelMask(), 0x7u);
    ClickListItem(combo, 1);  // back to a plain choice: channels disabled, checks kept
    EXPECT_TRUE(combo.GetItemData(5) & CModeMaskCombo::kDisabled);

    combo.hidePopup();
    ASSERT_TRUE(WaitUntil([&] { return !Commits().empty(); }));
    // The commit reports the data of the last chosen row (row 1, data 20) in wParam and the
    // channel mask in lParam.
    EXPECT_EQ(Commits().front().wParam, 20u);
    EXPECT_EQ(Commits().front().lParam, 0x7);
}

TEST_F(MaskComboTest, IconMaskComboKeepsToItsCapacity)
{
    QImage strip(16 * 4, 16, QImage::Format_RGB32);
    strip.fill(Qt::gray);
    CImageList icons;
    // A 64 by 16 strip cut into 16-pixel images.
    ASSERT_TRUE(icons.Create(strip, 16));
    CIconMaskCombo combo(&m_owner);
    combo.Create(QRect(10, 10, 200, 24), &m_owner, 702);
    combo.SetImageList(&icons);
    EXPECT_EQ(combo.GetCapacity(), 2);
    // AddItem returns 1 for each item accepted while under capacity and 0 for one past it, which
    // is not added.
    EXPECT_EQ(combo.AddItem(QStringLiteral("Audio"), 0), 1);
    EXPECT_EQ(combo.AddItem(QStringLiteral("Video"), 1), 1);
    EXPECT_EQ(combo.AddItem(QStringLiteral("Extra"), 1), 0);
    EXPECT_EQ(combo.count(), 2);
    combo.SetMask(0x1);
    combo.show();
    combo.showPopup();
    ClickListItem(combo, 1);
    combo.hidePopup();
    ASSERT_TRUE(WaitUntil([&] { return !Commits().empty(); }));
    // Mask 0x1 plus the clicked row 1 (bit 0x2) gives 0x3.
    EXPECT_EQ(Commits().front().wParam, 0x3u);
}

TEST_F(MaskComboTest, CheckComboTogglesOnItsBoxAndSelectsOnItsText)
{
    CCheckComboBox combo;
    combo.Create(QRect(10, 10, 200, 24), &m_owner, 703);
    for (const char* name : {"Sensor", "Motion", "Video Loss"})
        combo.addItem(QString::fromLatin1(name));
    combo.setCurrentIndex(0);
    combo.showPopup();
    ASSERT_TRUE(combo.IsListOpen());

    // Half the check box width keeps the click inside the box, which toggles the item instead of
    // only choosing it.
    ClickListItem(combo, 1, combo.CheckBoxWidth() / 2);
    EXPECT_EQ(combo.GetCheck(1), 1);
    EXPECT_TRUE(combo.IsListOpen()) << "a click on the box keeps the list open";
    EXPECT_EQ(combo.currentIndex(), 1) << "the toggled item is the current one";
    const UINT id = 703;
    // A toggle sends two commands to the owner: first the selection change, then one with
    // notification code 0.
    ASSERT_GE(m_owner.messages.size(), 2u);
    EXPECT_EQ(m_owner.messages[0].msg, WM_COMMAND);
    EXPECT_EQ(m_owner.messages[0].wParam, MAKELONG(id, CBN_SELCHANGE));
    EXPECT_EQ(m_owner.messages[1].wParam, MAKELONG(id, 0));

    m_owner.messages.clear();
    // Twenty pixels from the right edge is on the item's text, far from the box.
    ClickListItem(combo, 2, combo.width() - 20);
    EXPECT_EQ(combo.GetCheck(2), 0) << "a click on the text does not toggle";
    EXPECT_TRUE(WaitUntil([&] { return !combo.IsListOpen(); }));
    EXPECT_EQ(combo.currentIndex(), 2);
    ASSERT_EQ(m_owner.messages.size(), 1u);
    EXPECT_EQ(m_owner.messages[0].wParam, MAKELONG(id, CBN_SELCHANGE));

    // Space on the closed combo toggles the current item.
    m_owner.messages.clear();
    combo.setFocus();
    QTest::keyClick(&combo, Qt::Key_Space);
    EXPECT_EQ(combo.GetCheck(2), 1);
    EXPECT_FALSE(combo.IsListOpen());
    ASSERT_EQ(m_owner.messages.size(), 1u);
    EXPECT_EQ(m_owner.messages[0].wParam, MAKELONG(id, 0));
}

TEST_F(MaskComboTest, RangeEditFiltersTypingAndCommitsUnlessEscaped)
{
    CRangeEdit edit(&m_owner);
    edit.Create(QRect(10, 10, 120, 22), &m_owner, 704);
    // SetRange(16, 1) numbers 16 items from 1, so the whole mask has 16 bits set.
    edit.SetRange(16, 1);
    EXPECT_EQ(edit.GetFirst(), 1);
    EXPECT_EQ(edit.GetAllMask(), 0xFFFFu);
    // 0x2F has bits 0 to 3 and 5 set; numbered from 1 that reads 1-4,6.
    edit.SetMask(0x2F);
    EXPECT_EQ(edit.text(), QStringLiteral("1-4,6"));
    edit.show();
    edit.setFocus();
    ASSERT_TRUE(WaitUntil([&] { return edit.hasFocus(); }));

    edit.setText(QString());
    // Letters are dropped as typed, leaving only digits and the comma.
    QTest::keyClicks(&edit, QStringLiteral("2a,x5"));
    EXPECT_EQ(edit.text(), QStringLiteral("2,5"));
    QTest::keyClick(&edit, Qt::Key_Escape);
    EXPECT_FALSE(edit.isVisible());
    // Escape hides the box; the events are pumped for a while so that a commit posted late would
    // still be seen.
    PumpFor(10);
    EXPECT_TRUE(Commits().empty()) << "Escape commits nothing";

    edit.show();
    edit.setFocus();
    ASSERT_TRUE(WaitUntil([&] { return edit.hasFocus(); }));
    edit.setText(QString());
    // After a star no digit is taken.
    QTest::keyClicks(&edit, QStringLiteral("*3"));
    EXPECT_EQ(edit.text(), QStringLiteral("*"));
    edit.setText(QStringLiteral("2-3"));
    QTest::keyClick(&edit, Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return !Commits().empty(); }));
    // 2-3 numbered from 1 is bits 1 and 2, 0x6.
    EXPECT_EQ(Commits().front().wParam, 0x6u);
    EXPECT_EQ(edit.GetMask(), 0x6u);
}

}  // namespace
