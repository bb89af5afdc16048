// The consumer table of a session logged in to the simulator: which panes a
// DVR or favourite node gets, the masks pushed to the DVR, which panes a
// decoded frame reaches, and a live connection closed while the DVR stays
// logged in that opens again for the cameras a screen wants.
#include "AppSessionTestSupport.h"
#include "PaneTestSupport.h"

#include "services/FavoriteLayout.h"

#include <atomic>

namespace {

// A pane that counts the frames routed to it.
class CountingPane : public CVideoPane {
public:
    BOOL DrawFrame() override
    {
        draws.fetch_add(1);
        return CVideoPane::DrawFrame();
    }
    std::atomic<int> draws{0};
};

class ChannelConsumerTest : public ViewSessionTest {
protected:
    void SetUp() override
    {
        ViewSessionTest::SetUp();
        header = PaneHeader(176, 120);
        for (int i = 0; i < 16; ++i)
            panes[i].Create(UINT(100 + i), view.get(), &header);
    }
    void TearDown() override
    {
        // The panes are this fixture's, not the view's to delete.
        for (CountingPane& pane : panes)
            pane.setParent(nullptr);
        std::memset(ImageOptions, 0, sizeof ImageOptions);
        ViewSessionTest::TearDown();
    }

    // A session logged in to a simulator whose login may see the permitted
    // cameras, with video on the signal cameras.
    CAppDvrSession* LoggedInSession(WORD permitted, WORD signal = 0xFFFF)
    {
        DvrSimConfig config;
        config.users = {DvrSimUser{"admin", "1234", 0x00E5, permitted}};
        config.signalMask = signal;
        CAppDvrSession* session = ViewSessionTest::LoggedInSession(50, config);
        simulator = simulators.back().get();
        return session;
    }

    // A layout of this fixture's first panes.
    FavoriteLayout FirstPanes(int count)
    {
        FavoriteLayout layout;
        for (int i = 0; i < count; ++i)
            layout.panes[i] = &panes[i];
        return layout;
    }

    CDvrSimulator* simulator = nullptr;
    BITMAPINFOHEADER header;
    CountingPane panes[16];
};

TEST_F(ChannelConsumerTest, DvrNodeGetsThePanesOfItsPermittedCamerasOnly)
{
    CAppDvrSession* session = LoggedInSession(0x00FF);
    const TreeItemData node = DvrNode(session);
    EXPECT_EQ(session->SetConsumerChannels(&node, kConsumerView, nullptr), 0x00FFu);
    const ChannelConsumer consumer = session->GetConsumer(kConsumerView);
    for (int c = 0; c < 16; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(consumer.panes[c], c < 8 ? &view->m_panes[c] : nullptr);
        if (c < 8) {
            EXPECT_EQ(view->m_panes[c].GetSession(), session);
            EXPECT_EQ(view->m_panes[c].GetChannel(), c);
            EXPECT_TRUE(view->m_panes[c].IsClickable());
        }
    }
    EXPECT_EQ(view->m_panes[8].GetSession(), nullptr);
    // The assigned channels are opened on the live bank, none streamed yet.
    EXPECT_EQ(session->GetChannelMasks(0), 0x00FFu << 16);
    // The wanted mask stays inside the assigned one.
    session->SetConsumerMask(kConsumerView, 0xF00F);
    EXPECT_EQ(session->GetConsumer(kConsumerView).wantedMask, 0x000Fu);
    EXPECT_EQ(session->GetChannelMasks(0), (0x00FFu << 16) | 0x000Fu);
    EXPECT_EQ(session->ConsumerMaskUnion(), 0x000Fu);
    EXPECT_TRUE(WaitUntil([&] { return simulator->CountReceived(0x0601) > 0; }));
    // No node: every channel, nothing bound.
    EXPECT_EQ(session->SetConsumerChannels(nullptr, kConsumerPlayback, nullptr), 0xFFFFu);
    // A session that goes leaves no pane of the view bound to it.
    view->ClearSessions();
    EXPECT_EQ(view->m_panes[0].GetSession(), nullptr);
    EXPECT_EQ(view->m_panes[7].GetSession(), nullptr);
}

TEST_F(ChannelConsumerTest, SkipVideoLossLeavesOutSignallessCamerasExceptForTheEventMonitor)
{
    CAppDvrSession* session = LoggedInSession(0xFFFF, 0xFFF7);  // camera 3 has no signal
    const TreeItemData node = DvrNode(session);
    FavoriteLayout layout = FirstPanes(16);
    ImageOptions[2] = 1;
    for (int k = 0; k < kConsumerCount; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(session->SetConsumerChannels(&node, k, &layout), k == kConsumerEventMonitor ? 0xFFFFu : 0xFFF7u);
    }
    ImageOptions[2] = 0;
    EXPECT_EQ(session->SetConsumerChannels(&node, kConsumerView, &layout), 0xFFFFu);
}

TEST_F(ChannelConsumerTest, ClearingAChannelUpdatesBothMasks)
{
    CAppDvrSession* session = LoggedInSession(0x000F);
    const TreeItemData node = DvrNode(session);
    ASSERT_EQ(session->SetConsumerChannels(&node, kConsumerView, nullptr), 0x000Fu);
    session->SetConsumerMask(kConsumerView, 0x000F);
    session->ClearConsumerChannels(kConsumerView, 0x0004);
    const ChannelConsumer consumer = session->GetConsumer(kConsumerView);
    EXPECT_EQ(consumer.assignedMask, 0x000Bu);
    EXPECT_EQ(consumer.wantedMask, 0x000Bu);
    EXPECT_EQ(consumer.panes[2], nullptr);
    // The DVR streams what is still wanted, and channel 2 is closed.
    EXPECT_EQ(session->GetChannelMasks(0), (0x000Bu << 16) | 0x000Bu);
    session->ClearConsumerChannels(kConsumerView, 0xFFFF);
    EXPECT_EQ(session->GetChannelMasks(0), 0u);
}

TEST_F(ChannelConsumerTest, PlaybackAndSetupConsumersKeepDvrPanesUnboundButFavouritesBindForAll)
{
    CAppDvrSession* session = LoggedInSession(0xFFFF);
    const TreeItemData dvr = DvrNode(session);
    FavoriteLayout layout = FirstPanes(16);
    for (int k : {kConsumerPlayback, kConsumerSetup}) {
        SCOPED_TRACE(k);
        EXPECT_EQ(session->SetConsumerChannels(&dvr, k, &layout), 0xFFFFu);
        EXPECT_EQ(session->GetConsumer(k).panes[5], &panes[5]);
        EXPECT_EQ(panes[5].GetSession(), nullptr);
    }

    // A favourite showing channels 6 and 1 of this DVR in positions 0 and 1,
    // and another DVR's camera in position 2.
    TreeItemData favourite;
    favourite.kind = NODE_FAVORITE;
    favourite.favIndex = 3;
    FavoriteLayout fav;
    fav.sessions[0] = session;
    fav.channels[0] = 6;
    fav.sessions[1] = session;
    fav.channels[1] = 1;
    CAppDvrSession other;
    fav.sessions[2] = &other;
    fav.channels[2] = 4;
    fav.channels[3] = 99;  // out of range: ignored
    fav.sessions[3] = session;
    for (int i = 0; i < 4; ++i)
        fav.panes[i] = &panes[10 + i];
    EXPECT_EQ(session->SetConsumerChannels(&favourite, kConsumerPlayback, &fav), 0x0042u);
    const ChannelConsumer consumer = session->GetConsumer(kConsumerPlayback);
    EXPECT_EQ(consumer.panes[6], &panes[10]);
    EXPECT_EQ(consumer.panes[1], &panes[11]);
    EXPECT_EQ(panes[10].GetSession(), session);
    EXPECT_EQ(panes[10].GetChannel(), 6);
    EXPECT_FALSE(panes[10].IsClickable());
    EXPECT_EQ(panes[12].GetSession(), nullptr);
    // Any other node gives nothing.
    TreeItemData camera;
    camera.kind = NODE_CAMERA;
    EXPECT_EQ(session->SetConsumerChannels(&camera, kConsumerView, &fav), 0u);
}

TEST_F(ChannelConsumerTest, FramesReachOnlyWantedPanesOfLiveConsumersAndPlaybackPanesUnmasked)
{
    CAppDvrSession* session = LoggedInSession(0xFFFF);
    const TreeItemData node = DvrNode(session);
    FavoriteLayout live, monitor, playback;
    for (int i = 0; i < 4; ++i) {
        live.panes[i] = &panes[i];
        monitor.panes[i] = &panes[4 + i];
        playback.panes[i] = &panes[8 + i];
    }
    // Keep the simulator's own pictures out of the count.
    simulator->Live().SetConfig([] {
        SimLiveConfig c;
        c.autoStream = false;
        return c;
    }());
    session->SetConsumerChannels(&node, kConsumerView, &live);
    session->SetConsumerChannels(&node, kConsumerEventMonitor, &monitor);
    session->SetConsumerChannels(&node, kConsumerPlayback, &playback);
    session->SetConsumerMask(kConsumerView, 0x0001);   // channel 1 assigned, not wanted
    session->SetConsumerMask(kConsumerEventMonitor, 0x0002);
    for (CountingPane& pane : panes)
        pane.draws = 0;

    const int id = session->GetId();
    session->UserDefine(id, SEV_FRAME, 32, 0, 0, 0);
    session->UserDefine(id, SEV_FRAME, 32, 1, 0, 0);
    session->UserDefine(id, SEV_FRAME, 32, 16, 0, 0);  // no such channel
    session->UserDefine(id, SEV_FRAME, 32, -1, 0, 0);
    EXPECT_EQ(panes[0].draws.load(), 1);
    EXPECT_EQ(panes[1].draws.load(), 0);
    EXPECT_EQ(panes[4].draws.load(), 0);
    EXPECT_EQ(panes[5].draws.load(), 1);
    EXPECT_EQ(panes[8].draws.load() + panes[9].draws.load(), 0);

    view->messages.clear();
    session->UserDefine(id, SEV_FRAME, 33, 2, 0x10E10, 0);
    EXPECT_EQ(panes[10].draws.load(), 1);
    EXPECT_EQ(panes[2].draws.load() + panes[6].draws.load(), 0);
    PumpFor(20);
    ASSERT_NE(view->Last(UM_PLAYBACK_POSITION), nullptr);
    EXPECT_EQ(view->Last(UM_PLAYBACK_POSITION)->wParam, 0xE10u);

    // A disconnect empties every consumer and closes every channel.
    session->OnDisconnected();
    for (int k = 0; k < kConsumerCount; ++k)
        EXPECT_EQ(session->GetConsumer(k).assignedMask, 0u);
    session->UserDefine(id, SEV_FRAME, 32, 0, 0, 0);
    EXPECT_EQ(panes[0].draws.load(), 1);
    EXPECT_TRUE(session->IsReconnectArmed());
}

TEST_F(ChannelConsumerTest, ALiveConnectionClosedWhileLoggedInOpensAgainWhenAScreenWantsCameras)
{
    CAppDvrSession* session = LoggedInSession(0xFFFF);
    const TreeItemData node = DvrNode(session);
    FavoriteLayout rotation = FirstPanes(4);
    auto asked = [&] { return simulator->Live().StreamMask(simulator->NewestClient()); };
    // A rotation screen's step: its panes, its cameras wanted.
    auto showOnRotationScreen = [&] {
        session->SetConsumerChannels(&node, kConsumerRotation, &rotation);
        session->PushChannelMasks(kConsumerRotation);
        session->SetConsumerMask(kConsumerRotation, 0x000F);
    };
    showOnRotationScreen();
    ASSERT_TRUE(WaitUntil([&] { return asked() == 0x000F; })) << asked();

    // Closed as another DVR's Control closes it: the DVR stays logged in.
    session->StopLive();
    ASSERT_TRUE(WaitUntil([&] { return asked() == 0; })) << asked();
    ASSERT_TRUE(session->GetStateFlags() & DSF_LOGGED_IN);

    // The screen's next step opens it again, and the new connection carries
    // the cameras the screen wants, with no view asking for them.
    for (CountingPane& pane : panes)
        pane.draws = 0;
    showOnRotationScreen();
    EXPECT_TRUE(WaitUntil([&] { return asked() == 0x000F; }, 10000)) << asked();
    EXPECT_TRUE(WaitUntil([&] { return panes[0].draws.load() > 0 && panes[3].draws.load() > 0; }, 10000));
    EXPECT_EQ(panes[4].draws.load(), 0);
}

TEST(ChannelOrder, ResetFillsOneSlotOrAll)
{
    CAppDvrSession session;
    std::memset(session.m_channelOrder, 1, sizeof session.m_channelOrder);
    session.ResetChannelOrder(1);
    EXPECT_EQ(session.m_channelOrder[0][0], 1);
    EXPECT_EQ(session.m_channelOrder[1][15], 0xFF);
    session.ResetChannelOrder(7);  // no such slot
    EXPECT_EQ(session.m_channelOrder[2][0], 1);
    session.ResetChannelOrder(-1);
    EXPECT_EQ(session.m_channelOrder[0][0], 0xFF);
    EXPECT_EQ(session.m_channelOrder[2][15], 0xFF);
}

}  // namespace
