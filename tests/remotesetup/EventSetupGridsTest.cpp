// The lists of the Event Setup page on a DVR of model 7 (four cameras, four
// sensors, two alarm outputs): the texts of their cells, what each editor
// stores in the camera part, the "ALL" copies and defaults, and the e-mail
// and dial-up slots typed into.
#include "remotesetup/CCellCheckButton.h"
#include "remotesetup/CCellCombo.h"
#include "remotesetup/CCellEdit.h"
#include "remotesetup/CDialUpList.h"
#include "remotesetup/CEmailAddressList.h"
#include "remotesetup/CEtcEventList.h"
#include "remotesetup/CMotionEventGrid.h"
#include "remotesetup/CSensorGridList.h"
#include "remotesetup/CTreeCombo.h"
#include "remotesetup/RemoteSetupMessages.h"
#include "remotesetup/UniformSettingsFlags.h"

#include "controls/CBitMaskCombo.h"
#include "controls/ControlWindows.h"
#include "dvrlib/DvrSystemConfig.h"

#include "SetupGridTestSupport.h"

#include <QLabel>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

constexpr int kModel = 7;

class EventSetupGridsTest : public ::testing::Test {
protected:
    EventSetupGridsTest() : m_dvr(kModel) {}

    void SetUp() override
    {
        // The page's row names of the ETC list in long mode.
        const std::pair<UINT, const char*> statics[] = {{4030, "Disk Full"}, {4031, "No Video"}, {4032, "Wrong Password"}};
        for (const auto& [id, text] : statics) {
            auto* label = new QLabel(QString::fromLatin1(text), &m_page);
            label->hide();
            SetDlgCtrlID(label, id);
        }
        m_page.show();
    }

    template <typename Grid>
    Grid* Make(const QRect& rect = QRect(0, 0, 640, 300))
    {
        auto* grid = new Grid(&m_page);
        grid->SetContext({m_dvr.block.get(), &m_dvr.uniformFlags, &m_dvr.info});
        grid->setGeometry(rect);
        grid->Init();
        grid->Retranslate();
        grid->show();
        return grid;
    }

    // Opens the cell's editor and chooses the item whose value is data.
    static void Choose(CSetupGrid* grid, int row, int column, DWORD data)
    {
        auto* combo = dynamic_cast<CCellCombo*>(grid->ClickCell(row, column));
        ASSERT_NE(combo, nullptr) << row << "," << column;
        for (int i = 0; i < combo->count(); ++i) {
            if (combo->GetItemData(i) == data) {
                combo->ChooseItem(i);
                combo->hidePopup();
                return;
            }
        }
        FAIL() << "no choice " << data << " in column " << column;
    }

    // Opens a mask cell, toggles the items and closes the list (its commit).
    static void ToggleMask(CSetupGrid* grid, int row, int column, std::initializer_list<int> items)
    {
        auto* combo = dynamic_cast<CBitMaskCombo*>(grid->ClickCell(row, column));
        ASSERT_NE(combo, nullptr);
        for (int item : items)
            combo->SetCheck(item, !combo->GetCheck(item));
        combo->hidePopup();
        PumpFor(5);
    }

    static QStringList Choices(QComboBox* combo)
    {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    }

    DvrCameraConfig& Cam() { return m_dvr.Camera(); }

    GridDvr m_dvr;
    GridRecorder m_page;
};

TEST_F(EventSetupGridsTest, SensorCellTexts)
{
    DvrCameraConfig& cam = Cam();
    cam.sensorContactType = 0x1;
    cam.sensorRecordCameras[0] = 0x1;
    cam.sensorDuration[0] = 2;
    cam.sensorDisplayCamera[0] = 255;
    cam.sensorSpotCamera[0] = 1;
    cam.sensorPresetCamera[0] = -1;
    cam.sensorBeep = 0x1;
    cam.sensorDuration[1] = 255;
    cam.sensorPresetCamera[1] = 1;
    cam.sensorPresetA[1] = 2;
    cam.sensorPresetB[1] = 4;
    cam.sensorAlarmOutputs[1] = 0x2;
    cam.sensorEmail = 0x2;
    cam.sensorDuration[2] = 0;
    cam.sensorDialUp = 0x4;
    cam.sensorDuration[3] = 120;
    auto* grid = Make<CSensorGridList>();
    ASSERT_EQ(grid->ItemRows(), 4);
    ASSERT_EQ(grid->rowCount(), 5);
    using G = CSensorGridList;
    struct Case {
        int row, column;
        const char* shortText;
        const char* longText;
    } cases[] = {
        {0, G::kType, "N.C.", "Normal Close"}, {1, G::kType, "N.O.", "Normal Open"},
        {0, G::kRecord, "On", "On"},           {1, G::kRecord, "Off", "Off"},
        {0, G::kDuration, "10s", "10 Sec"},    {1, G::kDuration, "INF", "INF"},
        {2, G::kDuration, "1s", "1 Sec"},      {3, G::kDuration, "10m", "10 Min"},
        {0, G::kDisplay, "Off", "Off"},        {1, G::kDisplay, "1", "CAM-01"},
        {0, G::kSpot, "2", "CAM-02"},          {0, G::kPreset, "Off", "Off"},
        {1, G::kPreset, "2 : 3 / 5", "CAM-02 : 3 / 5"},
        {0, G::kAlarm, "Off", "Off"},          {1, G::kAlarm, "On", "On"},
        {0, G::kBeep, "On", "On"},             {1, G::kBeep, "Off", "Off"},
        {1, G::kEmail, "On", "On"},            {2, G::kDialUp, "On", "On"},
        {4, G::kType, "", ""},  // the "ALL" row shows nothing while not uniform
    };
    for (const Case& c : cases)
        EXPECT_EQ(grid->CellDisplayText(c.row, c.column), c.shortText) << c.row << "," << c.column;
    grid->ToggleLabels(1);
    for (const Case& c : cases)
        EXPECT_EQ(grid->CellDisplayText(c.row, c.column), c.longText) << c.row << "," << c.column;
}

TEST_F(EventSetupGridsTest, SensorPortGivesSixteenSensorsAndEightOutputs)
{
    auto* small = Make<CSensorGridList>();
    EXPECT_EQ(small->ItemRows(), 4);
    auto* alarm = dynamic_cast<CBitMaskCombo*>(small->ClickCell(0, CSensorGridList::kAlarm));
    ASSERT_NE(alarm, nullptr);
    EXPECT_EQ(Choices(alarm), (QStringList{"#1", "#2"}));
    alarm->hidePopup();

    SystemConfig(*m_dvr.block).sensorPort = 1;
    auto* port = Make<CSensorGridList>();
    EXPECT_EQ(port->ItemRows(), 16);
    EXPECT_EQ(port->rowCount(), 17);
    alarm = dynamic_cast<CBitMaskCombo*>(port->ClickCell(15, CSensorGridList::kAlarm));
    ASSERT_NE(alarm, nullptr);
    EXPECT_EQ(alarm->count(), 8);
    EXPECT_EQ(alarm->itemText(7), "#8");
    alarm->hidePopup();
    auto* motion = Make<CMotionEventGrid>();
    EXPECT_EQ(motion->ItemRows(), 4) << "the motion grid keeps the model's cameras";
}

TEST_F(EventSetupGridsTest, SensorEditorsStoreTheirFields)
{
    DvrCameraConfig& cam = Cam();
    cam.eventRecording[0] = 2;  // Sensor
    cam.eventRecording[1] = 1;  // Motion: cannot record on a sensor
    cam.eventRecording[2] = 2;
    cam.ptzController[1] = 5;
    auto* grid = Make<CSensorGridList>();
    using G = CSensorGridList;

    Choose(grid, 2, G::kType, 1);
    EXPECT_EQ(cam.sensorContactType, 0x4);
    Choose(grid, 2, G::kType, 0);
    EXPECT_EQ(cam.sensorContactType, 0x0);
    Choose(grid, 1, G::kDuration, 255);
    EXPECT_EQ(cam.sensorDuration[1], 255);
    Choose(grid, 1, G::kDuration, 12);
    EXPECT_EQ(cam.sensorDuration[1], 12);
    EXPECT_EQ(grid->CellDisplayText(1, G::kDuration), "1m");
    Choose(grid, 3, G::kDisplay, 0);
    EXPECT_EQ(cam.sensorDisplayCamera[3], 255) << "Off";
    Choose(grid, 3, G::kSpot, 3);
    EXPECT_EQ(cam.sensorSpotCamera[3], 2);
    Choose(grid, 0, G::kBeep, 1);
    Choose(grid, 3, G::kEmail, 1);
    Choose(grid, 2, G::kDialUp, 1);
    EXPECT_EQ(cam.sensorBeep, 0x1);
    EXPECT_EQ(cam.sensorEmail, 0x8);
    EXPECT_EQ(cam.sensorDialUp, 0x4);

    // Record on cameras 1 and 2 while camera 2 records on motion: only 1.
    ToggleMask(grid, 1, G::kRecord, {0, 1});
    EXPECT_EQ(cam.sensorRecordCameras[1], 0x1);
    EXPECT_EQ(grid->CellDisplayText(1, G::kRecord), "On");
    ToggleMask(grid, 2, G::kAlarm, {1});
    EXPECT_EQ(cam.sensorAlarmOutputs[2], 0x2);

    // The preset tree: only camera 2 has a PTZ controller.
    auto* preset = dynamic_cast<CTreeCombo*>(grid->ClickCell(0, G::kPreset));
    ASSERT_EQ(preset, grid->PresetCombo());
    CDropTreeCtrl& tree = preset->Tree();
    EXPECT_TRUE(preset->IsDropped());
    EXPECT_EQ(tree.Text(), "Off");
    HTREEITEM camera2 = tree.GetNextSiblingItem(tree.GetNextSiblingItem(tree.GetRootItem()));
    EXPECT_EQ(tree.GetItemText(camera2), "2");
    EXPECT_FALSE(tree.ItemHasChildren(tree.GetNextSiblingItem(tree.GetRootItem())));
    HTREEITEM third = tree.GetNextSiblingItem(tree.GetNextSiblingItem(tree.GetChildItem(camera2)));
    HTREEITEM fifth = tree.GetNextSiblingItem(tree.GetNextSiblingItem(third));
    tree.ChooseByLeftClick(third);
    tree.ChooseByRightClick(fifth);
    preset->CloseUp();
    EXPECT_EQ(cam.sensorPresetCamera[0], 1);
    EXPECT_EQ(cam.sensorPresetA[0], 2);
    EXPECT_EQ(cam.sensorPresetB[0], 4);
    EXPECT_EQ(grid->CellDisplayText(0, G::kPreset), "2 : 3 / 5");
    // Reopened, the tree shows the stored presets; Off clears them.
    preset = dynamic_cast<CTreeCombo*>(grid->ClickCell(0, G::kPreset));
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(tree.Text(), "2 : 3 / 5");
    tree.ChooseByLeftClick(tree.GetRootItem());
    preset->CloseUp();
    EXPECT_EQ(cam.sensorPresetCamera[0], -1);
    EXPECT_EQ(cam.sensorPresetA[0], 0);
    EXPECT_EQ(cam.sensorPresetB[0], 0);
    EXPECT_TRUE(m_page.Of(UM_SETTING_CHANGED).empty()) << "the sensor grid tells its page nothing";
}

TEST_F(EventSetupGridsTest, SensorAllResetsAndCopies)
{
    DvrCameraConfig& cam = Cam();
    for (int s = 0; s < 16; ++s) {
        cam.sensorDuration[s] = 9;
        cam.sensorPresetCamera[s] = 3;
    }
    cam.sensorBeep = 0xFFFF;
    auto* grid = Make<CSensorGridList>();
    grid->SetUniform(true);
    EXPECT_EQ(m_dvr.uniformFlags, UniformSettingsFlags::kSensorGrid);
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(cam.sensorDuration[s], 2);
        EXPECT_EQ(cam.sensorPresetCamera[s], -1);
        EXPECT_EQ(cam.sensorSpotCamera[s], 255);
    }
    EXPECT_EQ(cam.sensorDuration[4], 9) << "sensors the model lacks are kept";
    EXPECT_EQ(cam.sensorBeep, 0);
    // An edit on the "ALL" row goes to every sensor.
    Choose(grid, 4, CSensorGridList::kBeep, 1);
    EXPECT_EQ(cam.sensorBeep, 0xF) << "the model's sensor mask";
    Choose(grid, 4, CSensorGridList::kSpot, 2);
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(cam.sensorSpotCamera[s], 1);
    EXPECT_EQ(grid->CellDisplayText(3, CSensorGridList::kSpot), "2");
    EXPECT_EQ(grid->CellDisplayText(4, CSensorGridList::kSpot), "2");
    EXPECT_EQ(grid->ClickCell(2, CSensorGridList::kSpot), nullptr) << "item rows do not edit while uniform";
}

TEST_F(EventSetupGridsTest, MotionCellsCommitsAndAll)
{
    DvrCameraConfig& cam = Cam();
    cam.motionDuration[0] = 4;
    cam.motionDisplay = 0x2;
    cam.motionSpot = 0x1;
    cam.motionAlarmOutputs[2] = 0x1;
    cam.motionDialUp = 0x8;
    auto* grid = Make<CMotionEventGrid>(QRect(0, 0, 458, 214));
    using G = CMotionEventGrid;
    ASSERT_EQ(grid->ItemRows(), 4);
    struct Case {
        int row, column;
        const char* text;
    } cases[] = {
        {0, G::kDuration, "20s"}, {0, G::kDisplay, "Off"}, {1, G::kDisplay, "On"}, {0, G::kSpot, "On"},
        {2, G::kAlarm, "On"},     {1, G::kAlarm, "Off"},   {3, G::kDialUp, "On"},  {3, G::kBeep, "Off"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grid->CellDisplayText(c.row, c.column), c.text) << c.row << "," << c.column;

    Choose(grid, 1, G::kDuration, 240);
    EXPECT_EQ(cam.motionDuration[1], 240);
    EXPECT_EQ(grid->CellDisplayText(1, G::kDuration), "20m");
    Choose(grid, 1, G::kDisplay, 0);
    Choose(grid, 2, G::kSpot, 1);
    Choose(grid, 3, G::kEmail, 1);
    EXPECT_EQ(cam.motionDisplay, 0x0);
    EXPECT_EQ(cam.motionSpot, 0x5);
    EXPECT_EQ(cam.motionEmail, 0x8);
    auto* alarm = dynamic_cast<CBitMaskCombo*>(grid->ClickCell(1, G::kAlarm));
    ASSERT_NE(alarm, nullptr);
    EXPECT_EQ(Choices(alarm), (QStringList{"#1", "#2"}));
    alarm->SetCheck(0, true);
    alarm->SetCheck(1, true);
    alarm->hidePopup();
    PumpFor(5);
    EXPECT_EQ(cam.motionAlarmOutputs[1], 0x3);

    // "ALL": the defaults, then camera 0's beep for every camera.
    cam.motionBeep = 0x10;  // a camera the model lacks
    grid->SetUniform(true);
    EXPECT_EQ(m_dvr.uniformFlags, UniformSettingsFlags::kMotionGrid);
    EXPECT_EQ(cam.motionDuration[1], 2);
    EXPECT_EQ(cam.motionAlarmOutputs[1], 0);
    EXPECT_EQ(cam.motionSpot, 0);
    Choose(grid, 4, G::kBeep, 1);
    EXPECT_EQ(cam.motionBeep, 0xF) << "the model's camera mask";
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(grid->CellDisplayText(n, G::kBeep), "On") << n;
    Choose(grid, 4, G::kDuration, 0);
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(cam.motionDuration[n], 0);
    EXPECT_TRUE(m_page.Of(UM_SETTING_CHANGED).empty());
}

TEST_F(EventSetupGridsTest, EtcRowsCellsAndCommits)
{
    DvrCameraConfig& cam = Cam();
    cam.otherDuration[0] = 255;
    cam.otherAlarmOutputs[1] = 0x1;
    cam.otherBeep = 0x4;
    cam.otherDialUp = 0x1;
    auto* list = Make<CEtcEventList>(QRect(0, 0, 690, 78));
    using L = CEtcEventList;
    ASSERT_EQ(list->rowCount(), 3) << "no ALL row";
    EXPECT_EQ(list->AllButton(), nullptr);
    EXPECT_EQ(list->CellDisplayText(0, L::kType), "Hard Disk");
    EXPECT_EQ(list->CellDisplayText(2, L::kType), "Password");
    EXPECT_EQ(list->CellDisplayText(0, L::kDuration), "INF");
    EXPECT_EQ(list->CellDisplayText(1, L::kAlarm), "On");
    EXPECT_EQ(list->CellDisplayText(0, L::kAlarm), "Off");
    EXPECT_EQ(list->CellDisplayText(2, L::kBeep), "On");
    EXPECT_EQ(list->CellDisplayText(1, L::kBeep), "Off");
    EXPECT_EQ(list->CellDisplayText(0, L::kDialUp), "On");
    list->ToggleLabels(0);
    EXPECT_EQ(list->CellDisplayText(1, L::kType), "No Video") << "the page's own text in long mode";
    EXPECT_EQ(list->columnWidth(L::kType), 166);
    list->ToggleLabels(0);

    Choose(list, 1, L::kDuration, 6);
    Choose(list, 1, L::kEmail, 1);
    Choose(list, 2, L::kBeep, 0);
    EXPECT_EQ(cam.otherDuration[1], 6);
    EXPECT_EQ(cam.otherEmail, 0x2);
    EXPECT_EQ(cam.otherBeep, 0x0);
    ToggleMask(list, 2, L::kAlarm, {0, 1});
    EXPECT_EQ(cam.otherAlarmOutputs[2], 0x3);
    EXPECT_EQ(list->CellDisplayText(2, L::kAlarm), "On");
    // Selecting a row tells the page (row, 0).
    const std::vector<GridMessage> changes = m_page.Of(UM_SETTING_CHANGED);
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.front(), (GridMessage{UM_SETTING_CHANGED, 1, 0}));
    EXPECT_EQ(changes.back(), (GridMessage{UM_SETTING_CHANGED, 2, 0}));
}

TEST_F(EventSetupGridsTest, SlotListsStoreWhatIsTyped)
{
    m_page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_page));
    DvrCameraConfig& cam = Cam();
    std::memcpy(cam.emailAddress[1], "ops@example.com", 15);
    std::memcpy(cam.dialNumber[2], "555,1", 5);
    auto* email = Make<CEmailAddressList>(QRect(0, 0, 210, 112));
    auto* dial = Make<CDialUpList>(QRect(220, 0, 210, 78));
    ASSERT_EQ(email->rowCount(), 5);
    ASSERT_EQ(dial->rowCount(), 3);
    EXPECT_EQ(email->CellDisplayText(1, 1), "ops@example.com");
    EXPECT_EQ(dial->CellDisplayText(2, 1), "555,1");
    EXPECT_EQ(email->CellDisplayText(4, 0), " 5");

    // Forty characters typed: the first 39 stay, the slot ends in NUL.
    auto* edit = dynamic_cast<CCellEdit*>(email->ClickCell(3, 1));
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, QString(40, QChar('m')));
    QTest::keyClick(edit, Qt::Key_Return);
    PumpFor(5);
    EXPECT_EQ(QByteArray(cam.emailAddress[3]), QByteArray(39, 'm'));
    EXPECT_EQ(cam.emailAddress[3][39], 0);
    EXPECT_EQ(email->CellDisplayText(3, 1), QString(39, QChar('m')));
    EXPECT_EQ(QByteArray(cam.emailAddress[1]), "ops@example.com");

    // Letters are dropped as they are typed; rows 2 and 3 keep theirs.
    edit = dynamic_cast<CCellEdit*>(dial->ClickCell(0, 1));
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, "12a3,4");
    EXPECT_EQ(edit->text(), "123,4");
    QTest::keyClick(edit, Qt::Key_Return);
    PumpFor(5);
    EXPECT_EQ(QByteArray(cam.dialNumber[0]), "123,4");
    EXPECT_EQ(QByteArray(cam.dialNumber[2]), "555,1");
    EXPECT_EQ(QByteArray(cam.dialNumber[1]), "");

    // Escape keeps the slot.
    edit = dynamic_cast<CCellEdit*>(dial->ClickCell(2, 1));
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, "999");
    QTest::keyClick(edit, Qt::Key_Escape);
    PumpFor(5);
    EXPECT_EQ(QByteArray(cam.dialNumber[2]), "555,1");

    // Without the setup right nothing opens.
    m_dvr.info.rights = 0;
    EXPECT_EQ(email->ClickCell(0, 1), nullptr);
}

}  // namespace
