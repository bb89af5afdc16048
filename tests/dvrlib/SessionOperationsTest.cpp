/*
 * Exercises CDvrSession's command operations against a CDvrSimulator that SetUp starts for each
 * fixture test with an "admin" and a "viewer" user. A test connects a RecordingSession, mostly
 * through ConnectAndLogin, calls one operation and checks its BOOL result. It then reads the
 * payload the simulator received through Sent, clearing the received packets first where the same
 * command repeats. The cases cover refusal before login, PTZ clamping and preset mapping, in-place
 * enciphering and byte order of the caller's buffers, user rights, a locked system part, and the
 * default UserDefine of a bare CDvrSession.
 */
#include "DvrTestSupport.h"

#include "dvrlib/DvrByteOrder.h"
#include "dvrlib/DvrProtocol.h"
#include "dvrlib/DvrProtocolKey.h"
#include "platform/CPrompt.h"
#include "platform/CScriptedPrompt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

class SessionOperationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DvrSimConfig config;
        // The viewer holds only DVR_RIGHT_LIVE, which CommandsCarryBigEndianFieldsAndCheckRights
        // relies on to see remote keys and status records refused.
        config.users = {DvrSimUser{"admin", "1234", 0x00E5, 0xFFFF}, DvrSimUser{"viewer", "pw", DVR_RIGHT_LIVE, 0x0003}};
        simulator.SetConfig(config);
        // An ASSERT in SetUp stops the test before its body runs when the simulator cannot start.
        ASSERT_TRUE(simulator.Start());
    }

    // The payload of the only packet with this command, after waiting for it.
    std::vector<BYTE> Sent(WORD command)
    {
        // WaitUntil polls until the simulator has counted at least one such packet; on timeout the
        // empty result makes the caller's comparison fail with a readable difference.
        if (!WaitUntil([&] { return simulator.CountReceived(command) > 0; }))
            return {};
        // The first packet with the command is returned, so a test that sends the same command
        // twice calls ClearReceived in between to read the newer one.
        for (const CDvrSimulator::Packet& packet : simulator.Received()) {
            if (packet.command == command)
                return packet.payload;
        }
        return {};
    }

    CDvrSimulator simulator;
};

// Every command operation, each refused without a login.
const std::pair<const char*, std::function<BOOL(CDvrSession&)>> kCommands[] = {
    {"RequestDvrInfo", [](CDvrSession& s) { return s.RequestDvrInfo(); }},
    {"SendTextMessage", [](CDvrSession& s) { char text[64] = "hello"; return s.SendTextMessage(text); }},
    {"SelectControlCamera", [](CDvrSession& s) { return s.SelectControlCamera(1); }},
    {"SendPtzCommand", [](CDvrSession& s) { return s.SendPtzCommand(5, 1, 2); }},
    {"SendPtzPreset", [](CDvrSession& s) { return s.SendPtzPreset(3, 1); }},
    {"SendRemoteKey", [](CDvrSession& s) { return s.SendRemoteKey('N'); }},
    {"RequestRemoteFileList", [](CDvrSession& s) { return s.RequestRemoteFileList(); }},
    {"RequestStatusRecord", [](CDvrSession& s) { return s.RequestStatusRecord(); }},
    {"SendSensorMask", [](CDvrSession& s) { return s.SendSensorMask(3); }},
    {"SetAlarmOutputs", [](CDvrSession& s) { return s.SetAlarmOutputs(3); }},
    {"SendSetupCommand", [](CDvrSession& s) { return s.SendSetupCommand(1); }},
    {"OpenTransferFile", [](CDvrSession& s) { const BYTE name[16] = {'f'}; return s.OpenTransferFile(name); }},
    {"ReadTransferFile", [](CDvrSession& s) { return s.ReadTransferFile(0, 16); }},
    {"SendControlRecord", [](CDvrSession& s) { BYTE record[16] = {}; return s.SendControlRecord(record); }},
    {"SendControlData", [](CDvrSession& s) { const BYTE data[3] = {1, 2, 3}; return s.SendControlData(data, 3); }},
    {"SetLiveStreamMask", [](CDvrSession& s) { return s.SetLiveStreamMask(1); }},
};

}  // namespace

TEST_F(SessionOperationsTest, OperationsNeedALoginAndSendNothingWithout)
{
    // Connected but refused: the control connection exists, the login does not.
    simulator.SetLoginStatus(1024);
    RecordingSession session;
    const ConnectionRecord record = MakeConnectionRecord(simulator.Port());
    session.Connect(&record);
    // Waiting for the first event lets the session hear back from the DVR before the loop runs.
    ASSERT_TRUE(WaitUntil([&] { return !session.events.empty(); }));
    ASSERT_NE(session.GetControlConnection(), nullptr);
    // Cleared so that events holds only what the refused operations report.
    session.events.clear();
    for (const auto& [name, call] : kCommands) {
        SCOPED_TRACE(name);
        // Each operation must return FALSE without a login; SCOPED_TRACE names the one that did
        // not.
        EXPECT_EQ(call(session), FALSE);
    }
    // Only a stream mask refusal is reported, as local error 4 with the flags.
    ASSERT_EQ(session.events.size(), 1u);
    EXPECT_EQ(session.events[0].group, SEV_LOCAL_ERROR);
    EXPECT_EQ(session.events[0].sub, SEC_STREAM_MASK_REFUSED);
    // No state flag is set on a session whose login was refused.
    EXPECT_EQ(session.events[0].p3, 0);
    // PumpFor gives any packet an operation might have written time to reach the simulator before
    // the count.
    PumpFor(50);
    const std::vector<CDvrSimulator::Packet> received = simulator.Received();
    // The login packet is the only one, so none of the refused operations wrote to the connection.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].command, CMD_LOGIN);
}

TEST_F(SessionOperationsTest, PtzValuesAreClampedAndPresetsMapped)
{
    RecordingSession session;
    ASSERT_TRUE(ConnectAndLogin(session, simulator));
    // Preset numbers 0 and 10 are refused before anything is sent.
    EXPECT_FALSE(session.SendPtzPreset(0, 2));
    EXPECT_FALSE(session.SendPtzPreset(10, 2));
    PumpFor(30);
    EXPECT_EQ(simulator.CountReceived(CMD_PTZ), 0);

    struct Case {
        int command;
        int value;
        BYTE sent;
    };
    // Each case is command, value, byte sent: command 5 keeps values within 0..4 (9 becomes 4, -3
    // becomes 0), commands 18 and 19 within 0..255 (300 becomes 255, -5 becomes 0), while 77 and
    // command 2's 3 go unchanged.
    const Case cases[] = {{5, 9, 4}, {5, -3, 0}, {18, 300, 255}, {19, -5, 0}, {19, 77, 77}, {2, 3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.command) + "/" + std::to_string(c.value));
        simulator.ClearReceived();
        ASSERT_TRUE(session.SendPtzCommand(c.command, 2, c.value));
        // The payload is camera, command, clamped value and a zero byte.
        EXPECT_EQ(Sent(CMD_PTZ), (std::vector<BYTE>{2, static_cast<BYTE>(c.command), c.sent, 0}));
    }
    simulator.ClearReceived();
    ASSERT_TRUE(session.SendPtzPreset(8, 3));
    // A preset goes out as a PTZ packet: preset 8 on camera 3 becomes command 32 with value 1.
    EXPECT_EQ(Sent(CMD_PTZ), (std::vector<BYTE>{3, 32, 1, 0}));
    simulator.ClearReceived();
    ASSERT_TRUE(session.SelectControlCamera(4));
    // SelectControlCamera uses the same four-byte layout under CMD_CAMERA_CONTROL, here 4, 16, 2,
    // 0.
    EXPECT_EQ(Sent(CMD_CAMERA_CONTROL), (std::vector<BYTE>{4, 16, 2, 0}));
}

TEST_F(SessionOperationsTest, TextMessageIsEncipheredInTheCallersBuffer)
{
    RecordingSession session;
    ASSERT_TRUE(ConnectAndLogin(session, simulator));
    char text[64];
    for (int n = 0; n < 64; ++n)
        text[n] = static_cast<char>('A' + n % 26);
    char original[64];
    // A copy of the plain text is kept because the call changes text itself.
    std::memcpy(original, text, sizeof(text));
    ASSERT_TRUE(session.SendTextMessage(text));
    const std::vector<BYTE> sent = Sent(CMD_TEXT_MESSAGE);
    ASSERT_EQ(sent.size(), 64u);
    // The payload equals the caller's buffer after the call, which shows the enciphering was done
    // in place.
    EXPECT_EQ(std::memcmp(sent.data(), text, 64), 0);
    // Applying ProtocolCrypt once more turns the buffer back into the text as it was before
    // enciphering.
    ProtocolCrypt(text, sizeof(text));
    // Byte 43 ends the text the DVR shows; every other byte goes as it was,
    // the last one too.
    EXPECT_EQ(text[43], 0);
    EXPECT_EQ(text[63], original[63]);
    // Zeroing byte 43 of the copy makes it equal to what came back, so byte 43 is the only change.
    original[43] = 0;
    EXPECT_EQ(std::memcmp(text, original, 64), 0);
}

TEST_F(SessionOperationsTest, CommandsCarryBigEndianFieldsAndCheckRights)
{
    RecordingSession session;
    ASSERT_TRUE(ConnectAndLogin(session, simulator));

    // 0x01020304 goes out most significant byte first, as 1, 2, 3, 4.
    ASSERT_TRUE(session.SendSensorMask(0x01020304));
    EXPECT_EQ(Sent(CMD_SENSOR_MASK), (std::vector<BYTE>{1, 2, 3, 4}));
    ASSERT_TRUE(session.SetAlarmOutputs(0x000000F0));
    EXPECT_EQ(Sent(CMD_ALARM_OUTPUTS), (std::vector<BYTE>{0, 0, 0, 0xF0}));
    BYTE record[16] = {};
    const DWORD first = 0x11223344;
    // The memcpy stores the value in host byte order.
    std::memcpy(record, &first, sizeof(first));
    ASSERT_TRUE(session.SendControlRecord(record));
    EXPECT_EQ(ReadBE32(record), 0x11223344u);  // turned in the caller's buffer
    // The packet carries the converted buffer, so buffer and payload agree byte for byte.
    EXPECT_EQ(Sent(CMD_CONTROL_RECORD), std::vector<BYTE>(record, record + 16));
    ASSERT_TRUE(session.SendRemoteKey('N'));
    EXPECT_EQ(Sent(CMD_REMOTE_KEY), std::vector<BYTE>{'N'});
    ASSERT_TRUE(session.RequestStatusRecord());
    // A status record request carries no payload.
    EXPECT_TRUE(Sent(CMD_STATUS_RECORD).empty());
    ASSERT_TRUE(session.SendSetupCommand(7));
    EXPECT_EQ(Sent(CMD_SETUP_COMMAND), (std::vector<BYTE>{0, 0, 0, 7}));
    // A transfer file must be open before it is read.
    EXPECT_FALSE(session.ReadTransferFile(0, 16));

    // A login with live rights only: no remote keys, no status record.
    RecordingSession viewer(8);
    // The viewer session, built with id 8, logs in over its own connection beside the admin
    // session.
    ASSERT_TRUE(ConnectAndLogin(viewer, simulator, "viewer", "pw"));
    EXPECT_FALSE(viewer.SendRemoteKey('N'));
    EXPECT_FALSE(viewer.RequestStatusRecord());
}

TEST_F(SessionOperationsTest, LockedSystemPartRefusesTheSetupCommand)
{
    DvrSimConfig config = simulator.Config();
    config.systemLocked = 1;
    simulator.SetConfig(config);
    RecordingSession session;
    ASSERT_TRUE(ConnectAndLogin(session, simulator));
    // Refused although admin is logged in, because systemLocked was set before the login.
    EXPECT_FALSE(session.SendSetupCommand(7));
}

TEST(SessionTest, BuiltInUserDefineComplainsForEveryEvent)
{
    auto prompt = std::make_shared<CScriptedPrompt>();
    // One scripted answer for each of the two expected message boxes.
    prompt->AnswerMessageBox(IDOK);
    prompt->AnswerMessageBox(IDOK);
    CPrompt::SetHandler(prompt);
    {
        // A bare CDvrSession has no UserDefine of its own, so every event goes to the built-in one
        // that asks CPrompt.
        CDvrSession session(3);
        // The built-in UserDefine returns 0 after showing its message.
        EXPECT_EQ(session.ReportError(SEC_LIVE_NOT_LOGGED_IN), 0);
        // A failed connect is an event too.
        CAsyncSocket probe;
        WORD port = 0;
        // The probe is bound to a loopback port but never listens, so the connect to that port
        // fails and yields the second event; holding the socket keeps the port from being taken
        // meanwhile.
        ASSERT_TRUE(probe.Create() && probe.Bind(INADDR_LOOPBACK_HOST, 0) && probe.GetSockName(nullptr, &port));
        const ConnectionRecord record = MakeConnectionRecord(port);
        session.Connect(&record);
        // Two questions: the reported error and the failed connect.
        EXPECT_TRUE(WaitUntil([&] { return prompt->Questions().size() == 2; }));
    }
    // Runs after the block closes, so the session is destroyed while the scripted handler is still
    // installed.
    CPrompt::SetHandler(nullptr);
    for (const PromptQuestion& question : prompt->Questions()) {
        EXPECT_EQ(question.kind, PromptKind::MessageBox);
        EXPECT_EQ(question.text, "Not defined the UserDefine(...) function!");
    }
    // No question came without a scripted answer.
    EXPECT_EQ(prompt->UnexpectedCount(), 0);
}

TEST(SessionTest, ReportErrorCarriesTheStateFlags)
{
    RecordingSession session(5);
    // A session never connected has no state flags and no DVR information.
    EXPECT_EQ(session.GetStateFlags(), 0u);
    EXPECT_EQ(session.GetDvrInfo(), nullptr);
    session.ReportError(SEC_NO_PLAYBACK_INDEX);
    ASSERT_EQ(session.events.size(), 1u);
    // id is the value given to the constructor.
    EXPECT_EQ(session.events[0].id, 5);
    EXPECT_EQ(session.events[0].group, SEV_LOCAL_ERROR);
    EXPECT_EQ(session.events[0].sub, SEC_NO_PLAYBACK_INDEX);
    // Without DVR information no camera has an audio channel (-1) and the channel masks are 0.
    EXPECT_EQ(session.GetAudioChannel(0), -1);
    EXPECT_EQ(session.GetAudioChannel(1), -1);
    EXPECT_EQ(session.GetChannelMasks(0), 0u);
}
