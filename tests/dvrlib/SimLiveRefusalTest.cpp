// The simulator program refusing live video, as a newcomer meets it: started
// with --refuse-live it answers a client's request for live video "not
// authorized"; "allow live" typed on its standard input gives live video
// again; "refuse live" closes the live connection open then and refuses
// the next request. Its log tells each refusal and each change.
#include "LiveTestSupport.h"
#include "SimProgramSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(SimLiveRefusalTest, TheProgramRefusesLiveVideoFromTheStartAndOnATypedCommand)
{
    QProcess program;
    QByteArray output;
    const WORD port = StartProgram(program, {QStringLiteral("--refuse-live")}, &output);
    ASSERT_NE(port, 0) << output.toStdString();
    auto logged = [&](const char* text, int times = 1) {
        return WaitUntil([&] {
            output += program.readAllStandardOutput();
            return output.count(text) >= times;
        }, 10000);
    };
    EXPECT_TRUE(logged("kuv-dvrsim: refusing live video\n")) << output.toStdString();

    LiveSession session;
    const ConnectionRecord record = MakeConnectionRecord(port);
    session.Connect(&record);
    ASSERT_TRUE(WaitUntil([&] { return session.Count(SEV_CONNECTION, 4, SR_LOGGED_IN) == 1; }));
    EXPECT_EQ(session.StartLive(0), TRUE);
    ASSERT_TRUE(WaitUntil([&] { return session.Count(SEV_LIVE, 0, SR_NOT_AUTHORIZED) == 1; }));
    EXPECT_EQ(session.Count(SEV_LIVE, 2, 0), 0);
    EXPECT_TRUE(logged("client 0: live video refused (the DVR refuses live video)")) << output.toStdString();

    program.write("allow live\n");
    ASSERT_TRUE(logged("live video allowed again")) << output.toStdString();
    EXPECT_EQ(session.StartLive(0), TRUE);
    ASSERT_TRUE(WaitUntil([&] { return session.Count(SEV_LIVE, 2, 0) == 1; })) << "live video connected";

    // Refused while live video runs: the connection ends and the next
    // request is refused.
    program.write("  refuse live \n");
    ASSERT_TRUE(logged("refusing live video: the live connections are closed")) << output.toStdString();
    ASSERT_TRUE(WaitUntil([&] { return session.Count(SEV_LIVE, 0, SR_DISCONNECTED) == 1; })) << "live video ended";
    EXPECT_EQ(session.StartLive(0), TRUE);
    ASSERT_TRUE(WaitUntil([&] { return session.Count(SEV_LIVE, 0, SR_NOT_AUTHORIZED) == 2; }));
    EXPECT_TRUE(logged("client 0: live video refused (the DVR refuses live video)", 2)) << output.toStdString();

    session.CloseAll();
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(10000));
}

}  // namespace
