// Random, truncated and lying payloads for every reply the control
// connection parses, both as answers to the session's own requests and
// unasked. The session must not crash nor touch memory outside its buffers
// (this test also runs under AddressSanitizer) and must stay usable.
#include "RecordedDataTestSupport.h"

#include "dvrlib/DvrProtocol.h"

#include <gtest/gtest.h>

#include <random>

namespace {

const WORD kReplyCommands[] = {
    CMD_DVR_TEXT,          CMD_CAMERA_CONTROL,      CMD_CONFIG_CAMERA_READ, CMD_INDEX_BLOCK,   CMD_TEXT_MESSAGE,
    CMD_PTZ,               CMD_CONFIG_CAMERA_WRITE, CMD_PLAYBACK_DATA,      CMD_STATUS_RECORD, CMD_CONFIG_SYSTEM_READ,
    CMD_SAVE_DATA,         CMD_SENSOR_MASK,         CMD_CONFIG_SYSTEM_WRITE, CMD_TRANSFER_READ, CMD_ALARM_OUTPUTS,
    CMD_LIVE_STREAM_MASK,  CMD_FIND_FILE_AT,        CMD_DVR_INFO,           CMD_FILE_LIST,     CMD_FILE_LIST_PAGE,
    CMD_SETUP_COMMAND,     CMD_OPEN_FILE,           CMD_STOP_PLAYBACK,      CMD_LOG_PAGE,      CMD_LOG_PAGE_EXT,
    CMD_TRANSFER_OPEN,     CMD_AUDIO_CHANNEL,       CMD_CONTROL_RECORD,     CMD_CONTROL_DATA,  CMD_REMOTE_KEY,
};

class Fuzzer {
public:
    explicit Fuzzer(unsigned seed) : m_rng(seed) {}

    std::size_t Pick(std::size_t n) { return static_cast<std::size_t>(m_rng() % n); }
    DWORD Any() { return static_cast<DWORD>(m_rng()); }

    // A number that is often near a boundary.
    DWORD Count()
    {
        const DWORD picks[] = {0, 1, 2, 7, 8, 16, 31, 511, 512, 513, 1023, 1024, 1025, 0x3FFF, 0x7FFFFFFF, 0xFFFFFFFF, Any() % 3000};
        return picks[Pick(std::size(picks))];
    }

    WORD Status()
    {
        const WORD picks[] = {0, 0, 0, 0, 1, 257, 260, 516, 520, 1024, 1281, 0xFFFF};
        return picks[Pick(std::size(picks))];
    }

    // A payload for command: random bytes of a length near the sizes its
    // parser reads, with a head of counts that may lie.
    std::vector<BYTE> Payload(WORD command)
    {
        const std::size_t lengths[] = {0, 1, 2, 3, 4, 7, 8, 12, 16, 17, 31, 40, 48, 76, 131, 132, 133, 524, 600, 1023, 1024, 1100,
                                       4095, 4096, 4104, 8 + 40 * 3, 12 + 64 * 5, 12 + 64 * 16, 8 + 32 + 4 * 9};
        std::vector<BYTE> payload(lengths[Pick(std::size(lengths))] + (Pick(4) == 0 ? Pick(9) : 0));
        for (BYTE& b : payload)
            b = static_cast<BYTE>(m_rng());
        if (Pick(3) != 0) {
            for (std::size_t field = 0; field + 4 <= std::min<std::size_t>(payload.size(), 16); field += 4)
                WriteBE32(&payload[field], Count());
            if (command == CMD_INDEX_BLOCK && payload.size() >= 24 && Pick(2))
                WriteBE32(&payload[8], Pick(2) ? 512 : Count());  // previous-block offset
        }
        return payload;
    }

private:
    std::mt19937 m_rng;
};

}  // namespace

TEST(ReplyFuzzTest, EveryReplyParserSurvivesRandomAndTruncatedPayloads)
{
    DvrSimConfig config;
    config.fileCount = 30;
    CDvrSimulator simulator(config);
    ASSERT_TRUE(simulator.Start());
    Fuzzer fuzz(0x0103);
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(round);
        KeepingConsumer consumer;
        PlaybackSession session(round);
        session.SetRecordedDataConsumer(&consumer);
        ASSERT_TRUE(ConnectAndLogin(session, simulator));

        // The session's requests meet scripted random answers, so that its
        // request chains (file list, index, configuration, log) run on them.
        for (WORD command : {CMD_FILE_LIST, CMD_FILE_LIST_PAGE, CMD_OPEN_FILE, CMD_INDEX_BLOCK, CMD_CONFIG_SYSTEM_READ,
                             CMD_CONFIG_CAMERA_READ, CMD_STATUS_RECORD, CMD_LOG_PAGE, CMD_LOG_PAGE_EXT, CMD_PLAYBACK_DATA}) {
            if (fuzz.Pick(2))
                simulator.SetReply(command, fuzz.Status(), fuzz.Payload(command));
            else
                simulator.ClearReply(command);
        }
        const char name[16] = "REC00004";
        session.RequestRemoteFileList();
        session.OpenRemoteFile(name);
        session.RequestConfig(fuzz.Any());
        session.RequestDvrLogPage(static_cast<int>(fuzz.Pick(6)));
        session.RequestDvrLogPageExt(static_cast<int>(fuzz.Pick(6)));
        session.RequestStatusRecord();
        if (fuzz.Pick(2))
            session.SetFlags(DSF_FRAME_THREAD);

        // And replies nobody asked for.
        for (int n = 0; n < 60; ++n) {
            const WORD command = kReplyCommands[fuzz.Pick(std::size(kReplyCommands))];
            simulator.SendPacket(command, fuzz.Status(), fuzz.Payload(command));
            if (fuzz.Pick(8) == 0)
                PumpFor(2);
            if (fuzz.Pick(20) == 0)
                session.RequestPlaybackFrame(static_cast<DWORD>(fuzz.Pick(40)));
        }
        PumpFor(40);
        // Still logged in and answering: the connection was never dropped.
        simulator.ClearReply(CMD_STATUS_RECORD);
        session.events.clear();
        EXPECT_TRUE(session.LoggedIn());
        session.SendSensorMask(0x2A);
        EXPECT_TRUE(WaitUntil([&] { return session.Count(SEV_SETUP, SES_SENSOR_REPLY, 0) > 0; }));
        session.StopPlayback();
        session.Disconnect();
        simulator.CloseClients();
    }
}
