// The live data connection and the live decode thread against the DVR
// simulator on 127.0.0.1: the port announcement, record assembly, header
// checks, what reaches which decoder, the audio watchdog and the ends of a
// live connection.
#include "LiveTestSupport.h"

#include "SimFrameRecords.h"
#include "dvrlib/CLiveDataThread.h"
#include "dvrlib/DvrByteOrder.h"
#include "dvrlib/DvrProtocol.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <numeric>
#include <string>
#include <thread>

namespace {

// Eight installed channels (mask 0x00FF, which the first SEV_LIVE event reports back in p1) and
// two users. The "setup" login is the one StartLiveRefusalsAndCloseLive relies on as a login that
// may not start live, so its rights value must keep lacking that right.
DvrSimConfig LiveConfig()
{
    DvrSimConfig config;
    config.installedMask = 0x00FF;
    config.users = {DvrSimUser{"admin", "1234", 0x00E5, 0xFFFF}, DvrSimUser{"setup", "pw", 0x0040, 0xFFFF}};
    return config;
}

// Every record built here carries this same time, so records differ only in channel, type and
// data. Month, day, hour and second lie inside the ranges the live header check accepts, so
// overwriting one of them makes exactly that field the bad one.
SimRecordTime FixedTime()
{
    SimRecordTime t;
    t.year = 54;
    t.month = 6;
    t.day = 15;
    t.hour = 12;
    t.minute = 30;
    t.second = 45;
    return t;
}

// The fill byte is seed + 7n cut to a byte, so records of other seeds or sizes differ, and a
// swapped, cut or merged record fails the byte comparison; seed 1 starts 1, 8, 15, 22. A record
// without data is still 16 bytes: a 12-byte header and a 4-byte trailer.
std::vector<BYTE> VideoRecord(BYTE channel, std::size_t bytes, BYTE seed = 1)
{
    std::vector<BYTE> data(bytes);
    for (std::size_t n = 0; n < bytes; ++n)
        data[n] = static_cast<BYTE>(seed + n * 7);
    return MakeFrameRecord(channel, FRAME_TYPE_KEY, data.data(), data.size(), 18, 0, FixedTime());
}

// Holds `words` four-byte words of data. The player is handed only these 4 x words bytes, without
// the header and the trailer.
std::vector<BYTE> AudioRecord(BYTE channel, std::size_t words)
{
    std::vector<BYTE> data(4 * words, 0x5A);
    return MakeFrameRecord(channel, FRAME_TYPE_AUDIO, data.data(), data.size(), 0, 0, FixedTime());
}

// The clock the watchdog test installs with SetDvrTickSource. Only the test's own additions move
// it, so three seconds pass exactly when the test adds them, whatever real time the pumping takes.
std::atomic<DWORD> g_now{100000};
DWORD TestTick()
{
    return g_now.load();
}

// Each test gets its own simulator and session. The session is declared after the simulator, so it
// is destroyed first, while the simulator still exists.
class LiveDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With autoStream off the simulator sends no live records of its own, so every delivery a
        // test counts comes from a record it sent. Tests that want a stream set a new live config.
        SimLiveConfig live;
        live.autoStream = false;
        simulator.Live().SetConfig(live);
        ASSERT_TRUE(simulator.Start());
    }

    // Resets the tick source even in tests that never installed TestTick, so the injected clock
    // never outlives the test that set it.
    void TearDown() override { SetDvrTickSource(nullptr); }

    // Logs in, starts live and opens channels with recording decoders.
    void StartWithChannels(WORD open, WORD stream)
    {
        ASSERT_TRUE(LoginAndStartLive(session, simulator));
        session.OpenLiveChannels(open, stream);
        // Both stream masks (open, then stream) are answered.
        ASSERT_TRUE(WaitUntil([&] { return session.Count(SEV_LIVE, 26, 0) == 2; }));
        // Read for the newest control client, which is this session's: it must hold the stream
        // mask, not the open mask.
        ASSERT_EQ(simulator.Live().StreamMask(simulator.NewestClient()), stream);
    }

    // Returns the log size after the wait, not whether the wait succeeded. A caller comparing it
    // with the count it expects therefore also fails when more records arrived than were sent.
    std::size_t WaitForDeliveries(std::size_t count, int timeoutMs = 5000)
    {
        WaitUntil([&] { return session.log.Size() >= count; }, timeoutMs);
        return session.log.Size();
    }

    // Keeps the order in which the simulator received the packets.
    std::vector<CDvrSimulator::Packet> PacketsOf(WORD command) const
    {
        std::vector<CDvrSimulator::Packet> packets;
        for (const CDvrSimulator::Packet& packet : simulator.Received()) {
            if (packet.command == command)
                packets.push_back(packet);
        }
        return packets;
    }

    CDvrSimulator simulator{LiveConfig()};
    LiveSession session;
};

}  // namespace

TEST_F(LiveDataTest, AnnouncesTheBoundPortAndConnectsFromItToTheNextPort)
{
    ASSERT_TRUE(LoginAndStartLive(session, simulator));
    const std::vector<CDvrSimulator::Packet> announced = PacketsOf(CMD_LIVE_PORT);
    ASSERT_EQ(announced.size(), 1u);
    ASSERT_EQ(announced[0].payload.size(), 2u);
    // Two big-endian bytes. The port equals both the local port of the client's live socket and
    // the port the simulator saw the connection come from, so the client connects from the very
    // port it announced. The simulator ties that connection to the newest control client and
    // listens for live on its control port plus one.
    const WORD port = ReadBE16(announced[0].payload.data());
    EXPECT_NE(port, 0);
    EXPECT_EQ(session.LiveConnection()->GetLocalPort(), port);
    EXPECT_EQ(simulator.Live().PeerPort(), port);
    EXPECT_EQ(simulator.Live().ControlOf(), simulator.NewestClient());
    EXPECT_EQ(simulator.Live().Port(), simulator.Port() + 1);

    const DWORD flags = session.GetStateFlags();
    EXPECT_EQ(flags & (DSF_LIVE_CONNECTED | DSF_LIVE_THREAD | DSF_LIVE_STARTED), DSF_LIVE_CONNECTED | DSF_LIVE_THREAD | DSF_LIVE_STARTED);
    // The connection asked the DVR for segments well below its receive window.
    tcp_info info{};
    socklen_t length = sizeof(info);
    // tcpi_advmss is the segment size this socket advertised to the DVR. It must lie between 1 and
    // kMaxSegmentBytes.
    ASSERT_EQ(::getsockopt(session.LiveConnection()->ReaderDescriptor(), IPPROTO_TCP, TCP_INFO, &info, &length), 0);
    EXPECT_GT(info.tcpi_advmss, 0u);
    EXPECT_LE(info.tcpi_advmss, unsigned(CLiveDataConnection::kMaxSegmentBytes));
    const std::vector<SessionEvent> events = session.Events();
    // The first SEV_LIVE event marks the connection coming up: sub 2, with the installed mask in
    // p1.
    const auto up = std::find_if(events.begin(), events.end(), [](const SessionEvent& e) { return e.group == SEV_LIVE; });
    ASSERT_NE(up, events.end());
    EXPECT_EQ(up->sub, 2);
    EXPECT_EQ(up->p1, 0x00FF);

    // Started already: nothing new is opened.
    EXPECT_EQ(session.StartLive(0), TRUE);
    // A second StartLive while started still returns TRUE. The pause gives any second announcement
    // or connection time to show up before the counts are checked.
    PumpFor(50);
    EXPECT_EQ(simulator.CountReceived(CMD_LIVE_PORT), 1);
    EXPECT_EQ(simulator.Live().LiveClientCount(), 1);
}

TEST_F(LiveDataTest, RecordsCutAtAnyPointArriveWholeAndInOrder)
{
    StartWithChannels(0x0003, 0x0003);
    struct Case {
        std::vector<std::size_t> cuts;
        std::vector<std::size_t> dataBytes;
    };
    // Each cut list sets where the simulator splits the byte stream, across record boundaries. In
    // {{11, 2, 100}, ...} the first 11 bytes leave one header byte, and the 2-byte piece finishes
    // the header and starts the data. In {{13}, {0, 64}} the first record is 16 bytes, so byte 13
    // lies in its trailer.
    const Case cases[] = {
        {{}, {0, 4, 1000}},
        {{1, 1, 1, 1, 1}, {0, 8}},
        {{3, 9}, {20, 0, 40}},           // the header ends exactly at a cut
        {{11, 2, 100}, {300, 4}},        // one byte of header left, then data
        {{13}, {0, 64}},                 // the cut falls in the trailer of a bare record
        {{12, 5000}, {70000}},
    };
    // Raised before each record, so no two records of the test share a fill pattern.
    BYTE seed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cuts.size()) + " cuts");
        session.log.Clear();
        // Discards the byte count left by earlier cases, so the total below counts only this
        // case's records.
        session.TakeReceivedBytes();
        simulator.Live().SetSplit(c.cuts, 15);
        std::vector<std::vector<BYTE>> sent;
        for (const std::size_t bytes : c.dataBytes) {
            sent.push_back(VideoRecord(static_cast<BYTE>(sent.size() % 2), bytes, ++seed));
            simulator.Live().SendRecord(sent.back());
        }
        ASSERT_EQ(WaitForDeliveries(sent.size()), sent.size());
        const std::vector<LiveDelivery> got = session.log.All();
        for (std::size_t n = 0; n < sent.size(); ++n) {
            EXPECT_EQ(got[n].kind, LiveDelivery::Video);
            // Record n went out on channel n % 2. The decoder must follow each record's own header
            // even when the record starts in the middle of a piece.
            EXPECT_EQ(got[n].decoder, static_cast<int>(n % 2));
            EXPECT_EQ(got[n].record, sent[n]) << "record " << n;
        }
        // Every byte sent here belongs to a record, so the bytes received equal the sum of the
        // record sizes, trailers included.
        const std::size_t total = std::accumulate(sent.begin(), sent.end(), std::size_t{0},
                                                  [](std::size_t sum, const std::vector<BYTE>& r) { return sum + r.size(); });
        EXPECT_EQ(session.TakeReceivedBytes(), static_cast<int>(total));
    }
    // A zero-word record is 16 bytes on the wire.
    EXPECT_EQ(VideoRecord(0, 0).size(), 16u);
}

TEST_F(LiveDataTest, AFailedReceiveChangesNoCount)
{
    StartWithChannels(0x0001, 0x0001);
    CLiveDataConnection* live = session.LiveConnection();
    // Sent in three pieces: up to byte 5, up to FrameHeader::kSize + 20, then the rest.
    const std::vector<BYTE> record = VideoRecord(0, 40);
    std::size_t sent = 0;
    // Stop in the header, then in the data: the reader's next receive finds
    // nothing waiting (it fails) and keeps the count.
    for (const std::size_t upTo : {std::size_t{5}, std::size_t{FrameHeader::kSize + 20}}) {
        simulator.Live().SendRaw(std::vector<BYTE>(record.begin() + static_cast<std::ptrdiff_t>(sent),
                                                   record.begin() + static_cast<std::ptrdiff_t>(upTo)));
        sent = upTo;
        // The reader has taken exactly the bytes sent so far. The pause then lets it try again on
        // the empty socket, and neither the count nor the log may move.
        ASSERT_TRUE(WaitUntil([&] { return live->GetReceivedCount() == sent; }));
        PumpFor(30);
        EXPECT_EQ(live->GetReceivedCount(), sent);
        EXPECT_EQ(session.log.Size(), 0u);
    }
    simulator.Live().SendRaw(std::vector<BYTE>(record.begin() + static_cast<std::ptrdiff_t>(sent), record.end()));
    // The last piece completes the record, which arrives once and byte for byte.
    ASSERT_EQ(WaitForDeliveries(1), 1u);
    EXPECT_EQ(session.log.All()[0].record, record);
}

TEST_F(LiveDataTest, RecordsKeepFlowingWhileTheSessionThreadIsBusy)
{
    StartWithChannels(0x0003, 0x0003);
    std::vector<std::vector<BYTE>> sent;
    // 40 records of 3,000 bytes, alternating between channels 0 and 1: about 120 KB in all.
    for (int n = 0; n < 40; ++n) {
        sent.push_back(VideoRecord(static_cast<BYTE>(n % 2), 3000, static_cast<BYTE>(n)));
        simulator.Live().SendRecord(sent.back());
    }
    // The thread that owns the session handles no event for half a second:
    // every record is read and handed on meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Read right after the sleep with no event pumped. The log must already hold all 40, in
    // sending order.
    const std::vector<LiveDelivery> got = session.log.All();
    ASSERT_EQ(got.size(), sent.size());
    for (std::size_t n = 0; n < sent.size(); ++n)
        EXPECT_EQ(got[n].record, sent[n]) << "record " << n;
}

TEST_F(LiveDataTest, AnUntrustedHeaderRestartsTheConnectionAndDeliversNothing)
{
    StartWithChannels(0x0001, 0x0001);
    struct Case {
        const char* what;
        std::size_t offset;
        BYTE value;
    };
    // Offsets of the fields the cases name: 0 the channel, 5 the month, 6 the day, 7 the hour, 9
    // the second. Each value lies just outside its field's range.
    const Case cases[] = {
        {"month 13", 5, 13}, {"month 0", 5, 0}, {"channel 16", 0, 16}, {"day 32", 6, 32}, {"hour 24", 7, 24}, {"second 60", 9, 60},
    };
    // Live connections made so far, counting the one from StartWithChannels; each bad header adds
    // one.
    int connections = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session.log.Clear();
        // Taken before sending, so both records go to the connection that is about to be dropped.
        const int oldClient = simulator.Live().NewestLiveClient();
        std::vector<BYTE> bad = VideoRecord(0, 64);
        bad[c.offset] = c.value;
        simulator.Live().SendRecord(bad, oldClient);
        simulator.Live().SendRecord(VideoRecord(0, 8), oldClient);  // lost with the old connection
        // The client gives the old connection up, announces a new port and
        // connects again.
        ++connections;
        ASSERT_TRUE(WaitUntil([&] { return simulator.Live().LiveClientCount() == connections; }));
        ASSERT_TRUE(WaitUntil([&] { return simulator.Live().LiveClientClosed(oldClient); }));
        // There is one sub-2 event for each connection brought up, and one CMD_LIVE_PORT for each
        // announcement, so both equal the connection count.
        ASSERT_TRUE(WaitUntil([&] { return session.Count(SEV_LIVE, 2, 0) == connections; }));
        EXPECT_EQ(simulator.CountReceived(CMD_LIVE_PORT), connections);
        EXPECT_EQ(simulator.Live().PeerPort(), session.LiveConnection()->GetLocalPort());
        EXPECT_EQ(session.log.Size(), 0u);
        // The restart is not reported to the application as a disconnect, and live stays started.
        EXPECT_EQ(session.Count(SEV_LIVE, 0, SR_DISCONNECTED), 0);
        EXPECT_TRUE(session.GetStateFlags() & DSF_LIVE_STARTED);

        // The new connection carries records.
        const std::vector<BYTE> good = VideoRecord(0, 12);
        simulator.Live().SendRecord(good);
        ASSERT_EQ(WaitForDeliveries(1), 1u);
        EXPECT_EQ(session.log.All()[0].record, good);
    }
}

TEST_F(LiveDataTest, TextRecordsReachOneOrEveryLiveDecoder)
{
    StartWithChannels(0x000B, 0x0001);  // decoders 0, 1 and 3; only channel 0 streams
    const std::string forAll = "POS 12  TOTAL 3.50";
    // Channel -1 addresses every open decoder, whether or not its channel streams.
    simulator.Live().SendRecord(MakeTextRecord(-1, forAll, 2, FixedTime()));
    ASSERT_EQ(WaitForDeliveries(3), 3u);
    std::vector<LiveDelivery> got = session.log.All();
    std::vector<int> decoders;
    for (const LiveDelivery& d : got) {
        EXPECT_EQ(d.kind, LiveDelivery::Text);
        decoders.push_back(d.decoder);
        // The decoders see the length in bytes: whole words of the text.
        EXPECT_EQ(d.textBytes, 20);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.record.data())), forAll);
    }
    EXPECT_EQ(decoders, (std::vector<int>{0, 1, 3}));

    session.log.Clear();
    simulator.Live().SendRecord(MakeTextRecord(3, "Door 3", 1, FixedTime()));
    // Channel 5 has no decoder, so this text is dropped. The video record behind both is handled
    // after it, so once two deliveries arrive the drop has already happened.
    simulator.Live().SendRecord(MakeTextRecord(5, "no decoder", 1, FixedTime()));
    simulator.Live().SendRecord(VideoRecord(0, 4));  // a marker behind them
    ASSERT_EQ(WaitForDeliveries(2), 2u);
    PumpFor(30);
    got = session.log.All();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].kind, LiveDelivery::Text);
    EXPECT_EQ(got[0].decoder, 3);
    // The six characters of "Door 3" round up to two words, 8 bytes, just as the 18 of the first
    // text rounded up to 20.
    EXPECT_EQ(got[0].textBytes, 8);
    EXPECT_EQ(got[1].kind, LiveDelivery::Video);
}

TEST_F(LiveDataTest, VideoReachesADecoderOnlyWhileItsChannelStreams)
{
    StartWithChannels(0x0007, 0x0005);
    simulator.Live().SendRecord(VideoRecord(1, 16));  // open, not streaming
    simulator.Live().SendRecord(VideoRecord(6, 16));  // not open
    simulator.Live().SendRecord(VideoRecord(2, 16));
    simulator.Live().SendRecord(VideoRecord(0, 16));
    // Only channels 0 and 2 are both open (0x0007) and streaming (0x0005). Their records arrive in
    // sending order.
    ASSERT_EQ(WaitForDeliveries(2), 2u);
    PumpFor(30);
    std::vector<LiveDelivery> got = session.log.All();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].decoder, 2);
    EXPECT_EQ(got[1].decoder, 0);

    // Streaming channel 1 now: its pictures come through.
    session.log.Clear();
    // The new mask replaces the old one: channel 0 stops reaching its decoder while channel 1
    // starts.
    ASSERT_TRUE(session.SetLiveStreamMask(0x0002));
    ASSERT_TRUE(WaitUntil([&] { return simulator.Live().StreamMask(simulator.NewestClient()) == 0x0002; }));
    simulator.Live().SendRecord(VideoRecord(0, 16));
    simulator.Live().SendRecord(VideoRecord(1, 16));
    ASSERT_EQ(WaitForDeliveries(1), 1u);
    PumpFor(30);
    got = session.log.All();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].decoder, 1);

    // Closing a channel deletes its decoder.
    session.SetOpenChannels(0x0002, 0);
    // Open mask 0x0002 closes channels 0 and 2; channel 1's decoder stays.
    EXPECT_FALSE(session.HasDecoder(0));
    EXPECT_TRUE(session.HasDecoder(1));
}

TEST_F(LiveDataTest, AudioGoesToThePlayerOnlyWithALiveAudioChannel)
{
    StartWithChannels(0x0003, 0x0003);
    RecordingAudioPlayer* player = session.InstallAudioPlayer();
    // No audio channel is selected yet, so this record is dropped and the video behind it is the
    // first delivery.
    simulator.Live().SendRecord(AudioRecord(1, 8));
    simulator.Live().SendRecord(VideoRecord(0, 4));  // a marker behind it
    ASSERT_EQ(WaitForDeliveries(1), 1u);
    PumpFor(30);
    EXPECT_EQ(session.log.All()[0].kind, LiveDelivery::Video);

    // Selecting channel 1 also passes the volume 80 on to the player.
    session.SelectAudioChannel(1, 0, 80);
    EXPECT_EQ(player->volume, 80);
    session.log.Clear();
    const std::vector<BYTE> audio = AudioRecord(1, 8);
    simulator.Live().SendRecord(audio);
    ASSERT_EQ(WaitForDeliveries(1), 1u);
    const LiveDelivery got = session.log.All()[0];
    EXPECT_EQ(got.kind, LiveDelivery::Audio);
    // The player receives only the samples: the record without its 12-byte header and 4-byte
    // trailer.
    EXPECT_EQ(got.record, std::vector<BYTE>(audio.begin() + 12, audio.end() - 4));

    // A channel that does not stream means no sound: the player is reset.
    const int resets = player->resets;
    // Channel 9 is neither open nor streaming, so the selection ends as -1 and the player is reset
    // exactly once.
    session.SelectAudioChannel(9, 0, -1);
    EXPECT_EQ(session.GetAudioChannel(0), -1);
    EXPECT_EQ(player->resets, resets + 1);
}

TEST_F(LiveDataTest, QuietLiveSoundIsSelectedAgainEveryThreeSeconds)
{
    // Installed before live starts, so every time the watchdog reads comes from g_now.
    SetDvrTickSource(TestTick);
    StartWithChannels(0x0001, 0x0001);
    RecordingAudioPlayer* player = session.InstallAudioPlayer();
    session.SelectAudioChannel(0, 0, -1);
    // The selection itself sends the first CMD_AUDIO_CHANNEL.
    ASSERT_TRUE(WaitUntil([&] { return simulator.CountReceived(CMD_AUDIO_CHANNEL) == 1; }));

    // Sound arrives: 2.9 s later nothing happens.
    g_now += 1000;
    simulator.Live().SendRecord(AudioRecord(0, 4));
    ASSERT_EQ(WaitForDeliveries(1), 1u);
    // 2,900 ms after the last sound, under three seconds. The 700 ms of real time pumped next do
    // not move the injected clock.
    g_now += 2900;
    PumpFor(700);
    EXPECT_EQ(simulator.CountReceived(CMD_AUDIO_CHANNEL), 1);
    EXPECT_EQ(player->resets, 0);

    // Past 3 s without sound: the playing player is reset and 0x0F01 goes
    // out again with the same channel; the next 3 s count from then.
    g_now += 200;
    // Now 3,100 ms after the last sound.
    ASSERT_TRUE(WaitUntil([&] { return simulator.CountReceived(CMD_AUDIO_CHANNEL) == 2; }));
    EXPECT_EQ(player->resets, 1);
    const std::vector<CDvrSimulator::Packet> selects = PacketsOf(CMD_AUDIO_CHANNEL);
    // The repeated selection carries the same channel, 0, as a big-endian 32-bit value.
    EXPECT_EQ(ReadBE32(selects.back().payload.data()), 0u);
    PumpFor(700);
    EXPECT_EQ(simulator.CountReceived(CMD_AUDIO_CHANNEL), 2);
    // 3,001 ms after the repeat, with no sound since, the watchdog fires a third time.
    g_now += 3001;
    ASSERT_TRUE(WaitUntil([&] { return simulator.CountReceived(CMD_AUDIO_CHANNEL) == 3; }));
    // Not playing any more: nothing to reset.
    EXPECT_EQ(player->resets, 1);

    // No live audio channel: no watchdog.
    session.SelectAudioChannel(-1, 0, -1);
    // Selecting no channel still sends one CMD_AUDIO_CHANNEL. After it, 10 s of injected time
    // bring no other.
    ASSERT_TRUE(WaitUntil([&] { return simulator.CountReceived(CMD_AUDIO_CHANNEL) == 4; }));
    g_now += 10000;
    PumpFor(700);
    EXPECT_EQ(simulator.CountReceived(CMD_AUDIO_CHANNEL), 4);
}

TEST_F(LiveDataTest, APeerCloseIsReportedOnceAndLiveCanStartAgain)
{
    StartWithChannels(0x0001, 0x0001);
    session.ClearEvents();
    simulator.Live().CloseLiveClients();
    ASSERT_TRUE(WaitUntil([&] { return session.Count(SEV_LIVE, 0, SR_DISCONNECTED) == 1; }));
    PumpFor(100);
    // Apart from the one disconnect, only stream-mask answers (sub 26) may appear. The close must
    // not also be reported as a connection coming up or as a failure.
    for (const SessionEvent& e : session.Events())
        EXPECT_TRUE(e.group != SEV_LIVE || e.sub == 26 || e.p3 == SR_DISCONNECTED) << e.sub;
    EXPECT_EQ(session.GetStateFlags() & (DSF_LIVE_CONNECTED | DSF_LIVE_STARTED), 0u);
    // With live no longer started, a stream mask is refused.
    EXPECT_FALSE(session.SetLiveStreamMask(1));

    // The application starts live again: a new port, a new connection.
    ASSERT_TRUE(session.StartLive(0));
    // One sub-2 event since ClearEvents: the new connection came up.
    ASSERT_TRUE(WaitUntil([&] { return session.Count(SEV_LIVE, 2, 0) == 1; }));
    EXPECT_EQ(simulator.CountReceived(CMD_LIVE_PORT), 2);
    EXPECT_TRUE(WaitUntil([&] { return simulator.Live().LiveClientCount() == 2; }));
    // Opening live again reset the live bank.
    EXPECT_EQ(session.GetChannelMasks(0), 0u);
    session.OpenLiveChannels(0x0001, 0x0001);
    ASSERT_TRUE(WaitUntil([&] { return simulator.Live().StreamMask(simulator.NewestClient()) == 1; }));
    simulator.Live().SendRecord(VideoRecord(0, 4));
    EXPECT_EQ(WaitForDeliveries(1), 1u);
}

TEST_F(LiveDataTest, RefusedPortOrFailedConnectEndsLiveWithAFailure)
{
    struct Case {
        const char* what;
        bool refuse;
        int result;
    };
    // A refused port request must end as SR_NOT_AUTHORIZED. A simulator that no longer holds its
    // live port makes the connect fail with SR_SOCKET_ERROR.
    const Case cases[] = {{"refused", true, SR_NOT_AUTHORIZED}, {"no live port", false, SR_SOCKET_ERROR}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh session for each case, logged in on the fixture's simulator.
        LiveSession failing;
        if (c.refuse)
            simulator.SetReply(CMD_LIVE_PORT, DVR_STATUS_NOT_AUTHORIZED, {});
        else
            ASSERT_TRUE(simulator.Live().StopHoldingPort());
        const ConnectionRecord record = MakeConnectionRecord(simulator.Port());
        failing.Connect(&record);
        ASSERT_TRUE(WaitUntil([&] { return failing.Count(SEV_CONNECTION, 4, SR_LOGGED_IN) == 1; }));
        // StartLive accepts the request in both cases. The failure arrives later as a sub-0
        // SEV_LIVE event carrying the result.
        EXPECT_EQ(failing.StartLive(0), TRUE);
        ASSERT_TRUE(WaitUntil([&] { return failing.Count(SEV_LIVE, 0, c.result) == 1; }));
        PumpFor(50);
        EXPECT_EQ(failing.Count(SEV_LIVE, 2, 0), 0);
        EXPECT_EQ(failing.GetStateFlags() & (DSF_LIVE_CONNECTED | DSF_LIVE_STARTED | DSF_LIVE_THREAD), 0u);
        // A refused port leaves no live connection object, while a failed connect keeps the one it
        // created.
        EXPECT_EQ(failing.LiveConnection() == nullptr, c.refuse);
        // Without this, the next case's port request would also be refused.
        simulator.ClearReply(CMD_LIVE_PORT);
    }
}

TEST_F(LiveDataTest, StartLiveRefusalsAndCloseLive)
{
    // Not logged in: local error 1.
    EXPECT_EQ(session.StartLive(0), FALSE);
    // The refusal is local: a SEV_LOCAL_ERROR event, with nothing sent.
    EXPECT_EQ(session.Count(SEV_LOCAL_ERROR, SEC_LIVE_NOT_LOGGED_IN, 0), 1);

    // A login without the live right.
    LiveSession viewer;
    const ConnectionRecord record = MakeConnectionRecord(simulator.Port(), "setup", "pw");
    viewer.Connect(&record);
    ASSERT_TRUE(WaitUntil([&] { return viewer.Count(SEV_CONNECTION, 4, SR_LOGGED_IN) == 1; }));
    const DWORD flags = viewer.GetStateFlags();
    // Refused at once with SR_NOT_AUTHORIZED. The flags stay as they were after login, and no port
    // is announced.
    EXPECT_EQ(viewer.StartLive(0), FALSE);
    EXPECT_EQ(viewer.Count(SEV_LIVE, 0, SR_NOT_AUTHORIZED), 1);
    EXPECT_EQ(viewer.GetStateFlags(), flags);
    EXPECT_EQ(simulator.CountReceived(CMD_LIVE_PORT), 0);

    // No channel to see (skip video loss with no signal anywhere).
    DvrSimConfig config = LiveConfig();
    config.signalMask = 0;
    simulator.SetConfig(config);
    LiveSession dark;
    const ConnectionRecord admin = MakeConnectionRecord(simulator.Port());
    dark.Connect(&admin);
    ASSERT_TRUE(WaitUntil([&] { return dark.Count(SEV_CONNECTION, 4, SR_LOGGED_IN) == 1; }));
    // With argument 1 and no signal on any channel, no channel is left to see, so StartLive
    // returns FALSE and reports SR_NO_CHANNEL.
    EXPECT_EQ(dark.StartLive(1), FALSE);
    EXPECT_EQ(dark.Count(SEV_LIVE, 0, SR_NO_CHANNEL), 1);
    EXPECT_FALSE(dark.GetStateFlags() & DSF_LIVE_STARTED);

    // CloseLive ends the stream, the thread and the connection.
    StartWithChannels(0x0003, 0x0003);
    const int liveClient = simulator.Live().NewestLiveClient();
    // Synchronous on the client side: flags, connection and decoder are gone when CloseLive
    // returns. The simulator sees the close and the zero stream mask only later, so those are
    // waited for.
    session.CloseLive();
    EXPECT_EQ(session.GetStateFlags() & (DSF_LIVE_CONNECTED | DSF_LIVE_THREAD | DSF_LIVE_STARTED), 0u);
    EXPECT_EQ(session.LiveConnection(), nullptr);
    EXPECT_FALSE(session.HasDecoder(0));
    ASSERT_TRUE(WaitUntil([&] { return simulator.Live().LiveClientClosed(liveClient); }));
    EXPECT_TRUE(WaitUntil([&] { return simulator.Live().StreamMask(simulator.NewestClient()) == 0; }));
}

TEST_F(LiveDataTest, StreamedPicturesSoundAndTextsCarryTrailersThatMatchZlib)
{
    // The fresh live config replaces SetUp's, and the simulator streams by itself: 30 pictures a
    // second, format 1, a text every second.
    simulator.SetConfig([] {
        DvrSimConfig config = LiveConfig();
        config.audioCoding = 3;
        return config;
    }());
    SimLiveConfig live;
    live.format = 1;
    live.framesPerSecond = 30;
    live.textSeconds = 1;
    simulator.Live().SetConfig(live);
    StartWithChannels(0x0003, 0x0003);
    session.InstallAudioPlayer();
    session.SelectAudioChannel(1, 0, -1);
    ASSERT_EQ(session.GetAudioChannel(0), 1);
    // Each kind must appear several times before the pictures are checked.
    ASSERT_TRUE(WaitUntil([&] {
        int audio = 0;
        int text = 0;
        int video = 0;
        for (const LiveDelivery& d : session.log.All()) {
            audio += d.kind == LiveDelivery::Audio;
            text += d.kind == LiveDelivery::Text;
            video += d.kind == LiveDelivery::Video;
        }
        return audio >= 2 && text >= 2 && video >= 10;
    }));
    int checked = 0;
    bool sawKey = false;
    for (const LiveDelivery& d : session.log.All()) {
        if (d.kind != LiveDelivery::Video)
            continue;
        FrameHeader header;
        std::memcpy(&header, d.record.data(), sizeof(header));
        EXPECT_TRUE(header.IsValid());
        EXPECT_EQ(header.format, 1);
        sawKey = sawKey || (header.type & FRAME_TYPE_KEY);
        // The data length in four-byte words. zlib's sum covers the 12-byte header and the data,
        // and the trailer follows right after: a 0-word record is summed over 12 bytes, with its
        // trailer at offset 12.
        const WORD words = header.WireWords();
        const uLong zlibSum = adler32(0, d.record.data(), static_cast<uInt>(12 + 4 * words));
        EXPECT_EQ(ReadBE32(d.record.data() + 12 + 4 * words), zlibSum);
        // The library's own trailer check must agree with zlib's sum.
        EXPECT_TRUE(FrameTrailerMatches(d.record.data(), words));
        ++checked;
    }
    EXPECT_GE(checked, 10);
    // Each channel starts with a key picture.
    EXPECT_TRUE(sawKey);
}

TEST_F(LiveDataTest, ThePictureLogNumbersEachCamerasPicturesInTheOrderTheyArrive)
{
    // A per-process name in gtest's temporary directory, so concurrent runs never share a log.
    const std::string path = ::testing::TempDir() + "kuv_picture_log_" + std::to_string(::getpid()) + ".txt";
    ASSERT_TRUE(simulator.Live().SetPictureLog(path));
    StartWithChannels(0x0005, 0x0005);
    SimLiveConfig live;
    live.textSeconds = 0;
    simulator.Live().SetConfig(live);
    const auto videos = [&] {
        std::vector<LiveDelivery> got;
        for (LiveDelivery& d : session.log.All()) {
            if (d.kind == LiveDelivery::Video)
                got.push_back(std::move(d));
        }
        return got;
    };
    ASSERT_TRUE(WaitUntil([&] { return videos().size() >= 10; }));
    // Streaming stops and Flush drains the simulator's queued records. The pause lets the last of
    // them be delivered before the log is closed and compared.
    live.autoStream = false;
    simulator.Live().SetConfig(live);
    ASSERT_TRUE(simulator.Live().Flush());
    PumpFor(50);
    ASSERT_TRUE(simulator.Live().SetPictureLog(""));  // closes and so flushes the log

    struct Line {
        int connection;
        int channel;
        unsigned long long number;
        long long taken;
        long long queued;
    };
    std::vector<Line> lines;
    FILE* file = std::fopen(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
    Line l{};
    // Each line holds connection, channel, per-camera number and two times. Reading stops at the
    // first line that does not yield all five.
    while (std::fscanf(file, "%d %d %llu %lld %lld", &l.connection, &l.channel, &l.number, &l.taken, &l.queued) == 5)
        lines.push_back(l);
    std::fclose(file);
    std::remove(path.c_str());

    // Every picture logged arrived, camera by camera in the logged order,
    // with the header second of its logged time.
    const std::vector<LiveDelivery> got = videos();
    ASSERT_EQ(lines.size(), got.size());
    // next[c] is both the number expected on camera c's next line and the index of its next
    // arrival. arrived[c] lists the positions of camera c's pictures among the deliveries.
    unsigned long long next[16] = {};
    std::vector<std::size_t> arrived[16];
    for (std::size_t n = 0; n < got.size(); ++n)
        arrived[got[n].decoder & 15].push_back(n);
    for (const Line& line : lines) {
        EXPECT_EQ(line.connection, simulator.Live().NewestLiveClient());
        ASSERT_TRUE(line.channel == 0 || line.channel == 2) << line.channel;
        // Numbers run 0, 1, 2, ... per camera without a gap, in the order the lines were written.
        ASSERT_EQ(line.number, next[line.channel]);
        EXPECT_LE(line.taken, line.queued);
        ASSERT_LT(next[line.channel], arrived[line.channel].size());
        const LiveDelivery& delivery = got[arrived[line.channel][next[line.channel]++]];
        // taken is in microseconds since the epoch. Its local-time second must equal the second
        // field in the delivered picture's header.
        const std::time_t seconds = static_cast<std::time_t>(line.taken / 1000000);
        std::tm local{};
        localtime_r(&seconds, &local);
        EXPECT_EQ(reinterpret_cast<const FrameHeader*>(delivery.record.data())->second, local.tm_sec);
    }
    // At least five pictures from each camera were matched.
    EXPECT_GE(next[0], 5u);
    EXPECT_GE(next[2], 5u);
}
