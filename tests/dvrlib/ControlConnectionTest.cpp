/*
 * Drives a session's control connection against an in-process DVR simulator. It checks the login
 * handshake, the reassembly of packets that arrive in pieces, keep-alive, login and answer
 * time-outs, and how each way a connection can end is reported. Each fixture test gets a fresh
 * simulator, started in SetUp with one fixed configuration. Tests connect a RecordingSession, feed
 * whole or cut packets through SendRaw or SendPacket, and wait with WaitUntil or PumpFor so the
 * session's events run. Most checks count events exactly, so tests clear session.events after
 * login when only what follows matters.
 */
#include "DvrTestSupport.h"

#include "dvrlib/DvrByteOrder.h"
#include "dvrlib/DvrProtocol.h"
#include "dvrlib/DvrProtocolKey.h"
#include "dvrlib/DvrUtilities.h"

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The login's time-out where a test is about what follows the login: long
// enough for a machine whose cores are all busy to answer it.
constexpr UINT kLoginUnderLoadMs = 5000;

// Builds the simulated DVR the fixture starts: two users, the first of which the login helpers
// use, and values the login test reads back field by field from the information record, so a
// change here needs the matching change there.
DvrSimConfig TestConfig()
{
    DvrSimConfig config;
    config.modelCode = 3;
    config.modelVariant = 1;
    config.audioCoding = 3;
    config.version = 0x21;
    config.version2 = 0x05;
    config.mac[0] = 0xAA;
    config.mac[1] = 0xBB;
    config.mac[2] = 0xCC;
    config.name = "Yard";
    config.titles = {"Gate", "Car park"};
    config.installedMask = 0x00FF;
    config.signalMask = 0x000F;
    config.systemLocked = 1;
    // Each user carries name, password, rights and permitted channel mask; the information record
    // reports the logged-in user's rights and mask, which is why the login test expects 0x00E5 and
    // 0x0F3F.
    config.users = {DvrSimUser{"admin", "1234", 0x00E5, 0x0F3F}, DvrSimUser{"viewer", "pw", DVR_RIGHT_LIVE, 0x0003}};
    return config;
}

// Encodes a bare header through PacketHeader::ToWire into PacketHeader::kSize bytes, so a test can
// announce any command, status and length, including a length no payload follows.
std::vector<BYTE> Header(WORD command, WORD status, DWORD length)
{
    std::vector<BYTE> bytes(PacketHeader::kSize);
    PacketHeader header;
    header.command = command;
    header.status = status;
    header.length = length;
    header.ToWire(bytes.data());
    return bytes;
}

// Copies count bytes starting at from; from + count must stay within bytes. Example: Slice(packet,
// 108, 300) gives packet bytes 108 to 407.
std::vector<BYTE> Slice(const std::vector<BYTE>& bytes, std::size_t from, std::size_t count)
{
    return std::vector<BYTE>(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                             bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
}

// A port on 127.0.0.1 that is bound by the probe and never listens.
WORD ClosedPort(CAsyncSocket& probe)
{
    // Stays 0 when the probe can't be created or bound; otherwise the port the system picked for a
    // bind to port 0. The probe must outlive the connect attempt so the port stays taken with
    // nothing listening.
    WORD port = 0;
    if (probe.Create() && probe.Bind(INADDR_LOOPBACK_HOST, 0))
        probe.GetSockName(nullptr, &port);
    return port;
}

class ControlConnectionTest : public ::testing::Test {
protected:
    // A simulator that fails to start ends the test before its body runs.
    void SetUp() override { ASSERT_TRUE(simulator.Start()); }

    // Keeps the last received packet with the command; with none, a default-constructed Packet
    // comes back, so callers assert on its size before using it.
    CDvrSimulator::Packet LastPacket(WORD command) const
    {
        CDvrSimulator::Packet last;
        for (const CDvrSimulator::Packet& packet : simulator.Received()) {
            if (packet.command == command)
                last = packet;
        }
        return last;
    }

    // Built from TestConfig for each test; SetConfig in a test changes only that test's instance.
    CDvrSimulator simulator{TestConfig()};
};

}  // namespace

TEST_F(ControlConnectionTest, LoginSendsEncipheredCredentialsAndStoresTheInformation)
{
    RecordingSession session;
    EXPECT_EQ(session.GetDvrInfo(), nullptr);
    ASSERT_TRUE(ConnectAndLogin(session, simulator));
    // One event, the successful login; only its id is checked.
    ASSERT_EQ(session.events.size(), 1u);
    EXPECT_EQ(session.events[0].id, 7);
    EXPECT_TRUE(session.LoggedIn());

    const CDvrSimulator::Packet login = LastPacket(CMD_LOGIN);
    ASSERT_EQ(login.payload.size(), 16u);
    EXPECT_EQ(login.status, 0);
    // Sixteen bytes: user name and password, each zero-padded to eight. The copy is deciphered by
    // applying ProtocolCrypt to the enciphered bytes, so the check relies on the cipher being its
    // own inverse under the current key.
    std::vector<BYTE> credentials = login.payload;
    EXPECT_NE(std::string(credentials.begin(), credentials.begin() + 5), "admin");
    ProtocolCrypt(credentials.data(), credentials.size());
    EXPECT_EQ(credentials, (std::vector<BYTE>{'a', 'd', 'm', 'i', 'n', 0, 0, 0, '1', '2', '3', '4', 0, 0, 0, 0}));

    const DvrInfoRecord* info = session.GetDvrInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->modelWord, 0x0331);
    EXPECT_EQ(info->version, 0x21);
    EXPECT_EQ(info->mac[0], 0xAA);
    EXPECT_EQ(info->mac[2], 0xCC);
    EXPECT_STREQ(info->name, "Yard");
    EXPECT_STREQ(info->titles[1], "Car park");
    EXPECT_EQ(info->rights, 0x00E5);
    EXPECT_EQ(info->installedMask, 0x00FF);
    EXPECT_EQ(info->permittedMask, 0x0F3F);
    EXPECT_EQ(info->signalMask, 0x000F);
    EXPECT_EQ(info->systemLocked, 1);
    EXPECT_EQ(info->version2, 0x05);
    // Index 16 asks for the DVR name; a channel with a title gets it, and channel 2, beyond the
    // two configured titles, gets a generated one-based name.
    EXPECT_STREQ(session.GetTitle(0, 16), "Yard");
    EXPECT_STREQ(session.GetTitle(0, 0), "Gate");
    EXPECT_STREQ(session.GetTitle(0, 2), "CAM 03");
    // Only payload bytes are counted.
    EXPECT_EQ(session.TakeReceivedBytes(), 512);
    // Taking the count resets it, so a second take right after gives 0.
    EXPECT_EQ(session.TakeReceivedBytes(), 0);
}

TEST_F(ControlConnectionTest, RefusedLoginRaisesOneFailureAndALaterCloseNothing)
{
    struct Case {
        WORD status;
        const char* password;
        int result;
    };
    const Case cases[] = {
        {257, "1234", SR_BAD_LOGIN},
        {1024, "1234", SR_NOT_AUTHORIZED},
        {0, "wrong", SR_BAD_LOGIN},         // the simulator checks the password
        {999, "1234", SR_NOT_AUTHORIZED},   // a status the client does not know
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        simulator.SetLoginStatus(c.status);
        RecordingSession session;
        const ConnectionRecord record = MakeConnectionRecord(simulator.Port(), "admin", c.password);
        session.Connect(&record);
        // The first event is the login failure; the simulator then drops the client, and the pause
        // after its close shows the close adds no second event.
        ASSERT_TRUE(WaitUntil([&] { return !session.events.empty(); }));
        const int client = simulator.NewestClient();
        simulator.CloseClients();
        ASSERT_TRUE(WaitUntil([&] { return simulator.ClientClosed(client); }));
        PumpFor(100);
        ASSERT_EQ(session.events.size(), 1u);
        EXPECT_EQ(session.events[0].group, SEV_CONNECTION);
        EXPECT_EQ(session.events[0].sub, 0);
        // p3 carries the result: a bad password with status 0 is SR_BAD_LOGIN, and the unknown
        // status 999 maps to SR_NOT_AUTHORIZED.
        EXPECT_EQ(session.events[0].p3, c.result);
        EXPECT_FALSE(session.LoggedIn());
        EXPECT_EQ(session.GetDvrInfo(), nullptr);
    }
}

TEST_F(ControlConnectionTest, ClientKeyDifferentFromTheDvrsIsABadLogin)
{
    const BYTE otherKey[5] = {1, 2, 3, 4, 5};
    // With a different key the enciphered credentials don't match what the simulator expects, so
    // it answers with a bad login.
    ASSERT_TRUE(SetProtocolKey(otherKey, sizeof(otherKey)));
    RecordingSession session;
    const ConnectionRecord record = MakeConnectionRecord(simulator.Port());
    session.Connect(&record);
    const bool answered = WaitUntil([&] { return !session.events.empty(); });
    // An ASSERT returns from the test, so the key is restored before the answered flag is checked.
    ResetProtocolKey();
    ASSERT_TRUE(answered);
    EXPECT_EQ(session.Count(SEV_CONNECTION, 0, SR_BAD_LOGIN), 1);
}

TEST_F(ControlConnectionTest, SessionEndedByTheDvrIsReportedOnce)
{
    struct Case {
        WORD command;
        WORD status;
        int group;  // -1: nothing raised
        int result;
    };
    // Statuses 512 and 768 end the session with a reported result whichever of the two commands
    // carries them; status 5 only logs the session out, and the later peer close is then what gets
    // reported.
    const Case cases[] = {
        {CMD_SESSION_ENDED, 512, SEV_CONNECTION, SR_TOO_MANY_USERS},
        {CMD_LOGOUT, 512, SEV_CONNECTION, SR_TOO_MANY_USERS},
        {CMD_SESSION_ENDED, 768, SEV_INFO, SR_DISCONNECTED},
        {CMD_LOGOUT, 768, SEV_INFO, SR_DISCONNECTED},
        {CMD_SESSION_ENDED, 5, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.command) + "/" + std::to_string(c.status));
        RecordingSession session;
        ASSERT_TRUE(ConnectAndLogin(session, simulator));
        // Drops the login event so the checks below see only the session's end.
        session.events.clear();
        simulator.SendSessionEnded(c.command, c.status);
        ASSERT_TRUE(WaitUntil([&] { return !session.LoggedIn(); }));
        // The information is released as soon as the session is logged out, before the socket
        // closes.
        EXPECT_EQ(session.GetDvrInfo(), nullptr);
        simulator.CloseClients();
        if (c.group < 0) {
            // The connection still listens, so the close is what it reports.
            ASSERT_TRUE(WaitUntil([&] { return !session.events.empty(); }));
            EXPECT_EQ(session.Count(SEV_CONNECTION, 0, SR_DISCONNECTED), 1);
        } else {
            // For a reported end, the later close must not add a second event; 100 ms gives a
            // close event time to arrive.
            PumpFor(100);
            ASSERT_EQ(session.events.size(), 1u);
            EXPECT_EQ(session.events[0].group, c.group);
            EXPECT_EQ(session.events[0].sub, 0);
            EXPECT_EQ(session.events[0].p3, c.result);
        }
    }
}

TEST_F(ControlConnectionTest, PeerCloseRaisesDisconnectedOnce)
{
    RecordingSession session;
    ASSERT_TRUE(ConnectAndLogin(session, simulator));
    simulator.CloseClients();
    ASSERT_TRUE(WaitUntil([&] { return session.Count(SEV_CONNECTION, 0, SR_DISCONNECTED) == 1; }));
    PumpFor(100);
    // Two events: the login and the single disconnect.
    EXPECT_EQ(session.events.size(), 2u);
    EXPECT_FALSE(session.LoggedIn());
    EXPECT_EQ(session.GetDvrInfo(), nullptr);
    // After the close the connection asks for no more socket events.
    EXPECT_EQ(session.GetControlConnection()->GetEventMask(), 0);
    // Disconnect after a peer close releases the control connection but raises nothing further.
    session.Disconnect();
    EXPECT_EQ(session.GetDvrInfo(), nullptr);
    EXPECT_EQ(session.GetControlConnection(), nullptr);
    EXPECT_EQ(session.events.size(), 2u);
}

TEST_F(ControlConnectionTest, RefusedConnectRaisesSocketErrorOnce)
{
    RecordingSession session;
    // Held to the end of the test so the port stays bound without a listener and the connect is
    // refused.
    CAsyncSocket probe;
    const ConnectionRecord record = MakeConnectionRecord(ClosedPort(probe));
    session.Connect(&record);
    ASSERT_TRUE(WaitUntil([&] { return !session.events.empty(); }));
    PumpFor(100);
    ASSERT_EQ(session.events.size(), 1u);
    EXPECT_EQ(session.events[0].group, SEV_CONNECTION);
    EXPECT_EQ(session.events[0].p3, SR_SOCKET_ERROR);
    // No state flag stays set after the failed connect.
    EXPECT_EQ(session.GetStateFlags(), 0u);
}

TEST_F(ControlConnectionTest, HeaderAndPayloadInPiecesGiveOneDispatch)
{
    RecordingSession session;
    ASSERT_TRUE(ConnectAndLogin(session, simulator));
    session.events.clear();
    CControlConnection* control = session.GetControlConnection();

    DvrSimConfig changed = TestConfig();
    changed.installedMask = 0x0077;
    // A 512-byte information record, sent as an 8-byte header cut 3 + 5 and a payload cut 100 +
    // 300 + 112.
    const std::vector<BYTE> packet = CDvrSimulator::MakePacket(CMD_DVR_INFO, 0, changed.BuildInfoRecord(changed.users[0], 0));
    // While the header is incomplete the received count counts header bytes.
    simulator.SendRaw(Slice(packet, 0, 3));
    ASSERT_TRUE(WaitUntil([&] { return control->GetReceivedCount() == 3; }));
    simulator.SendRaw(Slice(packet, 3, 5));
    // Once the header's last 5 bytes arrive the connection is receiving a payload and its count
    // restarts at 0, so it then counts payload bytes: 100, then 400.
    ASSERT_TRUE(WaitUntil([&] { return control->IsReceiving() && control->GetReceivedCount() == 0; }));
    simulator.SendRaw(Slice(packet, 8, 100));
    ASSERT_TRUE(WaitUntil([&] { return control->GetReceivedCount() == 100; }));
    simulator.SendRaw(Slice(packet, 108, 300));
    ASSERT_TRUE(WaitUntil([&] { return control->GetReceivedCount() == 400; }));
    // With 400 of 512 payload bytes in, nothing has been dispatched.
    EXPECT_TRUE(session.events.empty());
    simulator.SendRaw(Slice(packet, 408, 112));
    ASSERT_TRUE(WaitUntil([&] { return !session.events.empty(); }));
    PumpFor(50);
    ASSERT_EQ(session.events.size(), 1u);
    EXPECT_EQ(session.events[0].group, SEV_INFO);
    EXPECT_EQ(session.events[0].sub, 4);
    // p1 is the permitted mask intersected with the new installed mask: 0x0F3F & 0x0077 = 0x0037.
    EXPECT_EQ(session.events[0].p1, 0x0F3F & 0x0077);
    EXPECT_EQ(session.GetDvrInfo()->installedMask, 0x0077);
    // After dispatch the connection is back to waiting for a header.
    EXPECT_FALSE(control->IsReceiving());
}

TEST_F(ControlConnectionTest, RepliesCutIntoPiecesByTheDvrStillLogIn)
{
    // The simulator cuts its replies into pieces of 3, 5, 1, 100 and 7 bytes, so cuts fall inside
    // headers and payloads alike.
    simulator.SetSplit({3, 5, 1, 100, 7});
    RecordingSession session;
    ASSERT_TRUE(ConnectAndLogin(session, simulator));
    PumpFor(50);
    // Still one login event, with the information record assembled intact.
    EXPECT_EQ(session.events.size(), 1u);
    EXPECT_STREQ(session.GetDvrInfo()->titles[0], "Gate");
    EXPECT_EQ(session.GetDvrInfo()->permittedMask, 0x0F3F);
}

TEST_F(ControlConnectionTest, ZeroLengthAndShortInformationRepliesKeepWhatTheyDoNotCarry)
{
    RecordingSession session;
    ASSERT_TRUE(ConnectAndLogin(session, simulator));
    session.events.clear();

    // A reply without payload is dispatched as soon as its header is complete.
    simulator.SendRaw(Header(CMD_DVR_INFO, 0, 0));
    // p1 still combines the login's masks: 0x0F3F & 0x00FF = 0x003F.
    ASSERT_TRUE(WaitUntil([&] { return session.events.size() == 1; }));
    EXPECT_EQ(session.events[0].group, SEV_INFO);
    EXPECT_EQ(session.events[0].p1, 0x0F3F & 0x00FF);
    EXPECT_FALSE(session.GetControlConnection()->IsReceiving());

    // 100 bytes carry the model word but not the masks, which keep their values.
    std::vector<BYTE> shortInfo(100, 0);
    // The model word is read big-endian from the record's first two bytes.
    WriteBE16(shortInfo.data(), 0x0700);
    simulator.SendPacket(CMD_DVR_INFO, 0, shortInfo);
    ASSERT_TRUE(WaitUntil([&] { return session.events.size() == 2; }));
    EXPECT_EQ(session.GetDvrInfo()->modelWord, 0x0700);
    EXPECT_EQ(session.GetDvrInfo()->permittedMask, 0x0F3F);
    EXPECT_EQ(session.GetDvrInfo()->installedMask, 0x00FF);
    // The event's mask stays 0x003F because the short record left both masks as they were.
    EXPECT_EQ(session.events[1].p1, 0x0F3F & 0x00FF);
}

TEST_F(ControlConnectionTest, InformationLongerThanTheRecordFillsOnlyTheRecord)
{
    RecordingSession session;
    ASSERT_TRUE(ConnectAndLogin(session, simulator));
    session.events.clear();
    DvrSimConfig changed = TestConfig();
    changed.name = "Longer";
    std::vector<BYTE> payload = changed.BuildInfoRecord(changed.users[0], 0);
    // Pads with 188 bytes of 0xEE beyond the 512 a record holds.
    payload.resize(700, 0xEE);
    simulator.SendPacket(CMD_DVR_INFO, 0, payload);
    // The stream stays in step: a keep-alive answer and a second reply follow.
    simulator.SendPacket(CMD_KEEP_ALIVE, 0, {});
    simulator.SendPacket(CMD_DVR_INFO, 0, {});
    // One event per information reply; the keep-alive answer raises none. Were the extra 188 bytes
    // read as a header, the later replies would not line up.
    ASSERT_TRUE(WaitUntil([&] { return session.events.size() == 2; }));
    EXPECT_STREQ(session.GetDvrInfo()->name, "Longer");
    EXPECT_EQ(session.GetDvrInfo()->permittedMask, 0x0F3F);
    EXPECT_EQ(session.GetControlConnection()->GetEventMask(), FD_READ | FD_CLOSE);
    // The payload count includes the ignored excess: the login's 512 plus all 700.
    EXPECT_EQ(session.TakeReceivedBytes(), 512 + 700);
}

TEST_F(ControlConnectionTest, AnnouncedLengthAboveTheLargestReplyDropsTheConnection)
{
    RecordingSession session;
    ASSERT_TRUE(ConnectAndLogin(session, simulator));
    // The largest legitimate reply is taken whole.
    simulator.SendPacket(0x7777, 0, std::vector<BYTE>(kMaxReplyPayload, 0x5A));
    simulator.SendPacket(CMD_DVR_INFO, 0, {});
    ASSERT_TRUE(WaitUntil([&] { return session.Count(SEV_INFO, 4, 0) == 1; }));
    EXPECT_EQ(session.TakeReceivedBytes(), 512 + static_cast<int>(kMaxReplyPayload));

    const int client = simulator.NewestClient();
    // Announces one byte more than the limit; the connection drops on the header alone, with no
    // payload sent.
    simulator.SendRaw(Header(CMD_PLAYBACK_DATA, 0, kMaxReplyPayload + 1));
    ASSERT_TRUE(WaitUntil([&] { return session.Count(SEV_CONNECTION, 0, SR_DISCONNECTED) == 1; }));
    EXPECT_TRUE(WaitUntil([&] { return simulator.ClientClosed(client); }));
    EXPECT_FALSE(session.LoggedIn());
    EXPECT_FALSE(session.GetControlConnection()->IsReceiving());
    PumpFor(50);
    // One ending event, though both the drop and the simulator's close could report one.
    EXPECT_EQ(session.EndingEvents(), 1);
}

TEST_F(ControlConnectionTest, FailedReceiveChangesNoCount)
{
    RecordingSession session;
    ASSERT_TRUE(ConnectAndLogin(session, simulator));
    session.events.clear();
    CControlConnection* control = session.GetControlConnection();
    const std::vector<BYTE> header = Header(CMD_DVR_INFO, 0, 0);
    simulator.SendRaw(Slice(header, 0, 3));
    ASSERT_TRUE(WaitUntil([&] { return control->GetReceivedCount() == 3; }));
    // Nothing is waiting: the receive fails.
    control->ReceivePacket();
    // A second failing call must also leave the 3 header bytes counted; once the last 5 arrive the
    // zero-length reply is dispatched as usual.
    control->ReceivePacket();
    EXPECT_EQ(control->GetReceivedCount(), 3u);
    simulator.SendRaw(Slice(header, 3, 5));
    ASSERT_TRUE(WaitUntil([&] { return session.events.size() == 1; }));
    EXPECT_EQ(session.events[0].group, SEV_INFO);
}

TEST_F(ControlConnectionTest, NoKeepAliveWhileAPacketIsPartlyReceived)
{
    RecordingSession session;
    // A 40 ms period makes keep-alives frequent enough to show them stopping.
    session.SetKeepAlivePeriod(40);
    ASSERT_TRUE(ConnectAndLogin(session, simulator));
    ASSERT_TRUE(WaitUntil([&] { return simulator.CountReceived(CMD_KEEP_ALIVE) >= 2; }));

    const std::vector<BYTE> packet = CDvrSimulator::MakePacket(0x7777, 0, std::vector<BYTE>(100, 1));
    // The 8-byte header and 10 of the 100 payload bytes, leaving the packet partly received.
    simulator.SendRaw(Slice(packet, 0, 18));
    CControlConnection* control = session.GetControlConnection();
    ASSERT_TRUE(WaitUntil([&] { return control->GetReceivedCount() == 10; }));
    // A keep-alive sent before the header arrived may still be on its way to
    // the simulator, later on a loaded machine: the count must first come to
    // rest. Were keep-alives still sent, it never would, and the check fails.
    int before = simulator.CountReceived(CMD_KEEP_ALIVE);
    // Up to 20 rounds of 150 ms until one passes with no new keep-alive; then 250 ms more must
    // pass without one.
    for (int i = 0; i < 20; ++i) {
        PumpFor(150);
        const int now = simulator.CountReceived(CMD_KEEP_ALIVE);
        if (now == before)
            break;
        before = now;
    }
    PumpFor(250);
    EXPECT_EQ(simulator.CountReceived(CMD_KEEP_ALIVE), before);

    // The remaining 90 bytes complete the packet, and keep-alives must then resume; only the login
    // event is recorded.
    simulator.SendRaw(Slice(packet, 18, 90));
    EXPECT_TRUE(WaitUntil([&] { return simulator.CountReceived(CMD_KEEP_ALIVE) > before; }));
    EXPECT_EQ(session.events.size(), 1u);
}

TEST_F(ControlConnectionTest, LogoutIsTheLastPacketBeforeTheSocketCloses)
{
    // Both cases run on the one simulator, so the logout count is cumulative: 1 after destruction,
    // 2 after Disconnect.
    for (const bool destroy : {true, false}) {
        SCOPED_TRACE(destroy ? "destroy" : "disconnect");
        auto session = std::make_unique<RecordingSession>();
        ASSERT_TRUE(ConnectAndLogin(*session, simulator));
        const int client = simulator.NewestClient();
        if (destroy) {
            session.reset();
        } else {
            session->Disconnect();
            EXPECT_EQ(session->GetStateFlags(), 0u);
            EXPECT_EQ(session->GetDvrInfo(), nullptr);
        }
        ASSERT_TRUE(WaitUntil([&] { return simulator.ClientClosed(client); }));
        const std::vector<BYTE> raw = simulator.RawReceived(client);
        ASSERT_GE(raw.size(), 8u);
        // The last eight bytes the simulator got before the close must be this bare header with a
        // zero length.
        EXPECT_EQ(Slice(raw, raw.size() - 8, 8), (std::vector<BYTE>{0x00, 0x04, 0, 0, 0, 0, 0, 0}));
        EXPECT_EQ(simulator.CountReceived(CMD_LOGOUT), destroy ? 1 : 2);
        // Only the Disconnect case still has a session to inspect.
        if (session) {
            PumpFor(50);
            EXPECT_EQ(session->events.size(), 1u);  // the login only: a deliberate close raises nothing
        }
    }
}

TEST_F(ControlConnectionTest, InformationRefreshRecomputesTheLiveChannels)
{
    RecordingSession session;
    ASSERT_TRUE(ConnectAndLogin(session, simulator));
    session.events.clear();
    // The refreshes only: the DVR's answers to the stream mask raise live events.
    const auto refreshes = [&] {
        std::vector<SessionEvent> found;
        for (const SessionEvent& e : session.events)
            if (e.group == SEV_INFO && e.sub == 4)
                found.push_back(e);
        return found;
    };
    ASSERT_TRUE(session.RequestDvrInfo());
    ASSERT_TRUE(WaitUntil([&] { return refreshes().size() == 1; }));
    // The first refresh gives 0x0F3F & 0x00FF = 0x003F.
    EXPECT_EQ(refreshes()[0].p1, 0x003F);
    EXPECT_EQ(session.GetAvailableMask(0), 0x003F);
    // Asking for every channel opens only the available 0x003F, returned in the upper 16 bits.
    EXPECT_EQ(session.SetOpenChannels(0xFFFF, 0), 0x003Fu << 16);
    ASSERT_TRUE(WaitUntil([&] { return simulator.CountReceived(CMD_LIVE_STREAM_MASK) == 1; }));
    // The DVR's answer is handled before anything changes.
    ASSERT_TRUE(WaitUntil([&] { return session.Count(SEV_LIVE, 26, 0) == 1; }));

    // Fewer permitted channels close the open ones outside them; with video
    // loss skipped the signal mask counts too.
    DvrSimConfig config = TestConfig();
    // Only the first user changes, the one logged in.
    config.users[0].permittedMask = 0x0033;
    simulator.SetConfig(config);
    session.GetControlConnection()->SetSkipVideoLoss(1);
    simulator.ClearReceived();
    ASSERT_TRUE(session.RequestDvrInfo());
    ASSERT_TRUE(WaitUntil([&] { return refreshes().size() == 2; }));
    // With video loss skipped the signal mask joins in: 0x0033 & 0x00FF & 0x000F = 0x0003, and
    // open channels outside it are closed.
    EXPECT_EQ(refreshes()[1].p1, 0x0003);
    EXPECT_EQ(session.GetChannelMasks(0), 0x0003u << 16);
    // ClearReceived reset the count, so one new stream mask request shows the narrowed set was
    // sent.
    ASSERT_TRUE(WaitUntil([&] { return simulator.CountReceived(CMD_LIVE_STREAM_MASK) == 1; }));
}

TEST_F(ControlConnectionTest, LoginNotAnsweredInTimeFailsTheConnectionOnce)
{
    // A DVR that takes the connection and says nothing, and one that
    // answers a byte at a time.
    struct Case {
        const char* what;
        bool stall;
        std::vector<std::size_t> pieces;
    };
    // 600 one-byte pieces, so the reply arrives only piecemeal; partial progress must not count as
    // an answer.
    const Case cases[] = {{"silent", true, {}}, {"a byte at a time", false, std::vector<std::size_t>(600, 1)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        simulator.SetStall(c.stall);
        simulator.SetSplit(c.pieces, 100);
        RecordingSession session;
        session.SetLoginTimeout(400);
        const ConnectionRecord record = MakeConnectionRecord(simulator.Port());
        QElapsedTimer waited;
        waited.start();
        session.Connect(&record);
        ASSERT_TRUE(WaitUntil([&] { return !session.events.empty(); }, 3000));
        // The failure comes no earlier than 350 ms after Connect, near the 400 ms time-out.
        EXPECT_GE(waited.elapsed(), 350);
        EXPECT_EQ(simulator.CountReceived(CMD_LOGIN), 1);
        ASSERT_EQ(session.events.size(), 1u);
        EXPECT_EQ(session.events[0].group, SEV_CONNECTION);
        EXPECT_EQ(session.events[0].sub, 0);
        // A login time-out is reported once, as a socket error.
        EXPECT_EQ(session.events[0].p3, SR_SOCKET_ERROR);
        EXPECT_FALSE(session.LoggedIn());
        EXPECT_EQ(session.GetControlConnection()->GetEventMask(), 0);
        // The connection is closed; nothing more is raised.
        EXPECT_TRUE(WaitUntil([&] { return simulator.ClientClosed(); }));
        PumpFor(100);
        EXPECT_EQ(session.events.size(), 1u);
        // Restores the shared simulator so the next case starts with no split, no stall and an
        // empty record.
        session.Disconnect();
        simulator.SetSplit({});
        simulator.SetStall(false);
        simulator.ClearReceived();
    }
}

TEST_F(ControlConnectionTest, DvrSilentAfterAnsweringKeepAlivesIsDroppedAndReportedOnce)
{
    RecordingSession session;
    session.SetKeepAlivePeriod(50);
    session.SetAnswerTimeout(400);
    session.SetLoginTimeout(kLoginUnderLoadMs);
    ASSERT_TRUE(ConnectAndLogin(session, simulator));
    // A DVR that answers is kept, well past both time-outs.
    PumpFor(700);
    // At a 50 ms period about fourteen keep-alives fit in 700 ms; five is a loose floor.
    EXPECT_GE(simulator.CountReceived(CMD_KEEP_ALIVE), 5);
    ASSERT_EQ(session.events.size(), 1u);

    const int client = simulator.NewestClient();
    // From here the simulator answers nothing.
    simulator.SetStall(true);
    QElapsedTimer silent;
    silent.start();
    ASSERT_TRUE(WaitUntil([&] { return session.Count(SEV_CONNECTION, 0, SR_DISCONNECTED) == 1; }, 3000));
    // The drop must not come much before the 400 ms answer time-out.
    EXPECT_GE(silent.elapsed(), 300);
    EXPECT_FALSE(session.LoggedIn());
    EXPECT_EQ(session.GetDvrInfo(), nullptr);
    EXPECT_EQ(session.GetControlConnection()->GetEventMask(), 0);
    // The connection is given up, not left hanging.
    EXPECT_TRUE(WaitUntil([&] { return simulator.ClientClosed(client); }));
    PumpFor(200);
    EXPECT_EQ(session.EndingEvents(), 1);
}

TEST_F(ControlConnectionTest, DvrIsKeptWhileThisThreadIsHeldBusyPastTheAnswerTimeOut)
{
    RecordingSession session;
    session.SetKeepAlivePeriod(200);
    session.SetAnswerTimeout(400);
    session.SetLoginTimeout(kLoginUnderLoadMs);
    ASSERT_TRUE(ConnectAndLogin(session, simulator));
    ASSERT_TRUE(WaitUntil([&] { return simulator.CountReceived(CMD_KEEP_ALIVE) >= 2; }));
    PumpFor(50);
    // The thread that runs the connection is held busy, three times, each
    // well past the time-out; the DVR answers all it is asked.
    for (int busy = 0; busy < 3; ++busy) {
        // Blocks the thread that runs the session's events for a second, more than twice the
        // answer time-out; the DVR's answers wait on the socket meanwhile.
        QThread::msleep(1000);
        const int asked = simulator.CountReceived(CMD_KEEP_ALIVE);
        // After each pause two more keep-alives must go out, showing the session carried on.
        ASSERT_TRUE(WaitUntil([&] { return simulator.CountReceived(CMD_KEEP_ALIVE) >= asked + 2; }));
    }
    EXPECT_EQ(session.events.size(), 1u);
    EXPECT_TRUE(session.LoggedIn());
    EXPECT_EQ(session.GetControlConnection()->GetEventMask(), FD_READ | FD_CLOSE);
}

TEST(DvrSimulatorSilence, ScheduledSilenceDropsTheSessionAndEndsOnTime)
{
    // A simulator of its own with the default configuration, not the fixture's.
    CDvrSimulator simulator;
    ASSERT_TRUE(simulator.Start());
    QElapsedTimer clock;
    clock.start();
    RecordingSession session;
    session.SetKeepAlivePeriod(50);
    session.SetAnswerTimeout(300);
    ASSERT_TRUE(ConnectAndLogin(session, simulator));
    // The DVR has answered keep-alives (only such a DVR is dropped when it
    // falls silent); then its schedule makes it silent from the next whole
    // second after its start, for a second.
    ASSERT_TRUE(WaitUntil([&] { return simulator.CountReceived(CMD_KEEP_ALIVE) >= 2; }));
    DvrSimConfig config = simulator.Config();
    // The next whole second after start: at 1340 ms elapsed, 1340 / 1000 + 1 = 2, so silence runs
    // from 2000 ms to 3000 ms.
    config.silenceAfterSeconds = unsigned(clock.elapsed() / 1000) + 1;
    config.silenceForSeconds = 1;
    simulator.SetConfig(config);
    const qint64 silentFrom = 1000 * qint64(config.silenceAfterSeconds);
    // The wait covers the time until silence begins plus 2 s for the drop.
    ASSERT_TRUE(WaitUntil([&] { return session.Count(SEV_CONNECTION, 0, SR_DISCONNECTED) == 1; }, silentFrom + 2000));
    EXPECT_GE(clock.elapsed(), silentFrom);

    // After the silence the DVR answers again.
    while (clock.elapsed() < silentFrom + 1300)
        PumpFor(50);
    // At 1300 ms past the start of the silence, 300 ms after it ended, a new session must log in.
    RecordingSession again;
    EXPECT_TRUE(ConnectAndLogin(again, simulator));
}

TEST_F(ControlConnectionTest, DvrThatNeverAnsweredAKeepAliveIsNotDroppedForSilence)
{
    RecordingSession session;
    session.SetAnswerTimeout(100);
    session.SetLoginTimeout(kLoginUnderLoadMs);
    // No keep-alive goes out before the default period.
    ASSERT_TRUE(ConnectAndLogin(session, simulator));
    // Silent from here on; as no keep-alive was ever answered, the 100 ms answer time-out never
    // drops the session.
    simulator.SetStall(true);
    PumpFor(500);
    EXPECT_EQ(session.events.size(), 1u);
    EXPECT_TRUE(session.LoggedIn());
    EXPECT_EQ(session.GetControlConnection()->GetEventMask(), FD_READ | FD_CLOSE);
}

TEST_F(ControlConnectionTest, CommandOnABrokenConnectionIsNotReportedSent)
{
    RecordingSession session;
    ASSERT_TRUE(ConnectAndLogin(session, simulator));
    // The DVR is gone before the client has heard of it (no events run).
    simulator.CloseClients();
    ASSERT_TRUE(simulator.Flush());
    // Sleeping instead of pumping keeps socket events from running, so the session still counts
    // itself logged in.
    QThread::msleep(50);
    session.RequestDvrInfo();  // the DVR's system answers it with a reset
    QThread::msleep(50);
    EXPECT_TRUE(session.LoggedIn());
    // A later command on the reset socket must report that it was not sent.
    EXPECT_FALSE(session.RequestRemoteFileList());
}
