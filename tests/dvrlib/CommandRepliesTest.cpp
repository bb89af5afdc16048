// Every reply and refusal a DVR may send on the control connection and the
// event each one raises; replies too short for their fields raise nothing.
#include "DvrTestSupport.h"

#include "dvrlib/DvrProtocol.h"
#include "dvrlib/DvrProtocolKey.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// ExpectEvents reads this p3 as "any non-zero value" instead of an exact one, for events whose p3
// points at data that ReplySession copies while the event is raised.
constexpr LPARAM kAnyPointer = -1;
// A sensor reply with this value follows every tested packet: once its event
// is in, the tested packet has been handled.
constexpr DWORD kMarker = 0x4D41524B;

// Appends b to a copy of a, so U32(0) + U32(77) is the eight bytes of both values in that order.
std::vector<BYTE> operator+(std::vector<BYTE> a, const std::vector<BYTE>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One event tuple to compare. p3 is either the exact value expected or kAnyPointer.
struct Expected {
    int group;
    int sub;
    int p1;
    int p2;
    LPARAM p3;
};

// Copies what the pointer events point at while they are raised.
class ReplySession : public RecordingSession {
public:
    // p3 is read only during this call: a DVR message is taken as a terminated string, and
    // transfer data as a TransferReply whose bytes are copied as well. The base call comes last,
    // so the event is recorded after its data has been kept.
    int UserDefine(int id, int group, int sub, int p1, int p2, LPARAM p3) override
    {
        if (group == SEV_DVR_MESSAGE)
            texts.emplace_back(reinterpret_cast<const char*>(p3));
        if (group == SEV_FILE_TRANSFER && sub == SES_TRANSFER_DATA) {
            const TransferReply* reply = reinterpret_cast<const TransferReply*>(p3);
            transfers.push_back(*reply);
            // Copies reply->length bytes from reply->data, not the whole payload. Offset 4096 with
            // length 3 followed by four bytes keeps {9, 8, 7}.
            transferData.emplace_back(reply->data, reply->data + reply->length);
        }
        return RecordingSession::UserDefine(id, group, sub, p1, p2, p3);
    }
    // One entry for each matching event, in arrival order. transfers[n] and transferData[n] belong
    // to the same event.
    std::vector<std::string> texts;
    std::vector<TransferReply> transfers;
    std::vector<std::vector<BYTE>> transferData;
};

class CommandRepliesTest : public ::testing::Test {
protected:
    // The permitted mask 0x0F0F ANDed with the installed mask 0x00FF gives the 0x000F that the
    // live-mask test expects as available. The login events are cleared so that each test starts
    // from an empty list.
    void SetUp() override
    {
        DvrSimConfig config;
        config.installedMask = 0x00FF;
        config.users = {DvrSimUser{"admin", "1234", 0x00E5, 0x0F0F}, DvrSimUser{"viewer", "pw", DVR_RIGHT_LIVE, 0xFFFF}};
        simulator = std::make_unique<CDvrSimulator>(config);
        ASSERT_TRUE(simulator->Start());
        ASSERT_TRUE(ConnectAndLogin(session, *simulator));
        session.events.clear();
    }

    // Sends one packet from the DVR and returns the events it raised.
    std::vector<SessionEvent> Answer(WORD command, WORD status, const std::vector<BYTE>& payload)
    {
        // The DVR handles packets in order, so every event raised before the marker's sensor reply
        // belongs to the tested packet.
        session.events.clear();
        simulator->SendPacket(command, status, payload);
        simulator->SendPacket(CMD_SENSOR_MASK, 0, U32(kMarker));
        const auto marked = [&] {
            return !session.events.empty() && session.events.back().group == SEV_SETUP && session.events.back().sub == SES_SENSOR_REPLY
                && static_cast<DWORD>(session.events.back().p1) == kMarker;
        };
        // On a timeout the EXPECT fails and the events gathered so far are still returned.
        EXPECT_TRUE(WaitUntil(marked));
        std::vector<SessionEvent> events = session.events;
        // The last event is dropped only when it is the marker, so a timeout never loses an event
        // that the tested packet raised.
        if (marked())
            events.pop_back();
        return events;
    }

    // Four bytes written by WriteBE32, the order every multi-byte payload field in these tests
    // uses.
    static std::vector<BYTE> U32(DWORD value)
    {
        std::vector<BYTE> bytes(4);
        WriteBE32(bytes.data(), value);
        return bytes;
    }

    std::unique_ptr<CDvrSimulator> simulator;
    ReplySession session;
};

// ASSERT_EQ returns only from this helper, so on a count mismatch no tuple is compared. Every
// event must carry id 7, and a kAnyPointer entry only requires a non-zero p3.
void ExpectEvents(const std::vector<SessionEvent>& got, const std::vector<Expected>& expected)
{
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t n = 0; n < got.size(); ++n) {
        EXPECT_EQ(got[n].id, 7);
        EXPECT_EQ(got[n].group, expected[n].group);
        EXPECT_EQ(got[n].sub, expected[n].sub);
        EXPECT_EQ(got[n].p1, expected[n].p1);
        EXPECT_EQ(got[n].p2, expected[n].p2);
        if (expected[n].p3 == kAnyPointer)
            EXPECT_NE(got[n].p3, 0);
        else
            EXPECT_EQ(got[n].p3, expected[n].p3);
    }
}

}  // namespace

// Every row sends an empty payload, so only the status decides the event. Rows with {} expect
// nothing: for example CAMERA_CONTROL status 7 and the unknown command 0x7777. PTZ status 0 is
// silent, while CAMERA_CONTROL status 0 raises sub 8.
TEST_F(CommandRepliesTest, EveryRefusalRaisesItsTuple)
{
    struct Case {
        WORD command;
        WORD status;
        std::vector<Expected> events;
    };
    const Case cases[] = {
        {CMD_CAMERA_CONTROL, 0, {{SEV_CAMERA_CONTROL, 8, 0, 0, 0}}},
        {CMD_CAMERA_CONTROL, 260, {{SEV_CAMERA_CONTROL, 0, 0, 0, SR_BUSY}}},
        {CMD_CAMERA_CONTROL, 516, {{SEV_CAMERA_CONTROL, 0, 0, 0, SR_BUSY}}},
        {CMD_CAMERA_CONTROL, 1024, {{SEV_CAMERA_CONTROL, 0, 0, 0, SR_NOT_AUTHORIZED}}},
        {CMD_CAMERA_CONTROL, 7, {}},
        {CMD_PTZ, 0, {}},
        {CMD_PTZ, 260, {{SEV_CAMERA_CONTROL, 0, 0, 0, SR_BUSY}}},
        {CMD_PTZ, 516, {{SEV_CAMERA_CONTROL, 0, 0, 0, SR_BUSY}}},
        {CMD_PTZ, 1024, {{SEV_CAMERA_CONTROL, 0, 0, 0, SR_NOT_AUTHORIZED}}},
        {CMD_CONFIG_SYSTEM_READ, 1, {{SEV_SETUP, 0, 0, 0, SR_NOT_AUTHORIZED}}},
        {CMD_CONFIG_CAMERA_READ, 1024, {{SEV_SETUP, 0, 0, 0, SR_NOT_AUTHORIZED}}},
        {CMD_CONFIG_SYSTEM_WRITE, 1281, {{SEV_SETUP, 22, 0, 0, SR_BAD_LOGIN}}},
        {CMD_CONFIG_SYSTEM_WRITE, 257, {{SEV_SETUP, 22, 0, 0, SR_NOT_AUTHORIZED}}},
        {CMD_CONFIG_SYSTEM_WRITE, 1024, {{SEV_SETUP, 22, 0, 0, SR_NOT_AUTHORIZED}}},
        {CMD_CONFIG_SYSTEM_WRITE, 9, {}},
        {CMD_CONFIG_CAMERA_WRITE, 520, {{SEV_SETUP, 22, 0, 0, SR_BAD_LOGIN}}},
        {CMD_CONFIG_CAMERA_WRITE, 257, {{SEV_SETUP, 22, 0, 0, SR_NOT_AUTHORIZED}}},
        {CMD_CONFIG_CAMERA_WRITE, 1024, {{SEV_SETUP, 22, 0, 0, SR_NOT_AUTHORIZED}}},
        {CMD_CONFIG_CAMERA_WRITE, 1281, {}},
        {CMD_PLAYBACK_DATA, 3, {{SEV_PLAYBACK, 0, 0, 0, 0}}},
        {CMD_SAVE_DATA, 3, {{SEV_SEGMENT_SAVE, 0, 0, 0, 0}}},
        {CMD_TRANSFER_READ, 3, {{SEV_FILE_TRANSFER, 0, 0, 0, 0}}},
        {CMD_FILE_LIST, 1024, {{SEV_PLAYBACK, 0, 0, 0, SR_NOT_AUTHORIZED}}},
        {CMD_SETUP_COMMAND, 0, {{SEV_SETUP, 35, 0, 0, SR_ACCEPTED}}},
        {CMD_SETUP_COMMAND, 1024, {{SEV_SETUP, 35, 0, 0, SR_NOT_AUTHORIZED}}},
        {CMD_OPEN_FILE, 2049, {{SEV_PLAYBACK, 0, 0, 0, SR_PLAYBACK_REFUSED}}},
        {CMD_STOP_PLAYBACK, 0, {}},
        {CMD_STOP_PLAYBACK, 2305, {{SEV_PLAYBACK, 0, 0, 0, SR_PLAYBACK_REFUSED}}},
        {CMD_LOG_PAGE, 1024, {{SEV_SETUP, 0, 0, 0, SR_LOG_REFUSED}}},
        {CMD_LOG_PAGE_EXT, 1, {{SEV_SETUP, 0, 0, 0, SR_LOG_REFUSED}}},
        {CMD_TRANSFER_OPEN, 1, {{SEV_FILE_TRANSFER, 0, 0, 0, SR_BUSY}}},
        {CMD_CONTROL_RECORD, 0, {{SEV_COMMAND_ACK, 8, 0, 0, 0}}},
        {CMD_CONTROL_RECORD, 1, {{SEV_COMMAND_ACK, 0, 0, 0, 0}}},
        {CMD_CONTROL_DATA, 0, {{SEV_COMMAND_ACK, 13, 0, 0, 0}}},
        {CMD_CONTROL_DATA, 1024, {{SEV_COMMAND_ACK, 0, 0, 0, 0}}},
        {CMD_REMOTE_KEY, 0, {{SEV_COMMAND_ACK, 22, 0, 0, 0}}},
        {CMD_REMOTE_KEY, 5, {{SEV_COMMAND_ACK, 0, 0, 0, 0}}},
        {CMD_TEXT_MESSAGE, 0, {}},
        {0x7777, 0, {}},
    };
    for (const Case& c : cases) {
        // Labels any failure with the command and status in decimal.
        SCOPED_TRACE(std::to_string(c.command) + "/" + std::to_string(c.status));
        ExpectEvents(Answer(c.command, c.status, {}), c.events);
    }
    // Stopping refused while a transfer file is open is a transfer event.
    ExpectEvents(Answer(CMD_TRANSFER_OPEN, 0, U32(0) + U32(77)), {{SEV_FILE_TRANSFER, 8, 0, 0, 77}});
    EXPECT_TRUE(session.GetStateFlags() & DSF_TRANSFER_OPEN);
    ExpectEvents(Answer(CMD_STOP_PLAYBACK, 2305, {}), {{SEV_FILE_TRANSFER, 0, 0, 0, SR_PLAYBACK_REFUSED}});
    // Refusals leave the login in place.
    EXPECT_TRUE(session.LoggedIn());
}

TEST_F(CommandRepliesTest, RepliesCarryTheirValuesAndShortOnesAreDropped)
{
    // The whole 32-bit mask comes back as p1.
    ExpectEvents(Answer(CMD_SENSOR_MASK, 0, U32(0x00010203)), {{SEV_SETUP, 34, 0x00010203, 0, 0}});
    ExpectEvents(Answer(CMD_ALARM_OUTPUTS, 1, U32(0xF0)), {{SEV_SETUP, 32, 0xF0, 0, 0}});
    // Live channel reply: available = permitted & installed, audio within it.
    ExpectEvents(Answer(CMD_LIVE_STREAM_MASK, 0, {0x01, 0x11}), {{SEV_LIVE, 26, 0x000F, 0x0001, 0}});
    // The second byte gives audio 0x000C, while available stays the 0x000F from the live reply.
    // Both masks are stored for index 0.
    ExpectEvents(Answer(CMD_AUDIO_CHANNEL, 0, {0x00, 0x0C}), {{SEV_LIVE, 26, 0x000F, 0x000C, 0}});
    EXPECT_EQ(session.GetAudioMask(0), 0x000C);
    EXPECT_EQ(session.GetAvailableMask(0), 0x000F);

    // Text from the DVR: first byte raised by 32, terminated even when the
    // DVR sent no terminator.
    ExpectEvents(Answer(CMD_DVR_TEXT, 0, {0x01, 'C', 'a', 'm', ' ', '3'}), {{SEV_DVR_MESSAGE, '!', 0, 0, kAnyPointer}});
    ASSERT_EQ(session.texts.size(), 1u);
    EXPECT_EQ(session.texts[0], "!Cam 3");
    // 0x03 + 32 is '#', 0x21 is '!', and the trailing 0 ends the text, so the result is "#!".
    ExpectEvents(Answer(CMD_DVR_TEXT, 0, {0x03, 0x21, 0}), {{SEV_DVR_MESSAGE, '#', 0, 0, kAnyPointer}});
    EXPECT_EQ(session.texts[1], "#!");

    // Transfer data: offset, length and the bytes behind them.
    std::vector<BYTE> data = U32(4096) + U32(3);
    data.insert(data.end(), {9, 8, 7, 6});
    ExpectEvents(Answer(CMD_TRANSFER_READ, 0, data), {{SEV_FILE_TRANSFER, 33, 0, 0, kAnyPointer}});
    ASSERT_EQ(session.transfers.size(), 1u);
    EXPECT_EQ(session.transfers[0].offset, 4096u);
    EXPECT_EQ(session.transfers[0].length, 3u);
    EXPECT_EQ(session.transferData[0], (std::vector<BYTE>{9, 8, 7}));

    // Too short for what they carry: nothing.
    struct Short {
        WORD command;
        std::vector<BYTE> payload;
    };
    // Each payload falls short of its fields. The sensor mask has 3 of 4 bytes, the transfer open
    // has one value of two, and a transfer read announces 9 data bytes but carries 8, or has only
    // 5 header bytes. The log page has 11 bytes, or a 12-byte header with nothing behind it.
    const Short shorts[] = {
        {CMD_SENSOR_MASK, {1, 2, 3}},
        {CMD_ALARM_OUTPUTS, {}},
        {CMD_LIVE_STREAM_MASK, {1}},
        {CMD_DVR_TEXT, {}},
        {CMD_TRANSFER_OPEN, U32(1)},
        {CMD_TRANSFER_READ, U32(0) + U32(9) + std::vector<BYTE>(8)},
        {CMD_TRANSFER_READ, {1, 2, 3, 4, 5}},
        {CMD_LOG_PAGE, std::vector<BYTE>(11)},
        {CMD_LOG_PAGE, U32(2) + U32(2) + U32(40)},
    };
    for (const Short& s : shorts) {
        SCOPED_TRACE(s.command);
        ExpectEvents(Answer(s.command, 0, s.payload), {});
    }
    // Dropped replies do not end the login either.
    EXPECT_TRUE(session.LoggedIn());
}

TEST_F(CommandRepliesTest, SimulatorRecordsPtzAndTextMessages)
{
    // The value 300 reaches the simulator as 255.
    ASSERT_TRUE(session.SendPtzCommand(18, 3, 300));
    ASSERT_TRUE(session.SendPtzPreset(9, 2));
    char text[64] = "Gate 2 open";
    ASSERT_TRUE(session.SendTextMessage(text));
    ASSERT_TRUE(WaitUntil([&] {
        return simulator->Commands().PtzCommands().size() == 2 && simulator->Commands().TextMessages().size() == 1;
    }));
    const auto ptz = simulator->Commands().PtzCommands();
    EXPECT_EQ(ptz[0].camera, 3);
    EXPECT_EQ(ptz[0].command, 18);
    EXPECT_EQ(ptz[0].value, 255);
    EXPECT_EQ(ptz[1].command, 33);
    EXPECT_EQ(ptz[1].value, 1);
    EXPECT_EQ(simulator->Commands().TextMessages()[0], "Gate 2 open");
    // A full buffer: the DVR shows the 43 characters of its screen line whole.
    char longest[64];
    for (int n = 0; n < 64; ++n)
        longest[n] = char('a' + n % 26);
    ASSERT_TRUE(session.SendTextMessage(longest));
    ASSERT_TRUE(WaitUntil([&] { return simulator->Commands().TextMessages().size() == 2; }));
    const std::string received = simulator->Commands().TextMessages()[1];
    ASSERT_EQ(received.size(), 43u);
    for (int n = 0; n < 43; ++n)
        EXPECT_EQ(received[n], char('a' + n % 26)) << n;

    // The simulator answers the camera, key and mask commands as a DVR does.
    ASSERT_TRUE(session.SelectControlCamera(1));
    ASSERT_TRUE(WaitUntil([&] { return session.Count(SEV_CAMERA_CONTROL, 8, 0) == 1; }));
    ASSERT_TRUE(session.SendRemoteKey('M'));
    ASSERT_TRUE(WaitUntil([&] { return session.Count(SEV_COMMAND_ACK, 22, 0) == 1; }));
    ASSERT_TRUE(session.SetAlarmOutputs(0x05));
    ASSERT_TRUE(WaitUntil([&] { return session.Count(SEV_SETUP, 32, 0) == 1; }));
    EXPECT_EQ(session.events.back().p1, 5);
}
