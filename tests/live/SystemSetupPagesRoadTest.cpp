// The System Information, System Setup and Schedule Setup pages of the real
// view against a DVR simulator on loopback: the status shown and polled,
// the sensor and alarm-output commands (only with the Control right), and
// edits on the pages that Config Apply writes to the DVR, which refuses a
// user without a password.
#include "ControlModeTestSupport.h"

#include "controls/CSkinButton.h"
#include "controls/CSkinToggleButton.h"
#include "controls/CellEditorMessages.h"
#include "dvrlib/DvrProtocol.h"
#include "dvrlib/DvrSystemConfig.h"
#include "remotesetup/CCellEdit.h"
#include "remotesetup/CScheduleGrid.h"
#include "remotesetup/CSystemInfoPage.h"
#include "remotesetup/CSystemSetupPage.h"
#include "remotesetup/CUserAuthorityGrid.h"
#include "remotesetup/CWeekSchedulePage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTest>

#include <cstring>

namespace {

class SystemSetupPagesRoadTest : public ControlModeViewTest {
protected:
    // A logged-in DVR (model 3, variant 1: 8 cameras) whose status record is
    // known, as the current node, in Control mode with System Information open.
    CSystemInfoPage* OpenControlMode(WORD rights)
    {
        DvrSimConfig config;
        config.name = "Lobby";
        config.version = 0x20;
        config.modelVariant = 1;
        config.mac[2] = BYTE(0x50 + simulators.size());
        config.users = {DvrSimUser{"admin", "1234", rights, 0xFFFF}};
        CAppDvrSession* session = LoggedInSession(int(simulators.size()) + 70, config);
        DvrConfigBlock stored = simulators.back()->Commands().StoredConfig();
        DvrStatusRecord& s = stored.status;
        s.deviceStatus = 0x80 | 0x1000 | 0x4000;
        s.temperature[0] = -5;
        s.temperature[1] = 40;
        s.temperature[2] = 41;
        s.fanStatus = 0x0D;
        s.diskStatus = 0x01;
        s.diskSize[0] = 500000000;
        s.diskFree[0] = 120000000;
        s.ioExtension = 0;
        s.sensorMask = 0;
        s.alarmOutputs = 0x0002;
        s.cameraStatus = 0x0005;
        s.linkSpeed = 100;
        simulators.back()->Commands().SetStoredConfig(stored);
        nodes.push_back(std::make_unique<TreeItemData>(DvrNode(session)));
        view->SetCurrentNode(nodes.back().get(), nullptr);
        view->RunButtonHandler(3073);
        EXPECT_TRUE(WaitUntil([&] { return OpenPage<CSystemInfoPage>() != nullptr; }));
        CSystemInfoPage* page = OpenPage<CSystemInfoPage>();
        // The whole read ends with the status part, which the page shows.
        if (page) {
            EXPECT_TRUE(WaitUntil([&] { return page->ShownText(4013) == QString::fromUtf8("-5\u00B0C"); }));
        }
        QCoreApplication::processEvents();
        return page;
    }
    int Count(WORD command) const
    {
        int n = 0;
        for (const CDvrSimulator::Packet& p : simulators.back()->Received())
            n += p.command == command;
        return n;
    }
    DWORD LastMask(WORD command) const
    {
        DWORD mask = 0xDEADBEEF;
        for (const CDvrSimulator::Packet& p : simulators.back()->Received())
            if (p.command == command && p.payload.size() >= 4)
                mask = ReadBE32(p.payload.data());
        return mask;
    }
};

TEST_F(SystemSetupPagesRoadTest, SystemInformationShowsPollsAndControlsTheDvr)
{
    CSystemInfoPage* page = OpenControlMode(0x00E5);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->ShownText(4011).startsWith(QStringLiteral("02-7A-C1-")));
    EXPECT_TRUE(page->ShownText(4011).endsWith(QStringLiteral("  (100Mbps)")));
    EXPECT_EQ(page->ShownText(4013), QString::fromUtf8("-5\u00B0C"));
    EXPECT_EQ(page->ShownText(4021), QStringLiteral("NTSC"));  // as the DVR's balloon in the tree
    EXPECT_EQ(page->ShownText(4017), QStringLiteral("Fail"));
    EXPECT_EQ(page->ShownText(4018), QStringLiteral("OK"));
    EXPECT_EQ(page->ShownText(4019), QStringLiteral("N/A"));
    EXPECT_EQ(page->ShownText(4007), QStringLiteral("OK"));
    EXPECT_EQ(page->ShownText(4009), QStringLiteral("USB"));
    EXPECT_EQ(page->ShownText(4026), QStringLiteral("500GB (120GB free)"));
    EXPECT_EQ(page->ShownText(4027), QStringLiteral("N/A"));
    // Model 3 (variant 1): 8 camera lamps, 16 sensors and 8 outputs.
    EXPECT_NE(page->Lamp(0, 7), nullptr);
    EXPECT_EQ(page->Lamp(0, 8), nullptr);
    EXPECT_TRUE(page->Lamp(0, 2)->GetCheck());
    EXPECT_FALSE(page->Lamp(0, 1)->GetCheck());
    EXPECT_EQ(page->SensorButtonCount(), 16);
    EXPECT_EQ(page->OutputButtonCount(), 8);
    EXPECT_TRUE(page->OutputButton(1)->GetCheck());
    // As shown: a camera with video is lit, one without shows its lost cell;
    // the output that is on differs from one that is off.
    const QImage shot = view->grab().toImage();
    auto at = [&](QWidget* w) { return shot.pixelColor(w->mapTo(view.get(), QPoint(3, 8))); };
    EXPECT_NE(at(page->Lamp(0, 2)), at(page->Lamp(0, 1)));
    EXPECT_NE(at(page->OutputButton(1)), at(page->OutputButton(3)));

    // The status is asked for again every 3 seconds.
    const int polls = Count(CMD_STATUS_RECORD);
    EXPECT_TRUE(WaitUntil([&] { return Count(CMD_STATUS_RECORD) > polls; }, 7000));

    // Sensor 3 is triggered; output 1 goes on beside output 2 (the whole
    // output mask is sent).
    QTest::mouseClick(page->SensorButton(2), Qt::LeftButton, {}, QPoint(9, 8));
    EXPECT_TRUE(WaitUntil([&] { return Count(CMD_SENSOR_MASK) == 1; }));
    EXPECT_EQ(LastMask(CMD_SENSOR_MASK), 0x4u);
    QTest::mouseClick(page->OutputButton(0), Qt::LeftButton, {}, QPoint(9, 8));
    EXPECT_TRUE(WaitUntil([&] { return Count(CMD_ALARM_OUTPUTS) == 1; }));
    EXPECT_EQ(LastMask(CMD_ALARM_OUTPUTS), 0x3u);
    // (The lamps then follow the DVR's next status record.)
    if (qEnvironmentVariableIsSet("KUV_TEST_SHOTS"))
        view->grab().save(qEnvironmentVariable("KUV_TEST_SHOTS") + QStringLiteral("/system-info-road.png"));
}

TEST_F(SystemSetupPagesRoadTest, WithoutTheControlRightTheButtonsSendNothing)
{
    CSystemInfoPage* page = OpenControlMode(0x0065);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return page->OutputButton(1)->GetCheck(); }));
    QTest::mouseClick(page->SensorButton(0), Qt::LeftButton, {}, QPoint(9, 8));
    QTest::mouseClick(page->OutputButton(0), Qt::LeftButton, {}, QPoint(9, 8));
    QTest::qWait(300);
    EXPECT_EQ(Count(CMD_SENSOR_MASK), 0);
    EXPECT_EQ(Count(CMD_ALARM_OUTPUTS), 0);
    EXPECT_FALSE(page->SensorButton(0)->GetCheck());
    EXPECT_FALSE(page->OutputButton(0)->GetCheck());
    EXPECT_EQ(view->m_configBlock.status.alarmOutputs, 0x0002);
}

TEST_F(SystemSetupPagesRoadTest, PageEditsReachTheDvrWithConfigApply)
{
    ASSERT_NE(OpenControlMode(0x00E5), nullptr);
    view->activateWindow();

    // Schedule: on, Sunday all day program 4.
    view->RunButtonHandler(3316);
    auto* schedule = OpenPage<CWeekSchedulePage>();
    ASSERT_NE(schedule, nullptr);
    QCoreApplication::processEvents();
    schedule->ScheduleCheck()->setChecked(true);
    schedule->OnScheduleCheck();
    CScheduleGrid* grid = schedule->Grid();
    ASSERT_TRUE(grid->isEnabled());
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->CellCentre(1, 0));
    QTest::keyClick(grid, Qt::Key_4);
    EXPECT_EQ(SystemConfig(view->m_configBlock).weekSchedule[0][23], 4);

    // System Setup: a time zone, a system name and a new user.
    view->RunButtonHandler(3315);
    auto* setup = OpenPage<CSystemSetupPage>();
    ASSERT_NE(setup, nullptr);
    QCoreApplication::processEvents();
    QComboBox* zones = setup->Combo(CSystemSetupPage::kTimeZone);
    zones->setCurrentIndex(zones->findData(345));
    setup->OnChoice(CSystemSetupPage::kTimeZone);
    // The DVR's block names the port it listens on.
    const int port = simulators.back()->Port();
    EXPECT_EQ(setup->ShownText(CSystemSetupPage::kPort), QStringLiteral("%1(%2)").arg(port).arg(port + 1));
    CUserAuthorityGrid* users = setup->UserGrid();
    // (The simulator's patterned record is freed first.)
    QWidget* name = users->ClickCell(6, CUserAuthorityGrid::kNameColumn);
    ASSERT_NE(name, nullptr);
    static_cast<CCellEdit*>(name)->clear();
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_TRUE(SystemConfig(view->m_configBlock).users[6].IsFree());
    name = users->ClickCell(6, CUserAuthorityGrid::kNameColumn);
    ASSERT_NE(name, nullptr);
    QTest::keyClicks(name, QStringLiteral("night"));
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_EQ(QByteArray(SystemConfig(view->m_configBlock).users[6].name, 5), QByteArray("night"));

    // Apply refuses the user without a password and sends nothing.
    const int writes = simulators.back()->Commands().SystemWrites();
    prompt->AnswerMessageBox(IDYES);
    prompt->AnswerMessageBox(IDOK);
    view->m_controlButtons[CKUVView::kConfigApply].SetCheck(true);
    view->OnConfigApply(0);
    ASSERT_EQ(prompt->Questions().size(), 2);
    EXPECT_EQ(prompt->Questions()[1].text, QStringLiteral("A DVR user has no password!\nnight"));
    QTest::qWait(300);
    EXPECT_EQ(simulators.back()->Commands().SystemWrites(), writes);

    // With a password it goes through, and the DVR keeps the edits.
    QWidget* password = users->ClickCell(6, CUserAuthorityGrid::kPasswordColumn);
    ASSERT_NE(password, nullptr);
    QTest::keyClicks(password, QStringLiteral("2468"));
    QTest::keyClick(password, Qt::Key_Return);
    prompt->AnswerMessageBox(IDYES);
    view->OnConfigApply(0);
    ASSERT_TRUE(WaitUntil([&] { return simulators.back()->Commands().SystemWrites() > writes; }));
    const DvrConfigBlock stored = simulators.back()->Commands().StoredConfig();
    const DvrSystemConfig& system = SystemConfig(stored);
    EXPECT_EQ(system.timeZone, 345);
    EXPECT_EQ(system.weekScheduleOn, 1);
    for (int hour = 0; hour < 24; ++hour)
        EXPECT_EQ(system.weekSchedule[0][hour], 4) << hour;
    EXPECT_EQ(QByteArray(system.users[6].name, 5), QByteArray("night"));
    EXPECT_EQ(QByteArray(system.users[6].password, 4), QByteArray("2468"));
    EXPECT_EQ(system.timeLimits[6], 0xFFFFFFu);
    EXPECT_EQ(system.users[6].viewCameras, 0x00FF);
    EXPECT_EQ(prompt->UnexpectedCount(), 0);
}

}  // namespace
