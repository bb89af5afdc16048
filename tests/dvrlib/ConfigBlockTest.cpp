// Configuration read and write against the simulator, with what goes over
// the wire checked by zlib's adler32().
#include "DvrTestSupport.h"

#include "dvrlib/CControlConnection.h"
#include "dvrlib/DvrConfigCodec.h"
#include "dvrlib/DvrProtocol.h"
#include "dvrlib/DvrProtocolKey.h"
#include "dvrlib/DvrSystemConfig.h"

#include <QThread>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

namespace {

constexpr BYTE kVersion = 0x21;
// An NTSC DVR whose video standard byte, the camera checksum's low start
// value, is not 1.
constexpr BYTE kCameraLow = 0x37;

// Keeps a copy of the configuration or status each event points at.
class ConfigSession : public RecordingSession {
public:
    using RecordingSession::RecordingSession;

    int UserDefine(int id, int group, int sub, int p1, int p2, LPARAM p3) override
    {
        if (group == SEV_SETUP && sub == SES_CONFIG_DATA) {
            if (p2 == 1)
                blocks.push_back(*reinterpret_cast<const DvrConfigBlock*>(p3));
            else
                statuses.push_back(*reinterpret_cast<const DvrStatusRecord*>(p3));
        }
        return RecordingSession::UserDefine(id, group, sub, p1, p2, p3);
    }
    std::vector<DvrConfigBlock> blocks;
    std::vector<DvrStatusRecord> statuses;
};

DWORD ZlibAdler(const BYTE* bytes, std::size_t length, DWORD start)
{
    return static_cast<DWORD>(adler32(start, bytes, static_cast<uInt>(length)));
}

class ConfigBlockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        config.name = "Warehouse";
        config.titles = {"Dock", "Yard"};
        config.version = kVersion;
        config.videoStandard = kCameraLow;
        // Counting bytes: a field turned or moved wrongly shows.
        config.patternBlock = true;
        config.users = {DvrSimUser{"admin", "1234", 0x00E5, 0xFFFF}, DvrSimUser{"setup", "pw", DVR_RIGHT_REMOTE_SETUP, 0xFFFF},
                        DvrSimUser{"viewer", "pw", DVR_RIGHT_LIVE, 0xFFFF}};
    }

    void Start(const char* user = "admin", const char* password = "1234")
    {
        simulator = std::make_unique<CDvrSimulator>(config);
        ASSERT_TRUE(simulator->Start());
        ASSERT_TRUE(ConnectAndLogin(session, *simulator, user, password));
        session.events.clear();
    }

    std::vector<BYTE> LastSent(WORD command) const
    {
        std::vector<BYTE> payload;
        for (const CDvrSimulator::Packet& packet : simulator->Received()) {
            if (packet.command == command)
                payload = packet.payload;
        }
        return payload;
    }

    bool ReadWhole(DWORD setupId)
    {
        const std::size_t before = session.blocks.size();
        return session.RequestConfig(setupId) && WaitUntil([&] { return session.blocks.size() == before + 1; });
    }

    DvrSimConfig config;
    std::unique_ptr<CDvrSimulator> simulator;
    ConfigSession session;
};

}  // namespace

TEST_F(ConfigBlockTest, ReadDeliversTheWholeBlockInHostOrder)
{
    Start();
    ASSERT_TRUE(ReadWhole(0x00000102));
    const std::vector<CDvrSimulator::Packet> received = simulator->Received();
    std::vector<WORD> commands;
    for (const CDvrSimulator::Packet& packet : received)
        if (packet.command != CMD_LOGIN && packet.command != CMD_KEEP_ALIVE)
            commands.push_back(packet.command);
    EXPECT_EQ(commands, (std::vector<WORD>{CMD_CONFIG_SYSTEM_READ, CMD_CONFIG_CAMERA_READ, CMD_STATUS_RECORD}));
    EXPECT_EQ(LastSent(CMD_CONFIG_CAMERA_READ), (std::vector<BYTE>{0, 0, 1, 2}));

    DvrConfigBlock& block = session.blocks[0];
    EXPECT_EQ(ReadBE32(&block.setupId), 0x00000102u);  // kept big-endian
    EXPECT_EQ(block.wholeRead, 1u);
    const DvrConfigBlock stored = simulator->Commands().StoredConfig();
    // The DVR keeps port 0; the client sees 2710.
    EXPECT_EQ(stored.Port(), 0);
    EXPECT_EQ(block.Port(), 2710);
    EXPECT_STREQ(block.DvrName(), "Warehouse");
    EXPECT_STREQ(block.CameraTitle(1), "Yard");
    EXPECT_EQ(block.CameraEntry(4)[3], 0x5A);
    EXPECT_EQ(std::memcmp(block.system, stored.system, DvrConfigBlock::kPortOffset), 0);
    EXPECT_EQ(std::memcmp(block.camera, stored.camera, DvrConfigBlock::kCameraSize - 4), 0);
    EXPECT_EQ(block.status.deviceStatus, stored.status.deviceStatus);
    EXPECT_EQ(block.status.diskSize[1], 1000000000u);
    EXPECT_EQ(block.status.value124, 0x01020304u);
    EXPECT_EQ(block.status.hardwareModel, 0x0304);
    EXPECT_EQ(std::memcmp(block.status.mac, config.mac, 3), 0);
    // The live titles follow the configuration.
    EXPECT_STREQ(session.GetTitle(0, 16), "Warehouse");
    EXPECT_STREQ(session.GetTitle(0, 0), "Dock");

    // The status part alone.
    ASSERT_TRUE(session.RequestStatusRecord());
    ASSERT_TRUE(WaitUntil([&] { return session.statuses.size() == 1; }));
    EXPECT_EQ(session.statuses[0].value124, 0x01020304u);
    EXPECT_EQ(session.statuses[0].sensorMask, 0x0101);
}

// Asked again while its block is still to come (at login and on entering
// the setup), the read goes out once and its block arrives once: a second
// block would land over the edits made since the first.
TEST_F(ConfigBlockTest, ASecondAskWhileTheReadRunsIsAnsweredByTheSameBlock)
{
    Start();
    ASSERT_TRUE(session.RequestConfig(0));
    ASSERT_TRUE(session.RequestConfig(0));
    ASSERT_TRUE(WaitUntil([&] { return session.blocks.size() == 1; }));
    // Replies come in order: a duplicate read's block would come before
    // the one asked now.
    ASSERT_TRUE(ReadWhole(0));
    EXPECT_EQ(session.blocks.size(), 2u);
    int systemReads = 0;
    for (const CDvrSimulator::Packet& packet : simulator->Received())
        systemReads += packet.command == CMD_CONFIG_SYSTEM_READ;
    EXPECT_EQ(systemReads, 2);
}

// A read the DVR never answered (it was silent for a while) does not keep
// later asks from going out once its wait is over.
TEST_F(ConfigBlockTest, AReadLeftUnansweredIsAskedAgainAfterItsWait)
{
    Start();
    CControlConnection::SetConfigReadWait(300);
    simulator->SetStall(true);
    ASSERT_TRUE(session.RequestConfig(0));
    ASSERT_TRUE(WaitUntil([&] { return simulator->CountReceived(CMD_CONFIG_SYSTEM_READ) == 1; }));
    simulator->SetStall(false);
    // Within the wait a second ask is still the first read's.
    ASSERT_TRUE(session.RequestConfig(0));
    QThread::msleep(350);
    const bool delivered = ReadWhole(0);
    CControlConnection::SetConfigReadWait(0);
    EXPECT_TRUE(delivered) << "the unanswered read kept the block from being asked again";
    EXPECT_EQ(simulator->CountReceived(CMD_CONFIG_SYSTEM_READ), 2);
    EXPECT_EQ(session.blocks.size(), 1u);
}

TEST_F(ConfigBlockTest, PartsCheckedByZlibAreTakenAndAFlippedByteIsReported)
{
    Start();
    // Parts made here: numbered bytes, port 0, zlib checksums, enciphered.
    std::vector<BYTE> system(1024);
    std::vector<BYTE> camera(4096);
    for (std::size_t n = 0; n < system.size(); ++n)
        system[n] = static_cast<BYTE>(n);
    for (std::size_t n = 0; n < camera.size(); ++n)
        camera[n] = static_cast<BYTE>(n * 3);
    std::memcpy(&system[396], "Zlib DVR\0", 9);
    WriteBE16(&system[646], 0);
    WriteBE16(&system[0], 0x1234);
    WriteBE32(&camera[128 + 80 * 15 + 76], 0xA1B2C3D4);
    WriteBE32(&system[1020], ZlibAdler(system.data(), 1020, kVersion << 16));
    WriteBE32(&camera[4092], ZlibAdler(camera.data(), 4092, (kVersion << 16) | kCameraLow));
    ProtocolCrypt(system.data(), system.size());
    ProtocolCrypt(camera.data(), camera.size());
    simulator->SetReply(CMD_CONFIG_SYSTEM_READ, 0, system);
    simulator->SetReply(CMD_CONFIG_CAMERA_READ, 0, camera);

    ASSERT_TRUE(ReadWhole(0));
    const DvrConfigBlock& block = session.blocks[0];
    EXPECT_STREQ(block.DvrName(), "Zlib DVR");
    EXPECT_EQ(block.Port(), 2710);
    EXPECT_EQ(GetHost16(block.system, 0), 0x1234);
    EXPECT_EQ(GetHost32(block.camera, 128 + 80 * 15 + 76), 0xA1B2C3D4u);

    // One flipped byte: the read ends with a failure, the status part is not
    // asked for and the last good block is not touched.
    struct Case {
        WORD command;
        std::vector<BYTE> part;
    };
    std::vector<BYTE> badSystem = system;
    badSystem[500] ^= 0x04;
    std::vector<BYTE> badCamera = camera;
    badCamera[4093] ^= 0x01;
    for (const Case& c : {Case{CMD_CONFIG_SYSTEM_READ, badSystem}, Case{CMD_CONFIG_CAMERA_READ, badCamera},
                          Case{CMD_CONFIG_CAMERA_READ, std::vector<BYTE>(camera.begin(), camera.begin() + 4000)}}) {
        simulator->SetReply(CMD_CONFIG_SYSTEM_READ, 0, c.command == CMD_CONFIG_SYSTEM_READ ? c.part : system);
        simulator->SetReply(CMD_CONFIG_CAMERA_READ, 0, c.command == CMD_CONFIG_CAMERA_READ ? c.part : camera);
        simulator->ClearReceived();
        session.events.clear();
        ASSERT_TRUE(session.RequestConfig(0));
        ASSERT_TRUE(WaitUntil([&] { return session.Count(SEV_SETUP, 0, SR_NO_DATA) == 1; }));
        PumpFor(30);
        EXPECT_EQ(session.events.size(), 1u);
        EXPECT_EQ(simulator->CountReceived(CMD_STATUS_RECORD), 0);
        EXPECT_EQ(simulator->CountReceived(CMD_CONFIG_CAMERA_READ), c.command == CMD_CONFIG_CAMERA_READ ? 1 : 0);
        EXPECT_STREQ(session.GetControlConnection()->GetConfig()->DvrName(), "Zlib DVR");
    }

    // Status replies without a whole record.
    for (const std::vector<BYTE>& status : {std::vector<BYTE>(), std::vector<BYTE>(100)}) {
        simulator->SetReply(CMD_STATUS_RECORD, 0, status);
        session.events.clear();
        ASSERT_TRUE(session.RequestStatusRecord());
        ASSERT_TRUE(WaitUntil([&] { return session.Count(SEV_SETUP, 0, SR_NO_DATA) == 1; }));
    }
    EXPECT_TRUE(session.statuses.empty());
}

TEST_F(ConfigBlockTest, WriteSendsCheckedPartsAndReadsTheResultBack)
{
    Start();
    ASSERT_TRUE(ReadWhole(0));
    DvrConfigBlock block = session.blocks[0];
    block.setupId = 5;  // host order for a write
    std::memset(block.DvrName(), 0, 16);
    std::strcpy(block.DvrName(), "Renamed");
    std::strcpy(block.CameraTitle(2), "Loading bay");
    block.PtzType(2) = 7;
    simulator->ClearReceived();
    ASSERT_TRUE(session.WriteConfig(&block));
    ASSERT_TRUE(WaitUntil([&] { return session.blocks.size() == 2; }));

    std::vector<BYTE> system = LastSent(CMD_CONFIG_SYSTEM_WRITE);
    ASSERT_EQ(system.size(), 1024u);
    ProtocolCrypt(system.data(), system.size());
    EXPECT_EQ(ReadBE32(&system[1020]), ZlibAdler(system.data(), 1020, kVersion << 16));
    EXPECT_EQ(ReadBE16(&system[646]), 2710);
    EXPECT_STREQ(reinterpret_cast<const char*>(&system[396]), "Renamed");

    std::vector<BYTE> camera = LastSent(CMD_CONFIG_CAMERA_WRITE);
    ASSERT_EQ(camera.size(), 4104u);
    EXPECT_EQ(ReadBE32(camera.data()), 5u);
    EXPECT_EQ(std::vector<BYTE>(camera.end() - 4, camera.end()), std::vector<BYTE>(4, 0));
    ProtocolCrypt(camera.data() + 4, 4096);
    EXPECT_EQ(ReadBE32(&camera[4 + 4092]), ZlibAdler(camera.data() + 4, 4092, (kVersion << 16) | kCameraLow));
    for (int c = 0; c < 16; ++c)
        EXPECT_EQ(camera[4 + 128 + 80 * c + 3], 0) << c;
    EXPECT_STREQ(reinterpret_cast<const char*>(&camera[4 + 1652 + 32]), "Loading bay");

    // The caller's block is left as it was; the DVR has the new values and
    // the re-read delivers them with the write's setup id.
    EXPECT_EQ(block.CameraEntry(0)[3], 0x5A);
    EXPECT_EQ(simulator->Commands().SystemWrites(), 1);
    EXPECT_EQ(simulator->Commands().CameraWrites(), 1);
    EXPECT_EQ(simulator->Commands().SetupIds(), (std::vector<DWORD>{0, 5, 5}));
    const DvrConfigBlock& reread = session.blocks[1];
    EXPECT_EQ(ReadBE32(&reread.setupId), 5u);
    EXPECT_STREQ(reread.DvrName(), "Renamed");
    EXPECT_STREQ(reread.CameraTitle(2), "Loading bay");
    EXPECT_EQ(reread.PtzType(2), 7);
    EXPECT_EQ(reread.Port(), 2710);
    EXPECT_EQ(reread.CameraEntry(0)[3], 0);
}

// The information record's system id is the one the System setup shows:
// the system part's (a DVR as installed), also after a write changed it.
TEST_F(ConfigBlockTest, TheInformationRecordCarriesTheSystemPartsSystemId)
{
    config.patternBlock = false;
    Start();
    ASSERT_TRUE(ReadWhole(0));
    DvrConfigBlock block = session.blocks[0];
    const BYTE shown = SystemConfig(block).systemId;
    ASSERT_NE(shown, 0);
    ASSERT_NE(session.GetDvrInfo(), nullptr);
    EXPECT_EQ(session.GetDvrInfo()->systemId, shown);

    const BYTE written = BYTE(shown % 99 + 1);
    block.setupId = 0;
    SystemConfig(block).systemId = written;
    ASSERT_TRUE(session.WriteConfig(&block));
    ASSERT_TRUE(WaitUntil([&] { return session.blocks.size() == 2; }));
    EXPECT_EQ(SystemConfig(session.blocks[1]).systemId, written);
    ASSERT_TRUE(session.RequestDvrInfo());
    EXPECT_TRUE(WaitUntil([&] { return session.GetDvrInfo() && session.GetDvrInfo()->systemId == written; }))
        << int(session.GetDvrInfo() ? session.GetDvrInfo()->systemId : 0);
}

TEST_F(ConfigBlockTest, WritesWithoutTheRightOrWithALockedSystemPart)
{
    struct Case {
        const char* what;
        BYTE locked;
        const char* user;
        bool scriptSystemAccepted;
        int systemWrites;   // 0x0501 sent
        int cameraWrites;   // 0x0208 sent
        LPARAM refusal;     // (2, 22) p3, 0 = none
    };
    const Case cases[] = {
        {"locked system part", 1, "admin", false, 0, 1, 0},
        {"locked and no write right", 1, "setup", false, 0, 0, SR_NOT_AUTHORIZED},
        {"no write right: the DVR refuses the system part", 0, "setup", false, 1, 0, SR_NOT_AUTHORIZED},
        {"system part taken, camera part not allowed", 0, "setup", true, 1, 0, SR_NOT_AUTHORIZED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        config.systemLocked = c.locked;
        session.events.clear();
        session.blocks.clear();
        Start(c.user, c.user == std::string("admin") ? "1234" : "pw");
        ASSERT_TRUE(ReadWhole(0));
        if (c.scriptSystemAccepted)
            simulator->SetReply(CMD_CONFIG_SYSTEM_WRITE, 0, {});
        DvrConfigBlock block = session.blocks[0];
        block.setupId = 0;
        ASSERT_TRUE(session.WriteConfig(&block));
        if (c.refusal)
            ASSERT_TRUE(WaitUntil([&] { return session.Count(SEV_SETUP, SES_CONFIG_WRITE_REFUSED, c.refusal) == 1; }));
        else
            ASSERT_TRUE(WaitUntil([&] { return session.blocks.size() == 2; }));
        PumpFor(30);
        EXPECT_EQ(simulator->CountReceived(CMD_CONFIG_SYSTEM_WRITE), c.systemWrites);
        EXPECT_EQ(simulator->CountReceived(CMD_CONFIG_CAMERA_WRITE), c.cameraWrites);
        session.Disconnect();
        simulator.reset();
    }
    // A viewer may not even read.
    config.systemLocked = 0;
    Start("viewer", "pw");
    EXPECT_FALSE(session.RequestConfig(0));
}

TEST_F(ConfigBlockTest, DataTheDvrCannotCheckIsRefusedAsMismatched)
{
    Start();
    ASSERT_TRUE(ReadWhole(0));
    // The DVR deciphers with another key: nothing checks out.
    DvrSimConfig changed = config;
    changed.protocolKey = {1, 2, 3, 4};
    simulator->SetConfig(changed);
    DvrConfigBlock block = session.blocks[0];
    block.setupId = 0;
    ASSERT_TRUE(session.WriteConfig(&block));
    ASSERT_TRUE(WaitUntil([&] { return session.Count(SEV_SETUP, SES_CONFIG_WRITE_REFUSED, SR_BAD_LOGIN) == 1; }));
    EXPECT_EQ(simulator->Commands().SystemWrites(), 0);
    EXPECT_EQ(simulator->CountReceived(CMD_CONFIG_CAMERA_WRITE), 0);
}
