// What the simulator tells about the commands a client sends it (one line
// each, naming what was asked), and what it keeps of a configuration a
// client applies: the DVR name and camera titles it reports from then on,
// the status it serves, and its store file across a restart.
#include "DvrTestSupport.h"

#include "SimConfigBlock.h"

#include "dvrlib/DvrCameraConfig.h"
#include "dvrlib/DvrLogPages.h"
#include "dvrlib/DvrProtocol.h"
#include "dvrlib/DvrProtocolKey.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace {

// Keeps the configuration blocks and status records the DVR sends.
class BlockSession : public RecordingSession {
public:
    // Blocks and status records both arrive as SEV_SETUP / SES_CONFIG_DATA and are told apart by
    // p2: 1 carries a DvrConfigBlock at p3, 0 a DvrStatusRecord; each is copied by value before
    // the base class sees the event.
    int UserDefine(int id, int group, int sub, int p1, int p2, LPARAM p3) override
    {
        if (group == SEV_SETUP && sub == SES_CONFIG_DATA && p2 == 1)
            blocks.push_back(*reinterpret_cast<const DvrConfigBlock*>(p3));
        if (group == SEV_SETUP && sub == SES_CONFIG_DATA && p2 == 0)
            statuses.push_back(*reinterpret_cast<const DvrStatusRecord*>(p3));
        // Forwarding keeps RecordingSession's events list complete.
        return RecordingSession::UserDefine(id, group, sub, p1, p2, p3);
    }
    std::vector<DvrConfigBlock> blocks;
    std::vector<DvrStatusRecord> statuses;
};

class SimCommandLogTest : public ::testing::Test {
protected:
    // The log sink is set before Start so that no line from the start or the login is missed.
    void Start(const DvrSimConfig& config = DvrSimConfig())
    {
        simulator = std::make_unique<CDvrSimulator>(config);
        simulator->SetLogSink([this](const std::string& line) {
            // lines is read by the test's waits while the sink adds to it, so both sides take
            // mutex.
            std::lock_guard<std::mutex> lock(mutex);
            lines.push_back(line);
        });
        ASSERT_TRUE(simulator->Start());
        // session logs in once per test, and every case uses that login.
        ASSERT_TRUE(ConnectAndLogin(session, *simulator));
    }
    bool Logged(const std::string& line)
    {
        // WaitUntil polls the lines until one matches the whole expected line or it gives up.
        return WaitUntil([&] {
            std::lock_guard<std::mutex> lock(mutex);
            return std::find(lines.begin(), lines.end(), line) != lines.end();
        });
    }
    // Joined into one string for failure messages.
    std::string AllLines()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::string all;
        for (const std::string& line : lines)
            all += line + "\n";
        return all;
    }
    DvrConfigBlock ReadBlock()
    {
        // The count before the request tells a new block from one read earlier.
        const std::size_t before = session.blocks.size();
        EXPECT_TRUE(session.RequestConfig(0));
        EXPECT_TRUE(WaitUntil([&] { return session.blocks.size() > before; }));
        // On timeout the EXPECTs above have already failed; a default block is returned instead of
        // reading from an empty vector.
        return session.blocks.empty() ? DvrConfigBlock{} : session.blocks.back();
    }

    std::unique_ptr<CDvrSimulator> simulator;
    BlockSession session;
    std::mutex mutex;
    std::vector<std::string> lines;
};

}  // namespace

TEST_F(SimCommandLogTest, EachCommandAnOperatorCausesIsToldInOneLine)
{
    Start();
    struct Case {
        std::function<BOOL()> send;
        const char* line;
    };
    // The buffer is the 64 bytes SendTextMessage takes, and the call enciphers it in place, so
    // this case can run only once.
    char text[64] = "Please call the control room";
    // Eight name characters; the other eight bytes are zero.
    const BYTE file[16] = {'R', 'E', 'C', '0', '0', '0', '0', '3'};
    // Camera arguments count from 0 and the log from 1 (camera 2 is told as camera 3, preset value
    // 4 as preset 5), and key 78 + 96 is told as Alt+Record (174).
    const Case cases[] = {
        {[&] { return session.SendPtzCommand(0, 2, 2); }, "client 0: PTZ camera 3: pan/tilt up (speed 2)"},
        {[&] { return session.SendPtzCommand(7, 2, 3); }, "client 0: PTZ camera 3: pan/tilt down-left (speed 3)"},
        {[&] { return session.SendPtzCommand(9, 2, 2); }, "client 0: PTZ camera 3: zoom out (speed 2)"},
        {[&] { return session.SendPtzCommand(14, 2, 2); }, "client 0: PTZ camera 3: stop"},
        {[&] { return session.SendPtzCommand(18, 3, 4); }, "client 0: PTZ camera 4: save preset 5"},
        {[&] { return session.SendPtzCommand(19, 3, 0); }, "client 0: PTZ camera 4: go to preset 1"},
        {[&] { return session.SendPtzPreset(9, 1); }, "client 0: PTZ camera 2: auxiliary key 9"},
        {[&] { return session.SelectControlCamera(5); }, "client 0: PTZ control of camera 6 asked"},
        {[&] { return session.SendRemoteKey(91); }, "client 0: remote controller key Search (91)"},
        {[&] { return session.SendRemoteKey(53); }, "client 0: remote controller key digit 5 (53)"},
        {[&] { return session.SendRemoteKey(78 + 96); }, "client 0: remote controller key Alt+Record (174)"},
        {[&] { return session.SendTextMessage(text); }, "client 0: text message \"Please call the control room\""},
        {[&] { return session.SendSensorMask(1u << 3); }, "client 0: sensor input 4 switched on"},
        {[&] { return session.SetAlarmOutputs(0x0005); }, "client 0: alarm outputs on: 1, 3"},
        {[&] { return session.RequestRemoteFileList(); }, "client 0: file list asked: 40 files"},
        {[&] { return session.OpenRemoteFile(reinterpret_cast<const char*>(file)); }, "client 0: playback of REC00003"},
        {[&] { return session.OpenTransferFile(file); }, "client 0: file transfer of REC00003"},
        {[&] { return session.RequestDvrLogPage(LPK_SIZE); }, "client 0: system log asked: 40 records"},
        // The sensor input switched on above is the event log's 101st record.
        {[&] { return session.RequestDvrLogPageExt(LPK_SIZE); }, "client 0: event log asked: 101 records"},
        {[&] { return session.RequestConfig(0); }, "client 0: configuration read (slot 0)"},
    };
    for (const Case& c : cases) {
        // A failing case prints every line logged so far beside the missing one.
        ASSERT_TRUE(c.send()) << c.line;
        EXPECT_TRUE(Logged(c.line)) << "missing: " << c.line << "\n" << AllLines();
    }
    // What the operator switched is the DVR's status from now on.
    ASSERT_TRUE(session.RequestStatusRecord());
    // statuses collects the records the status request returns.
    ASSERT_TRUE(WaitUntil([&] { return !session.statuses.empty(); }));
    // Sensor input 4 and alarm outputs 1 and 3, switched by the cases, are in the status served
    // now.
    EXPECT_EQ(session.statuses.back().sensorMask, 1u << 3);
    EXPECT_EQ(session.statuses.back().alarmOutputs, 0x0005);
}

// The simulated DVR shows a text message as a DVR's screen line does: the
// characters in front of byte 43, never what lies behind it.
TEST(SimTextMessageTest, OnlyTheFortyThreeCharactersOfTheScreenLineAreRead)
{
    const DvrSimConfig config;
    // The handler is driven directly, with no connection and no session.
    CSimCommandHandler handler(config);
    std::vector<std::string> lines;
    handler.SetLog([&](const std::string& line) { lines.push_back(line); });
    const std::string line43 = "Forklifts stay out of aisle 7 until Monday.";
    // The first case relies on exactly 43 characters.
    ASSERT_EQ(line43.size(), 43u);
    struct Case {
        std::string bytes;  // the 64 bytes as sent, before enciphering
        std::string shown;
    };
    const Case cases[] = {
        // No zero anywhere: byte 43 and beyond are not read.
        {line43 + std::string(21, 'X'), line43},
        {"Gate 3" + std::string(58, '\0'), "Gate 3"},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> payload(c.bytes.begin(), c.bytes.end());
        ASSERT_EQ(payload.size(), std::size_t(kTextMessageBytes));
        // Enciphered as a client sends it, since Handle takes the payload as it arrives.
        ProtocolCrypt(payload.data(), payload.size());
        // Client 0, a default user and a reply callback that drops any reply.
        ASSERT_TRUE(handler.Handle(0, CMD_TEXT_MESSAGE, payload, config, DvrSimUser(), [](WORD, WORD, const std::vector<BYTE>&) {}));
        // The second case's shown text stops at its first zero byte.
        EXPECT_EQ(handler.TextMessages().back(), c.shown);
        EXPECT_EQ(lines.back(), "client 0: text message \"" + c.shown + "\"");
    }
}

TEST_F(SimCommandLogTest, AppliedNameAndTitlesStayTheDvrsAndTheStoreKeepsThem)
{
    // The directory and its store file are removed when dir leaves scope.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    DvrSimConfig config;
    // The simulator keeps the applied configuration in this file.
    config.storePath = dir.filePath(QStringLiteral("dvr.block")).toStdString();
    Start(config);
    // What the DVR shows and keeps at the moment it tells of a write.
    struct Moment {
        std::string line, name, title, storedName, storedTitle;
    };
    const auto moments = std::make_shared<std::vector<Moment>>();
    // Replaces the sink Start set: besides keeping the line, at each "configuration written" line
    // it takes the simulator's name, camera 2's title (Title(1)) and what the store file holds, so
    // each Moment shows the state when that line was logged; moments is a shared_ptr so the sink
    // holds its own reference.
    simulator->SetLogSink([this, moments, store = config.storePath](const std::string& line) {
        Moment moment{line, {}, {}, {}, {}};
        if (line.find("configuration written") != std::string::npos) {
            const DvrSimConfig now = simulator->Config();
            moment.name = now.name;
            moment.title = now.Title(1);
            DvrConfigBlock stored;
            std::string error;
            if (SimConfigBlock::Load(store, &stored, &error)) {
                // Fields are 16 bytes and may fill all of them with no terminator, hence strnlen.
                moment.storedName.assign(stored.DvrName(), strnlen(stored.DvrName(), 16));
                moment.storedTitle.assign(stored.CameraTitle(1), strnlen(stored.CameraTitle(1), 16));
            }
        }
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(line);
        moments->push_back(moment);
    });
    DvrConfigBlock block = ReadBlock();
    // The block read back names the port the simulator listens on.
    EXPECT_EQ(block.Port(), simulator->Port());
    // Zeroed first so "Lobby" is padded with zeros to 16 bytes.
    std::memset(block.DvrName(), 0, 16);
    std::strcpy(block.DvrName(), "Lobby");
    std::memset(block.CameraTitle(1), 0, 16);
    std::memcpy(block.CameraTitle(1), "Loading bay east", 16);  // the whole field, no terminator
    // record[4] is camera 5, which the written line names as "record settings of camera 5".
    CameraConfig(block).record[4].quality = 7;
    block.setupId = 0;
    ASSERT_TRUE(session.WriteConfig(&block));
    // The previous name is the default "KUV-SIM", which the fresh simulator below also shows.
    EXPECT_TRUE(Logged("client 0: configuration written, system part: system name \"KUV-SIM\" -> \"Lobby\"")) << AllLines();
    // Camera index 1 is told as camera 2, "CAM 02" being its previous title.
    EXPECT_TRUE(Logged("client 0: configuration written, camera part (slot 0): title of camera 2 \"CAM 02\" -> \"Loading bay east\", "
                       "record settings of camera 5"))
        << AllLines();
    {
        // A DVR that tells of a write (and so answers it) already is what was written.
        std::lock_guard<std::mutex> lock(mutex);
        // Counts the written lines; there must be two, one for each part.
        int told = 0;
        for (const Moment& m : *moments)
            if (m.line.find("configuration written") != std::string::npos) {
                ++told;
                const bool system = m.line.find("system part") != std::string::npos;
                // A system line must show the new name and a camera line the new title, both in
                // the live configuration and in the store file.
                EXPECT_EQ(system ? m.name : m.title, system ? "Lobby" : "Loading bay east") << m.line;
                EXPECT_EQ(system ? m.storedName : m.storedTitle, system ? "Lobby" : "Loading bay east") << m.line;
            }
        EXPECT_EQ(told, 2);
    }

    // From now on the DVR is what was applied: its information record, the
    // next read, a restart with the same store file.
    EXPECT_EQ(simulator->Config().name, "Lobby");
    EXPECT_EQ(simulator->Config().Title(1), "Loading bay east");
    ASSERT_TRUE(session.RequestDvrInfo());
    // GetTitle(0, 1) is camera 2's title; the information record arrives later, hence the wait.
    ASSERT_TRUE(WaitUntil([&] { return std::string(session.GetTitle(0, 1)) == "Loading bay east"; }));
    // Index 16 gives the DVR name.
    EXPECT_STREQ(session.GetTitle(0, 16), "Lobby");
    const DvrConfigBlock reread = ReadBlock();
    EXPECT_EQ(CameraConfig(reread).record[4].quality, 7);
    // The system part read back matches what was written in all but its last four bytes.
    EXPECT_EQ(std::memcmp(reread.system, block.system, sizeof(block.system) - 4), 0);
    session.Disconnect();
    // The first simulator is stopped before a second one opens the same store.
    simulator->Stop();

    // A new simulator built on the same config has loaded the store file by construction, with no
    // Start.
    CDvrSimulator restarted(config);
    EXPECT_EQ(restarted.Config().name, "Lobby");
    EXPECT_EQ(restarted.Config().Title(1), "Loading bay east");
    // StoredConfig keeps camera 5's quality too.
    EXPECT_EQ(CameraConfig(restarted.Commands().StoredConfig()).record[4].quality, 7);

    // A store file that is not one is named and left alone.
    FILE* bad = std::fopen(config.storePath.c_str(), "w");
    ASSERT_NE(bad, nullptr);
    std::fputs("not a block", bad);
    std::fclose(bad);
    // The unreadable file leaves the defaults in place: name "KUV-SIM", camera 2 titled "CAM 02".
    CDvrSimulator fresh(config);
    EXPECT_EQ(fresh.Config().name, "KUV-SIM");
    EXPECT_EQ(fresh.Config().Title(1), "CAM 02");
}
