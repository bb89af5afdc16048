/*
 * These tests load the simulator's sample configuration and check the users it defines, the
 * password lookup and the 512-byte info record built for a user. They also check that parse errors
 * name the faulty line and how the "silence" setting is read. The built program is then run to
 * check its help text and its exit status and message for an unknown option. Finally a real
 * loopback client connects to an in-process simulator, and the test waits for log lines announcing
 * that client's arrival and departure.
 */
#include "CDvrSimulator.h"
#include "DvrSimConfig.h"
#include "TestUtil.h"

#include "dvrlib/DvrByteOrder.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <string>
#include <vector>

TEST(DvrSimConfigTest, SampleFileGivesUsersTitlesAndMasks)
{
    DvrSimConfig config;
    std::string error;
    ASSERT_TRUE(config.Load(KUV_SOURCE_DIR "/tools/dvrsim/dvrsim.conf", &error)) << error;
    ASSERT_EQ(config.users.size(), 2u);
    ASSERT_NE(config.FindUser("guest", "guest"), nullptr);
    EXPECT_EQ(config.FindUser("guest", "wrong"), nullptr);
    // System id 7 goes to byte 3, and the 16-bit masks at 282 and 286 are big-endian. Camera
    // titles are 16-byte slots from 24, so camera 3's title is at 24 + 32.
    const std::vector<BYTE> info = config.BuildInfoRecord(*config.FindUser("guest", "guest"), 7);
    ASSERT_EQ(info.size(), 512u);
    EXPECT_EQ(info[3], 7);  // the system id it is given
    EXPECT_EQ(ReadBE16(&info[282]), 0x0020);
    EXPECT_EQ(ReadBE16(&info[286]), 0x000F);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&info[24])), "Entrance");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&info[24 + 16 * 2])), "CAM 03");
}

TEST(DvrSimConfigTest, BadLinesAreNamed)
{
    const char* bad[] = {"model = 10", "mac = 00:11", "user = toolongname:x", "title17 = x", "colour = red", "just text",
                         "silence = 0", "silence = 5:x", "silence = 1:2:3", "block = fancy", "store ="};
    for (const char* line : bad) {
        DvrSimConfig config;
        std::string error;
        EXPECT_FALSE(config.Parse(std::string("name = ok\n") + line, &error)) << line;
        EXPECT_EQ(error.rfind("line 2:", 0), 0u) << error;
    }
}

TEST(DvrSimConfigTest, SilenceTakesItsStartAndLength)
{
    struct Case {
        const char* line;
        unsigned after;
        unsigned length;
    };
    // A start with no length gives a length of 0, and a fresh config has no start either.
    const Case cases[] = {{"silence = 60:30", 60, 30}, {"silence = 5", 5, 0}};
    for (const Case& c : cases) {
        DvrSimConfig config;
        std::string error;
        ASSERT_TRUE(config.Parse(c.line, &error)) << error;
        EXPECT_EQ(config.silenceAfterSeconds, c.after) << c.line;
        EXPECT_EQ(config.silenceForSeconds, c.length) << c.line;
    }
    EXPECT_EQ(DvrSimConfig().silenceAfterSeconds, 0u);
}

TEST(DvrSimProgramTest, HelpTellsTheLoginPortsAndOptions)
{
    QProcess program;
    program.start(QStringLiteral(KUV_DVRSIM_PROGRAM), {QStringLiteral("--help")});
    // The wait is capped at 10 seconds so that a hung program fails the test instead of blocking
    // it.
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitCode(), 0);
    const QString help = QString::fromUtf8(program.readAllStandardOutput());
    for (const char* part : {"user ID \"admin\", password \"1234\"", "127.0.0.1:N (2710 unless told)", "on N + 1 (2711)", "--port N",
                             "--config FILE", "--format CODE", "--fps N", "--push-to ADDRESS:PORT", "--push-every SECONDS",
                             "--events-every SECONDS", "--events KINDS", "--event-cameras LIST", "\"motion 3\"", "SIGUSR1",
                             "--refuse-live", "\"refuse live\"", "\"allow live\"",
                             "What the DVR received: standard output"})
        EXPECT_TRUE(help.contains(QLatin1String(part))) << part << "\n" << help.toStdString();

    // An unknown option is named, with the usage, and fails.
    program.start(QStringLiteral(KUV_DVRSIM_PROGRAM), {QStringLiteral("--colour")});
    ASSERT_TRUE(program.waitForFinished(10000));
    // Exit status 2 marks bad options, and the message must begin the error output.
    EXPECT_EQ(program.exitCode(), 2);
    EXPECT_TRUE(QString::fromUtf8(program.readAllStandardError()).startsWith(QStringLiteral("kuv-dvrsim: unknown or incomplete option --colour")));
}

TEST(DvrSimProgramTest, SimulatorTellsEachClientThatConnectsAndGoes)
{
    std::mutex mutex;
    std::vector<std::string> lines;
    CDvrSimulator simulator;
    // The sink can be called from the simulator's own thread, so both it and the checker below
    // lock the same mutex.
    simulator.SetLogSink([&](const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(line);
    });
    ASSERT_TRUE(simulator.Start());
    auto logged = [&](const std::string& start) {
        std::lock_guard<std::mutex> lock(mutex);
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(start, 0) == 0; });
    };
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(simulator.Port());
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    sockaddr_in local{};
    socklen_t length = sizeof(local);
    // getsockname gives the local port the kernel picked, which is needed to build the exact
    // "connected from" line the simulator should log.
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length), 0);
    const std::string from = "client 0 connected from 127.0.0.1:" + std::to_string(ntohs(local.sin_port));
    EXPECT_TRUE(WaitUntil([&] { return logged(from); })) << from;
    ::close(fd);
    EXPECT_TRUE(WaitUntil([&] { return logged("client 0 disconnected"); }));
}
