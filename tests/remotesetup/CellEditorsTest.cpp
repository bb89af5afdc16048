// The in-place cell editors: when they commit and with what, and when they
// keep quiet.
#include "remotesetup/CCellCheckButton.h"
#include "remotesetup/CCellCombo.h"
#include "remotesetup/CCellEdit.h"
#include "remotesetup/CCellIpEditor.h"
#include "remotesetup/CCellOwnerDrawCombo.h"
#include "remotesetup/RemoteSetupMessages.h"
#include "remotesetup/SetupGridColors.h"

#include "controls/CellEditorMessages.h"

#include "SetupGridTestSupport.h"

#include <QAbstractItemView>
#include <QImage>
#include <QPainter>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

// Fixture with a recorder window that takes the editors' messages, and a small focusable widget to
// move focus onto so that leaving a cell can be tested.
class CellEditorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Parented to m_owner, so it is deleted with the owner.
        m_focusSink = new QWidget(&m_owner);
        m_focusSink->setFocusPolicy(Qt::StrongFocus);
        m_focusSink->setGeometry(300, 300, 20, 20);
        m_owner.show();
        m_owner.activateWindow();
        // Focus moves only inside an active window, and Open checks hasFocus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_owner));
    }

    std::vector<GridMessage> Commits() const { return m_owner.Of(UM_CELL_COMMIT); }

    // Shows the editor and gives it the focus, as a grid does.
    void Open(QWidget* editor)
    {
        editor->setGeometry(10, 10, 120, 22);
        editor->show();
        editor->setFocus(Qt::MouseFocusReason);
        // Lets the show and focus events run before hasFocus is checked.
        PumpFor(5);
        ASSERT_TRUE(editor->hasFocus());
    }

    GridRecorder m_owner;
    QWidget* m_focusSink = nullptr;
};

TEST_F(CellEditorsTest, TextEditCommitsOnEnterOrLeavingButNotOnEscape)
{
    auto* edit = new CCellEdit;
    // After Create the editor stays hidden until it is opened.
    edit->Create(&m_owner, 5001);
    EXPECT_FALSE(edit->isVisible());

    Open(edit);
    QTest::keyClicks(edit, QStringLiteral("Gate"));
    // Escape hides the editor and sends nothing, even with text typed.
    QTest::keyClick(edit, Qt::Key_Escape);
    PumpFor(5);
    EXPECT_FALSE(edit->isVisible());
    EXPECT_TRUE(Commits().empty()) << "Escape ends the edit without a value";

    // The next edit starts as if Enter were its last key.
    Open(edit);
    // Return with nothing typed still commits; the message carries 0 in both parameters.
    QTest::keyClick(edit, Qt::Key_Return);
    PumpFor(5);
    EXPECT_FALSE(edit->isVisible());
    EXPECT_EQ(Commits(), (std::vector<GridMessage>{{UM_CELL_COMMIT, 0, 0}}));

    Open(edit);
    // Moving the focus to the sink commits too, for two commits in all.
    m_focusSink->setFocus(Qt::MouseFocusReason);
    PumpFor(5);
    EXPECT_FALSE(edit->isVisible());
    EXPECT_EQ(Commits().size(), 2u) << "leaving the cell stores its text";
}

TEST_F(CellEditorsTest, DigitsOnlyEditKeepsDigitsAndCommas)
{
    auto* edit = new CCellEdit;
    edit->Create(&m_owner, 5001);
    // With the flag, both typed keys and setText are filtered to digits and commas: "12a3," keeps
    // "123," and "0x9;8" keeps "098".
    edit->SetDigitsOnly(true);
    Open(edit);
    QTest::keyClicks(edit, QStringLiteral("12a3,"));
    EXPECT_EQ(edit->text(), QStringLiteral("123,"));
    edit->setText(QStringLiteral("0x9;8"));
    EXPECT_EQ(edit->text(), QStringLiteral("098"));

    auto* free = new CCellEdit;
    free->Create(&m_owner, 5002);
    free->setText(QStringLiteral("12a3,"));
    EXPECT_EQ(free->text(), QStringLiteral("12a3,")) << "without the flag any text stays";
}

TEST_F(CellEditorsTest, ComboCommitsTheDataOfANewChoiceOnly)
{
    auto* combo = new CCellCombo;
    combo->Create(&m_owner, 5003);
    for (int i = 0; i < 3; ++i)
        combo->AddString(QStringLiteral("Item %1").arg(i), 40 + i);

    // Matches the item text regardless of case and returns its index, here 1.
    EXPECT_EQ(combo->SelectString(QStringLiteral("item 1")), 1) << "select-string ignores case";
    // Item 1 is already current after SelectString, so choosing it sends nothing.
    combo->ChooseItem(1);
    EXPECT_TRUE(Commits().empty()) << "the current item again changes nothing";
    combo->ChooseItem(2);
    EXPECT_EQ(Commits(), (std::vector<GridMessage>{{UM_CELL_COMMIT, 42, 0}}));

    // A cell text that no item begins with leaves no selection; the first
    // item clicked is still committed.
    EXPECT_EQ(combo->SelectString(QStringLiteral("Something longer")), -1);
    EXPECT_EQ(combo->currentIndex(), -1);
    combo->ChooseItem(0);
    EXPECT_EQ(Commits().back(), (GridMessage{UM_CELL_COMMIT, 40, 0}));
}

TEST_F(CellEditorsTest, ComboHidesWhenItsListCloses)
{
    auto* combo = new CCellCombo;
    combo->Create(&m_owner, 5003);
    combo->AddString(QStringLiteral("On"), 1);
    combo->AddString(QStringLiteral("Off"), 0);
    Open(combo);
    combo->showPopup();
    // WaitUntil pumps events until the list is showing, so the close below acts on an open list.
    ASSERT_TRUE(WaitUntil([&] { return combo->view()->isVisible(); }));
    combo->hidePopup();
    // Closing the list hides the combo itself, with no commit since nothing was chosen.
    EXPECT_TRUE(WaitUntil([&] { return !combo->isVisible(); }));
    EXPECT_TRUE(Commits().empty());
}

TEST_F(CellEditorsTest, OwnerDrawnComboClampsToItsLimitAndGreysItemsAboveIt)
{
    auto* combo = new CCellOwnerDrawCombo;
    combo->Create(&m_owner, 5004);
    // A new combo's limit is 100.
    EXPECT_EQ(combo->GetLimit(), 100);
    for (int i = 0; i < 10; ++i)
        combo->AddString(QString::number(i), 100 + i);
    // With limit 5 and data 100+i, item 9 lies above the limit, so the choice falls back to item 5
    // and commits 105. Item 3 lies within it and commits 103.
    combo->SetLimit(5);
    combo->ChooseItem(9);
    EXPECT_EQ(Commits(), (std::vector<GridMessage>{{UM_CELL_COMMIT, 105, 0}}));
    EXPECT_EQ(combo->currentIndex(), 5);
    combo->ChooseItem(3);
    EXPECT_EQ(Commits().back(), (GridMessage{UM_CELL_COMMIT, 103, 0}));

    // Items are painted into an image, and the pixel at (0,8), on the left edge halfway down,
    // gives the background drawn.
    QImage image(40, 16, QImage::Format_RGB32);
    QPainter painter(&image);
    const auto backOf = [&](int item, bool selected) {
        combo->DrawItem(painter, image.rect(), item, selected);
        return QColor(image.pixel(0, 8));
    };
    // Item 7 is above the limit of 5, so it is greyed whether selected or not. Item 2 is within it
    // and takes the normal or the selected background.
    EXPECT_EQ(backOf(7, false), GreyedCellInk().back);
    EXPECT_EQ(backOf(7, true), GreyedCellInk().back) << "a disabled item never looks selected";
    EXPECT_EQ(backOf(2, false), NormalCellInk().back);
    EXPECT_EQ(backOf(2, true), SelectedCellInk().back);
}

TEST_F(CellEditorsTest, AddressEditorCommitsTheTypedAddress)
{
    auto* ip = new CCellIpEditor;
    ip->Create(&m_owner, 5005);
    // The high byte comes first: 0xC0A80001 gives 192, 168, 0, 1.
    ip->SetAddress(0xC0A80001);
    EXPECT_EQ(ip->text(), QStringLiteral("192.168.0.1"));

    Open(ip);
    // Escape drops text set while editing and sends no commit.
    ip->setText(QStringLiteral("10.0.1.7"));
    QTest::keyClick(ip, Qt::Key_Escape);
    PumpFor(5);
    EXPECT_FALSE(ip->isVisible());
    EXPECT_TRUE(Commits().empty());

    Open(ip);
    ip->selectAll();
    // The letter is refused as it is typed, but 300 is kept and only clamped when Return commits:
    // 0x0A00FF07 is 10, 0, 255, 7.
    QTest::keyClicks(ip, QStringLiteral("10.0.300.7x"));
    EXPECT_EQ(ip->text(), QStringLiteral("10.0.300.7")) << "only digits and dots are typed";
    QTest::keyClick(ip, Qt::Key_Return);
    PumpFor(5);
    EXPECT_FALSE(ip->isVisible());
    EXPECT_EQ(Commits(), (std::vector<GridMessage>{{UM_CELL_COMMIT, 0x0A00FF07, 0}})) << "a field above 255 counts 255";
}

TEST_F(CellEditorsTest, AllButtonPostsItsStateWithItsOwnMessage)
{
    // The button's message must be nonzero and differ from the cell commit, so that the owner can
    // tell the two apart.
    EXPECT_NE(UM_GRID_ALL_CHECK, 0u);
    EXPECT_NE(UM_GRID_ALL_CHECK, UM_CELL_COMMIT);
    auto* button = new CCellCheckButton;
    button->Create(QStringLiteral("ALL"), &m_owner, 1000);
    button->setGeometry(0, 0, 40, 16);
    button->show();
    QTest::mouseClick(button, Qt::LeftButton);
    // The click posts its message, so nothing is recorded until events are pumped.
    EXPECT_TRUE(m_owner.messages.empty()) << "posted, not sent";
    ASSERT_TRUE(WaitUntil([&] { return !m_owner.Of(UM_GRID_ALL_CHECK).empty(); }));
    // wParam carries the button's checked state: 1 after the first click, 0 after the second.
    EXPECT_EQ(m_owner.Of(UM_GRID_ALL_CHECK)[0], (GridMessage{UM_GRID_ALL_CHECK, 1, 0}));
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return m_owner.Of(UM_GRID_ALL_CHECK).size() == 2; }));
    EXPECT_EQ(m_owner.Of(UM_GRID_ALL_CHECK)[1].wParam, 0u);
}

}  // namespace
