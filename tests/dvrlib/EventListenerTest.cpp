// The event listener against pushes from the simulator's event pusher on
// 127.0.0.1: framing, deciphering, the mapping of event kinds, and what the
// listener does with pushes it cannot take.
#include "LiveTestSupport.h"

#include "CSimEventPusher.h"
#include "dvrlib/DvrByteOrder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class EventListenerTest : public LoopbackListenerTest {
protected:
    void SetUp() override
    {
        LoopbackListenerTest::SetUp();
        record = CSimEventPusher::SampleRecord(DvrSimConfig());
    }

    WORD StartListening()
    {
        if (!session.StartEventListener())
            return 0;
        return session.Listener()->GetPort();
    }

    std::vector<SessionEvent> Pushed() const
    {
        std::vector<SessionEvent> pushed;
        for (const SessionEvent& e : session.Events()) {
            if (e.group == SEV_PUSHED_EVENT)
                pushed.push_back(e);
        }
        return pushed;
    }

    // The record as the listener handed it over, copied inside the callback.
    class CopyingSession : public LiveSession {
    public:
        int UserDefine(int id, int group, int sub, int p1, int p2, LPARAM p3) override
        {
            if (group == SEV_PUSHED_EVENT)
                records.push_back(*reinterpret_cast<const DvrStatusRecord*>(p3));
            return LiveSession::UserDefine(id, group, sub, p1, p2, p3);
        }
        std::vector<DvrStatusRecord> records;
    };

    CopyingSession session;
    DvrStatusRecord record;
    CSimEventPusher pusher;
};

}  // namespace

TEST_F(EventListenerTest, PushesBackToBackAreDecipheredAndReportedWithThePeerAddress)
{
    const WORD port = StartListening();
    ASSERT_NE(port, 0);
    EXPECT_TRUE(session.GetStateFlags() & DSF_LISTENING);
    ASSERT_TRUE(pusher.Connect(port));
    record.diskSize[7] = 0x11223344u;
    record.motionMask = 0x0102;
    std::vector<BYTE> two = pusher.MakePush(16, 0, record);
    const std::vector<BYTE> second = pusher.MakePush(19, 0, record, 40);  // with bytes behind the record
    two.insert(two.end(), second.begin(), second.end());
    ASSERT_TRUE(pusher.Send(two));
    ASSERT_TRUE(WaitUntil([&] { return Pushed().size() == 2; }));
    const std::vector<SessionEvent> pushed = Pushed();
    EXPECT_EQ(static_cast<DWORD>(pushed[0].id), INADDR_LOOPBACK_HOST);
    EXPECT_EQ(pushed[0].sub, 25);
    EXPECT_EQ(pushed[0].p1, 16);
    EXPECT_EQ(pushed[1].sub, 0xFFFF);
    EXPECT_EQ(pushed[1].p1, 19);

    // Deciphered and in host order, except the u32 at 124 (wire order).
    ASSERT_EQ(session.records.size(), 2u);
    const DvrStatusRecord& got = session.records[0];
    EXPECT_EQ(0, std::memcmp(got.mac, record.mac, 3));
    EXPECT_EQ(got.diskSize[0], record.diskSize[0]);
    EXPECT_EQ(got.diskSize[7], 0x11223344u);
    EXPECT_EQ(got.motionMask, 0x0102);
    EXPECT_EQ(got.cameraStatus, record.cameraStatus);
    EXPECT_EQ(ReadBE32(&got.value124), record.value124);

    // Another push on the same connection later.
    ASSERT_TRUE(pusher.Push(17, 0, record));
    EXPECT_TRUE(WaitUntil([&] { return Pushed().size() == 3; }));
}

TEST_F(EventListenerTest, AHeaderInTwoPartsIsAssembled)
{
    const WORD port = StartListening();
    ASSERT_TRUE(pusher.Connect(port));
    const std::vector<BYTE> push = pusher.MakePush(18, 0, record);
    const std::size_t cuts[] = {3, 8, 100};
    std::size_t from = 0;
    for (const std::size_t cut : cuts) {
        ASSERT_TRUE(pusher.Send(std::vector<BYTE>(push.begin() + static_cast<std::ptrdiff_t>(from), push.begin() + static_cast<std::ptrdiff_t>(cut))));
        PumpFor(40);
        EXPECT_TRUE(Pushed().empty());
        from = cut;
    }
    ASSERT_TRUE(pusher.Send(std::vector<BYTE>(push.begin() + static_cast<std::ptrdiff_t>(from), push.end())));
    ASSERT_TRUE(WaitUntil([&] { return Pushed().size() == 1; }));
    EXPECT_EQ(Pushed()[0].p1, 18);
}

TEST_F(EventListenerTest, EventKindsMapToSubCodesAndValues)
{
    struct Case {
        BYTE kind;
        BYTE subKind;
        BYTE smart;      // byte 14
        BYTE diskError;  // byte 15
        DWORD status;    // u32 at 4
        int sub;
        int p1;
    };
    const Case cases[] = {
        {20, 0, 0, 1, 0x00010000u, 25, 0x4014},
        {20, 0, 0, 1, 0, 25, 0x3014},
        {20, 0, 1, 1, 0, 25, 0x3014},  // an error outweighs a warning
        {20, 0, 1, 0, 0x00010000u, 25, 0x2014},
        {20, 0, 0, 0, 0x00010000u, 25, 0x1014},
        {20, 2, 0, 0, 0, 25, 0x0114},
        {20, 4, 1, 1, 0, 25, 0x0214},
        {20, 7, 0, 0, 0, 25, 20},
        {16, 3, 0, 0, 0, 25, 16},
        {17, 0, 0, 0, 0, 25, 17},
        {18, 0, 0, 0, 0, 25, 18},
        {19, 0, 0, 0, 0, 0xFFFF, 19},
        {0, 0, 0, 0, 0, 0xFFFF, 0},
        {200, 1, 0, 0, 0, 0xFFFF, 200},
    };
    const WORD port = StartListening();
    ASSERT_TRUE(pusher.Connect(port));
    for (const Case& c : cases) {
        record.diskSmart = c.smart;
        record.diskError = c.diskError;
        record.deviceStatus = c.status;
        ASSERT_TRUE(pusher.Push(c.kind, c.subKind, record));
    }
    ASSERT_TRUE(WaitUntil([&] { return Pushed().size() == std::size(cases); }));
    const std::vector<SessionEvent> pushed = Pushed();
    for (std::size_t n = 0; n < std::size(cases); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(pushed[n].sub, cases[n].sub);
        EXPECT_EQ(pushed[n].p1, cases[n].p1);
    }
}

TEST_F(EventListenerTest, OversizeShortAndCutPushesRaiseNothing)
{
    const WORD port = StartListening();

    // Longer than the buffer: the connection is closed, nothing is read
    // beyond it.
    ASSERT_TRUE(pusher.Connect(port));
    std::vector<BYTE> oversize = CSimEventPusher::MakePushHeader(16, 0, CEventListener::kMaxPayload + 1);
    oversize.resize(oversize.size() + CEventListener::kMaxPayload + 1, 0xEE);
    pusher.Send(oversize);
    EXPECT_TRUE(WaitUntil([&] { return pusher.WaitForPeerClose(0); }));
    EXPECT_EQ(session.Listener()->GetClientCount(), 0);

    // Shorter than a status record: no event; the connection goes on.
    ASSERT_TRUE(pusher.Connect(port));
    std::vector<BYTE> shortPush = CSimEventPusher::MakePushHeader(16, 0, 100);
    shortPush.resize(shortPush.size() + 100, 0x11);
    ASSERT_TRUE(pusher.Send(shortPush));
    // Exactly full: taken.
    ASSERT_TRUE(pusher.Push(17, 0, record, CEventListener::kMaxPayload - kDvrStatusRecordSize));
    ASSERT_TRUE(WaitUntil([&] { return Pushed().size() == 1; }));
    EXPECT_EQ(Pushed()[0].p1, 17);

    // A client that leaves in the middle of a push is removed; its partial
    // push raises nothing.
    const std::vector<BYTE> push = pusher.MakePush(18, 0, record);
    ASSERT_TRUE(pusher.Send(std::vector<BYTE>(push.begin(), push.begin() + 50)));
    PumpFor(30);
    pusher.Close();
    ASSERT_TRUE(WaitUntil([&] { return session.Listener()->GetClientCount() == 0; }));
    PumpFor(30);
    EXPECT_EQ(Pushed().size(), 1u);
}

TEST_F(EventListenerTest, ClientsAreCappedAndSilentOnesDropped)
{
    CEventListener::Settings settings = CEventListener::GetSettings();
    settings.maxClients = 2;
    settings.reservedClients = 0;
    settings.maxPerAddress = 8;
    settings.pushMs = 400;
    CEventListener::SetSettings(settings);
    const WORD port = StartListening();
    CSimEventPusher first;
    CSimEventPusher second;
    CSimEventPusher third;
    ASSERT_TRUE(first.Connect(port));
    ASSERT_TRUE(second.Connect(port));
    ASSERT_TRUE(WaitUntil([&] { return session.Listener()->GetClientCount() == 2; }));
    ASSERT_TRUE(third.Connect(port));
    // The third is accepted and closed at once.
    EXPECT_TRUE(WaitUntil([&] { return third.WaitForPeerClose(0); }));
    EXPECT_EQ(session.Listener()->GetClientCount(), 2);

    // The first pushes and then stays silent: it stays. The second never
    // pushes and is dropped; a registered DVR's connection may wait for its
    // first push.
    ASSERT_TRUE(first.Push(16, 0, record));
    EXPECT_TRUE(WaitUntil([&] { return second.WaitForPeerClose(0); }));
    session.Listener()->SetRegisteredPeers({0x7F000002u});
    CSimEventPusher registered;
    ASSERT_TRUE(registered.Connect(port, 0x7F000001u, 0x7F000002u));
    PumpFor(3 * settings.pushMs);
    EXPECT_FALSE(first.WaitForPeerClose(0));
    EXPECT_FALSE(registered.WaitForPeerClose(0));
    EXPECT_EQ(session.Listener()->GetClientCount(), 2);
    registered.Close();
    ASSERT_TRUE(WaitUntil([&] { return session.Listener()->GetClientCount() == 1; }));

    // A push left unfinished on the good connection ends it.
    first.Send(std::vector<BYTE>{16});
    EXPECT_TRUE(WaitUntil([&] { return first.WaitForPeerClose(0); }));
    EXPECT_EQ(Pushed().size(), 1u);
}

TEST_F(EventListenerTest, AnAddressKeepsAFewConnectionsAndRegisteredDvrsFindRoom)
{
    CEventListener::Settings settings = CEventListener::GetSettings();
    settings.maxClients = 4;
    settings.reservedClients = 2;
    settings.maxPerAddress = 2;
    settings.pushMs = 60000;  // nobody is dropped for silence here
    CEventListener::SetSettings(settings);
    const WORD port = StartListening();
    constexpr DWORD kStranger = 0x7F000001u;
    constexpr DWORD kOtherStranger = 0x7F000003u;
    constexpr DWORD kDvr = 0x7F000002u;
    session.Listener()->SetRegisteredPeers({kDvr});
    const auto connect = [&](CSimEventPusher& pusher, DWORD from, int clients) {
        ASSERT_TRUE(pusher.Connect(port, 0x7F000001u, from));
        ASSERT_TRUE(WaitUntil([&] { return session.Listener()->GetClientCount() == clients; }));
    };

    // A third connection of one address takes the place of its oldest.
    CSimEventPusher strangers[3];
    connect(strangers[0], kStranger, 1);
    connect(strangers[1], kStranger, 2);
    ASSERT_TRUE(strangers[2].Connect(port, 0x7F000001u, kStranger));
    EXPECT_TRUE(WaitUntil([&] { return strangers[0].WaitForPeerClose(0); }));
    EXPECT_FALSE(strangers[1].WaitForPeerClose(0));
    EXPECT_EQ(session.Listener()->GetClientCount(), 2);

    // Strangers fill what is not kept for registered DVRs.
    CSimEventPusher other;
    ASSERT_TRUE(other.Connect(port, 0x7F000001u, kOtherStranger));
    EXPECT_TRUE(WaitUntil([&] { return other.WaitForPeerClose(0); }));

    // The registered DVR gets the reserved places, then a stranger's.
    CSimEventPusher dvr[3];
    connect(dvr[0], kDvr, 3);
    connect(dvr[1], kDvr, 4);
    ASSERT_TRUE(dvr[0].Push(16, 0, record));
    ASSERT_TRUE(dvr[1].Push(16, 0, record));
    ASSERT_TRUE(WaitUntil([&] { return Pushed().size() == 2; }));
    CSimEventPusher third;
    ASSERT_TRUE(third.Connect(port, 0x7F000001u, 0x7F000004u));  // not registered: no room
    EXPECT_TRUE(WaitUntil([&] { return third.WaitForPeerClose(0); }));
    session.Listener()->SetRegisteredPeers({kDvr, kDvr});  // two DVRs behind one address
    ASSERT_TRUE(dvr[2].Connect(port, 0x7F000001u, kDvr));
    EXPECT_TRUE(WaitUntil([&] { return strangers[1].WaitForPeerClose(0); }));
    ASSERT_TRUE(dvr[2].Push(17, 0, record));
    EXPECT_TRUE(WaitUntil([&] { return Pushed().size() == 3; }));
    EXPECT_EQ(session.Listener()->GetClientCount(), 4);
    EXPECT_FALSE(dvr[0].WaitForPeerClose(0));
    EXPECT_FALSE(dvr[1].WaitForPeerClose(0));
}

TEST_F(EventListenerTest, APortInUseFailsTheStartAndALaterCallTriesAgain)
{
    // Hold a port with a listening socket of our own.
    const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(holder, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(holder, 1), 0);
    ASSERT_EQ(::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length), 0);
    CEventListener::Settings settings = CEventListener::GetSettings();
    settings.port = ntohs(address.sin_port);
    CEventListener::SetSettings(settings);

    EXPECT_EQ(session.StartEventListener(), FALSE);
    EXPECT_FALSE(session.GetStateFlags() & DSF_LISTENING);
    EXPECT_EQ(session.Listener()->GetPort(), 0);
    CEventListener* listener = session.Listener();

    ::close(holder);
    EXPECT_EQ(session.StartEventListener(), TRUE);
    EXPECT_EQ(session.Listener(), listener);
    EXPECT_EQ(session.Listener()->GetPort(), settings.port);
    EXPECT_TRUE(session.GetStateFlags() & DSF_LISTENING);
    // Listening already: nothing more to do.
    EXPECT_EQ(session.StartEventListener(), TRUE);

    ASSERT_TRUE(pusher.Connect(settings.port));
    ASSERT_TRUE(pusher.Push(16, 0, record));
    EXPECT_TRUE(WaitUntil([&] { return Pushed().size() == 1; }));
}
