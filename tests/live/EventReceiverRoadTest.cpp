// Events reaching the event list of the real program: a simulator on
// loopback, assigned to a user who logs in automatically, pushes its
// enciphered status records to the program's event listener and sends an
// event text on its control connection. Both become rows of
// EVENT_LIST_TABLE in KUVEVENT.MDB, named with the DVR's camera titles,
// and the Event button blinks. In Control mode an event, even one whose
// camera would show live, leaves the remote-setup page and its unapplied
// edits where they are.
#include "EventListTestSupport.h"
#include "MainWindowTestSupport.h"

#include "CSimEventPusher.h"
#include "dvrlib/CEventListener.h"
#include "dvrlib/DvrProtocol.h"
#include "live/CEventReceiver.h"
#include "remotesetup/CCameraSettingsGrid.h"
#include "remotesetup/CCameraSetupPage.h"
#include "remotesetup/CCellEdit.h"

#include "dvrlib/DvrCameraConfig.h"

#include <QPointer>
#include <QTest>

#include <cstring>

namespace {

class EventReceiverRoadTest : public ListenerRoadTest {
protected:
    static std::vector<EventListRecord> Rows() { return ReadEventListRows(); }
};

TEST_F(EventReceiverRoadTest, PushedEventsAndEventTextsOfALoggedInDvrReachTheEventList)
{
    StartWithAutoLoginDvr();
    CAppDvrSession* session = view->m_sessions[0]->session.get();
    ASSERT_TRUE(WaitUntil([&] { return session->GetMacText() == QStringLiteral("001A2B"); }));
    ASSERT_NE(view->m_eventReceiver, nullptr);
    const WORD port = view->m_eventReceiver->ListenerPort();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(GlobalOptions.m_SaveAac & 1);

    // Two pushes on one connection, enciphered under the DVR's key.
    const DvrSimConfig config;
    CSimEventPusher pusher(config.Key());
    ASSERT_TRUE(pusher.Connect(port));
    DvrStatusRecord record = CSimEventPusher::SampleRecord(config);
    record.motionMask = 0x0006;
    ASSERT_TRUE(pusher.Push(18, 0, record));
    record.diskError = 1;
    ASSERT_TRUE(pusher.Push(20, 0, record));
    ASSERT_TRUE(WaitUntil([&] { return Rows().size() == 2; }, 15000));

    // A motion text of camera 4 with the DVR's moment.
    const std::vector<BYTE> text = {BYTE('!' - 32), 3, 26, 7, 15, 13, 14, 15, 'M', 'D'};
    simulator->SendPacket(CMD_DVR_TEXT, 0, text);
    ASSERT_TRUE(WaitUntil([&] { return Rows().size() == 3; }, 15000));

    const std::vector<EventListRecord> rows = Rows();
    EXPECT_EQ(rows[0].m_Index, 0);
    EXPECT_EQ(rows[0].m_EventType, 18);
    EXPECT_EQ(0, std::memcmp(rows[0].m_DvrMac, config.mac, 3));
    EXPECT_EQ(rows[0].m_MotionChannel, 0x0006);
    EXPECT_EQ(rows[0].m_IntHddSize[1], 160);  // GB
    EXPECT_EQ(rows[0].m_Temperature[0], record.temperature[0]);
    EXPECT_EQ(FieldText(rows[0].m_EventDesc), QStringLiteral("CAM 02, CAM 03"));
    EXPECT_EQ(rows[1].m_Index, 1);
    EXPECT_EQ(rows[1].m_EventType, 0x3014);
    EXPECT_EQ(rows[1].m_HddError, 1);

    EXPECT_EQ(rows[2].m_Index, 2);
    EXPECT_EQ(rows[2].m_EventType, 18);
    EXPECT_EQ(rows[2].m_MotionChannel, 0x0008);
    EXPECT_EQ(FieldText(rows[2].m_EventDesc), QStringLiteral("CAM 04"));
    EXPECT_EQ(rows[2].m_RemoteDate.m_dt, COleDateTime(2026, 7, 15, 0, 0, 0).m_dt);
    COleDateTime remoteTime;
    remoteTime.SetTime(13, 14, 15);
    EXPECT_EQ(rows[2].m_RemoteTime.m_dt, remoteTime.m_dt);
    EXPECT_EQ(0, std::memcmp(rows[2].m_DvrMac, config.mac, 3));

    EXPECT_TRUE(view->m_panelTabs[2].IsBlinking());
    EXPECT_EQ(view->m_eventReceiver->DroppedPushes(), 0);

    // A push with another DVR's MAC from the same address is not stored.
    DvrStatusRecord stranger = record;
    stranger.mac[2] = 0x99;
    ASSERT_TRUE(pusher.Push(16, 0, stranger));
    ASSERT_TRUE(WaitUntil([&] { return view->m_eventReceiver->DroppedPushes() == 1; }));
    PumpFor(100);
    EXPECT_EQ(Rows().size(), 3u);
}

// How the event reaches the program while the operator edits.
enum class EventWay { DvrText, ListenerPush };

class EventInControlModeTest : public EventReceiverRoadTest, public ::testing::WithParamInterface<EventWay> {};

TEST_P(EventInControlModeTest, TheCameraPageAndItsTypedTitleStayAndApplySendsTheTitle)
{
    // Motion shows its camera live for 5 seconds on the view's own monitor.
    ASSERT_NO_FATAL_FAILURE(StoreMotionActions(QStringLiteral("001A2B"), 5));
    ASSERT_NO_FATAL_FAILURE(StartWithAutoLoginDvr());
    CAppDvrSession* session = view->m_sessions[0]->session.get();
    ASSERT_TRUE(WaitUntil([&] { return session->GetMacText() == QStringLiteral("001A2B") && view->m_functionMode == 0; }, 10000));

    // Control mode, the CAMERA page, a title typed for camera 3 and not
    // yet entered.
    ClickSkinButton(view->m_functionTabs[2]);
    ASSERT_EQ(view->m_functionMode, 2);
    ASSERT_TRUE(WaitUntil([&] { return !view->m_openPage.isNull(); }, 10000));
    ClickSkinButton(view->m_controlButtons[2]);
    QPointer<CCameraSetupPage> page = dynamic_cast<CCameraSetupPage*>(view->m_openPage.data());
    ASSERT_NE(page, nullptr);
    CCameraSettingsGrid* grid = page->Grid();
    ASSERT_TRUE(WaitUntil([&] { return grid->horizontalHeaderItem(1) && grid->horizontalHeaderItem(1)->text() == "Bright"; }));
    ASSERT_EQ(grid->ItemRows(), 16);
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    QPointer<CCellEdit> label = dynamic_cast<CCellEdit*>(grid->ClickCell(2, CCameraSettingsGrid::kLabelColumn));
    ASSERT_NE(label, nullptr);
    label->selectAll();
    QTest::keyClicks(label, "Back yard");

    if (GetParam() == EventWay::DvrText) {
        // Motion on camera 3, on the DVR's control connection.
        simulator->SendPacket(CMD_DVR_TEXT, 0, {BYTE('!' - 32), 2, 24, 1, 1, 1, 0, 3, 'M', 'D'});
    } else {
        const DvrSimConfig config;
        CSimEventPusher pusher(config.Key());
        ASSERT_TRUE(pusher.Connect(view->m_eventReceiver->ListenerPort()));
        DvrStatusRecord record = CSimEventPusher::SampleRecord(config);
        record.motionMask = 0x0004;
        ASSERT_TRUE(pusher.Push(18, 0, record));
    }
    // Stored and listed, and the Event button blinks.
    ASSERT_TRUE(WaitUntil([&] { return Rows().size() == 1; }, 15000));
    EXPECT_EQ(Rows()[0].m_MotionChannel, 0x0004);
    EXPECT_TRUE(view->m_panelTabs[2].IsBlinking());

    // The page and the typing in it stay.
    EXPECT_EQ(view->m_functionMode, 2);
    EXPECT_FALSE(view->m_eventViewActive);
    EXPECT_EQ(view->m_openPage.data(), page.data());
    ASSERT_FALSE(page.isNull()) << "the CAMERA page was closed";
    ASSERT_FALSE(label.isNull()) << "the title being typed was thrown away";
    EXPECT_EQ(label->text(), "Back yard");

    // Entered and applied: the DVR keeps the title.
    QTest::keyClick(label, Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return grid->CellDisplayText(2, CCameraSettingsGrid::kLabelColumn) == "Back yard"; }));
    prompt->AnswerMessageBox(IDYES);
    ClickSkinButton(view->m_controlButtons[CKUVView::kConfigApply]);
    ASSERT_TRUE(WaitUntil([&] { return simulator->Commands().CameraWrites() == 1; }, 10000));
    const DvrCameraConfig stored = CameraConfig(simulator->Commands().StoredConfig());
    EXPECT_STREQ(stored.label[2], "Back yard");
}

INSTANTIATE_TEST_SUITE_P(Ways, EventInControlModeTest, ::testing::Values(EventWay::DvrText, EventWay::ListenerPush),
                         [](const ::testing::TestParamInfo<EventWay>& info) {
                             return std::string(info.param == EventWay::DvrText ? "DvrText" : "ListenerPush");
                         });

}  // namespace
