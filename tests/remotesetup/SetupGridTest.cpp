// What every setup grid shares, shown on a small grid of two value columns
// (a quality choice copied by "ALL", a label that each row keeps): editing
// rights and rules, commits into the block, the "ALL" reset and copy, the
// colour roles and the label modes.
#include "remotesetup/CCellCheckButton.h"
#include "remotesetup/CCellCombo.h"
#include "remotesetup/CCellEdit.h"
#include "remotesetup/CSetupGrid.h"
#include "remotesetup/RemoteSetupMessages.h"
#include "remotesetup/SetupFormatters.h"
#include "remotesetup/UniformSettingsFlags.h"

#include "controls/ControlWindows.h"

#include "SetupGridTestSupport.h"

#include <QHeaderView>
#include <QLabel>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

// SetUp gives this dialog id to the page's "Quality :" label, and column 1 names it. The long
// header "Quality" that the label test expects is read from that page control.
constexpr UINT kQualityCaptionId = 4711;

// Three columns: the channel number, a quality combo whose value the ALL row copies to every
// camera, and a 16-byte label that each row keeps for itself. The data lives in the camera part of
// the block given through SetContext.
class TinyGrid : public CSetupGrid {
public:
    using CSetupGrid::CSetupGrid;
    // CreateEditors fills these pointers in and hands each editor to SetEditor. The tests then
    // drive them directly, for example through ChooseItem or the edit's text.
    CCellCombo* quality = nullptr;
    CCellEdit* label = nullptr;

protected:
    std::span<const SetupGridColumn> Columns() const override
    {
        // Each entry holds a page control id whose text gives the long header (0 for none), the
        // short header, then the widths for long and short labels. For example, column 1 is 50
        // pixels wide with short labels and 140 with long ones.
        static const SetupGridColumn columns[] = {
            {0, "CH", 30, 30}, {kQualityCaptionId, "Q", 140, 50}, {0, "Label", 120, 120}};
        return columns;
    }
    QString CellText(int row, int column) const override
    {
        const DvrCameraConfig& cam = *CameraPart();
        if (column == 1)
            return FormatQualityLevel(cam.record[row].quality, LongLabels());
        // A label is a fixed 16-byte field that may have no terminator, so strnlen caps the read
        // at 16 bytes. Row 1 holds "Gate" from SetUp.
        return QString::fromLatin1(cam.label[row], static_cast<int>(strnlen(cam.label[row], 16)));
    }
    // With ALL on, only the label column keeps showing each row's own value. The quality column
    // mirrors the ALL row's edit instead.
    bool ColumnShowsOwnRow(int column) const override { return column == 2; }
    // SetEditor ties each editor to the column it edits. A click in column 1 therefore opens the
    // combo, and a click in column 2 opens the line edit.
    void CreateEditors() override
    {
        quality = new CCellCombo;
        quality->Create(this, 5001);
        SetEditor(1, quality);
        label = new CCellEdit;
        label->Create(this, 5002);
        SetEditor(2, label);
    }
    void FillEditorChoices() override
    {
        // The combo is cleared first, so a refill after a label toggle replaces the nine texts
        // instead of adding to them. Each item's data is its level, 0 to 8, so index and stored
        // value agree.
        quality->ResetContent();
        for (int level = 0; level < 9; ++level)
            quality->AddString(FormatQualityLevel(level, LongLabels()), level);
    }
    // Quality arrives as the chosen item's data. The label is read from the edit's own text and
    // not from value.
    bool CommitCell(int row, int column, WPARAM value, LPARAM) override
    {
        DvrCameraConfig& cam = *CameraPart();
        if (column == 1) {
            cam.record[row].quality = static_cast<BYTE>(value);
            return true;
        }
        // The text is cut to 16 bytes and the field zeroed before the copy. A shorter new label
        // then leaves no tail of the old one, and a 16-byte label is stored without a terminator.
        const QByteArray text = label->text().toLatin1().left(16);
        std::memset(cam.label[row], 0, 16);
        std::memcpy(cam.label[row], text.constData(), text.size());
        return true;
    }
    void CopyCellToRow(int column, int from, int to) override
    {
        // Only quality is copied, which matches ColumnShowsOwnRow keeping column 2 per row.
        if (column == 1)
            CameraPart()->record[to].quality = CameraPart()->record[from].quality;
    }
    void WriteDefaults() override
    {
        // Defaults reach only the model's item rows. The ALL test sets camera 4 to 8 and expects
        // it unchanged, because model 7 has four cameras.
        for (int r = 0; r < ItemRows(); ++r)
            CameraPart()->record[r].quality = 4;
    }
    bool IsCellGreyed(int row, int column) const override
    {
        // A label cell greys when its row's quality is 8, the last level. The quality cell beside
        // it stays normal.
        return column == 2 && CameraPart()->record[row].quality == 8;
    }
    // This is the bit the grid sets in the shared uniform flags while ALL is checked.
    DWORD UniformBit() const override { return UniformSettingsFlags::kCameraGrid; }
    // The grid posts UM_SETTING_CHANGED to its page, and GridRecorder records it for the tests to
    // read back.
    bool SendsSettingChanged() const override { return true; }
};

class SetupGridTest : public ::testing::Test {
protected:
    // Model 7: four cameras.
    explicit SetupGridTest(bool setupRight = true) : m_dvr(7, false, setupRight) {}

    void SetUp() override
    {
        // The caption is placed below the grid's 200-pixel height so it never covers a cell.
        auto* caption = new QLabel(QStringLiteral("Quality :"), &m_page);
        SetDlgCtrlID(caption, kQualityCaptionId);
        caption->setGeometry(0, 300, 100, 20);
        for (int n = 0; n < DvrCameraConfig::kCameras; ++n)
            m_dvr.Camera().record[n].quality = static_cast<BYTE>(n % 9);
        std::memcpy(m_dvr.Camera().label[1], "Gate", 4);
        m_grid = new TinyGrid(&m_page);
        // The grid reads and writes through these three pointers, so the tests see its effects
        // directly in m_dvr.
        m_grid->SetContext({m_dvr.block.get(), &m_dvr.uniformFlags, &m_dvr.info});
        m_grid->setGeometry(0, 0, 400, 200);
        m_grid->Init();
        m_grid->Retranslate();
        m_page.show();
        m_page.activateWindow();
        // Waiting for activation lets clicks and keys land. Clearing the messages afterwards drops
        // what Init and show posted, so each test sees only its own messages.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_page));
        m_page.messages.clear();
    }

    std::vector<GridMessage> SettingChanges() const { return m_page.Of(UM_SETTING_CHANGED); }
    QString Text(int row, int column) const { return m_grid->CellDisplayText(row, column); }

    GridDvr m_dvr;
    GridRecorder m_page;
    TinyGrid* m_grid = nullptr;
};

// Model 7 gives four item rows plus the ALL row at index 4. The ALL button sits exactly over that
// row's first cell.
TEST_F(SetupGridTest, RowsAreTheModelsCamerasAndTheAllRow)
{
    EXPECT_EQ(m_grid->Model(), 7);
    ASSERT_EQ(m_grid->ItemRows(), 4);
    ASSERT_EQ(m_grid->rowCount(), 5);
    EXPECT_EQ(m_grid->AllRow(), 4);
    EXPECT_EQ(Text(0, 0), QStringLiteral(" 1"));
    EXPECT_EQ(Text(3, 0), QStringLiteral(" 4"));
    EXPECT_EQ(Text(2, 1), QStringLiteral("3"));
    EXPECT_EQ(Text(1, 2), QStringLiteral("Gate"));
    EXPECT_EQ(m_grid->horizontalHeaderItem(1)->text(), QStringLiteral("Q"));
    ASSERT_NE(m_grid->AllButton(), nullptr);
    EXPECT_EQ(m_grid->AllButton()->text(), QStringLiteral("ALL"));
    EXPECT_FALSE(m_grid->AllButton()->isChecked());
    EXPECT_TRUE(WaitUntil([&] { return m_grid->AllButton()->isVisible(); }));
    EXPECT_EQ(m_grid->AllButton()->geometry(), m_grid->CellRect(4, 0));
}

TEST_F(SetupGridTest, AChosenValueReachesTheBlockAndThePage)
{
    QWidget* editor = m_grid->ClickCell(1, 1);
    ASSERT_EQ(editor, m_grid->quality);
    EXPECT_EQ(m_grid->SelectedRow(), 1);
    // The click alone posts row 1 with lParam -1. The commit further down posts row 1 with lParam
    // 1.
    EXPECT_EQ(SettingChanges(), (std::vector<GridMessage>{{UM_SETTING_CHANGED, 1, -1}}));
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(m_grid->quality->currentIndex(), 1) << "the cell's text is the editor's selection";
    EXPECT_TRUE(m_grid->IsEditing());

    // Level 7 reads "8" because levels show one-based. After the commit the editor hides.
    m_grid->quality->ChooseItem(7);
    EXPECT_EQ(m_dvr.Camera().record[1].quality, 7);
    EXPECT_EQ(Text(1, 1), QStringLiteral("8"));
    EXPECT_EQ(SettingChanges().back(), (GridMessage{UM_SETTING_CHANGED, 1, 1}));
    EXPECT_EQ(m_dvr.Camera().record[2].quality, 2) << "other rows keep theirs";
    EXPECT_TRUE(WaitUntil([&] { return !editor->isVisible(); }));
}

TEST_F(SetupGridTest, TextCellsCommitOnEnterAndNotOnEscape)
{
    QWidget* editor = m_grid->ClickCell(1, 2);
    ASSERT_EQ(editor, m_grid->label);
    EXPECT_EQ(m_grid->label->text(), QStringLiteral("Gate"));
    QTest::keyClicks(editor, QStringLiteral("Back door"));
    QTest::keyClick(editor, Qt::Key_Escape);
    // PumpFor lets queued editor events run before the block is checked. Escape left "Gate" in
    // place despite the typing.
    PumpFor(5);
    EXPECT_STREQ(m_dvr.Camera().label[1], "Gate");

    editor = m_grid->ClickCell(1, 2);
    ASSERT_NE(editor, nullptr);
    // Selecting all makes the typed text replace "Gate" instead of being inserted into it.
    m_grid->label->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Back door"));
    QTest::keyClick(editor, Qt::Key_Return);
    PumpFor(5);
    EXPECT_STREQ(m_dvr.Camera().label[1], "Back door");
    EXPECT_EQ(Text(1, 2), QStringLiteral("Back door"));
}

TEST_F(SetupGridTest, TheFirstColumnAndTheAllRowDoNotEditWhileNotUniform)
{
    // While ALL is off, column 0 and the ALL row open no editor.
    EXPECT_EQ(m_grid->ClickCell(2, 0), nullptr);
    EXPECT_EQ(m_grid->SelectedRow(), 2) << "the click still selects the row";
    EXPECT_EQ(m_grid->ClickCell(4, 1), nullptr);
    EXPECT_EQ(m_grid->SelectedRow(), 2) << "the ALL row never becomes the selected row";
}

TEST_F(SetupGridTest, AllResetsToDefaultsAndCopiesEveryEditToAllRows)
{
    // Camera 4 lies beyond model 7's four cameras, so its value shows whether the reset reaches
    // cameras the model lacks.
    m_dvr.Camera().record[4].quality = 8;
    m_grid->ClickCell(2, 0);
    m_page.messages.clear();

    // Checking ALL sets the grid's bit, resets rows 0 to 3 to WriteDefaults' 4, and posts (2, 0)
    // with row 2 still selected.
    QTest::mouseClick(m_grid->AllButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return m_dvr.uniformFlags == UniformSettingsFlags::kCameraGrid; }));
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(m_dvr.Camera().record[n].quality, 4) << n;
    EXPECT_EQ(m_dvr.Camera().record[4].quality, 8) << "cameras the model lacks are kept";
    EXPECT_EQ(SettingChanges(), (std::vector<GridMessage>{{UM_SETTING_CHANGED, 2, 0}}));

    // Only the ALL row edits now, and its edit goes to every camera.
    EXPECT_EQ(m_grid->ClickCell(1, 1), nullptr);
    EXPECT_EQ(m_grid->SelectedRow(), 1) << "the click still selects the row";
    // With ALL on, the combo opens only on row 4. Its choice goes through CopyCellToRow to rows 0
    // to 3, and level 1 reads "2" in each.
    ASSERT_EQ(m_grid->ClickCell(4, 1), m_grid->quality);
    m_grid->quality->ChooseItem(1);
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(m_dvr.Camera().record[n].quality, 1) << n;
        EXPECT_EQ(Text(n, 1), QStringLiteral("2")) << n;
    }
    EXPECT_EQ(Text(4, 1), QStringLiteral("2"));
    EXPECT_EQ(Text(1, 2), QStringLiteral("Gate")) << "a column of its own rows shows each row";
    EXPECT_EQ(SettingChanges().back(), (GridMessage{UM_SETTING_CHANGED, 1, 1}));

    // The roles swap: item rows greyed, the ALL row normal.
    EXPECT_EQ(m_grid->CellInkOf(0, 1).back, GreyedCellInk().back);
    EXPECT_EQ(m_grid->CellInkOf(4, 1).back, NormalCellInk().back);
    EXPECT_EQ(m_grid->CellInkOf(1, 1).back, SelectedCellInk().back);
    // The selected row keeps the selection background, but its text takes the greyed ink because
    // item rows no longer edit.
    EXPECT_EQ(m_grid->CellInkOf(1, 1).text, GreyedCellInk().text);

    // Unchecking keeps the values; checking again resets them.
    QTest::mouseClick(m_grid->AllButton(), Qt::LeftButton);
    // Unchecking clears the flag but keeps the copied values. SetUniform(true) runs WriteDefaults
    // again, so row 3 goes from 1 back to 4.
    ASSERT_TRUE(WaitUntil([&] { return m_dvr.uniformFlags == 0; }));
    EXPECT_EQ(m_dvr.Camera().record[3].quality, 1);
    EXPECT_EQ(m_grid->CellInkOf(0, 1).back, NormalCellInk().back);
    EXPECT_EQ(m_grid->CellInkOf(4, 1).back, GreyedCellInk().back);
    m_grid->SetUniform(true);
    EXPECT_EQ(m_dvr.Camera().record[3].quality, 4);
}

TEST_F(SetupGridTest, LongLabelsComeFromThePageAndRefillTheChoices)
{
    // Short labels come first: the column is 50 pixels wide and its header is "Q".
    EXPECT_EQ(m_grid->columnWidth(1), 50);
    m_dvr.Camera().record[0].quality = 0;
    // ToggleLabels(1) turns long labels on and ToggleLabels(2) turns them off. The switch also
    // refills the combo, so item 8 takes its long text.
    m_grid->ToggleLabels(1);
    EXPECT_TRUE(m_grid->LongLabels());
    EXPECT_EQ(m_grid->horizontalHeaderItem(1)->text(), QStringLiteral("Quality"));
    EXPECT_EQ(m_grid->columnWidth(1), 140);
    EXPECT_EQ(Text(0, 1), QStringLiteral("1(High Quality)"));
    EXPECT_EQ(m_grid->quality->itemText(8), QStringLiteral("9(Low Quality)"));
    m_grid->ToggleLabels(2);
    EXPECT_EQ(m_grid->horizontalHeaderItem(1)->text(), QStringLiteral("Q"));
    EXPECT_EQ(Text(0, 1), QStringLiteral("1"));
}

TEST_F(SetupGridTest, GreyedCellsAndSwallowedInput)
{
    // Quality 8 on row 3 greys only that row's label cell, through IsCellGreyed.
    m_dvr.Camera().record[3].quality = 8;
    EXPECT_EQ(m_grid->CellInkOf(3, 2).back, GreyedCellInk().back);
    EXPECT_EQ(m_grid->CellInkOf(3, 1).back, NormalCellInk().back);

    // A right click neither selects nor edits.
    QTest::mouseClick(m_grid->viewport(), Qt::RightButton, {}, m_grid->visualRect(m_grid->model()->index(3, 1)).center());
    // A right click leaves the selection at -1, meaning no row.
    EXPECT_EQ(m_grid->SelectedRow(), -1);
    // A left click on a value cell opens its editor.
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, m_grid->visualRect(m_grid->model()->index(3, 1)).center());
    EXPECT_EQ(m_grid->SelectedRow(), 3);
    EXPECT_TRUE(m_grid->quality->isVisible());
}

// This is the same grid, but the information record lacks DVR_RIGHT_CONFIG_WRITE.
class SetupGridWithoutRightTest : public SetupGridTest {
protected:
    SetupGridWithoutRightTest() : SetupGridTest(false) {}
};

TEST_F(SetupGridWithoutRightTest, NoEditorWithoutTheSetupRight)
{
    EXPECT_EQ(m_grid->ClickCell(1, 1), nullptr);
    EXPECT_EQ(m_grid->SelectedRow(), 1) << "rows are still selected";
    EXPECT_FALSE(m_grid->quality->isVisible());
}

}  // namespace
