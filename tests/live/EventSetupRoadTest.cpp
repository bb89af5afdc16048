// The Event Setup page of the real view against a simulator on loopback: the
// page opens from its tab over the panes with its five lists, what the user
// chooses and types there shows in the cells, and after Config Apply the DVR
// holds it.
#include "ControlModeTestSupport.h"

#include "dvrlib/DvrCameraConfig.h"
#include "dvrlib/DvrSystemConfig.h"
#include "remotesetup/CCellCheckButton.h"
#include "remotesetup/CCellCombo.h"
#include "remotesetup/CCellEdit.h"
#include "remotesetup/CDialUpList.h"
#include "remotesetup/CDvrEventPage.h"
#include "remotesetup/CEmailAddressList.h"
#include "remotesetup/CEtcEventList.h"
#include "remotesetup/CMotionEventGrid.h"
#include "remotesetup/CSensorGridList.h"
#include "remotesetup/RemoteSetupMessages.h"
#include "remotesetup/UniformSettingsFlags.h"

#include <QtTest/QTest>

#include <cstring>

namespace {

constexpr UINT kControlMode = 3073;
constexpr UINT kEventSetupTab = 3313;

class EventSetupRoadTest : public ControlModeViewTest {
protected:
    // A DVR of model 7 (four cameras, sensors and two outputs) with the
    // setup right, in Control mode with the Event Setup page open.
    CDvrEventPage* OpenEventPage()
    {
        DvrSimConfig config;
        config.name = "Yard";
        config.modelCode = 7;
        config.version = 0x20;
        config.users = {DvrSimUser{"admin", "1234", 0x00E5, 0xFFFF}};
        config.mac[2] = BYTE(0x40 + simulators.size());
        session = LoggedInSession(int(simulators.size()) + 60, config);
        nodes.push_back(std::make_unique<TreeItemData>(DvrNode(session)));
        view->SetCurrentNode(nodes.back().get(), nullptr);
        // The read the login asks for comes first, so that no block arrives
        // after Control mode's own while the page is edited.
        if (!WaitUntil([&] { return QByteArray(session->m_configCopy.DvrName()) == "Yard"; }, 10000))
            return nullptr;
        view->RunButtonHandler(kControlMode);
        if (!WaitUntil([&] { return view->m_openPage != nullptr; }, 10000))
            return nullptr;
        view->RunButtonHandler(kEventSetupTab);
        auto* page = dynamic_cast<CDvrEventPage*>(view->m_openPage.data());
        // The page fills itself once its posted fill has run.
        if (page && !WaitUntil([&] { return !page->SensorGrid()->horizontalHeaderItem(1)->text().isEmpty(); }))
            return nullptr;
        return page;
    }

    // The part of the view's picture that shows a grid cell.
    QImage ShownCell(CSetupGrid* grid, int row, int column)
    {
        const QRect cell = grid->CellRect(row, column).translated(grid->mapTo(view.get(), QPoint(0, 0)));
        return view->grab(cell).toImage();
    }

    // A real click on a cell: the grid opens its editor there.
    static QWidget* ClickCell(CSetupGrid* grid, int row, int column)
    {
        const QRect cell = grid->CellRect(row, column).translated(-grid->viewport()->geometry().topLeft());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        return grid->IsEditing() || grid->CurrentColumn() == column ? grid->Editor(column) : nullptr;
    }

    CAppDvrSession* session = nullptr;
};

TEST_F(EventSetupRoadTest, ChangesShowInTheCellsAndReachTheDvrAfterApply)
{
    CDvrEventPage* page = OpenEventPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(view->m_openPageIndex, 3);
    EXPECT_TRUE(view->m_controlButtons[3].GetCheck());
    EXPECT_EQ(page->geometry(), RemoteSetupPageRect());
    CSensorGridList* sensors = page->SensorGrid();
    EXPECT_EQ(sensors->geometry(), QRect(12, 28, 690, 196));
    // Four sensors, or sixteen with the DVR's sensor port; and the ALL row.
    const bool sensorPort = SystemConfig(view->m_configBlock).sensorPort != 0;
    EXPECT_EQ(sensors->rowCount(), (sensorPort ? 16 : 4) + 1);
    EXPECT_EQ(page->MotionGrid()->rowCount(), 5);
    EXPECT_EQ(page->EtcList()->rowCount(), 3);
    EXPECT_EQ(page->EmailList()->rowCount(), 5);
    EXPECT_EQ(page->DialUpList()->rowCount(), 3);
    EXPECT_EQ(sensors->horizontalHeaderItem(CSensorGridList::kPreset)->text(), "Pre.");
    EXPECT_EQ(page->EtcList()->CellDisplayText(1, 0), "Video Loss");

    // Sensor 2's beep turned the other way: the cell shows it as the block
    // holds it.
    const DvrCameraConfig& cam = CameraConfig(view->m_configBlock);
    const WORD beepBefore = cam.sensorBeep;
    const WORD beepAfter = beepBefore ^ 0x2;
    const bool beeps = (beepAfter & 0x2) != 0;
    ASSERT_TRUE(WaitUntil([&] { return !ShownCell(sensors, 1, CSensorGridList::kBeep).isNull(); }));
    const QImage offCell = ShownCell(sensors, 1, CSensorGridList::kBeep);
    auto* beep = dynamic_cast<CCellCombo*>(ClickCell(sensors, 1, CSensorGridList::kBeep));
    ASSERT_NE(beep, nullptr);
    EXPECT_TRUE(beep->isVisible());
    beep->ChooseItem(beeps ? 1 : 0);
    beep->hidePopup();
    EXPECT_EQ(cam.sensorBeep, beepAfter);
    EXPECT_EQ(sensors->CellDisplayText(1, CSensorGridList::kBeep), beeps ? "On" : "Off");
    EXPECT_TRUE(WaitUntil([&] { return ShownCell(sensors, 1, CSensorGridList::kBeep) != offCell; }));

    // An e-mail address typed into the first slot.
    CEmailAddressList* email = page->EmailList();
    auto* edit = dynamic_cast<CCellEdit*>(ClickCell(email, 0, 1));
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, "alarm@example.com");
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return QByteArray(cam.emailAddress[0]) == "alarm@example.com"; }));
    EXPECT_EQ(email->CellDisplayText(0, 1), "alarm@example.com");

    // The motion grid's ALL: every camera back to its defaults.
    QTest::mouseClick(page->MotionGrid()->AllButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return (view->m_uniformSettingsFlags & UniformSettingsFlags::kMotionGrid) != 0; }));
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(cam.motionDuration[n], 2) << n;

    // Apply: the DVR keeps what the page changed.
    const DvrConfigBlock edited = view->m_configBlock;
    const int reloadsBeforeApply = page->ReloadCount();
    prompt->AnswerMessageBox(IDYES);
    view->m_controlButtons[CKUVView::kConfigApply].SetCheck(true);
    view->OnConfigApply(0);
    CDvrSimulator& dvr = *simulators.back();
    ASSERT_TRUE(WaitUntil([&] { return dvr.Commands().CameraWrites() == 1; }, 10000));
    const DvrConfigBlock storedBlock = dvr.Commands().StoredConfig();
    const DvrCameraConfig& stored = CameraConfig(storedBlock);
    EXPECT_EQ(stored.sensorBeep, beepAfter);
    EXPECT_EQ(QByteArray(stored.emailAddress[0]), "alarm@example.com");
    EXPECT_EQ(std::memcmp(stored.motionDuration, CameraConfig(edited).motionDuration, 4), 0);
    // The block read back after the write reloads the page: the ALL buttons
    // are up again, the cells show what the DVR holds.
    // (Reads asked for before the write may arrive first: wait for the last.)
    ASSERT_TRUE(WaitUntil([&] {
        return QByteArray(CameraConfig(session->m_configCopy).emailAddress[0]) == "alarm@example.com";
    }, 10000));
    ASSERT_TRUE(WaitUntil([&] {
        return page->ReloadCount() > reloadsBeforeApply && !page->MotionGrid()->AllButton()->isChecked() &&
               email->CellDisplayText(0, 1) == "alarm@example.com" && QByteArray(cam.emailAddress[0]) == "alarm@example.com";
    }, 10000));
    EXPECT_EQ(view->m_uniformSettingsFlags, 0u);
    // Enter and Escape leave the page open.
    QTest::keyClick(page, Qt::Key_Escape);
    QTest::keyClick(page, Qt::Key_Return);
    EXPECT_EQ(view->m_openPage.data(), page);
    if (qEnvironmentVariableIsSet("KUV_TEST_SHOTS"))
        view->grab().save(qEnvironmentVariable("KUV_TEST_SHOTS") + QStringLiteral("/event-setup-road.png"));
}

}  // namespace
