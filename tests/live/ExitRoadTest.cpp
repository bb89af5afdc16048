// The real program's process ends cleanly whatever is open, with one logout
// and one exit row: with the main monitor's rotation screen cycling the two
// DVRs of simulators on loopback, Exit with the password (after a cancelled
// one that keeps everything open) or a stop request without Exit ends it at
// once; a stop request while Setup's end asks whether to retry a commit the
// disk refused ends that question as Cancel and the program after it (also
// the real box on a screen); a stop handled right after Setup's OK follows
// Setup's whole end. A console locked when the program is stopped, ended by
// Auto Exit or killed is still locked at the next start, whatever the
// automatic login says; an end the program carries out logs the user out.
#include "MainWindowTestSupport.h"
#include "MonitorScreenSupport.h"

#include "db/RecordLoaders.h"
#include "platform/AppFolder.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <ostream>
#include <string>

namespace {

enum class Ending { ExitWithPassword, StopRequest };

void PrintTo(Ending ending, std::ostream* os)
{
    *os << (ending == Ending::ExitWithPassword ? "Exit with the password" : "a stop request");
}

class ProgramEndRoadTest : public MainWindowRoadTest {
protected:
    void TearDown() override
    {
        // A program that did not end is not left behind.
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(10000);
        }
        MainWindowRoadTest::TearDown();
    }

    // alice (password a1, with the user level given) logs in by herself to
    // DVRs 10 and 11, each a simulator; Exit asks for her password.
    void StartDvrs(int level)
    {
        for (BYTE mac : {BYTE(0x2B), BYTE(0x2C)})
            StartSimulator(mac);
        AddUser(1, "alice", "a1", CKUVView::kUserLevelAutoLogin | level);
        AppSessionDbTest::AddDvr(10, simulators[0]->Port());
        AppSessionDbTest::AddDvr(11, simulators[1]->Port());
        AssignDvrs(1, {{10, 0}, {11, 1}});
        SetAutoLogon(kAutoLogonLoginBit);
    }

    // The program on this data folder, with the driver's steps of mode; on
    // a screen of its own (an X server with one monitor) when asked.
    void Launch(const char* mode, bool onAScreen = false)
    {
        ASSERT_TRUE(own.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", onAScreen ? "xcb" : "offscreen");
        env.insert("KUV_HOME", GetAppFolder());
        // A profile and an instance of its own: no other test's program is taken for this one.
        env.insert("XDG_CONFIG_HOME", own.filePath("config"));
        env.insert("XDG_RUNTIME_DIR", own.path());
        program.setProcessEnvironment(env);
        if (onAScreen)
            program.start(QStringLiteral(KUV_XVFB_RUN), {"-a", "-s", "-screen 0 1280x1024x24 -noreset", KUV_EXIT_DRIVER, mode});
        else
            program.start(QStringLiteral(KUV_EXIT_DRIVER), {mode});
        ASSERT_TRUE(program.waitForStarted(10000));
    }

    // Waits for a line of the driver's on stdout.
    bool Said(const char* line, int timeoutMs)
    {
        return WaitUntil([&] { return (said += program.readAllStandardOutput()).contains(line); }, timeoutMs);
    }

    // The program ends, within a few seconds on an idle machine (a loaded
    // one gets more), cleanly.
    void ExpectEnds(const char* after)
    {
        QElapsedTimer ending;
        ending.start();
        ASSERT_TRUE(program.waitForFinished(20000)) << "still running " << ending.elapsed() << " ms after " << after;
        said += program.readAllStandardOutput();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_EQ(CountLogRows("ZELMO start"), 1);
        EXPECT_EQ(CountLogRows("ZELMO logout"), 1);
        EXPECT_EQ(CountLogRows("ZELMO exit"), 1);
        EXPECT_EQ(UserLevel(1) & CKUVView::kUserLevelLoggedIn, 0) << "the user is left logged out";
    }

    // The log rows of these descriptions, in the order written.
    static std::string RowsInOrder(const QStringList& descriptions)
    {
        QStringList order;
        for (const QString& row : LogRows())
            if (const QString what = row.section(QLatin1Char('|'), 0, 0); descriptions.contains(what))
                order << what;
        return order.join(", ").toStdString();
    }

    QTemporaryDir own;
    QProcess program;
    QByteArray said;
};

class ExitRoadTest : public ProgramEndRoadTest, public ::testing::WithParamInterface<Ending> {};

}  // namespace

TEST_P(ExitRoadTest, TheProgramEndsWithARotationScreenOpen)
{
    ASSERT_NO_FATAL_FAILURE(StartDvrs(0));
    // The main monitor's rotation: each DVR for 2 s.
    ASSERT_NO_FATAL_FAILURE(StoreRotationPoints(0, {{1, 10, 0, 2}, {1, 11, 0, 2}}));
    ASSERT_NO_FATAL_FAILURE(StoreUserScreensOf(1, 0, -1, -1, 0, -1, -1));
    const bool byExit = GetParam() == Ending::ExitWithPassword;
    ASSERT_NO_FATAL_FAILURE(Launch(byExit ? "exit" : "stop"));
    ASSERT_TRUE(Said("rotation screen open", 45000)) << said.toStdString();
    if (byExit) {
        ASSERT_TRUE(Said("after Cancel", 20000)) << said.toStdString();
        EXPECT_TRUE(said.contains("kept after Cancel")) << "Cancel keeps the main window and the rotation screen";
    } else {
        program.terminate();
    }
    ASSERT_NO_FATAL_FAILURE(ExpectEnds(byExit ? "the Exit" : "the stop request"));
}

INSTANTIATE_TEST_SUITE_P(Endings, ExitRoadTest, ::testing::Values(Ending::ExitWithPassword, Ending::StopRequest),
                         [](const ::testing::TestParamInfo<Ending>& info) {
                             return std::string(info.param == Ending::ExitWithPassword ? "ExitWithThePassword" : "StopRequest");
                         });

// The disk refuses the commit of a Manager's accepted Setup (the copy that
// is to take the main file's place does not fit: a file-size limit, which
// SQLite reports as a write error where a full disk gives "disk full"); a stop
// request comes while the Retry/Cancel box is open: the box ends as Cancel,
// the discard is logged, and only then, once Setup's end is complete, does
// the program log the user out and end.
TEST_F(ProgramEndRoadTest, AStopRequestWhileSetupsEndAsksEndsTheBoxAsCancelAndThenTheProgram)
{
    ASSERT_NO_FATAL_FAILURE(StartDvrs(CKUVView::kUserLevelManager));
    ASSERT_NO_FATAL_FAILURE(Launch("setup"));
    ASSERT_TRUE(Said("box open", 45000)) << said.toStdString();
    ASSERT_NO_FATAL_FAILURE(ExpectEnds("the stop request"));
    EXPECT_TRUE(said.contains("box open: The setup changes could not be saved")) << said.toStdString();
    EXPECT_TRUE(said.contains("closed after Setup")) << said.toStdString();
    EXPECT_FALSE(said.contains("closed inside Setup")) << "the stop ran in the middle of Setup's end";
    EXPECT_EQ(RowsInOrder({"Setup changes discarded", "ZELMO logout", "ZELMO exit"}), "Setup changes discarded, ZELMO logout, ZELMO exit");
    EXPECT_EQ(LoadDvrName(11).toStdString(), "DVR 11") << "the changes were discarded";
}

// The same with the program's real Retry/Cancel box on a screen: the stop
// request closes the box as Cancel.
TEST_F(ProgramEndRoadTest, AStopRequestClosesTheRealRetryCancelBoxAsCancel)
{
    ASSERT_NO_FATAL_FAILURE(StartDvrs(CKUVView::kUserLevelManager));
    ASSERT_NO_FATAL_FAILURE(Launch("setupbox", true));
    ASSERT_TRUE(Said("real box open", 45000)) << said.toStdString();
    ASSERT_NO_FATAL_FAILURE(ExpectEnds("the stop request"));
    EXPECT_TRUE(said.contains("real box open: The setup changes could not be saved")) << said.toStdString();
    EXPECT_TRUE(said.contains("box answered Cancel")) << said.toStdString();
    EXPECT_TRUE(said.contains("closed after Setup")) << said.toStdString();
    EXPECT_EQ(RowsInOrder({"Setup changes discarded", "ZELMO logout", "ZELMO exit"}), "Setup changes discarded, ZELMO logout, ZELMO exit");
    EXPECT_EQ(LoadDvrName(11).toStdString(), "DVR 11") << "the changes were discarded";
}

// Setup's OK and a stop request handled in the same pass of the dialog's
// loop: Setup's end is carried out whole (its changes saved, the DVRs kept
// connected) before the stop logs the user out; nothing connects a DVR
// after the logout.
TEST_F(ProgramEndRoadTest, AStopRightAfterSetupsOkFollowsSetupsWholeEnd)
{
    ASSERT_NO_FATAL_FAILURE(StartDvrs(CKUVView::kUserLevelManager));
    ASSERT_NO_FATAL_FAILURE(Launch("setupstop"));
    ASSERT_TRUE(Said("setup accepted", 45000)) << said.toStdString();
    const int connections = simulators[0]->ClientCount() + simulators[1]->ClientCount();
    ASSERT_NO_FATAL_FAILURE(ExpectEnds("the stop request"));
    EXPECT_TRUE(said.contains("stop kept for Setup's end")) << said.toStdString();
    EXPECT_TRUE(said.contains("closed after Setup")) << said.toStdString();
    EXPECT_FALSE(said.contains("closed inside Setup")) << "the stop ran before Setup's end";
    EXPECT_EQ(LoadDvrName(11).toStdString(), "East renamed") << "Setup's changes were saved";
    // Each DVR logged in once, at the start.
    EXPECT_EQ(RowsInOrder({"DVR login", "ZELMO logout", "ZELMO exit"}), "DVR login, DVR login, ZELMO logout, ZELMO exit");
    EXPECT_EQ(simulators[0]->ClientCount() + simulators[1]->ClientCount(), connections) << "a DVR was connected again";
}

// The console is locked when the program ends without anyone asked: a stop
// request (what a reboot or the end of the desktop session sends), Exit with
// Auto Exit On, or a kill. An end the program carries out writes the logout
// and exit rows after the lock's, as every end does (a kill writes nothing).
// The next start, with the automatic login set, asks for the password and
// logs nobody in by itself.
enum class LockedEnding { StopRequest, AutoExit, Kill };

void PrintTo(LockedEnding ending, std::ostream* os)
{
    *os << (ending == LockedEnding::StopRequest ? "a stop request" : ending == LockedEnding::AutoExit ? "Exit with Auto Exit On" : "a kill");
}

class LockedEndRoadTest : public ProgramEndRoadTest, public ::testing::WithParamInterface<LockedEnding> {};

TEST_P(LockedEndRoadTest, TheNextStartAsksForThePassword)
{
    ASSERT_NO_FATAL_FAILURE(StartDvrs(0));
    const LockedEnding ending = GetParam();
    if (ending == LockedEnding::AutoExit)
        SetAutoLogon(kAutoLogonLoginBit | kAutoLogonExitBit);
    ASSERT_NO_FATAL_FAILURE(Launch(ending == LockedEnding::AutoExit ? "lockexit" : "lock"));
    ASSERT_TRUE(Said("locked", 45000)) << said.toStdString();
    if (ending == LockedEnding::StopRequest)
        program.terminate();
    else if (ending == LockedEnding::Kill)
        program.kill();
    ASSERT_TRUE(program.waitForFinished(20000)) << "still running after the end";
    if (ending != LockedEnding::Kill) {
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(RowsInOrder({"ZELMO lock", "ZELMO logout", "ZELMO exit"}), "ZELMO lock, ZELMO logout, ZELMO exit")
            << "the end goes through the program's shut-down";
        for (const QString& row : LogRows())
            if (row.startsWith("ZELMO logout|")) {
                EXPECT_EQ(row.section('|', 2, 2), "alice") << "the logout row names who was locked";
            }
    } else {
        EXPECT_EQ(RowsInOrder({"ZELMO lock", "ZELMO logout", "ZELMO exit"}), "ZELMO lock");
    }
    EXPECT_EQ(UserLevel(1) & CKUVView::kUserLevelLocked, CKUVView::kUserLevelLocked) << "the lock went with the end";

    int asked = 0;
    CLoginDialog::SetScript([&](CLoginDialog&) {
        ++asked;
        return IDCANCEL;
    });
    OpenMainWindow();
    ASSERT_TRUE(WaitUntil([&] { return asked > 0 || view->m_loginState == 1; }, 20000)) << "nothing happened at the start";
    EXPECT_EQ(asked, 1) << "the password is not asked at the start";
    EXPECT_NE(view->m_loginState, 1) << "logged in by itself after the locked end";
    // Nobody gives the password and the program is closed (nobody logged
    // in: no question): the lock still stands for the start after.
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(UserLevel(1) & CKUVView::kUserLevelLocked, CKUVView::kUserLevelLocked) << "the lock went with an end that asked nobody";
}

static std::string LockedEndingName(const ::testing::TestParamInfo<LockedEnding>& info)
{
    const char* const names[] = {"StopRequest", "AutoExit", "Kill"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Endings, LockedEndRoadTest,
                         ::testing::Values(LockedEnding::StopRequest, LockedEnding::AutoExit, LockedEnding::Kill), LockedEndingName);
