// The Camera Setup grid on a block of its own: the texts of every column in
// both label modes, what each editor writes, the cells that cannot be edited
// or are greyed, the "ALL" reset and copy, and camera labels limited in
// code-page bytes.
#include "remotesetup/CCameraSettingsGrid.h"
#include "remotesetup/CCellCombo.h"
#include "remotesetup/CCellEdit.h"
#include "remotesetup/RemoteSetupMessages.h"
#include "remotesetup/UniformSettingsFlags.h"

#include "platform/CodePage.h"

#include "SetupGridTestSupport.h"

#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

using Grid = CCameraSettingsGrid;

// Fixture holding a recorder page, a simulated DVR and the camera grid built on them. Open must
// run first in every test, since Cam, Text, Choose and Type all use m_dvr and m_grid.
class CameraSettingsGridTest : public ::testing::Test {
protected:
    // Gives camera n agc n&1, brightness n*16, contrast and saturation n*8, controller n, ID n+1,
    // port 1 and label "CAM n+1". Camera 4, for example, starts with brightness 64 and ID 5, and
    // later checks rely on these values.
    void Open(int model, int variant = 0)
    {
        m_dvr = std::make_unique<GridDvr>(model, false, true, variant);
        DvrCameraConfig& cam = m_dvr->Camera();
        for (int n = 0; n < DvrCameraConfig::kCameras; ++n) {
            cam.image[n] = CameraImageSettings{BYTE(n & 1), BYTE(n * 16), BYTE(n * 8), BYTE(n * 8)};
            cam.ptzController[n] = BYTE(n);
            cam.ptzId[n] = BYTE(n + 1);
            cam.ptzPort[n] = 1;
            // snprintf with size 16 always leaves a terminator inside the 16-byte label, unlike
            // the full label one test writes by hand.
            std::snprintf(cam.label[n], 16, "CAM %d", n + 1);
        }
        // A second Open in the same test replaces the grid made by the first.
        delete m_grid;
        m_grid = new Grid(&m_page);
        m_grid->SetContext({m_dvr->block.get(), &m_dvr->uniformFlags, &m_dvr->info});
        m_grid->setGeometry(0, 0, 640, 300);
        m_grid->Init();
        m_grid->Retranslate();
        m_page.show();
        m_page.activateWindow();
        // Type checks that the clicked editor has keyboard focus, which needs an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_page));
        // Drops what setup sent, so tests see only the messages from their own clicks and edits.
        m_page.messages.clear();
    }
    // Resets the code page so one set by a test does not carry into the next.
    void TearDown() override { SetCodePage(QByteArray()); }
    DvrCameraConfig& Cam() { return m_dvr->Camera(); }
    QString Text(int row, int column) const { return m_grid->CellDisplayText(row, column); }
    // A choice made in the column's editor of that row.
    void Choose(int row, int column, const QString& item)
    {
        // ClickCell returns the editor it opened, or null when the cell does not edit. The cast
        // also fails if the column opened some other kind of editor.
        auto* combo = dynamic_cast<CCellCombo*>(m_grid->ClickCell(row, column));
        ASSERT_NE(combo, nullptr) << row << " " << column;
        // findText matches the whole item text, so the string must be exactly as the list shows
        // it.
        const int index = combo->findText(item);
        ASSERT_GE(index, 0) << item.toStdString();
        // ChooseItem is what writes the choice; hidePopup only closes the list afterwards.
        combo->ChooseItem(index);
        combo->hidePopup();
    }
    // Text typed into the column's edit of that row, ended with Enter.
    void Type(int row, int column, const QString& text)
    {
        // (A closed drop-down list may leave the page inactive here.)
        m_page.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_page));
        auto* edit = dynamic_cast<CCellEdit*>(m_grid->ClickCell(row, column));
        ASSERT_NE(edit, nullptr) << row << " " << column;
        ASSERT_TRUE(edit->hasFocus());
        // Selecting all first makes the typed text replace the cell's current value instead of
        // adding to it.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        // Lets the events queued by the commit run before the caller reads the block.
        PumpFor(5);
    }

    // Declared before m_page, so it is destroyed after it, because members go in reverse order:
    // the page is gone before the block its grid was given.
    std::unique_ptr<GridDvr> m_dvr;
    GridRecorder m_page;
    Grid* m_grid = nullptr;
};

TEST_F(CameraSettingsGridTest, CellTextsInBothLabelModes)
{
    Open(3);
    // Brightness 77 and contrast 43 both show the 30% step, while saturation 64 shows 50%. The
    // editor test writes 77 for 30% brightness and 71 for 50% contrast, so each column has its own
    // scale.
    Cam().image[2] = CameraImageSettings{0, 77, 43, 64};
    Cam().image[3] = CameraImageSettings{1, 255, 127, 127};
    // Controller 33 is in the list; 40 is not and shows "?" or "Unknown".
    Cam().ptzController[4] = 33;
    Cam().ptzController[5] = 40;
    // On model 3, port 2 reads Internal, 1 External and 0 unknown.
    Cam().ptzPort[6] = 2;
    Cam().ptzPort[7] = 0;
    Cam().ptzId[8] = 42;
    // With all 16 bytes used, the cell still shows exactly 16 characters, so the grid reads no
    // further than the label's size.
    std::memcpy(Cam().label[9], "ABCDEFGHIJKLMNOP", 16);  // no terminator
    // The expected text is the UTF-8 form of this one byte, so with no code page set by the test a
    // byte above 127 is read as one character and not as UTF-8.
    Cam().label[10][0] = char(0xE9);                        // CP1252 e acute
    Cam().label[10][1] = 0;
    // The fields were changed after Open, so the rows must be refreshed to show them.
    m_grid->RefreshRows();
    struct Row {
        int row, column;
        const char* shortText;
        const char* longText;
    } const rows[] = {
        {2, Grid::kBrightnessColumn, "30%", "30%"},
        {2, Grid::kContrastColumn, "30%", "30%"},
        {2, Grid::kSaturationColumn, "50%", "50%"},
        {3, Grid::kBrightnessColumn, "100%", "100%"},
        {3, Grid::kContrastColumn, "100%", "100%"},
        {2, Grid::kAgcColumn, "Off", "Off"},
        {3, Grid::kAgcColumn, "On", "On"},
        {0, Grid::kControllerColumn, "N/A", "None"},
        {1, Grid::kControllerColumn, "PELCO D-Type Control", "PELCO D-Type Control"},
        {4, Grid::kControllerColumn, "LG Multix", "LG Multix"},
        {5, Grid::kControllerColumn, "?", "Unknown"},
        {1, Grid::kPortColumn, "Ext.", "External"},
        {6, Grid::kPortColumn, "Int.", "Internal"},
        {7, Grid::kPortColumn, "?", "Unknown"},
        {1, Grid::kIdColumn, " 2", " 2"},
        {8, Grid::kIdColumn, "42", "42"},
        {0, Grid::kLabelColumn, "CAM 1", "CAM 1"},
        {9, Grid::kLabelColumn, "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},
        {10, Grid::kLabelColumn, "\xC3\xA9", "\xC3\xA9"},
        {15, Grid::kNumberColumn, "16", "16"},
    };
    // The first pass also proves short labels are the default; ToggleLabels at the end switches
    // the mode for the second pass.
    for (bool longForm : {false, true}) {
        ASSERT_EQ(m_grid->LongLabels(), longForm);
        for (const Row& r : rows)
            EXPECT_EQ(Text(r.row, r.column), QString::fromUtf8(longForm ? r.longText : r.shortText)) << r.row << " " << r.column;
        m_grid->ToggleLabels(0);
    }
    // Row 15 shows number 16, and there is one row beyond the sixteen cameras.
    ASSERT_EQ(m_grid->rowCount(), 17);
    // Model 7 codes the port 0 External, 1 Internal.
    Open(7);
    // Camera 1 keeps port 1 from Open; setting it to 0 and refreshing only that row changes the
    // text.
    EXPECT_EQ(m_grid->rowCount(), 5);
    EXPECT_EQ(Text(1, Grid::kPortColumn), "Int.");
    Cam().ptzPort[1] = 0;
    m_grid->RefreshRow(1);
    EXPECT_EQ(Text(1, Grid::kPortColumn), "Ext.");
}

TEST_F(CameraSettingsGridTest, EachEditorWritesItsField)
{
    Open(3);
    Choose(1, Grid::kBrightnessColumn, "30%");
    EXPECT_EQ(Cam().image[1].brightness, 77);
    Choose(1, Grid::kContrastColumn, "50%");
    EXPECT_EQ(Cam().image[1].contrast, 71);
    Choose(1, Grid::kSaturationColumn, "100%");
    EXPECT_EQ(Cam().image[1].saturation, 127);
    Choose(2, Grid::kAgcColumn, "On");
    EXPECT_EQ(Cam().image[2].agc, 1);
    Choose(2, Grid::kControllerColumn, "SENSORMATIC SpeedDome");
    // Choosing a controller by its name writes its code, here 32.
    EXPECT_EQ(Cam().ptzController[2], 32);
    Choose(2, Grid::kPortColumn, "Int.");
    // "Int." writes 2 on model 3, the same code that displays as Internal.
    EXPECT_EQ(Cam().ptzPort[2], 2);
    // The letter is dropped as it is typed, leaving 7 and 5 for 75. With two digits the cell shows
    // "75" with no leading space, unlike " 2".
    Type(2, Grid::kIdColumn, "7a5");  // digits only, two at most
    EXPECT_EQ(Cam().ptzId[2], 75);
    EXPECT_EQ(Text(2, Grid::kIdColumn), "75");
    Type(3, Grid::kLabelColumn, "Back door");
    EXPECT_STREQ(Cam().label[3], "Back door");
    // The page hears of edits of the selected row.
    const auto changes = m_page.Of(UM_SETTING_CHANGED);
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back(), (GridMessage{UM_SETTING_CHANGED, 3, Grid::kLabelColumn}));
    // Camera 4 still has the 4*16 that Open gave it.
    EXPECT_EQ(Cam().image[4].brightness, 64) << "other cameras keep theirs";
}

TEST_F(CameraSettingsGridTest, LabelsAreLimitedInCodePageBytes)
{
    // Set before Open, so the grid already uses it when the labels are typed.
    SetCodePage("UTF-8");
    Open(3);
    // Row one is a two-byte character plus 15 single bytes, 17 in all, so the last character is
    // dropped. Row two's eight two-byte characters fill exactly 16 bytes with no terminator. Row
    // three, one byte plus eight pairs, would need 17; the eighth pair cannot be split, so seven
    // remain for 15 bytes.
    struct Row {
        const char* typed;  // UTF-8
        const char* stored;
    } const rows[] = {
        {"\xC3\x9C" "berwachungsraum", "\xC3\x9C" "berwachungsrau"},     // 16 characters, 17 bytes
        {"\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84", "\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84"},
        {"x\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84", "x\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84"},  // never half a character
        {"Gate", "Gate"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.stored);
        // The same camera is typed over each time, so each shorter label must also clear the bytes
        // left by the one before.
        Type(5, Grid::kLabelColumn, QString::fromUtf8(r.typed));
        const QByteArray stored(r.stored);
        // strnlen is bounded by 16 because a label that fills the field has no terminator.
        EXPECT_EQ(QByteArray(Cam().label[5], int(strnlen(Cam().label[5], 16))), stored);
        // Past the stored bytes the field must be zero to its end, for example bytes 4 to 15 after
        // "Gate".
        for (int i = int(stored.size()); i < 16; ++i)
            EXPECT_EQ(Cam().label[5][i], 0) << i;
        EXPECT_EQ(Text(5, Grid::kLabelColumn), QString::fromUtf8(r.stored));
    }
}

TEST_F(CameraSettingsGridTest, CellsThatCannotBeEditedOrAreGreyed)
{
    Open(3);
    Cam().ptzController[5] = 40;
    m_grid->RefreshRows();
    // No controller (camera 0): port and ID greyed and closed.
    EXPECT_EQ(m_grid->ClickCell(0, Grid::kPortColumn), nullptr);
    EXPECT_EQ(m_grid->ClickCell(0, Grid::kIdColumn), nullptr);
    // Camera 2 has controller 2, so its port and ID keep the normal background.
    EXPECT_EQ(m_grid->CellInkOf(2, Grid::kPortColumn).back, NormalCellInk().back);
    EXPECT_EQ(m_grid->CellInkOf(2, Grid::kIdColumn).back, NormalCellInk().back);
    // Moves the click to row 1 before the inks of row 0 are read.
    m_grid->ClickCell(1, 0);
    EXPECT_EQ(m_grid->CellInkOf(0, Grid::kPortColumn).back, GreyedCellInk().back);
    EXPECT_EQ(m_grid->CellInkOf(0, Grid::kIdColumn).back, GreyedCellInk().back);
    EXPECT_EQ(m_grid->CellInkOf(0, Grid::kLabelColumn).back, NormalCellInk().back);
    // A controller outside the list: its cell stays closed, port and ID open.
    EXPECT_EQ(m_grid->ClickCell(5, Grid::kControllerColumn), nullptr);
    EXPECT_NE(m_grid->ClickCell(5, Grid::kPortColumn), nullptr);
    // The port click opened the combo's list, which is closed before the next click.
    m_grid->Combo(Grid::kPortColumn)->hidePopup();
    EXPECT_NE(m_grid->ClickCell(5, Grid::kIdColumn), nullptr);
    // Taking the focus away ends the open ID edit before Open builds a new grid.
    m_grid->setFocus();
    PumpFor(5);
    // Model 7: the port never edits.
    Open(7);
    EXPECT_EQ(m_grid->ClickCell(1, Grid::kPortColumn), nullptr);
    EXPECT_NE(m_grid->ClickCell(1, Grid::kControllerColumn), nullptr);
}

TEST_F(CameraSettingsGridTest, AllResetsCopiesAndKeepsIdsAndLabels)
{
    // Variant 1 gives eight cameras, so only the first eight entries belong to the grid.
    Open(3, 1);  // eight cameras
    ASSERT_EQ(m_grid->ItemRows(), 8);
    Cam().image[9].brightness = 3;
    // Row 2 becomes the selected row, and that is the row the single change message names below.
    m_grid->ClickCell(2, 0);
    m_page.messages.clear();
    // Turning uniform on sets brightness 128, contrast 71, saturation 64, agc 0, controller 0 and
    // port 2 on each of the eight cameras, but keeps the IDs 1 to 8 from Open.
    m_grid->SetUniform(true);
    EXPECT_EQ(m_dvr->uniformFlags, UniformSettingsFlags::kCameraGrid);
    for (int n = 0; n < 8; ++n) {
        EXPECT_EQ(Cam().image[n].brightness, 128) << n;
        EXPECT_EQ(Cam().image[n].contrast, 71) << n;
        EXPECT_EQ(Cam().image[n].saturation, 64) << n;
        EXPECT_EQ(Cam().image[n].agc, 0) << n;
        EXPECT_EQ(Cam().ptzController[n], 0) << n;
        EXPECT_EQ(Cam().ptzPort[n], 2) << n;
        EXPECT_EQ(Cam().ptzId[n], n + 1) << n;
    }
    EXPECT_EQ(Cam().image[9].brightness, 3) << "cameras beyond the count are kept";
    // The whole reset sends one message, not one per camera.
    EXPECT_EQ(m_page.Of(UM_SETTING_CHANGED), (std::vector<GridMessage>{{UM_SETTING_CHANGED, 2, 0}}));

    // The 30% step on the "ALL" row: every camera 77; labels stay apart.
    const int all = m_grid->AllRow();
    Choose(all, Grid::kBrightnessColumn, "30%");
    Choose(all, Grid::kControllerColumn, "LG Multix");
    for (int n = 0; n < 8; ++n) {
        EXPECT_EQ(Cam().image[n].brightness, 77) << n;
        EXPECT_EQ(Cam().ptzController[n], 33) << n;
        EXPECT_EQ(Text(n, Grid::kBrightnessColumn), "30%") << n;
    }
    // Camera 3 keeps its own label and its padded ID " 4".
    EXPECT_EQ(Text(3, Grid::kLabelColumn), "CAM 4");
    EXPECT_EQ(Text(3, Grid::kIdColumn), " 4");
    // ID and label never edit while "ALL" is on, and are greyed.
    EXPECT_EQ(m_grid->ClickCell(all, Grid::kIdColumn), nullptr);
    EXPECT_EQ(m_grid->ClickCell(all, Grid::kLabelColumn), nullptr);
    // Turning uniform off brings back the normal ink on the label cells.
    m_grid->SetUniform(false);
    EXPECT_EQ(m_grid->CellInkOf(1, Grid::kLabelColumn).back, NormalCellInk().back);
    EXPECT_EQ(Cam().image[5].brightness, 77) << "unchecking keeps the values";
}

}  // namespace
