// Random, malformed and truncated packets fed to the receive path of a
// logged-in session over a real socket. The session must neither crash nor
// read or write outside its buffers (this test also runs under
// AddressSanitizer), and it reports the end of a connection at most once.
#include "DvrTestSupport.h"

#include "dvrlib/DvrProtocol.h"

#include <gtest/gtest.h>

#include <random>

namespace {

std::vector<BYTE> RandomStream(std::mt19937& rng)
{
    static const WORD kCommands[] = {CMD_LOGIN, CMD_DVR_INFO, CMD_SESSION_ENDED, CMD_LOGOUT, CMD_KEEP_ALIVE,
                                     CMD_DVR_TEXT, CMD_PLAYBACK_DATA, 0x7777};
    static const WORD kStatuses[] = {0, 0, 0, 257, 512, 768, 1024, 1, 0xFFFF};
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };

    std::vector<BYTE> stream;
    const int packets = 1 + static_cast<int>(pick(12));
    for (int p = 0; p < packets; ++p) {
        if (pick(8) == 0) {
            // Plain garbage.
            const std::size_t n = 1 + pick(40);
            for (std::size_t i = 0; i < n; ++i)
                stream.push_back(static_cast<BYTE>(rng()));
            continue;
        }
        const WORD command = pick(10) == 0 ? static_cast<WORD>(rng()) : kCommands[pick(std::size(kCommands))];
        const WORD status = kStatuses[pick(std::size(kStatuses))];
        std::size_t length;
        switch (pick(6)) {
        case 0: length = 0; break;
        case 1: length = 512; break;
        case 2: length = 511 + pick(4); break;
        default: length = pick(900); break;
        }
        std::vector<BYTE> payload(length);
        for (BYTE& b : payload)
            b = static_cast<BYTE>(rng());
        std::vector<BYTE> packet = CDvrSimulator::MakePacket(command, status, payload);
        if (pick(10) == 0) {
            // A length that was never meant: huge, or beyond what follows.
            const DWORD lengths[] = {0xFFFFFFFFu, kMaxReplyPayload + 1, 0x00100000u, static_cast<DWORD>(200000 + pick(50000))};
            WriteBE32(&packet[4], lengths[pick(std::size(lengths))]);
        }
        stream.insert(stream.end(), packet.begin(), packet.end());
    }
    if (pick(2) == 0 && !stream.empty())
        stream.resize(pick(stream.size()));  // truncated
    return stream;
}

}  // namespace

TEST(ReceiveFuzzTest, RandomAndTruncatedPacketsNeverCrash)
{
    CDvrSimulator simulator;
    ASSERT_TRUE(simulator.Start());
    std::mt19937 rng(0x0101);
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        RecordingSession session(round);
        session.SetKeepAlivePeriod(5);
        ASSERT_TRUE(ConnectAndLogin(session, simulator));
        const std::vector<BYTE> stream = RandomStream(rng);
        // Sent in random pieces; the client reads whatever has arrived.
        for (std::size_t offset = 0; offset < stream.size();) {
            const std::size_t n = std::min<std::size_t>(1 + rng() % 300, stream.size() - offset);
            simulator.SendRaw(std::vector<BYTE>(stream.begin() + static_cast<std::ptrdiff_t>(offset),
                                                stream.begin() + static_cast<std::ptrdiff_t>(offset + n)));
            offset += n;
            if (rng() % 4 == 0)
                PumpFor(2);
        }
        simulator.CloseClients();
        // The connection goes silent: ended by a packet, dropped, or closed.
        ASSERT_TRUE(WaitUntil([&] { return session.GetControlConnection()->GetEventMask() == 0; }));
        EXPECT_LE(session.EndingEvents(), 1);
        EXPECT_FALSE(session.LoggedIn());
        // Some requests still go out on whatever is left.
        session.RequestDvrInfo();
        session.SendPtzCommand(1, 1, 1);
    }
}

namespace {

// Closes itself from inside the callback when the chosen event comes.
class ClosingSession : public RecordingSession {
public:
    ClosingSession(int group, int sub) : m_group(group), m_sub(sub) {}

    int UserDefine(int id, int group, int sub, int p1, int p2, LPARAM p3) override
    {
        RecordingSession::UserDefine(id, group, sub, p1, p2, p3);
        if (group == m_group && sub == m_sub)
            Disconnect();
        return 0;
    }

private:
    int m_group;
    int m_sub;
};

}  // namespace

TEST(ReceiveFuzzTest, ClosingTheSessionInsideTheCallbackIsSafe)
{
    CDvrSimulator simulator;
    ASSERT_TRUE(simulator.Start());
    struct Case {
        const char* what;
        int group;
        int sub;
        std::function<void()> provoke;
    };
    const Case cases[] = {
        {"login", SEV_CONNECTION, 4, [] {}},
        {"refresh", SEV_INFO, 4, [&] { simulator.SendPacket(CMD_DVR_INFO, 0, std::vector<BYTE>(512)); }},
        {"ended", SEV_INFO, 0, [&] { simulator.SendSessionEnded(CMD_SESSION_ENDED, 768); }},
        {"close", SEV_CONNECTION, 0, [&] { simulator.CloseClients(); }},
        {"too long", SEV_CONNECTION, 0, [&] { simulator.SendRaw(CDvrSimulator::MakePacket(0x7777, 0, {}) ); simulator.SendRaw({0x02, 0x03, 0, 0, 0x7F, 0, 0, 0}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClosingSession session(c.group, c.sub);
        const ConnectionRecord record = MakeConnectionRecord(simulator.Port());
        session.Connect(&record);
        ASSERT_TRUE(WaitUntil([&] { return !session.events.empty(); }));
        c.provoke();
        ASSERT_TRUE(WaitUntil([&] { return session.GetControlConnection() == nullptr; }));
        const int client = simulator.NewestClient();
        ASSERT_TRUE(WaitUntil([&] { return simulator.ClientClosed(client); }));
        PumpFor(20);
        EXPECT_EQ(session.GetStateFlags(), 0u);
    }
}
