// Events reaching the event list of the real program: a simulator on
// loopback, assigned to a user who logs in automatically, pushes its
// enciphered status records to the program's event listener and sends an
// event text on its control connection. Both become rows of
// EVENT_LIST_TABLE in KUVEVENT.MDB, named with the DVR's camera titles,
// and the Event button blinks.
#include "EventListTestSupport.h"
#include "MainWindowTestSupport.h"

#include "CSimEventPusher.h"
#include "dvrlib/CEventListener.h"
#include "dvrlib/DvrProtocol.h"
#include "live/CEventReceiver.h"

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

}  // namespace
